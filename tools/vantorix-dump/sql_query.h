// vantorix-dump --sql: one SQL statement over the tables named, through the SQLite extension's
// virtual tables, its result written in the dump's formats.
//
// Each table becomes a virtual table of an in-memory database, named after its file (the bare
// name less its extension, lower case, with _2, _3, ... for a name met before) and opened with
// the indexes its group file names (unless --no-group), the code page of --codepage, and its
// deleted records when --deleted is given. The statement's columns are written as SQLite gives
// them: csv and tsv as the dump writes text (NULL an empty cell), json one object per row with
// numbers as numbers and NULL as null, blobs in base64, a table aligned for people.
#pragma once

#include <string>
#include <vector>

#include "tools/vantorix-dump/options.h"

namespace vx::dump {

// The name each table gets, in the order given.
std::vector<std::string> sql_table_names(const std::vector<std::string>& files);

// Runs the statement: exit_done, exit_engine_error (SQLite's message, or the engine's, on
// standard error) or exit_bad_options.
int run_sql_query(const DumpOptions& options, int output_fd);

}  // namespace vx::dump
