// vantorix-dump: the records or the structure of a dBase III table on standard output.
#include <unistd.h>

#include <cstdio>

#include "tools/vantorix-dump/integrity_check.h"
#include "tools/vantorix-dump/options.h"
#include "tools/vantorix-dump/table_dump.h"

int main(int argc, char** argv) {
  using namespace vx::dump;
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
  if (parsed.options->check) return run_integrity_check(*parsed.options, STDOUT_FILENO);
  return run_table_dump(*parsed.options, STDOUT_FILENO);
}
