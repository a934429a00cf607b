#include "tools/vantorix-dump/integrity_check.h"

#include <cstdio>

#include "engine/base/code_page.h"
#include "engine/base/file_name.h"
#include "engine/check/integrity_check.h"
#include "engine/data/table_code_page.h"
#include "engine/export/output_buffer.h"
#include "engine/export/output_target.h"
#include "tools/vantorix-dump/check_report.h"
#include "tools/vantorix-dump/table_dump.h"

namespace vx::dump {

namespace {

// The files the check reads, as it finds them: the table, its memo and group files, and the
// indexes named (each with its default extension when it has none).
std::vector<std::string> files_read(const DumpOptions& options) {
  auto with_default = [](const std::string& name, const char* extension) {
    return file_extension_dot(name) == std::string::npos ? name + extension : name;
  };
  std::vector<std::string> names{options.data_file, with_default(options.data_file, ".dbf")};
  std::string stem = names.back().substr(0, file_extension_dot(names.back()));
  for (const char* extension : {".dbt", ".fpt", ".cgp"}) names.push_back(stem + extension);
  for (const std::string& index : options.index_files) {
    names.push_back(index);
    names.push_back(with_default(index, ".ntx"));
  }
  for (std::string& name : names) name = resolve_file_path(name);
  return names;
}

}  // namespace

int run_integrity_check(const DumpOptions& options, int output_fd) {
  if (!options.code_page.empty() && !CodePage::open(normal_code_page_name(options.code_page))) {
    std::fprintf(stderr, "vantorix-dump: the code page '%s' is not known to the system's converter\n%s",
                 options.code_page.c_str(), usage_line());
    return exit_bad_options;
  }
  const OutputTarget output(output_fd);
  for (const std::string& name : files_read(options))
    if (output.is_path(name)) return refuse_output_onto_input(name);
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
