#include "tools/vantorix-dump/table_dump.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/processors.h"
#include "engine/base/str.h"
#include "engine/data/field_value.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/memo_file.h"
#include "engine/data/record_filter.h"
#include "engine/data/record_runs.h"
#include "engine/data/table_code_page.h"
#include "engine/data/walk_tally.h"
#include "engine/expr/expr_condition.h"
#include "engine/index/index.h"
#include "engine/export/engine_text.h"
#include "engine/export/output_buffer.h"
#include "engine/export/output_target.h"
#include "tools/vantorix-dump/parallel_writer.h"
#include "engine/export/record_writer.h"
#include "engine/export/sql_export.h"
#include "tools/vantorix-dump/where_clause.h"

namespace vx::dump {

namespace {

// Engine messages go to standard error as the engine wrote them, one line per text.
class StandardErrorPresenter final : public MessagePresenter {
 public:
  bool show_message(std::string_view text, bool) override {
    write_line(text);
    return true;
  }
  [[noreturn]] void end_program(std::string_view text) override {
    write_line(text);
    std::_Exit(exit_engine_error);
  }

 private:
  static void write_line(std::string_view text) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    // The engine has escaped the names and expressions in its messages: their only control
    // characters are the line feeds between their lines.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
};

int bad_option(const std::string& why) {
  std::fprintf(stderr, "vantorix-dump: %s\n%s", why.c_str(), usage_line());
  return exit_bad_options;
}

// The record movements, through the filtered view while a condition is in force.
class Cursor {
 public:
  Cursor(IndexedDataFile& data, RecordFilter* filter) : data_(data), filter_(filter) {}
  int16_t top() { return filter_ ? filter_->top() : data_.top(); }
  int16_t bottom() { return filter_ ? filter_->bottom() : data_.bottom(); }
  int16_t skip(int32_t n) { return filter_ ? filter_->skip(n) : data_.skip(n); }
  int16_t seek(const Str& key) { return filter_ ? filter_->seek(key) : data_.seek(key); }

 private:
  IndexedDataFile& data_;
  RecordFilter* filter_;
};

// Why typed text cannot be compared with the table's: it holds a character the code page lacks,
// or it is not UTF-8.
std::string cannot_write(const std::string& what, const std::string& typed, const CodePage& code_page,
                         const std::string& lacking) {
  std::string why = what + " '" + typed + "' cannot be written in code page " + code_page.name();
  return lacking.empty() ? why + ": it is not UTF-8 text" : why + ", which has no '" + lacking + "'";
}

// exit_done, or exit_engine_error (reported, nothing written) when the record count fails.
int write_structure(IndexedDataFile& data, const CodePage& code_page, const TableCodePage& found,
                    OutputBuffer& out) {
  const int32_t records = data.record_count();
  if (records < 0) return exit_engine_error;
  std::string& text = out.text();
  text.append("No.  FIELD NAME  TYPE  WIDTH  DEC\n");
  text.append("---  ----------  ----  -----  ---\n");
  char line[96];
  std::string name;
  const int16_t count = data.field_count();
  for (int16_t n = 1; n <= count; ++n) {
    const Field& field = *data.field(n);
    name.clear();
    code_page.append_utf8(field.name.view(), name);
    name = escape_controls(name);
    const size_t shown = utf8_characters(name);
    if (shown < 10) name.append(10 - shown, ' ');
    std::snprintf(line, sizeof line, "%3.3d  ", n);
    text.append(line).append(name);
    const char type = static_cast<char>(field.type);
    text.append("     ").append(escape_controls(std::string_view(&type, 1)));
    std::snprintf(line, sizeof line, "  %4.4d   %2.2d\n", field.width, field.decimal_count);
    text.append(line);
  }
  std::snprintf(line, sizeof line, "\n# Records in File: %ld\n", static_cast<long>(records));
  text.append(line);
  std::snprintf(line, sizeof line, "# Fields  in File: %d\n", count);
  text.append(line);
  std::snprintf(line, sizeof line, "    Record Length: %u bytes\n",
                static_cast<unsigned>(data.record_length()));
  text.append(line);
  std::snprintf(line, sizeof line, " (0x%02X)\n", data.version());
  text.append("          Version: ").append(data.version_in_words()).append(line);
  if (!data.language_driver_name().empty())
    text.append("  Language Driver: ").append(escape_controls(data.language_driver_name())).append("\n");
  text.append("        Code Page: ").append(found.description()).append("\n");
  if (!found.also_likely.empty())
    text.append("                   also likely: ").append(found.also_likely).append("\n");
  return exit_done;
}

// Once the records are written: how many values held a byte the code page has no character
// for, on standard error, so that such bytes are never lost without a word.
class UndefinedBytesNotice {
 public:
  UndefinedBytesNotice(const RecordWriter& writer, const CodePage& code_page, OutputFormat format)
      : writer_(writer), code_page_(code_page), format_(format) {}
  UndefinedBytesNotice(const UndefinedBytesNotice&) = delete;
  UndefinedBytesNotice& operator=(const UndefinedBytesNotice&) = delete;
  ~UndefinedBytesNotice() {
    const int64_t values = writer_.values_with_undefined_bytes();
    if (values == 0) return;
    std::fprintf(stderr, "vantorix-dump: %lld %s bytes that %s has no character for; %s\n",
                 static_cast<long long>(values), values == 1 ? "value held" : "values held",
                 code_page_.name().c_str(),
                 format_ == OutputFormat::table ? "they are shown as \\xNN" : "they are written as U+FFFD");
  }

