// The SQLite module "dbf": virtual tables over DBF files, read through the engine.
//
//   CREATE VIRTUAL TABLE customers USING dbf('customers.dbf' [, index='byname.ntx', ...]
//                                            [, codepage='850'] [, deleted=1] [, group=0])
//   SELECT recno, deleted, record FROM dbf('customers.dbf' [, '850'])
//
// A table's columns are its fields, typed by the shared column-type mapping (sql_column_type.h),
// their text in UTF-8, and the hidden columns recno (also the rowid) and deleted. Deleted
// records are left out unless deleted=1. The indexes named, and those the table's group file
// names (unless group=0), answer comparisons and orders on their key's leading field
// (key_range.h); every other query reads the records in record order. Nothing is ever written:
// a write statement fails with SQLITE_READONLY.
//
// The eponymous form has one schema for every file, as SQLite's table-valued functions must:
// recno, deleted and record, the record's fields as one JSON object.
#pragma once

struct sqlite3;
struct sqlite3_api_routines;

namespace vx::sqlite {

// The extension's entry point: takes SQLite's table of routines and registers the module on the
// connection. SQLITE_OK, or SQLite's error code with the reason in *error. A program linked with
// libsqlite3 hands it to sqlite3_auto_extension; the loadable module exports it by the name SQLite
// derives from the file name.
int init_extension(sqlite3* db, char** error, const sqlite3_api_routines* api);

}  // namespace vx::sqlite
