#include "tools/vantorix-dump/sql_query.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

#include "engine/base/code_page.h"
#include "engine/base/escaped_text.h"
#include "engine/base/file_name.h"
#include "engine/base/str.h"
#include "engine/data/field_value.h"
#include "engine/export/json_text.h"
#include "engine/export/output_buffer.h"
#include "engine/export/record_writer.h"
#include "engine/export/sql_export.h"
#include "tools/sqlite/dbf_module.h"
#include "tools/vantorix-dump/table_dump.h"

namespace vx::dump {

namespace {

// A quoted SQL string literal or identifier.
std::string quoted(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

class Database {
 public:
  Database() {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&vx::sqlite::init_extension));
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* get() const { return db_; }
  const std::string& error() const { return error_; }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

int engine_failure(std::string_view text) {
  const std::string shown = escape_controls(text, true);
  std::fprintf(stderr, "vantorix-dump: %s\n", shown.c_str());
  return exit_engine_error;
}

// The value of one result column as the delimited formats and the table write it.
void append_plain(sqlite3_stmt* statement, int i, std::string& text) {
  switch (sqlite3_column_type(statement, i)) {
    case SQLITE_NULL:
      return;
    case SQLITE_BLOB:
      append_base64(std::string_view(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                                     static_cast<size_t>(sqlite3_column_bytes(statement, i))),
                    text);
      return;
    default:
      text.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                  static_cast<size_t>(sqlite3_column_bytes(statement, i)));
  }
}

void append_json_value(sqlite3_stmt* statement, int i, std::string& text) {
  switch (sqlite3_column_type(statement, i)) {
    case SQLITE_NULL:
      text.append("null");
      return;
    case SQLITE_INTEGER:
      text.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
      return;
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(statement, i);
      if (!std::isfinite(value)) {
        text.append("null");  // no number JSON can hold
        return;
      }
      char digits[32];
      std::snprintf(digits, sizeof digits, "%.17g", value);
      // The shortest form that reads back as the same double.
      for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, value);
        if (std::strtod(digits, nullptr) == value) break;
      }
      text.append(digits);
      return;
    }
    default: {
      std::string plain;
      append_plain(statement, i, plain);
      append_json_string(plain, text);
    }
  }
}

class ResultWriter {
 public:
  ResultWriter(OutputFormat format, sqlite3_stmt* statement, OutputBuffer& out)
      : format_(format), statement_(statement), out_(out), columns_(sqlite3_column_count(statement)) {
    for (int i = 0; i < columns_; ++i) {
      const char* name = sqlite3_column_name(statement, i);
      names_.emplace_back(name ? name : "");
    }
  }

  void header() {
    if (format_ == OutputFormat::json) {
      for (const std::string& name : names_) {
        std::string key;
        append_json_string(name, key);
        json_keys_.push_back(key.append(1, ':'));
      }
      return;
    }
    if (format_ == OutputFormat::table) {
      rows_.push_back(names_);
      return;
    }
    for (int i = 0; i < columns_; ++i) delimited_cell(names_[static_cast<size_t>(i)], i);
    end_delimited_line();
  }

