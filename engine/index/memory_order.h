// An order of a table's records by one field, built in memory without any index file, which the
// data file moves in as it moves in an NTX index.
//
// Building reads every record once and keeps, per record, the field's value in a key form
// whose bytes compare in the type's order (below), then sorts the record numbers by it on
// several threads: first by an 8-byte prefix of the key, the whole keys compared only on a tie,
// and equal keys by record number, so the order is stable (ascending and descending alike).
//
// Key forms (all compared as unsigned bytes):
//   C, L    the stored bytes;
//   D       the stored CCYYMMDD (a blank date, all blanks, comes first);
//   numbers (N F I + B O Y) 16 hex digits of the value's IEEE double made order-preserving; a
//           blank or null number is all "0" and comes before every number. No key holds a
//           zero byte, so a key goes wherever a C string does.
// Memo, general, picture, blob, varbinary and datetime fields have no order here: refused.
//
// A text handed to text_to_key is turned into key form: a number as typed (or already in key
// form), a date as people type it, a text as it is.
//
// Memory: the keys (record count × key width), 4 bytes a record for the order, and while it
// sorts 16 bytes a record (prefix and record number) for the pairs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/data_index.h"

namespace vx {

class IndexedDataFile;
class Field;

class MemoryOrder : public DataIndex {
 public:
  // What build answers besides 0.
  static constexpr int16_t refused_type = 1;  // the field's type has no order here
  static constexpr int16_t cancelled = 2;

  MemoryOrder() = default;
  ~MemoryOrder() override;
  MemoryOrder(const MemoryOrder&) = delete;
  MemoryOrder& operator=(const MemoryOrder&) = delete;

  // Whether a field of that type can be ordered by.
  static bool orders_type(const Field& field);

  // Reads every record of the open table and sorts them by field number `field` (1-based):
  // 0 built (the order is in no file's list yet: attach it); refused_type; cancelled when
  // `cancel` became true on the way (checked every few thousand records); -1 when the engine
  // reported a read failure. `done` counts the records read, then the sort's progress, up to
  // twice the record count. `threads` 0 takes the usable processors.
  int16_t build(IndexedDataFile& data, int16_t field, bool descending, const std::atomic<bool>* cancel = nullptr,
                std::atomic<int64_t>* done = nullptr, int threads = 0);
  // Joins the indexes of that data file, the one it was built from or another open on the same
  // table, and becomes its order; close takes it out again.
  void attach(IndexedDataFile& data);
  void close();
  bool is_open() const { return attached_; }

  // The records in order (for tests and benchmarks).
  const std::vector<uint32_t>& records() const { return order_; }
  bool descending() const { return descending_; }
  int16_t field_number() const { return field_; }

  // DataIndex
  int16_t lock_index() override;
  int16_t top_entry() override;
  int16_t bottom_entry() override;
  int16_t past_last() override;
  int32_t entry_record() override;
  int32_t skip_entries(int32_t n) override;
  int32_t records_ahead(int32_t direction, int32_t* records) override;
  int32_t next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) override;
  int16_t seek_key(const Str& key) override;
  int16_t seek_entry(const Str& key, int32_t record_number) override;
  char key_type() override;
  int16_t record_key(Str& target) override;
  int16_t report_damage() override;
  void text_to_key(Str& target, const Str& text) override;
  int16_t flush_index() override;
  int16_t close_with_data_file() override;

 private:
  // The key of the data file's current record into out (key_width_ bytes).
  void key_of_current(char* out) const;
  const char* key_at(uint32_t record) const { return keys_.data() + size_t{record - 1} * key_width_; }
  // Compares the first `length` bytes of key with the entry's key, in the order's direction.
  int compare_with_entry(const char* key, size_t length, size_t entry) const;

  IndexedDataFile* data_ = nullptr;
  int16_t field_ = 0;
  char kind_ = 'C';  // 'C' stored bytes, 'N' number, as the key forms above
  bool descending_ = false;
  bool attached_ = false;
  size_t key_width_ = 0;
  std::vector<char> keys_;       // record r's key at (r - 1) × key_width_
  std::vector<uint32_t> order_;  // the record numbers in order
  int64_t position_ = -1;        // the entry the order stands on; -1 not positioned
};

}  // namespace vx