 private:
  const RecordWriter& writer_;
  const CodePage& code_page_;
  OutputFormat format_;
};

class TableDump {
 public:
  TableDump(const DumpOptions& options, OutputBuffer& out, int output_fd, SqlTarget* target = nullptr)
      : options_(options), out_(out), output_(output_fd), target_(target), data_(&context_), memo_(&context_) {
    context_.lock_before_read = 0;  // record locks are bookkeeping only; reading needs none
    context_.auto_open_index = options.open_group ? 1 : 0;
  }

  int run();

 private:
  int open_files();
  // exit_bad_options, said, when standard output is a file the walk reads.
  int refuse_writing_onto_inputs() const;
  int open_code_page();
  int choose_fields();
  int prepare_condition();
  // Places the data file on the first record to write; res_eof when there is none.
  int16_t position(Cursor& cursor, bool& key_not_found);
  int write_records(Cursor& cursor);
  // A walk in record order that needs nothing of the engine per record (no index, seek, key or
  // memo text) reads the records in large runs and leaves the rest to the workers, the
  // condition's test too (when condition_on_workers).
  bool whole_records_suffice() const;
  int write_record_run(ParallelWriter& writer);
  // A walk in an index's order that needs nothing of the engine per record but the record
  // number (no key or memo text), from its first entry or a seek, walks the index alone and
  // leaves the reading of the records to the workers; with a condition (without a seek or a
  // limit), its test too.
  bool record_numbers_suffice() const;
  // A condition the workers can test: no limit counts the records it accepts, no seek, and an
  // expression reads nothing but the record (no RECCOUNT()).
  bool condition_on_workers() const {
    return filtered() && !options_.limit && !options_.seek_key && (!expression_ || expression_->asked_of_copies());
  }
  // The condition in force, as the workers ask it.
  const RecordCondition* worker_condition() const {
    if (condition_) return condition_.get();
    return expression_.get();
  }
  // After the workers' condition could not be told of the record (its evaluation failed), with
  // everything before the record written: the engine evaluates it on that record, which it
  // makes current, and reports why, as a walk on one thread stops on meeting it.
  int condition_failed_on(int32_t record);
  // A walk the workers sift is not stood on the first record the condition accepts first: they
  // ask the condition of every record from the first of the order on, and the header waits
  // for the first record they accept (hold_header).
  bool workers_sift(bool in_parallel) const {
    return in_parallel && filtered() && !target_ && (whole_records_suffice() || record_numbers_suffice());
  }
  // After a walk of the workers that came to the end of its order: as the filtered view
  // does on stepping off the end, forwards, or on finding no record to accept, backwards, the
  // engine evaluates the expression once on the blank record at the end of the file; then the
  // header, if it is still held, is written. exit_engine_error when the evaluation fails
  // (reported).
  int end_the_walk(ParallelWriter& writer);
  int write_index_order(ParallelWriter& writer);
  bool writes_memo_texts() const;
  // Where each chosen field's value lies in a record, and how its nulls read.
  RecordValues field_values() const { return RecordValues(data_, fields_); }
  // Puts the text of each memo field of the current record in place of its block number: a
  // view without data when the record has none or the memo file is missing. False after the
  // engine reported a damaged memo.
  bool take_memo_texts(std::vector<std::string_view>& values);
  bool engine_failed() const { return context_.error_code != 0; }
  // A --where or a --filter condition is in force.
  bool filtered() const { return condition_ || expression_; }

