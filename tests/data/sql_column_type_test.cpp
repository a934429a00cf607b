#include "engine/data/sql_column_type.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct TypeCase {
  const char* what;
  FieldCodec codec;
  uint16_t width;
  uint8_t decimals;
  const char* sqlite;
  const char* postgres;
  const char* postgres_varchar;  // with bounded text as varchar(n)
};

const TypeCase type_cases[] = {
    {"character", FieldCodec::text, 30, 0, "TEXT", "text", "varchar(30)"},
    {"character wider than 255", FieldCodec::text, 300, 0, "TEXT", "text", "varchar(300)"},
    {"character of no width", FieldCodec::text, 0, 0, "TEXT", "text", "text"},
    {"varchar", FieldCodec::varchar, 10, 0, "TEXT", "text", "varchar(10)"},
    {"memo", FieldCodec::memo, 10, 0, "TEXT", "text", "text"},
    {"memo with a binary block number", FieldCodec::memo, 4, 0, "TEXT", "text", "text"},
    {"number with decimals", FieldCodec::decimal, 10, 2, "NUMERIC(10,2)", "numeric(10,2)", "numeric(10,2)"},
    {"decimals as many as the width", FieldCodec::decimal, 3, 3, "NUMERIC(4,3)", "numeric(4,3)", "numeric(4,3)"},
    {"integer of 9 digits", FieldCodec::decimal, 9, 0, "INTEGER", "integer", "integer"},
    {"integer of 10 digits", FieldCodec::decimal, 10, 0, "INTEGER", "bigint", "bigint"},
    {"integer of 18 digits", FieldCodec::decimal, 18, 0, "INTEGER", "bigint", "bigint"},
    {"number of 19 digits", FieldCodec::decimal, 19, 0, "NUMERIC(19,0)", "numeric(19,0)", "numeric(19,0)"},
    {"date", FieldCodec::date, 8, 0, "DATE", "date", "date"},
    {"logical", FieldCodec::logical, 1, 0, "BOOLEAN", "boolean", "boolean"},
    {"Visual FoxPro integer", FieldCodec::int32_le, 4, 0, "INTEGER", "integer", "integer"},
    {"dBase 7 integer", FieldCodec::int32_flipped, 4, 0, "INTEGER", "integer", "integer"},
    {"Visual FoxPro double", FieldCodec::double_le, 8, 2, "REAL", "double precision", "double precision"},
    {"dBase 7 double", FieldCodec::double_flipped, 8, 0, "REAL", "double precision", "double precision"},
    {"currency", FieldCodec::currency, 8, 4, "NUMERIC(19,4)", "numeric(19,4)", "numeric(19,4)"},
    {"datetime", FieldCodec::datetime, 8, 0, "DATETIME", "timestamp", "timestamp"},
    {"dBase 7 timestamp", FieldCodec::timestamp, 8, 0, "DATETIME", "timestamp", "timestamp"},
    {"blob", FieldCodec::blob, 10, 0, "BLOB", "bytea", "bytea"},
    {"varbinary", FieldCodec::varbinary, 12, 0, "BLOB", "bytea", "bytea"},
};

TEST(SqlColumnTypeTest, EachCodecHasItsColumnTypeInBothDatabases) {
  for (const TypeCase& c : type_cases) {
    SCOPED_TRACE(c.what);
    const SqlColumnType type = sql_column_type(c.codec, c.width, c.decimals);
    EXPECT_EQ(sqlite_type_name(type), c.sqlite);
    EXPECT_EQ(postgres_type_name(type), c.postgres);
    EXPECT_EQ(postgres_type_name(type, PostgresText::varchar), c.postgres_varchar);
  }
}

TEST(SqlColumnTypeTest, ALayoutReadsAsItsCodecWidthAndDecimals) {
  FieldLayout layout;
  layout.type = 'N';
  layout.codec = FieldCodec::decimal;
  layout.width = 12;
  layout.decimals = 3;
  const SqlColumnType type = sql_column_type(layout);
  EXPECT_EQ(type.kind, SqlKind::numeric);
  EXPECT_EQ(type.precision, 12);
  EXPECT_EQ(type.scale, 3);
  EXPECT_EQ(sql_kind_name(type.kind), "numeric");
  EXPECT_EQ(sql_column_type(layout), sql_column_type(FieldCodec::decimal, 12, 3));
}

}  // namespace
}  // namespace vx
