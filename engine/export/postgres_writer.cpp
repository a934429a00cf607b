#include "engine/export/postgres_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/blanks.h"
#include "engine/data/date.h"
#include "engine/data/sql_value.h"
#include "engine/export/engine_text.h"

namespace vx::dump {

namespace {

// Bytes a COPY text value writes as escapes.
bool needs_escape(char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; }

void append_copy_text(std::string_view text, std::string& out) {
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!needs_escape(c)) continue;
    out.append(text.substr(run, i - run));
    out.push_back('\\');
    out.push_back(c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\');
    run = i + 1;
  }
  out.append(text.substr(run));
}

void append_bytea(std::string_view bytes, std::string& out) {
  static constexpr char hex[] = "0123456789abcdef";
  out.append("\\\\x");
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(hex[byte >> 4]);
    out.push_back(hex[byte & 15]);
  }
}

class PostgresRowWriter final : public RecordWriter {
 public:
  PostgresRowWriter(const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out)
      : RecordWriter(columns, code_page, out),
        table_(*columns.sql_table),
        ascii_single_byte_(code_page.single_byte() && ascii_unchanged(code_page)) {}

  ~PostgresRowWriter() override { flush_seen(); }

  void write_header() override {}

  void write_record(const RecordView& record) override {
    if (++seen_ == 1024) flush_seen();
    if (record.deleted && !table_.deleted_column) return;
    std::string& text = out_.text();
    for (size_t i = 0; i < record.fields.size(); ++i) {
      if (i > 0) text.push_back('\t');
      append_value(i, record, text);
    }
    if (table_.deleted_column) text.append(record.fields.empty() ? "" : "\t").append(record.deleted ? "t" : "f");
    text.push_back('\n');
    out_.record_done();
  }

  void finish() override { flush_seen(); }

 private:
  void append_value(size_t i, const RecordView& record, std::string& text) {
    if (append_plain_value(i, record.fields[i], text)) return;
    bool undefined = false;
    const SqlColumnType& type = table_.column_types[i];
    const SqlValueForm form = sql_value(columns_.fields[i].codec, record.fields[i], code_page_, scratch_, undefined);
    if (undefined) ++values_with_undefined_bytes_;
    switch (form) {
      case SqlValueForm::null:
        text.append("\\N");
        return;
      case SqlValueForm::text:
        if (scratch_.find('\0') != std::string::npos) break;  // no PostgreSQL text holds one
        append_copy_text(scratch_, text);
        return;
      case SqlValueForm::number:
        if (!number_fits(type, scratch_)) break;
        text.append(scratch_);
        return;
      case SqlValueForm::date:
      case SqlValueForm::datetime:
        text.append(scratch_);
        return;
      case SqlValueForm::yes:
        text.push_back('t');
        return;
      case SqlValueForm::no:
        text.push_back('f');
        return;
      case SqlValueForm::bytes:
        append_bytea(scratch_, text);
        return;
      case SqlValueForm::unfit:
        break;
    }
    text.append("\\N");
    table_.unfit[i].fetch_add(1, std::memory_order_relaxed);
    int32_t first = table_.first_unfit_record[i].load(std::memory_order_relaxed);
    while (record.record_number < first &&
           !table_.first_unfit_record[i].compare_exchange_weak(first, record.record_number)) {
    }
  }

  // Nearly every value of a real table: ASCII text with nothing to escape, a number of plain
  // digits that fits its column, a date, a logical. Written straight, as sql_value would.
  bool append_plain_value(size_t i, std::string_view stored, std::string& text) const {
    if (stored.data() == nullptr) return false;
    switch (columns_.fields[i].codec) {
      case FieldCodec::text: {
        while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
        if (!ascii_single_byte_) return false;
        for (char c : stored)
          if (static_cast<unsigned char>(c) - 0x20u >= 0x5Fu || c == '\\') return false;
        text.append(stored);
        return true;
      }
      case FieldCodec::decimal: {
        const std::string_view number = without_blanks(stored);
        if (number.find_first_of("0123456789") == std::string_view::npos ||
            !number_fits(table_.column_types[i], number))
          return false;
        text.append(number);
        return true;
      }
      case FieldCodec::date:
        if (stored.size() != 8 || !is_valid_date(stored)) return false;
        text.append(stored.substr(0, 4)).append(1, '-').append(stored.substr(4, 2)).append(1, '-');
        text.append(stored.substr(6, 2));
        return true;
      case FieldCodec::logical:
        if (stored.size() != 1) return false;
        if (stored[0] == 'T' || stored[0] == 't' || stored[0] == 'Y' || stored[0] == 'y') {
          text.push_back('t');
          return true;
        }
        if (stored[0] == 'F' || stored[0] == 'f' || stored[0] == 'N' || stored[0] == 'n') {
          text.push_back('f');
          return true;
        }
        return false;
      default:
        return false;
    }
  }

