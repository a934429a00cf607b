#include "engine/data/sql_column_type.h"

#include <algorithm>

#include "engine/data/field.h"

namespace vx {

namespace {

SqlColumnType of_kind(SqlKind kind) {
  SqlColumnType type;
  type.kind = kind;
  return type;
}

SqlColumnType numeric(uint16_t precision, uint16_t scale) {
  SqlColumnType type = of_kind(SqlKind::numeric);
  type.precision = precision;
  type.scale = scale;
  return type;
}

SqlColumnType integer(uint8_t bytes) {
  SqlColumnType type = of_kind(SqlKind::integer);
  type.integer_bytes = bytes;
  return type;
}

std::string numeric_name(std::string_view word, const SqlColumnType& type) {
  std::string name(word);
  name.append(1, '(').append(std::to_string(type.precision)).append(1, ',');
  name.append(std::to_string(type.scale)).append(1, ')');
  return name;
}

}  // namespace

SqlColumnType sql_column_type(FieldCodec codec, uint16_t width, uint8_t decimals) {
  switch (codec) {
    case FieldCodec::text:
    case FieldCodec::varchar: {
      SqlColumnType type = of_kind(SqlKind::text);
      type.length = width;
      return type;
    }
    case FieldCodec::decimal:
      if (decimals > 0) return numeric(std::max<uint16_t>(width, static_cast<uint16_t>(decimals + 1)), decimals);
      // At most 9 digits, sign included or not, always fit 32 bits; 18 fit 64.
      if (width <= 9) return integer(4);
      if (width <= max_integer_digits) return integer(8);
      return numeric(width, 0);
    case FieldCodec::date:
      return of_kind(SqlKind::date);
    case FieldCodec::logical:
      return of_kind(SqlKind::boolean);
    case FieldCodec::memo:
      return of_kind(SqlKind::text);
    case FieldCodec::int32_le:
    case FieldCodec::int32_flipped:
      return integer(4);
    case FieldCodec::double_le:
    case FieldCodec::double_flipped:
      return of_kind(SqlKind::real);
    case FieldCodec::currency:
      return numeric(19, 4);
    case FieldCodec::datetime:
    case FieldCodec::timestamp:
      return of_kind(SqlKind::datetime);
    case FieldCodec::blob:
    case FieldCodec::varbinary:
    case FieldCodec::null_flags:
      return of_kind(SqlKind::blob);
  }
  return of_kind(SqlKind::text);
}

SqlColumnType sql_column_type(const FieldLayout& field) {
  return sql_column_type(field.codec, field.width, field.decimals);
}

SqlColumnType sql_column_type(const Field& field) {
  return sql_column_type(field.codec, field.width, static_cast<uint8_t>(std::max<int16_t>(field.decimal_count, 0)));
}

std::string_view sql_kind_name(SqlKind kind) {
  switch (kind) {
    case SqlKind::text:
      return "text";
    case SqlKind::integer:
      return "integer";
    case SqlKind::numeric:
      return "numeric";
    case SqlKind::real:
      return "real";
    case SqlKind::date:
      return "date";
    case SqlKind::datetime:
      return "datetime";
    case SqlKind::boolean:
      return "boolean";
    case SqlKind::blob:
      return "blob";
  }
  return "text";
}

std::string sqlite_type_name(const SqlColumnType& type) {
  switch (type.kind) {
    case SqlKind::text:
      return "TEXT";
    case SqlKind::integer:
      return "INTEGER";
    case SqlKind::numeric:
      return numeric_name("NUMERIC", type);
    case SqlKind::real:
      return "REAL";
    case SqlKind::date:
      return "DATE";
    case SqlKind::datetime:
      return "DATETIME";
    case SqlKind::boolean:
      return "BOOLEAN";
    case SqlKind::blob:
      return "BLOB";
  }
  return "TEXT";
}

std::string postgres_type_name(const SqlColumnType& type, PostgresText text) {
  switch (type.kind) {
    case SqlKind::text:
      if (text == PostgresText::varchar && type.length > 0) {
        std::string name = "varchar(";
        return name.append(std::to_string(type.length)).append(1, ')');
      }
      return "text";
    case SqlKind::integer:
      return type.integer_bytes == 4 ? "integer" : "bigint";
    case SqlKind::numeric:
      return numeric_name("numeric", type);
    case SqlKind::real:
      return "double precision";
    case SqlKind::date:
      return "date";
    case SqlKind::datetime:
      return "timestamp";
    case SqlKind::boolean:
      return "boolean";
    case SqlKind::blob:
      return "bytea";
  }
  return "text";
}

}  // namespace vx
