// The loadable extension's entry points, its only exported symbols: SQLite's load_extension
// calls sqlite3_vantorixsqlite_init, the name it derives from the file name vantorix_sqlite.so,
// or sqlite3_extension_init when told the file by another name.
#include "tools/sqlite/dbf_module.h"

#define VANTORIX_EXPORTED extern "C" __attribute__((visibility("default")))

VANTORIX_EXPORTED int sqlite3_vantorixsqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return vx::sqlite::init_extension(db, error, api);
}

VANTORIX_EXPORTED int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return vx::sqlite::init_extension(db, error, api);
}
