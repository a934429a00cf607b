#include "tools/vantorix-dump/database_export.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/escaped_text.h"
#include "engine/export/output_target.h"
#include "engine/export/postgres_writer.h"
#include "engine/export/sql_export.h"
#include "engine/export/sqlite_writer.h"
#include "tools/vantorix-dump/table_dump.h"

namespace vx::dump {

namespace {

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The output must be none of the files read: the tables, the indexes named, and the files
// named like a table beside it that are read with it (its memo, group and code page files);
// customers.sql or customers.db beside customers.dbf is an output like any other.
bool output_is_an_input(const DumpOptions& options) {
  const OutputTarget output = OutputTarget::at_path(options.output);
  std::vector<std::string> inputs = options.data_files;
  inputs.insert(inputs.end(), options.index_files.begin(), options.index_files.end());
  for (const std::string& table : options.data_files) {
    const std::filesystem::path path(table);
    const std::string stem = lower_case(path.stem().string());
    std::error_code unreadable;
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    for (const auto& entry : std::filesystem::directory_iterator(dir, unreadable)) {
      const std::string extension = lower_case(entry.path().extension().string());
      const bool beside = extension == ".dbt" || extension == ".fpt" || extension == ".cgp" || extension == ".cpg";
      if (beside && lower_case(entry.path().stem().string()) == stem) inputs.push_back(entry.path().string());
    }
  }
  for (const std::string& input : inputs)
    if (output.is_path(input)) return true;
  return false;
}

}  // namespace

int run_sql_export(const DumpOptions& options) {
  if (!options.output.empty() && output_is_an_input(options)) {
    const std::string shown = escape_controls(options.output, true);
    std::fprintf(stderr, "vantorix-dump: %s is a file this run reads: it is not written over\n", shown.c_str());
    return exit_bad_options;
  }
  if (*options.format == OutputFormat::sqlite && !options.replace && std::filesystem::exists(options.output)) {
    const std::string shown = escape_controls(options.output, true);
    std::fprintf(stderr, "vantorix-dump: %s exists: --replace writes into it, replacing the tables of this run\n",
                 shown.c_str());
    return exit_bad_options;
  }
  SqlTargetOptions target_options;
  target_options.output = options.output;
  target_options.replace = options.replace;
  target_options.schema = options.schema;
  target_options.pg_varchar = options.pg_varchar;
  target_options.progress_line = !options.quiet && ::isatty(STDERR_FILENO);
  target_options.tell = [](const std::string& text) { std::fprintf(stderr, "vantorix-dump: %s\n", text.c_str()); };
  std::unique_ptr<SqlTarget> target = *options.format == OutputFormat::sqlite ? open_sqlite_target(target_options)
                                                                              : open_postgres_target(target_options);
  if (!target) return exit_engine_error;
  int status = exit_done;
  for (const std::string& data_file : options.data_files) {
    DumpOptions one = options;
    one.data_file = data_file;
    status = run_table_export(one, *target);
    if (status != exit_done) break;
  }
  if (!target->finish() && status == exit_done) status = exit_engine_error;
  return status;
}

}  // namespace vx::dump
