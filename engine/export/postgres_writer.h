// A script for psql that loads the tables into PostgreSQL:
//
//   SET client_encoding = 'UTF8';
//   BEGIN;
//   DROP TABLE IF EXISTS "big";                       (with replace)  
//   CREATE TABLE "big" ("NAME" text, "AGE" integer, ...);
//   COPY "big" ("NAME", "AGE", ...) FROM stdin;
//   one line per record, values separated by tabs, \N for null
//   \.
//   CREATE INDEX "big_name" ON "big" (upper("NAME"));
//   COMMIT;
//
// A table given up on (a damaged file) ends with ROLLBACK instead, so that none of it is kept.
// The data are in COPY's text format: backslash, tab, line feed and carriage return written as
// \\, \t, \n, \r; booleans t and f; bytea as \\x and hex digits. PostgreSQL types its values:
// one its column cannot hold (a date that is none, a number wider than its numeric, text with a
// zero byte) is written as null and counted in a note.
#pragma once

#include <memory>

#include "engine/export/sql_export.h"

namespace vx::dump {

// The target, writing to the output or standard output; none after telling why.
std::unique_ptr<SqlTarget> open_postgres_target(const SqlTargetOptions& options);

// The writer of a table's rows in COPY text format (columns.sql_table is the table).
std::unique_ptr<RecordWriter> make_postgres_row_writer(const ColumnSet& columns, const CodePage& code_page,
                                                       OutputBuffer& out);

}  // namespace vx::dump