  // The indexes open on the table, for an export's SQL indexes.
  std::vector<IndexSource> index_sources();

  const DumpOptions& options_;
  OutputBuffer& out_;
  const OutputTarget output_;
  SqlTarget* target_;  // an export into a database, or none
  DbContext context_;
  IndexedDataFile data_;
  std::vector<std::unique_ptr<Index>> indexes_;  // closed before the data file goes
  std::vector<Field*> fields_;
  std::unique_ptr<FieldCondition> condition_;
  // The --filter expression: evaluated by the engine on its current record, and by the workers
  // on their copies when it reads nothing else.
  std::unique_ptr<ExprCondition> expression_;
  std::string seek_key_;  // in the table's code page
  TableCodePage found_code_page_;
  std::optional<CodePage> code_page_;    // opened once the table is
  MemoFile memo_;                        // open while memo texts are written and the file is there
  std::vector<std::string> memo_texts_;  // one per chosen field, for the current record
};

bool TableDump::take_memo_texts(std::vector<std::string_view>& values) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i]->codec != FieldCodec::memo && fields_[i]->codec != FieldCodec::blob) continue;
    const int64_t block = memo_.is_open() ? memo_.block_of(values[i]) : 0;
    values[i] = {};
    if (block <= 0) continue;  // none, or no block number (which --check reports)
    if (memo_.read(static_cast<uint32_t>(block), memo_texts_[i]) != 0) {
      // The engine's message names the memo file; which record and field named the memo is
      // this program's to say.
      const std::string where =
          escape_controls(options_.data_file + ": record " + std::to_string(data_.record_number()) +
                              ", field " + std::string(fields_[i]->name.view()),
                          true);
      std::fprintf(stderr, "vantorix-dump: %s: its memo (block %lld) is not inside the memo file\n",
                   where.c_str(), static_cast<long long>(block));
      return false;
    }
    values[i] = memo_texts_[i];
  }
  return true;
}

int TableDump::open_files() {
  if (data_.open(options_.data_file.c_str()) != 0 || engine_failed()) return exit_engine_error;
  for (const std::string& name : options_.index_files) {
    auto index = std::make_unique<Index>(data_);
    int16_t r = index->open(name.c_str());
    indexes_.push_back(std::move(index));
    if (r != 0 || engine_failed()) return exit_engine_error;
  }
  return exit_done;
}

int TableDump::refuse_writing_onto_inputs() const {
  auto name_of = [](const DiskFile& file) { return std::string(file.view()); };
  if (output_.is_handle(data_.file.handle)) return dump::refuse_output_onto_input(name_of(data_.file));
  if (memo_.is_open() && output_.is_handle(memo_.file().handle))
    return dump::refuse_output_onto_input(name_of(memo_.file()));
  for (DataIndex* index = data_.indexes.first(); index != nullptr; index = data_.indexes.next(index)) {
    const DiskFile& file = static_cast<Index*>(index)->file();
    if (output_.is_handle(file.handle)) return dump::refuse_output_onto_input(name_of(file));
  }
  return exit_done;
}