  void row() {
    std::string& text = out_.text();
    switch (format_) {
      case OutputFormat::json:
        text.push_back('{');
        for (int i = 0; i < columns_; ++i) {
          if (i > 0) text.push_back(',');
          text.append(json_keys_[static_cast<size_t>(i)]);
          append_json_value(statement_, i, text);
        }
        text.append("}\n");
        break;
      case OutputFormat::table: {
        std::vector<std::string> cells(static_cast<size_t>(columns_));
        for (int i = 0; i < columns_; ++i) {
          const int type = sqlite3_column_type(statement_, i);
          if (type == SQLITE_BLOB)
            append_byte_count(static_cast<size_t>(sqlite3_column_bytes(statement_, i)), cells[static_cast<size_t>(i)]);
          else
            append_plain(statement_, i, cells[static_cast<size_t>(i)]);
          for (char& c : cells[static_cast<size_t>(i)])
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
          if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) numbers_.insert(i);
        }
        rows_.push_back(std::move(cells));
        return;
      }
      default: {
        std::string value;
        for (int i = 0; i < columns_; ++i) {
          value.clear();
          append_plain(statement_, i, value);
          delimited_cell(value, i);
        }
        end_delimited_line();
      }
    }
    out_.record_done();
  }

  // A table is laid out once every row is known.
  void finish() {
    if (format_ != OutputFormat::table) return;
    std::vector<size_t> widths(static_cast<size_t>(columns_), 0);
    for (const auto& cells : rows_)
      for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], utf8_characters(cells[i]));
    std::string& text = out_.text();
    for (size_t r = 0; r < rows_.size(); ++r) {
      for (size_t i = 0; i < rows_[r].size(); ++i) {
        if (i > 0) text.append("  ");
        const size_t pad = widths[i] - utf8_characters(rows_[r][i]);
        const bool right = numbers_.count(static_cast<int>(i)) != 0;
        if (right) text.append(pad, ' ');
        text.append(rows_[r][i]);
        if (!right) text.append(pad, ' ');
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      text.push_back('\n');
      if (r == 0) {
        for (size_t i = 0; i < widths.size(); ++i) {
          if (i > 0) text.append("  ");
          text.append(widths[i], '-');
        }
        text.push_back('\n');
      }
      out_.record_done();
    }
  }

 private:
  void delimited_cell(std::string_view value, int i) {
    std::string& text = out_.text();
    const bool csv = format_ == OutputFormat::csv;
    if (i > 0) text.push_back(csv ? ',' : '\t');
    const size_t start = text.size();
    text.append(value);
    if (value.find_first_of(csv ? std::string_view(",\"\r\n") : std::string_view("\t\n\r\\")) != std::string_view::npos)
      (csv ? quote_csv : escape_tsv)(text, start);
  }
  void end_delimited_line() { out_.text().append(format_ == OutputFormat::csv ? "\r\n" : "\n"); }

  OutputFormat format_;
  sqlite3_stmt* statement_;
  OutputBuffer& out_;
  int columns_;
  std::vector<std::string> names_;
  std::vector<std::string> json_keys_;
  std::vector<std::vector<std::string>> rows_;  // a table's, the names first
  std::set<int> numbers_;                       // a table's columns that held a number
};

int run_statement(sqlite3* db, const DumpOptions& options, OutputBuffer& out) {
  sqlite3_stmt* statement = nullptr;
  const char* rest = nullptr;
  if (sqlite3_prepare_v2(db, options.sql->c_str(), -1, &statement, &rest) != SQLITE_OK)
    return engine_failure(sqlite3_errmsg(db));
  if (statement == nullptr) return engine_failure("the SQL statement is empty");
  const OutputFormat format = options.format.value_or(::isatty(STDOUT_FILENO) ? OutputFormat::table : OutputFormat::csv);
  ResultWriter writer(format, statement, out);
  writer.header();
  int64_t rows = 0;
  int rc;
  while ((!options.limit || rows < *options.limit) && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    writer.row();
    ++rows;
  }
  const bool failed = (!options.limit || rows < *options.limit) && rc != SQLITE_DONE;
  writer.finish();
  const std::string why = failed ? sqlite3_errmsg(db) : "";
  sqlite3_finalize(statement);
  if (failed) return engine_failure(why);
  while (rest != nullptr && (*rest == ' ' || *rest == '\n' || *rest == '\t' || *rest == ';')) ++rest;
  if (rest != nullptr && *rest != '\0') return engine_failure("--sql runs one statement; the rest was not run");
  return exit_done;
}

}  // namespace

std::vector<std::string> sql_table_names(const std::vector<std::string>& files) {
  // Named as the export names its tables.
  std::vector<std::string> names;
  for (const std::string& file : files) {
    std::string stem = file.substr(file_name_start(file));
    if (size_t dot = file_extension_dot(stem); dot != std::string::npos) stem.resize(dot);
    names.push_back(sql_name(stem, names));
  }
  return names;
}

int run_sql_query(const DumpOptions& options, int output_fd) {
  Database database;
  if (!database.error().empty()) return engine_failure(database.error());
  const std::vector<std::string> names = sql_table_names(options.data_files);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string create = "CREATE VIRTUAL TABLE " + quoted(names[i], '"') + " USING dbf(" +
                         quoted(options.data_files[i], '\'');
    if (!options.code_page.empty()) create.append(", codepage=").append(quoted(options.code_page, '\''));
    if (options.show_deleted) create.append(", deleted=1");
    if (!options.open_group) create.append(", group=0");
    create.append(")");
    char* error = nullptr;
    if (sqlite3_exec(database.get(), create.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : sqlite3_errmsg(database.get());
      sqlite3_free(error);
      return engine_failure(options.data_files[i] + ": " + why);
    }
  }
  OutputBuffer out(output_fd);
  const int status = run_statement(database.get(), options, out);
  if (!out.finish()) {
    std::fprintf(stderr, "vantorix-dump: cannot write the output: %s\n", out.error().c_str());
    return exit_engine_error;
  }
  return status;
}

}  // namespace vx::dump
