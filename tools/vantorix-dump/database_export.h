// vantorix-dump --format sqlite|postgres: every table named goes, typed, into one SQLite file
// or one script for psql (sql_export.h), each walked as the dump walks it (table_dump.h).
#pragma once

#include "tools/vantorix-dump/options.h"

namespace vx::dump {

// Runs the export of every table the options name: the exit status.
int run_sql_export(const DumpOptions& options);

}  // namespace vx::dump
