#include "engine/export/record_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/code_page.h"
#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/escaped_text.h"
#include "engine/data/field_value.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/memo_file.h"
#include "engine/export/engine_text.h"
#include "engine/export/output_buffer.h"
#include "engine/export/postgres_writer.h"
#include "engine/export/record_writer.h"
#include "engine/export/sqlite_writer.h"
#include "engine/expr/expr_condition.h"
#include "engine/index/index.h"

namespace vx::dump {

namespace {

// Keeps the engine's messages of this thread while it lives, joined into one text.
class KeptMessages final : public ScopedMessagePresenter {
 public:
  bool show_message(std::string_view text, bool) override {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text_.empty()) text_.append("\n\n");
    text_.append(text);
    return true;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// How many records pass between two looks at the cancel flag and two counts of progress.
constexpr int64_t records_between_looks = 1024;

}  // namespace

// The table open on engine objects of its own, in the order asked, with the filter asked.
class RecordExport::Walk {
 public:
  explicit Walk(const ExportRequest& request) : request_(request), data_(&context_), memo_(&context_) {
    context_.auto_open_index = 0;  // only the index asked orders the records
    context_.lock_before_read = 0;
  }
  ~Walk() {
    expression_.reset();
    condition_.reset();
    index_.reset();
    memo_.close();
    data_.close();
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Opens the table, its order, its memo file and the filter; false when one failed (the
  // engine has said why, or problem() does).
  bool open() {
    if (data_.open(request_.table.c_str()) != 0 || failed()) return false;
    if (!request_.order.index_file.empty()) {
      index_ = std::make_unique<Index>(data_);
      if (index_->open(request_.order.index_file.c_str()) != 0 || failed()) return false;
    }
    if (request_.fields.empty()) {
      for (int16_t n = 1; n <= data_.field_count(); ++n) fields_.push_back(data_.field(n));
    } else {
      for (const std::string& name : request_.fields) {
        Field* field = data_.field_by_name(engine_text(name));
        if (field == nullptr) return false;  // reported by the engine
        fields_.push_back(field);
      }
    }
    if (memo_.open_for(data_) < 0) return false;  // a damaged header, reported
    memo_texts_.resize(fields_.size());
    return open_filter();
  }

  int64_t total() const {
    return request_.order.listed ? static_cast<int64_t>(request_.order.records.size()) : records_at_start_;
  }

  // Steps to the next record of the order: true on one, false at the end or on a failure.
  bool next() {
    if (request_.order.listed) {
      if (place_ >= request_.order.records.size()) return false;
      const uint32_t record = request_.order.records[place_++];
      return data_.go(static_cast<int32_t>(record)) == 0 && !failed();
    }
    const int16_t r = started_ ? data_.skip(1) : data_.top();
    started_ = true;
    if (r != 0 || failed() || data_.at_eof() != 0) return false;
    // In record order, a record appended since the start is not met.
    return index_ != nullptr || data_.record_number() <= records_at_start_;
  }

  // Whether the filter keeps the current record; a failure of the expression is reported.
  bool kept() {
    if (condition_) return condition_->accepts();
    if (expression_) return ExprCondition::predicate(expression_.get()) == res_keep_record;
    return true;
  }

  // The values of the current record, memo texts in place of their block numbers; false after
  // telling a memo outside the memo file in problem().
  bool cut(std::vector<std::string_view>& values) {
    values_.cut(data_.record.ptr(), values);
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i]->codec != FieldCodec::memo && fields_[i]->codec != FieldCodec::blob) continue;
      const int64_t block = memo_.is_open() ? memo_.block_of(values[i]) : 0;
      values[i] = {};
      if (block <= 0) continue;  // none, or no block number (which the check reports)
      if (memo_.read(static_cast<uint32_t>(block), memo_texts_[i]) != 0) {
        problem_ = escape_controls(request_.table + ": record " + std::to_string(data_.record_number()) +
                                       ", field " + std::string(fields_[i]->name.view()) + ": its memo (block " +
                                       std::to_string(block) + ") is not inside the memo file",
                                   true);
        return false;
      }
      values[i] = memo_texts_[i];
    }
    return true;
  }

