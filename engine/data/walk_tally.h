// What a walk in key order has met. An index holds one entry for each record of its table, so a
// walk from one end to the other that meets a record twice or misses one shows a damaged index
// even when every step of the tree was in order (a record number changed to another's, a count
// that hides a block's keys, a root that names a block inside the tree).
//
// The tally keeps a fixed-size fingerprint of the records met, not a mark per record, so that a
// walk's memory does not grow with its table: the count, the sum and the sum of squares of the
// record numbers (modulo 2^64). Those of 1..N are known, and every mix of records met twice and
// records missed that damage makes in practice changes at least one of them (two different sets
// of numbers agree in all three only when they pair off in a rare equal-power pattern). Only a
// whole walk can be judged; one cut short by a limit, a seek or a condition cannot.
#pragma once

#include <cstdint>

namespace vx {

class WalkTally {
 public:
  explicit WalkTally(int32_t record_count) : record_count_(record_count) {}

  // A record of the table (1 to the record count) that the walk met.
  void meet(int32_t record) {
    const auto n = static_cast<uint64_t>(record);
    ++count_;
    sum_ += n;
    sum_of_squares_ += n * n;
  }
  // After a walk over the whole index: whether it met each record of the table once.
  bool met_every_record() const {
    const auto n = static_cast<uint64_t>(record_count_);
    return count_ == n && sum_ == sum_up_to(n) && sum_of_squares_ == sum_of_squares_up_to(n);
  }

 private:
  // 1 + 2 + ... + n and 1 + 4 + ... + n*n, modulo 2^64: each factor is divided exactly
  // first, so no product needs more than 64 bits.
  static uint64_t sum_up_to(uint64_t n) { return n % 2 == 0 ? n / 2 * (n + 1) : (n + 1) / 2 * n; }
  static uint64_t sum_of_squares_up_to(uint64_t n) {
    uint64_t a = n, b = n + 1, c = 2 * n + 1;
    (a % 2 == 0 ? a : b) /= 2;
    (a % 3 == 0 ? a : b % 3 == 0 ? b : c) /= 3;
    return a * b * c;
  }

  int32_t record_count_;
  uint64_t count_ = 0;
  uint64_t sum_ = 0;
  uint64_t sum_of_squares_ = 0;
};

}  // namespace vx