int TableDump::open_code_page() {
  found_code_page_ = find_table_code_page(data_, options_.code_page, "--codepage");
  if (options_.verbose) {
    std::string said =
        "vantorix-dump: " + options_.data_file + ": code page " + found_code_page_.description();
    if (!found_code_page_.also_likely.empty()) said += ", also likely: " + found_code_page_.also_likely;
    said = escape_controls(said, true);
    std::fprintf(stderr, "%s\n", said.c_str());
  }
  std::optional<CodePage> opened = CodePage::open(found_code_page_.name);
  if (opened) code_page_.emplace(std::move(*opened));
  if (!code_page_)
    return bad_option("the code page " + found_code_page_.description() +
                      " is not known to the system's converter");
  return exit_done;
}

int TableDump::choose_fields() {
  if (options_.fields.empty()) {
    for (int16_t n = 1; n <= data_.field_count(); ++n) fields_.push_back(data_.field(n));
    return exit_done;
  }
  for (const std::string& typed : options_.fields) {
    std::string lacking;
    std::optional<std::string> name = code_page_->from_utf8(typed, &lacking);
    if (!name) return bad_option(cannot_write("the field name", typed, *code_page_, lacking));
    Field* field = data_.field_by_name(engine_text(*name));
    if (!field) return exit_engine_error;  // reported by the engine
    fields_.push_back(field);
  }
  return exit_done;
}

int TableDump::prepare_condition() {
  if (options_.filter) {
    std::string lacking;
    std::optional<std::string> text = code_page_->from_utf8(*options_.filter, &lacking);
    if (!text) return bad_option(cannot_write("the filter", *options_.filter, *code_page_, lacking));
    expression_ = std::make_unique<ExprCondition>(data_);
    if (!expression_->compile(*text))
      return bad_option(escape_controls("--filter '" + *options_.filter + "': " + describe_problem(expression_->problem()), true));
    return exit_done;
  }
  if (!options_.where) return exit_done;
  std::string why;
  std::optional<WhereClause> clause = parse_where(*options_.where, why);
  if (!clause) return bad_option(why);
  std::string lacking;
  std::optional<std::string> name = code_page_->from_utf8(clause->field_name, &lacking);
  std::optional<std::string> value;
  if (name) value = code_page_->from_utf8(clause->value, &lacking);
  if (!name || !value)
    return bad_option(cannot_write("the condition", *options_.where, *code_page_, lacking));
  Field* field = data_.field_by_name(engine_text(*name));
  if (!field) return exit_engine_error;  // reported by the engine
  if (const std::string why = unreadable_value(clause->value, static_cast<char>(field->type)); !why.empty())
    return bad_option(escape_controls("the value '" + clause->value + "' of --where " + why + ", as the field " +
                                      clause->field_name + " needs"));
  condition_ = std::make_unique<FieldCondition>(
      *field, static_cast<char>(field->type), clause->op, std::move(*value),
      options_.exact_match ? MatchStyle::exact : MatchStyle::partial, options_.case_sensitive);
  return exit_done;
}

int16_t TableDump::position(Cursor& cursor, bool& key_not_found) {
  if (!options_.seek_key) return options_.reverse ? cursor.bottom() : cursor.top();
  int16_t r = cursor.seek(engine_text(seek_key_));
  if (r < 0) return r;
  if (options_.seek_exact && r != 0) {
    key_not_found = true;
    return res_eof;
  }
  return r == res_after ? 0 : r;
}