  bool failed() const { return context_.error_code != 0; }
  const std::string& problem() const { return problem_; }
  IndexedDataFile& data() { return data_; }
  const std::vector<Field*>& fields() const { return fields_; }
  // After a walk to the end: false when the engine reported a failure, or when a walk in
  // record order ended short of the records the table held at its start (the file was cut
  // short under it), which is reported now.
  bool reached_every_record() {
    if (failed()) return false;
    if (request_.order.listed || index_ != nullptr) return true;
    const int32_t records_now = data_.record_count();  // negative: the failure is reported
    if (records_now >= records_at_start_) return true;
    if (records_now >= 0) report_error(&context_, err_reading_file, data_.file, cut_short_text);
    return false;
  }

 private:
  bool open_filter() {
    records_at_start_ = data_.record_count();
    values_ = RecordValues(data_, fields_);
    const ExportFilter& filter = request_.filter;
    if (filter.kind == ExportFilter::Kind::field) {
      const Field* field = data_.field_by_name(engine_text(filter.field_name));
      if (field == nullptr) return false;  // reported by the engine
      condition_.emplace(*field, static_cast<char>(field->type), filter.op, filter.value, filter.style,
                         filter.case_sensitive);
    } else if (filter.kind == ExportFilter::Kind::expression) {
      expression_ = std::make_unique<ExprCondition>(data_);
      if (!expression_->compile(filter.expression)) {
        problem_ = describe_problem(expression_->problem());
        return false;
      }
    }
    return true;
  }

  const ExportRequest& request_;
  DbContext context_;
  IndexedDataFile data_;
  MemoFile memo_;
  std::unique_ptr<Index> index_;
  std::vector<Field*> fields_;
  RecordValues values_;
  std::vector<std::string> memo_texts_;  // one per field, for the current record
  std::optional<FieldCondition> condition_;
  std::unique_ptr<ExprCondition> expression_;
  int32_t records_at_start_ = 0;
  size_t place_ = 0;  // in the listed records
  bool started_ = false;
  std::string problem_;
};

// Where the records go: the file through its buffer (text formats), or a SQL target.
class RecordExport::Output {
 public:
  explicit Output(const ExportRequest& request)
      : request_(request), database_(exports_to_database(request.format)) {}
  ~Output() {
    if (fd_ >= 0) ::close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool database() const { return database_; }

  // Opens the file and makes the writer of these columns (a database's table is begun, and
  // columns.sql_table names it): false with problem() saying why.
  bool open(ColumnSet& columns, const CodePage& code_page, int64_t total) {
    if (!database_) {
      fd_ = ::open(request_.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd_ < 0) return refuse(std::string("The file cannot be written: ") + std::strerror(errno));
      text_out_.emplace(fd_);
      writer_ = make_record_writer(request_.format, columns, code_page, *text_out_);
      return true;
    }
    SqlTargetOptions options;
    options.output = request_.output;  // a new file: nothing in it to replace
    options.tell = [this](const std::string& text) { told_.push_back(as_shown(text)); };
    target_ = request_.format == OutputFormat::sqlite ? open_sqlite_target(options) : open_postgres_target(options);
    if (!target_) return refuse(first_told());
    columns.sql_table = target_->begin_table(request_.table, columns, code_page, total);
    if (columns.sql_table == nullptr) {
      target_->finish();
      return refuse(first_told());
    }
    writer_ = target_->make_row_writer(columns, code_page, target_->out());
    return true;
  }

  RecordWriter& writer() { return *writer_; }

  // After the last record: completed when every record kept was handed over. A database
  // commits the table, or drops what it holds of it. False when the file is not whole, with
  // problem() saying why when the records were complete.
  bool close(bool completed) {
    writer_->finish();
    undefined_ = writer_->values_with_undefined_bytes();
    writer_.reset();  // a row writer refers to its table, which ending the table frees
    if (database_) {
      bool written = target_->end_table(completed, request_.sql_indexes);
      written = target_->finish() && written;
      if (completed && !written) problem_ = first_told();
      return completed && written;
    }
    bool written = text_out_->finish();
    if (!written) problem_ = "The file cannot be written: " + text_out_->error();
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && written) {
      written = false;
      problem_ = std::string("The file cannot be written: ") + std::strerror(errno);
    }
    return completed && written;
  }

