#include "tools/vantorix-dump/integrity_check.h"

#include <cstdio>

#include "engine/base/code_page.h"
#include "engine/check/integrity_check.h"
#include "engine/data/table_code_page.h"
#include "tools/vantorix-dump/check_report.h"
#include "tools/vantorix-dump/output_buffer.h"
#include "tools/vantorix-dump/table_dump.h"

namespace vx::dump {

int run_integrity_check(const DumpOptions& options, int output_fd) {
  if (!options.code_page.empty() && !CodePage::open(normal_code_page_name(options.code_page))) {
    std::fprintf(stderr, "vantorix-dump: the code page '%s' is not known to the system's converter\n%s",
                 options.code_page.c_str(), usage_line());
    return exit_bad_options;
  }
  const check::CheckReport report = check::run_integrity_check({.table = options.data_file,
                                                                .indexes = options.index_files,
                                                                .open_group = options.open_group,
                                                                .code_page = options.code_page,
                                                                .threads = options.threads});
  OutputBuffer out(output_fd);
  write_check_report(report, options.format == OutputFormat::json, out);
  if (!out.finish()) {
    std::fprintf(stderr, "vantorix-dump: cannot write the output: %s\n", out.error().c_str());
    return exit_engine_error;
  }
  return report.sound() ? exit_done : exit_engine_error;
}

}  // namespace vx::dump