int TableDump::write_records(Cursor& cursor) {
  const OutputFormat format =
      options_.format.value_or(::isatty(STDOUT_FILENO) ? OutputFormat::table : OutputFormat::csv);
  // A table's columns are laid out for a terminal; the other formats of a long walk are formatted
  // on several threads (one per processor the process may use, unless told) while this one walks.
  const int threads = options_.threads > 0 ? options_.threads : std::min(usable_processors(), max_threads);
  const bool in_parallel =
      threads > 1 && format != OutputFormat::table && (!target_ || target_->formats_in_parallel());
  const bool sifted = workers_sift(in_parallel);
  bool key_not_found = false;
  int16_t r = 0;
  if (sifted)
    r = options_.reverse ? data_.bottom() : data_.top();
  else
    r = position(cursor, key_not_found);
  if (r < 0 || engine_failed()) return exit_engine_error;
  if (key_not_found) {
    std::fprintf(stderr, "vantorix-dump: the key value of '%s' was not found in the file\n",
                 options_.seek_key->c_str());
    return exit_engine_error;
  }
  const bool have_record = r == 0 && data_.at_eof() == 0;

  DataIndex* order = data_.selected_index();
  StrAlloc key(&context_);  // keys are up to 338 characters
  ColumnSet columns;
  columns.record_number = options_.show_recno;
  columns.deleted = options_.show_deleted;
  columns.key = options_.show_key;
  columns.record_count = data_.record_count();
  columns.memo_texts = options_.memo_texts;
  columns.formula_guard = options_.csv_safe;
  columns.fields = field_columns(fields_);
  if (target_) {
    columns.sql_table = target_->begin_table(options_.data_file, columns, *code_page_,
                                             std::min<int64_t>(columns.record_count, options_.limit.value_or(INT64_MAX)));
    if (columns.sql_table == nullptr) return exit_engine_error;
  }
  if (options_.show_key && have_record) {
    if (order->record_key(key) < 0) return exit_engine_error;
    columns.key_width = key.len();
  }

  ParallelWriter* parallel = nullptr;
  std::unique_ptr<RecordWriter> writer;
  if (in_parallel) {
    auto made = std::make_unique<ParallelWriter>(format, columns, *code_page_, out_, threads);
    parallel = made.get();
    writer = std::move(made);
  } else {
    writer = target_ ? target_->make_row_writer(columns, *code_page_, out_)
                     : make_record_writer(format, columns, *code_page_, out_);
  }
  const UndefinedBytesNotice notice(*writer, *code_page_, format);
  if (sifted && have_record)
    parallel->hold_header();
  else
    writer->write_header();
  if (!have_record) {
    // An index that seems empty while its table has records has lost them all.
    if (order != nullptr && !filtered() && !options_.seek_key && columns.record_count > 0) {
      writer->finish();
      order->report_damage();
      return exit_engine_error;
    }
    return exit_done;
  }
  if (parallel != nullptr && whole_records_suffice()) return write_record_run(*parallel);
  if (parallel != nullptr && record_numbers_suffice()) return write_index_order(*parallel);

  // A field's characters keep their place in the record buffer while the file is open, so
  // each value is found from the buffer's address once per record.
  // A table shows values as the grid does; the other formats take every null as null.
  const RecordValues cutter(data_, fields_, format == OutputFormat::table ? NullStyle::shown : NullStyle::data);
  std::vector<std::string_view> values(fields_.size());
  const int32_t step = options_.reverse ? -1 : 1;
  // Only a walk of the whole order (no condition, seek or limit) shows records missing or met
  // twice.
  std::optional<WalkTally> tally;
  if (order != nullptr && !filtered() && !options_.seek_key && !options_.limit && columns.record_count >= 0)
    tally.emplace(columns.record_count);
  // The walk is of the records the table held at its start, on one thread as on several: a
  // record appended since is not met, one cut off is missed and reported at the end.
  const bool record_order = order == nullptr;
  bool reached_end = false;
  int64_t written = 0;
  int status = exit_done;
  while (!options_.limit || written < *options_.limit) {
    if (record_order && data_.record_number() > columns.record_count) {
      reached_end = true;
      break;
    }
    const char* record = data_.record.ptr();
    cutter.cut(record, values);
    if (options_.memo_texts && !take_memo_texts(values)) {
      status = exit_engine_error;
      break;
    }
    std::string_view key_text;
    if (options_.show_key) {
      if (order->record_key(key) < 0) {
        status = exit_engine_error;
        break;
      }
      key_text = key.view();
    }
    if (tally) tally->meet(data_.record_number());
    writer->write_record(RecordView{data_.record_number(), record[0] == '*', key_text, values});
    ++written;
    r = cursor.skip(step);
    // In record order, a step whose record is gone (the file cut short under the walk) ends the
    // walk too: the count after it says so.
    reached_end = r == res_eof || r == res_bof || (record_order && r == res_no_entry);
    if (reached_end) break;
    if (r != 0 || engine_failed()) {
      status = exit_engine_error;
      break;
    }
    // The filtered view may report a step onto the blank end-of-file record when the
    // condition accepts blanks; the end of the file is where the walk stops in any case.
    reached_end = data_.at_eof() != 0;
    if (reached_end) break;
  }
  // After a failure too: every record before it is written, on any number of threads.
  writer->finish();
  if (status == exit_done && tally && reached_end && !tally->met_every_record()) {
    order->report_damage();
    return exit_engine_error;
  }
  if (status == exit_done && record_order && reached_end) {
    const int32_t records_now = data_.record_count();  // negative: the failure is reported
    if (records_now < columns.record_count) {
      if (records_now >= 0) report_error(&context_, err_reading_file, data_.file, cut_short_text);
      return exit_engine_error;
    }
  }
  return status;
}