  const std::string& problem() const { return problem_; }
  // Once closed: the values that held a byte the code page has no character for.
  int64_t values_with_undefined_bytes() const { return undefined_; }
  // Notes the SQL target told of a file written (values its types cannot hold, keys that make no
  // SQL index).
  const std::vector<std::string>& told() const { return told_; }

 private:
  bool refuse(const std::string& why) {
    problem_ = why;
    return false;
  }
  // The first failure told is the cause; the ones after it follow from it.
  std::string first_told() const { return told_.empty() ? std::string() : told_.front(); }
  // A text of the SQL target with the file named as the caller names it.
  std::string as_shown(std::string text) const {
    const std::string& shown = request_.shown_output.empty() ? request_.output : request_.shown_output;
    for (size_t at = text.find(request_.output); at != std::string::npos;
         at = text.find(request_.output, at + shown.size()))
      text.replace(at, request_.output.size(), shown);
    return text;
  }

  const ExportRequest& request_;
  const bool database_;
  int fd_ = -1;
  std::optional<OutputBuffer> text_out_;
  std::unique_ptr<SqlTarget> target_;
  std::unique_ptr<RecordWriter> writer_;
  std::vector<std::string> told_;
  std::string problem_;
  int64_t undefined_ = 0;
};

bool RecordExport::fail(const std::string& text) {
  if (why_.empty()) why_ = text;
  return false;
}

bool RecordExport::run(const std::atomic<bool>& cancel, std::atomic<int64_t>& visited) {
  const KeptMessages messages;
  Walk walk(request_);
  if (!walk.open()) return fail(messages.text().empty() ? walk.problem() : messages.text());
  total_ = walk.total();
  std::optional<CodePage> code_page = CodePage::open(request_.code_page);
  if (!code_page) return fail("The code page " + request_.code_page + " is not known to the system's converter.");

  ColumnSet columns;
  columns.record_count = walk.data().record_count();
  columns.memo_texts = true;
  columns.fields = field_columns(walk.fields());
  Output output(request_);
  if (!output.open(columns, *code_page, total_)) return fail(output.problem());

  const bool completed = write_records(walk, output, cancel, visited) && walk.reached_every_record();
  if (!output.close(completed)) {
    if (cancelled_) return false;
    if (!completed) return fail(messages.text().empty() ? walk.problem() : messages.text());
    return fail(output.problem());
  }

  const int64_t undefined = output.values_with_undefined_bytes();
  if (undefined > 0)
    notes_ = std::to_string(undefined) + (undefined == 1 ? " value held" : " values held") + " bytes that " +
             code_page->name() + " has no character for; they are written as U+FFFD.";
  for (const std::string& note : output.told()) notes_.append(notes_.empty() ? "" : "\n").append(note);
  return true;
}

bool RecordExport::write_records(Walk& walk, Output& output, const std::atomic<bool>& cancel,
                                 std::atomic<int64_t>& visited) {
  RecordWriter& writer = output.writer();
  writer.write_header();
  std::vector<std::string_view> values(walk.fields().size());
  int64_t seen = 0;
  bool completed = true;
  while (walk.next()) {
    if (++seen % records_between_looks == 0) {
      visited.store(seen, std::memory_order_relaxed);
      if (cancel.load(std::memory_order_relaxed)) {
        cancelled_ = true;
        completed = false;
        break;
      }
    }
    if (!walk.kept()) {
      if (walk.failed()) break;  // the expression's failure, reported
      continue;
    }
    if (!walk.cut(values)) {
      completed = false;
      break;
    }
    const bool deleted = walk.data().record.ptr()[0] == '*';
    writer.write_record(RecordView{walk.data().record_number(), deleted, {}, values});
    // A database takes no deleted record (the dump's --deleted is not asked).
    if (output.database() && deleted)
      ++deleted_left_out_;
    else
      ++written_;
  }
  visited.store(seen, std::memory_order_relaxed);
  return completed;
}

}  // namespace vx::dump
