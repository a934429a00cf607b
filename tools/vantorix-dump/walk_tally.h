// What a walk in key order has met. An index holds one entry for each record of its table, so a
// record met twice, or a walk from one end to the other that misses some, shows a damaged index
// even when every step of the tree was in order (a record number changed to another's, a count
// that hides a block's keys, a root that names a block inside the tree).
#pragma once

#include <cstdint>

#include "tools/vantorix-dump/bit_set.h"

namespace vx::dump {

class WalkTally {
 public:
  explicit WalkTally(int32_t record_count) : record_count_(record_count), met_(record_count + int64_t{1}) {}

  // False when the record was met before (or is none of the table's).
  bool meet(int32_t record) {
    if (record < 1 || record > record_count_ || met_.test_and_set(record)) return false;
    ++records_met_;
    return true;
  }
  // After a walk over the whole index: whether it met every record of the table.
  bool met_every_record() const { return records_met_ == record_count_; }

 private:
  int32_t record_count_;
  BitSet met_;
  int64_t records_met_ = 0;
};

}  // namespace vx::dump
