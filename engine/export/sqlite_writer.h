// The tables into a SQLite database, through the system's libsqlite3.
//
// A new file, or with replace an existing database whose tables of the same names are
// replaced (the others are left as they are). Each table is written in one transaction: DROP
// TABLE IF EXISTS (with --replace), CREATE TABLE, one prepared INSERT per row, CREATE INDEX,
// COMMIT; a failure rolls it back, so that no part of it stays. A new file that ends with no
// table is removed again; a new file is not synced on each commit, an existing one is.
//
// Values go in as the column's affinity keeps them: numbers as their digits into INTEGER, REAL
// and NUMERIC(p,s) columns (SQLite stores each as an integer or a double, as it does every
// number), dates and datetimes as ISO 8601 text, booleans as 1 and 0, blobs as blobs, text as
// UTF-8; a value that is none of its type (a logical "X", a date field holding "20211345") as
// its stored text, which the column's affinity makes a number when it reads as one.
#pragma once

#include <memory>

#include "engine/export/sql_export.h"

namespace vx::dump {

// The target for the output (a file that exists only with replace); none after telling why (it
// is no database, or cannot be opened).
std::unique_ptr<SqlTarget> open_sqlite_target(const SqlTargetOptions& options);

}  // namespace vx::dump
