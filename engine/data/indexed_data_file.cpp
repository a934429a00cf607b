#include "engine/data/indexed_data_file.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/cleanup_guard.h"
#include "engine/base/error.h"

namespace vx {

namespace {

// Switches err_on_go_past_end for the life of the object, then puts the previous value back.
class PastEndReporting {
 public:
  PastEndReporting(DbContext* context, int16_t value)
      : context_(context), saved_(context->err_on_go_past_end) {
    context->err_on_go_past_end = value;
  }
  ~PastEndReporting() { context_->err_on_go_past_end = saved_; }
  PastEndReporting(const PastEndReporting&) = delete;
  PastEndReporting& operator=(const PastEndReporting&) = delete;

 private:
  DbContext* context_;
  int16_t saved_;
};

// The longest key an index holds. A seek text compares over the key size and is greater when
// it is longer, so one character more than that keeps what any longer text compares as.
constexpr uint16_t max_key_length = 338;
constexpr uint16_t max_seek_length = max_key_length + 1;

}  // namespace

IndexedDataFile::IndexedDataFile(DbContext* context, const char* name) : DataFile(context) {
  if (name != nullptr) open(name);
}

IndexedDataFile::~IndexedDataFile() { IndexedDataFile::close(); }

int16_t IndexedDataFile::open(const char* name) {
  const int16_t opened = DataFile::open(name);
  if (opened != 0) return opened;
  at_bof_ = 0;
  at_eof_ = 0;
  const int16_t group = open_index_group();
  if (group != 0) {
    close();
    return group;
  }
  return 0;
}

int16_t IndexedDataFile::close() {
  CleanupGuard guard(context);
  if (is_open()) guard.step(flush_indexes());
  // Each index leaves the list before it closes, so that one destroying itself is never touched.
  while (DataIndex* index = indexes.last()) {
    indexes.remove(index);
    guard.step(index->close_with_data_file());
  }
  guard.step(close_file());
  destroy_index_group();
  at_bof_ = 0;
  at_eof_ = 0;
  return guard.first_failure();
}

int16_t IndexedDataFile::flush_indexes() {
  int16_t first_failure = 0;
  for (DataIndex* index = indexes.first(); index != nullptr; index = indexes.next(index)) {
    const int16_t flushed = index->flush_index();
    if (flushed < 0 && first_failure == 0) first_failure = flushed;
  }
  return first_failure;
}

int16_t IndexedDataFile::at_eof() const { return context->error_code != 0 ? int16_t{-1} : at_eof_; }

DataIndex* IndexedDataFile::seek_index() const {
  DataIndex* selected = selected_index();
  return selected != nullptr ? selected : indexes.first();
}

void IndexedDataFile::settle_record() {
  // A changed real record would be written back here; a viewer changes none, and the buffer is
  // only blanked where the record number is not a real one.
  record.changed_mark = 0;
}

int16_t IndexedDataFile::go(int32_t n) {
  if (context->error_code != 0) return -1;
  settle_record();
  if (context->lock_before_read != 0) {
    // The record lock is bookkeeping only; taking it lets every index re-check its file.
    const int16_t flushed = flush_indexes();
    if (flushed != 0) return flushed;
  }
  const int16_t read = read_record(n);
  if (read != 0) return read;
  at_bof_ = 0;
  at_eof_ = 0;
  return 0;
}

int16_t IndexedDataFile::go_reporting_past_end(int32_t n, int16_t report_past_end) {
  PastEndReporting reporting(context, report_past_end);
  return go(n);
}

int16_t IndexedDataFile::go_to_entry(DataIndex& index) {
  const int32_t record = index.entry_record();
  const int16_t reached = go_reporting_past_end(record, 0);
  return reached == res_no_entry ? report_entry_not_there(index, record) : reached;
}

int16_t IndexedDataFile::report_entry_not_there(DataIndex& index, int32_t record) {
  if (record >= 1 && static_cast<uint32_t>(record) <= header_record_count())
    return report_error(context, err_reading_file, file, cut_short_text);
  return index.report_damage();
}

int16_t IndexedDataFile::go_eof() {
  if (context->error_code != 0) return -1;
  settle_record();
  const int32_t count = record_count();
  if (count < 0) return -1;
  // The blank record after the last; a table of INT32_MAX records stays on its last number,
  // since no record number is larger.
  record_number_ = count == INT32_MAX ? count : count + 1;
  at_eof_ = 1;
  if (count == 0) at_bof_ = 1;
  record.fill(' ');
  return res_eof;
}

int16_t IndexedDataFile::top() {
  if (context->error_code != 0) return -1;
  if (DataIndex* index = selected_index()) {
    if (index->top_entry() < 0) return -1;
    if (index->past_last() == 0) return go_to_entry(*index);
  } else {
    const int16_t first = go_reporting_past_end(1, 0);
    if (first <= 0) return first;
    if (record_count() != 0) return go(1);
  }
  at_bof_ = 1;
  return go_eof();
}

int16_t IndexedDataFile::bottom() {
  if (context->error_code != 0) return -1;
  if (DataIndex* index = selected_index()) {
    const int16_t moved = index->bottom_entry();
    if (moved != 0) return moved;
    if (index->past_last() == 0) return go_to_entry(*index);
  } else {
    const int32_t count = record_count();
    if (count > 0) return go(count);
  }
  at_bof_ = 1;
  return go_eof();
}

int16_t IndexedDataFile::skip(int32_t n) {
  if (context->error_code != 0) return -1;
  if (DataIndex* index = selected_index()) return skip_in_index_order(*index, n);
  return skip_in_record_order(n);
}

int16_t IndexedDataFile::skip_in_record_order(int32_t n) {
  // The end of a table of INT32_MAX records stands on the last number (go_eof): one past it.
  const bool past_largest = at_eof_ != 0 && record_number_ == INT32_MAX && record_count() == INT32_MAX;
  at_bof_ = 0;
  // A target beyond the last possible record is past the end: clamped to INT32_MAX it would be
  // the last record of a table that holds that many, and a walk would never end.
  const int64_t wide_target = static_cast<int64_t>(record_number_) + (past_largest ? 1 : 0) + n;
  if (wide_target > INT32_MAX) return go_eof();
  const auto target = static_cast<int32_t>(std::max<int64_t>(wide_target, INT32_MIN));
  if (target > 0) {
    const int16_t moved = go_reporting_past_end(target, 0);
    if (moved == 0 || (moved > 0 && moved != res_no_entry)) return moved;
  }
  const int32_t count = record_count();
  if (count > 0 && target <= count) {
    if (target > 0) return go(target);
    const int16_t was_at_eof = at_eof_;
    const int16_t first = go(1);
    if (first != 0) return first;
    at_bof_ = 1;
    at_eof_ = was_at_eof;
    return res_bof;
  }
  if (count < 0) return -1;
  // A step back from a record that a file cut short no longer holds: its last record.
  if (n < 0 && count > 0) return go(count);
  if (count == 0) {
    const int16_t end = go_eof();
    if (end != res_eof) return end;
    at_bof_ = 1;
  }
  if (n >= 0) return go_eof();
  at_bof_ = 1;
  return res_bof;
}

int16_t IndexedDataFile::skip_in_index_order(DataIndex& index, int32_t n) {
  if (at_eof_ != 0) {
    if (n >= 0) return go_eof();
    const int16_t last = bottom();
    if (last == res_eof) {
      const int16_t end = go_eof();
      return end == res_eof ? res_bof : end;
    }
    if (last != 0) return last;
    ++n;  // the last record of the order is the first step back
  }
  if (n == 0) return 0;
  at_bof_ = 0;

  if (index.entry_record() == record_number_) {
    const int16_t locked = index.lock_index();
    if (locked != 0) return locked;
  } else {
    // The data file moved by record number since the index last moved: find the current
    // record's entry again. A data file that has read no record yet stands on no entry.
    int16_t found = 1;
    if (record_number_ >= 1) {
      settle_record();
      const int16_t flushed = flush_indexes();
      if (flushed != 0) return flushed;
      go(record_number_);
      StrAlloc key(context);
      index.record_key(key);
      found = index.seek_entry(key, record_number_);
    }
    if (found < 0) return -1;
    if (found > 0)
      return context->err_on_tag_entry != 0 ? report_error(context, err_tag_entry, file) : res_no_entry;
  }

  const int32_t moved = index.skip_entries(n);
  if (context->error_code != 0) return -1;
  if (n > 0 && moved != n) return go_eof();
  if (n == 1 || n == -1) {
    // A walk in key order reads records all over the file: asking for the next ones early lets
    // their reads overlap instead of waiting one after the other.
    int32_t ahead[records_ahead_most];
    const int32_t told = index.records_ahead(n, ahead);
    for (int32_t i = 0; i < told; ++i) prefetch_record(ahead[i]);
  }
  const int16_t reached = go_to_entry(index);
  if (reached != 0) return reached;
  if (moved == n || n > 0) return 0;
  at_bof_ = 1;
  return res_bof;
}

int16_t IndexedDataFile::seek(const Str& text) {
  if (context->error_code != 0) return -1;
  DataIndex* index = seek_index();
  if (index == nullptr) return res_no_tag;
  settle_record();
  char key_chars[max_seek_length + 1];
  StrMax key(key_chars, 0, max_seek_length);
  index->text_to_key(key, text.substr(0, max_seek_length));
  const int16_t found = index->seek_key(key);
  if (found < 0) return -1;
  if (index->past_last() != 0) return go_eof();
  const int16_t reached = go_to_entry(*index);
  return reached != 0 ? reached : found;
}

}  // namespace vx