bool TableDump::writes_memo_texts() const {
  if (options_.memo_texts)
    for (const Field* field : fields_)
      if (field->codec == FieldCodec::memo || field->codec == FieldCodec::blob) return true;
  return false;
}

bool TableDump::whole_records_suffice() const {
  if (data_.selected_index() || options_.seek_key || options_.reverse || options_.show_key) return false;
  if (filtered() && !condition_on_workers()) return false;
  // The filtered view stands on the first record the condition accepts; the workers test them all.
  return !writes_memo_texts() && (filtered() || data_.record_number() == 1);
}

bool TableDump::record_numbers_suffice() const {
  if (!data_.selected_index() || options_.show_key) return false;
  if (filtered() && !condition_on_workers()) return false;
  return !writes_memo_texts();
}

int TableDump::end_the_walk(ParallelWriter& writer) {
  if (expression_ && (!options_.reverse || writer.header_held())) {
    if (data_.go_eof() != res_eof) return exit_engine_error;  // reported
    if (ExprCondition::predicate(expression_.get()) < 0) return exit_engine_error;
  }
  writer.write_held_header();
  return exit_done;
}

int TableDump::condition_failed_on(int32_t record) {
  // Only an expression's evaluation fails: a field condition answers every record.
  if (data_.go(record) != 0) return exit_engine_error;  // reported
  if (ExprCondition::predicate(expression_.get()) < 0) return exit_engine_error;  // reported
  // Only the same failure can be: a copy is evaluated as the engine's current record is.
  report_error(&context_, err_unexpected_result, "Evaluating the filter on record", std::to_string(record));
  return exit_engine_error;
}

int TableDump::write_record_run(ParallelWriter& writer) {
  const RecordPlace place = RecordPlace::of(data_);
  if (engine_failed()) return exit_engine_error;
  int64_t count = place.records_in_file;
  if (options_.limit) count = std::min(count, *options_.limit);
  RecordOrderRuns walk(data_, place, count);
  const FollowingRecordCopier copier(place);
  const ParallelWriter::Stop stop =
      writer.write_numbered_records(place.record_length, field_values(), walk, copier, worker_condition());
  if (stop.not_told != 0) return condition_failed_on(stop.not_told);
  if (walk.end_walk(stop.not_copied) != 0) return exit_engine_error;
  return stop.not_copied == 0 ? end_the_walk(writer) : exit_done;
}

int TableDump::write_index_order(ParallelWriter& writer) {
  const RecordPlace place = RecordPlace::of(data_);
  if (engine_failed()) return exit_engine_error;
  const auto start = options_.seek_key ? KeyOrderRuns::Start::elsewhere : KeyOrderRuns::Start::first_entry;
  // The filtered view stands on the first entry the condition accepts: the walk starts on the
  // index's first, and the workers test every record.
  if (filtered() && (options_.reverse ? data_.bottom() : data_.top()) != 0) return exit_engine_error;
  KeyOrderRuns walk(data_, place, options_.reverse ? -1 : 1, start, options_.limit.value_or(INT64_MAX),
                    ParallelWriter::records_per_block);
  if (filtered()) walk.leave_records_met_unjudged();
  // Only a walk of the whole index, which plans runs, reads all over the table; a limited one
  // may read a few records.
  // A walk of a few records reads each with a read call: mapping the table costs more.
  constexpr int64_t few_records = 16;
  const MappedRecordCopier copier(place, walk.lister() != nullptr,
                                  options_.limit.value_or(INT64_MAX) > few_records);
  const ParallelWriter::Stop stop =
      writer.write_numbered_records(place.record_length, field_values(), walk, copier, worker_condition());
  if (stop.not_told != 0) return condition_failed_on(stop.not_told);
  if (walk.end_walk(stop.not_copied) != 0) return exit_engine_error;
  return walk.reached_end() ? end_the_walk(writer) : exit_done;
}

