// Read-ahead for walks that go forward record by record.
//
// A window is one read of a run of whole records, starting at a record number; while the walk
// stays inside it, records come from memory instead of the file. The data file fills a window
// only for the record right after the current one, so a positioning (top, bottom, a go to some
// other record, a seek) always reads the file afresh; a change that another program makes to the
// file shows once the walk leaves the window (no other program is expected to write the table
// while it is shown).
//
// Invariant: count_ whole records of record_length bytes each, records first_ to
// first_ + count_ - 1, lie in the block; count_ is 0 when the window holds nothing.
#pragma once

#include <cstdint>

#include "engine/base/disk_file.h"

namespace vx {

class RecordWindow {
 public:
  RecordWindow() = default;
  ~RecordWindow() { release(); }
  RecordWindow(const RecordWindow&) = delete;
  RecordWindow& operator=(const RecordWindow&) = delete;

  // Takes the block for records of record_length bytes; false when memory runs out. A record
  // too long for the window leaves it unused (every read then goes to the file).
  bool prepare(uint16_t record_length);
  void release();
  bool usable() const { return block_ != nullptr && records_per_window_ > 0; }

  bool holds(int32_t n) const { return count_ > 0 && n >= first_ && n - first_ < count_; }
  const char* record(int32_t n) const { return block_ + static_cast<int64_t>(n - first_) * record_length_; }

  // Reads up to a window of records from record n on, at that record's file offset. Returns 0
  // (count_ is then the number of whole records that arrived, possibly none; the bytes of a
  // partial first record are at record(n)) or the read's error code.
  int16_t fill(DiskFile& file, int32_t n, int64_t offset, uint16_t& arrived);
  void forget() { count_ = 0; }

 private:
  static constexpr uint16_t window_bytes = 32768;

  char* block_ = nullptr;
  uint16_t record_length_ = 0;
  int32_t records_per_window_ = 0;
  int32_t first_ = 0;
  int32_t count_ = 0;
};

}  // namespace vx
