// One run of vantorix-dump: opens the table and its indexes through the engine, walks the
// chosen order (through the filtered view when a condition is given) and writes the records or
// the structure to standard output.
#pragma once

#include <cstdio>
#include <string>

#include "engine/base/escaped_text.h"
#include "tools/vantorix-dump/options.h"

namespace vx::dump {

inline constexpr int exit_done = 0;
inline constexpr int exit_engine_error = 1;  // also: --exact found no equal key
inline constexpr int exit_bad_options = 2;

// Says on standard error that the named input is the output file; the exit status for it.
inline int refuse_output_onto_input(const std::string& name) {
  const std::string shown = escape_controls(name);
  std::fprintf(stderr, "vantorix-dump: %s: input file is output file\n", shown.c_str());
  return exit_bad_options;
}

// Runs the dump and returns the exit status. Engine errors have been printed to standard error
// with the engine's message text; option problems found only now (an unknown code page, a key
// column without an index) are printed with the usage line.
int run_table_dump(const DumpOptions& options, int output_fd);

class SqlTarget;
// The same walk of one table, its rows written into the target's database (sql_export.h).
int run_table_export(const DumpOptions& options, SqlTarget& target);

}  // namespace vx::dump