int TableDump::run() {
  if (int status = open_files(); status != exit_done) return status;
  if (int status = refuse_writing_onto_inputs(); status != exit_done) return status;
  if (int status = open_code_page(); status != exit_done) return status;
  if (options_.structure) {
    return write_structure(data_, *code_page_, found_code_page_, out_);
  }
  if (int status = choose_fields(); status != exit_done) return status;
  if (int status = prepare_condition(); status != exit_done) return status;
  memo_texts_.resize(fields_.size());
  if (options_.memo_texts && memo_.open_for(data_) < 0) return exit_engine_error;  // a damaged header
  if (int status = refuse_writing_onto_inputs(); status != exit_done) return status;  // the memo file
  if (writes_memo_texts() && !memo_.is_open()) {
    const std::string warning = escape_controls(memo_.missing_file_warning());
    if (!warning.empty()) std::fprintf(stderr, "vantorix-dump: %s\n", warning.c_str());
  }
  if (options_.show_key && !data_.selected_index())
    return bad_option("--key needs an index that orders the records");
  if (options_.seek_key) {
    if (!data_.seek_index()) return bad_option("--seek needs an index");
    std::string lacking;
    std::optional<std::string> key = code_page_->from_utf8(*options_.seek_key, &lacking);
    if (!key) return bad_option(cannot_write("the key", *options_.seek_key, *code_page_, lacking));
    seek_key_ = std::move(*key);
  }

  RecordFilter filter;
  if (condition_) {
    filter.data_file = &data_;
    filter.context = &context_;
    filter.predicate = &FieldCondition::predicate;
    filter.predicate_arg = condition_.get();
  } else if (expression_) {
    filter.data_file = &data_;
    filter.context = &context_;
    filter.predicate = &ExprCondition::predicate;
    filter.predicate_arg = expression_.get();
  }
  Cursor cursor(data_, filtered() ? &filter : nullptr);
  int status = write_records(cursor);
  if (target_ && !target_->end_table(status == exit_done && !engine_failed(), index_sources()))
    status = exit_engine_error;
  return status;
}

std::vector<IndexSource> TableDump::index_sources() {
  std::vector<IndexSource> sources;
  for (DataIndex* index = data_.indexes.first(); index != nullptr; index = data_.indexes.next(index))
    if (auto* tag = dynamic_cast<Tag*>(index))
      sources.push_back({std::string(tag->name().view()), std::string(tag->expression().source().view())});
  return sources;
}

}  // namespace

int run_table_export(const DumpOptions& options, SqlTarget& target) {
  StandardErrorPresenter presenter;
  set_message_presenter(&presenter);
  int status;
  {
    // No standard output: the export has refused an output that is one of its inputs already.
    TableDump dump(options, target.out(), -1, &target);
    status = dump.run();
  }
  set_message_presenter(nullptr);
  return status;
}

int run_table_dump(const DumpOptions& options, int output_fd) {
  StandardErrorPresenter presenter;
  set_message_presenter(&presenter);
  OutputBuffer out(output_fd);
  int status;
  {
    TableDump dump(options, out, output_fd);
    status = dump.run();
  }
  set_message_presenter(nullptr);
  if (!out.finish()) {
    std::fprintf(stderr, "vantorix-dump: cannot write the output: %s\n", out.error().c_str());
    return exit_engine_error;
  }
  return status;
}

}  // namespace vx::dump
