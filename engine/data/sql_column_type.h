// The SQL column type of a field, the same for every export into a database (a SQLite file, a
// PostgreSQL script, a SQLite virtual table), so that one table reads alike in each:
//
//   C          text; varchar(width) in PostgreSQL when asked for
//   V          text, the same (its width bounds it too)
//   N F        with decimals: numeric(p,s), p the width (never less than s + 1), s the decimals;
//              without, up to 18 digits: integer (4 bytes up to 9 digits, 8 up to 18), wider:
//              numeric(width,0)
//   D          date (ISO 8601 text in SQLite)
//   L          boolean
//   M          text
//   I +        integer (4 bytes)
//   B O        real (8-byte double)
//   Y          numeric(19,4), exact
//   T @        datetime (ISO 8601 text in SQLite, timestamp in PostgreSQL)
//   G P W B Q  blob (bytea in PostgreSQL); the hidden _NullFlags too, though no export writes it
//
// SQLite's names are chosen for their affinity: INTEGER, REAL, BLOB and TEXT as they stand;
// NUMERIC(p,s), DATE, DATETIME and BOOLEAN have numeric affinity, so a number is stored as one
// and an ISO date stays the text it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/table_layout.h"

namespace vx {

class Field;

enum class SqlKind : uint8_t { text, integer, numeric, real, date, datetime, boolean, blob };

struct SqlColumnType {
  SqlKind kind = SqlKind::text;
  uint16_t precision = 0;     // numeric: digits in all
  uint16_t scale = 0;         // numeric: digits after the point
  uint16_t length = 0;        // text of a bounded field (C V): its width; 0 for none (memo)
  uint8_t integer_bytes = 0;  // integer: 4 or 8

  bool operator==(const SqlColumnType&) const = default;
};

// Wider decimal numbers without decimals than this are numeric(width,0), not integers.
inline constexpr uint16_t max_integer_digits = 18;

SqlColumnType sql_column_type(FieldCodec codec, uint16_t width, uint8_t decimals);
SqlColumnType sql_column_type(const FieldLayout& field);
SqlColumnType sql_column_type(const Field& field);

// "text", "integer", "numeric", ...: the kind in words.
std::string_view sql_kind_name(SqlKind kind);

// The column type for CREATE TABLE in SQLite: TEXT, INTEGER, NUMERIC(10,2), REAL, DATE,
// DATETIME, BOOLEAN, BLOB.
std::string sqlite_type_name(const SqlColumnType& type);

// How a bounded text column is declared in PostgreSQL: text, or varchar(n).
enum class PostgresText : uint8_t { text, varchar };

// The column type for CREATE TABLE in PostgreSQL: text or varchar(n), integer, bigint,
// numeric(p,s), double precision, date, timestamp, boolean, bytea.
std::string postgres_type_name(const SqlColumnType& type, PostgresText text = PostgresText::text);

}  // namespace vx