  void flush_seen() {
    table_.records_seen.fetch_add(seen_, std::memory_order_relaxed);
    seen_ = 0;
  }

  static bool ascii_unchanged(const CodePage& code_page) {
    for (int byte = 0x20; byte < 0x7F; ++byte)
      if (!code_page.unchanged(static_cast<unsigned char>(byte))) return false;
    return true;
  }

  SqlTable& table_;
  const bool ascii_single_byte_;  // printable ASCII is its own UTF-8 in the code page
  int64_t seen_ = 0;
};

class PostgresTarget final : public SqlTarget {
 public:
  PostgresTarget(const SqlTargetOptions& options, int fd) : SqlTarget(options), fd_(fd), out_(fd) {
    out_.text().append("SET client_encoding = 'UTF8';\n");
    if (!options.schema.empty())
      out_.text().append("CREATE SCHEMA IF NOT EXISTS ").append(quoted_identifier(options.schema)).append(";\n");
  }

  std::unique_ptr<RecordWriter> make_row_writer(const ColumnSet& columns, const CodePage& code_page,
                                                OutputBuffer& out) override {
    return make_postgres_row_writer(columns, code_page, out);
  }
  bool formats_in_parallel() const override { return true; }
  OutputBuffer& out() override { return out_; }

  bool finish() override {
    bool written = out_.finish();
    if (!written) options_.tell(std::string("cannot write the output: ").append(out_.error()));
    if (fd_ != STDOUT_FILENO && ::close(fd_) != 0 && written) {
      options_.tell(std::string("cannot write the output: ") + std::strerror(errno));
      written = false;
    }
    return written;
  }

 private:
  std::string table_name(const SqlTable& table) const {
    std::string name;
    if (!options_.schema.empty()) name.append(quoted_identifier(options_.schema)).push_back('.');
    return name.append(quoted_identifier(table.name));
  }

  bool create_table(const SqlTable& table) override {
    std::string& text = out_.text();
    const std::string name = table_name(table);
    text.append("\nBEGIN;\n");
    if (options_.replace) text.append("DROP TABLE IF EXISTS ").append(name).append(";\n");
    text.append("CREATE TABLE ").append(name).append(" (");
    std::string columns;
    for (size_t i = 0; i < table.column_names.size(); ++i) {
      if (i > 0) {
        text.append(",");
        columns.append(", ");
      }
      text.append("\n  ").append(quoted_identifier(table.column_names[i])).append(" ");
      columns.append(quoted_identifier(table.column_names[i]));
      text.append(i < table.column_types.size()
                      ? postgres_type_name(table.column_types[i],
                                           options_.pg_varchar ? PostgresText::varchar : PostgresText::text)
                      : "boolean");
    }
    text.append("\n);\n");
    text.append("COPY ").append(name).append(" (").append(columns).append(") FROM stdin;\n");
    out_.record_done();
    return true;
  }

  bool commit_table(const SqlTable& table,
                    const std::vector<std::pair<std::string, std::vector<std::string>>>& indexes) override {
    std::string& text = out_.text();
    text.append("\\.\n");
    for (const auto& [index, elements] : indexes) {
      text.append("CREATE INDEX ").append(quoted_identifier(index)).append(" ON ").append(table_name(table));
      text.append(" (");
      for (size_t i = 0; i < elements.size(); ++i) text.append(i > 0 ? ", " : "").append(elements[i]);
      text.append(");\n");
    }
    text.append("COMMIT;\n");
    out_.record_done();
    return true;
  }

  void abandon_table(const SqlTable&) override {
    out_.text().append("\\.\nROLLBACK;\n");
    out_.record_done();
  }

  int fd_;
  OutputBuffer out_;
};

}  // namespace

std::unique_ptr<RecordWriter> make_postgres_row_writer(const ColumnSet& columns, const CodePage& code_page,
                                                       OutputBuffer& out) {
  return std::make_unique<PostgresRowWriter>(columns, code_page, out);
}

std::unique_ptr<SqlTarget> open_postgres_target(const SqlTargetOptions& options) {
  int fd = STDOUT_FILENO;
  if (!options.output.empty()) {
    fd = ::open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      const std::string shown = escape_controls(options.output, true);
      std::string why = "cannot write ";
      why.append(shown).append(": ").append(std::strerror(errno));
      options.tell(why);
      return nullptr;
    }
  }
  return std::make_unique<PostgresTarget>(options, fd);
}

}  // namespace vx::dump
