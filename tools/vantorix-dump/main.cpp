// vantorix-dump: the records or the structure of a dBase III table on standard output.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "tools/vantorix-dump/integrity_check.h"
#include "tools/vantorix-dump/options.h"
#include "tools/vantorix-dump/sql_query.h"
#include "tools/vantorix-dump/database_export.h"
#include "tools/vantorix-dump/table_dump.h"

int main(int argc, char** argv) {
  using namespace vx::dump;
  // The formatting threads' buffers come from the heap, grown in large steps: mapping memory or
  // growing a heap stops the page faults of every other thread, and a walk in an index's order
  // faults pages of its table and its index in all the time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  ParseResult parsed = parse_command_line(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "vantorix-dump: %s\n%s", parsed.error.c_str(), usage_line());
    return exit_bad_options;
  }
  if (parsed.options->help) {
    std::fputs(help_text(), stdout);
    return exit_done;
  }
  if (parsed.options->version) {
    std::fputs(version_text(), stdout);
    return exit_done;
  }
  if (parsed.options->sql) return run_sql_query(*parsed.options, STDOUT_FILENO);
  if (parsed.options->check) return run_integrity_check(*parsed.options, STDOUT_FILENO);
  if (parsed.options->format && exports_to_database(*parsed.options->format)) return run_sql_export(*parsed.options);
  return run_table_dump(*parsed.options, STDOUT_FILENO);
}
