// The command line of vantorix-dump, parsed into one plain record.
//
// Parsing never touches a file: it only checks the shape of the options (known names, a value
// where one is needed, a number where a number is needed). Whether a field, an index or a key
// exists is found out later, by the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/export/output_format.h"

namespace vx::dump {

// The most threads --threads may ask for, and the most the default gives.
constexpr int max_threads = 64;

struct DumpOptions {
  std::string data_file;
  std::vector<std::string> index_files;  // in the order given; the last one orders the records
  bool structure = false;
  bool reverse = false;
  std::optional<std::string> seek_key;  // UTF-8, as typed
  bool seek_exact = false;
  std::optional<std::string> where;   // 'FIELD OP VALUE', UTF-8, as typed
  std::optional<std::string> filter;  // a logical dBase expression, UTF-8, as typed
  bool exact_match = false;
  bool case_sensitive = false;
  std::optional<int64_t> limit;
  std::vector<std::string> fields;  // empty: every field, in file order
  bool show_recno = false;
  bool show_deleted = false;
  bool show_key = false;
  std::optional<OutputFormat> format;  // none: table on a terminal, csv otherwise
  bool csv_safe = false;               // csv and tsv cells a spreadsheet would take for a formula get a '

  std::string code_page;               // as given; empty or auto: found for the table (table_code_page.h)
  bool open_group = true;
  bool memo_texts = true;  // memo fields carry their texts (--no-memo: their block numbers)
  int threads = 0;         // formatting threads; 0: one per processor the process may use
  bool check = false;      // verify the files instead of writing records
  bool verbose = false;    // say which code page the text is read in
  bool help = false;
  bool version = false;
  // Export into a database (--format sqlite or postgres).
  std::vector<std::string> data_files;  // every table named, data_file the first of them
  std::string output;                   // --output: the database, or the script (empty: stdout)
  bool replace = false;                 // an existing database, and its tables this run writes
  std::string schema;                   // PostgreSQL: the schema the tables go into
  bool pg_varchar = false;              // PostgreSQL: character fields as varchar(width)
  bool quiet = false;                   // no progress line
  std::optional<std::string> sql;  // --sql: a statement over every table named (data_files)
};

struct ParseResult {
  std::optional<DumpOptions> options;  // none: error holds why
  std::string error;
};

ParseResult parse_command_line(int argc, char** argv);

// The one-line usage text and the full help text (both end with a line feed).
const char* usage_line();
const char* help_text();
const char* version_text();

}  // namespace vx::dump
