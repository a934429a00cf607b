// The working state of one evaluation: a stack of pending values whose bytes all live in the
// caller's result string.
//
// Layout of the value buffer: entry 0 starts at offset 0; every committed entry is followed at
// once by the next one (next offset = offset + length), except that a logical or a double is
// written at an offset rounded up to a multiple of 8; a result computed into such an entry keeps
// the rounded offset, so a text may follow the value before it after a gap. Values are stored as:
//   "C", "d", "n"  their characters, no terminator;
//   "L"            a 16-bit integer, 0 false, anything else true;
//   "F", "D"       an 8-byte IEEE double ("D" holds a day number).
// Doubles and logicals are read and written with memcpy: the buffer itself need not be aligned.
//
// Invariants: the buffer only ever grows during an evaluation, so the bytes of every pending
// value stay where they are (a pointer into the buffer is still invalidated by growth, so
// routines read their arguments before they reserve room for the result); `top` is between 0
// and `max_pending` - 1 before each commit.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/expr/expr.h"
#include "engine/expr/op_table.h"

namespace vx {

class DataFile;
struct DbContext;
class Str;

struct EvalEntry {
  uint16_t offset;
  int16_t type;
  uint16_t length;
};

class EvalStack {
 public:
  static constexpr int16_t capacity = 20;
  // More values pending than this is an overflow (the parser already refuses such programs).
  static constexpr int16_t max_pending = 18;

  // The record is the one the evaluation reads; the data file is its table.
  EvalStack(Str& buffer, const EvalRecord& record, DataFile& data_file, DbContext& context);
  EvalStack(const EvalStack&) = delete;
  EvalStack& operator=(const EvalStack&) = delete;

  int16_t top() const { return top_; }
  // The i-th argument of the routine running now (0 is the first); also the entry that the
  // routine's result goes to when i is 0.
  EvalEntry& argument(int16_t i) { return entries_[top_ + i]; }
  EvalEntry& entry(int16_t i) { return entries_[i]; }

  // Takes `count` arguments off the stack, so that `top` names the first of them.
  void drop(int16_t count) { top_ = static_cast<int16_t>(top_ - count); }
  // Makes entry `top` a pending value; fails with -440 when the stack would overflow.
  int16_t commit() {
    if (top_ < 0 || top_ >= max_pending) return overflow();
    const EvalEntry& committed = entries_[top_];
    entries_[top_ + 1].offset = static_cast<uint16_t>(committed.offset + committed.length);
    ++top_;
    return 0;
  }
  // Takes the last value off the stack; fails with -440 when there is none.
  int16_t pop();

  // Makes entry `top` a value of `length` bytes and type `type` (aligned for "L", "F" and
  // "D") and grows the buffer to hold it; false after reporting -440 when it cannot grow.
  // The bytes are then at `bytes(argument(0))`.
  bool reserve(uint16_t length, int16_t type) {
    EvalEntry& target = entries_[top_];
    uint32_t offset = target.offset;
    if (type == type_logical || type == type_number || type == type_date) offset = (offset + 7u) & ~7u;
    if (offset + length > buffer_length_ && !grow(offset + length)) return false;
    target.offset = static_cast<uint16_t>(offset);
    target.length = length;
    target.type = type;
    return true;
  }
  bool put_text(const char* chars, uint16_t length, int16_t type) {
    if (!reserve(length, type)) return false;
    if (length > 0) std::memmove(bytes(entries_[top_]), chars, length);
    return true;
  }
  bool put_double(double value, int16_t type) {
    if (!reserve(sizeof value, type)) return false;
    std::memcpy(bytes(entries_[top_]), &value, sizeof value);
    return true;
  }
  bool put_logical(int16_t value) {
    if (!reserve(sizeof value, type_logical)) return false;
    std::memcpy(bytes(entries_[top_]), &value, sizeof value);
    return true;
  }

  const char* bytes(const EvalEntry& entry) const { return chars_ + entry.offset; }
  char* bytes(const EvalEntry& entry) { return chars_ + entry.offset; }
  double double_of(const EvalEntry& entry) const {
    double value;
    std::memcpy(&value, bytes(entry), sizeof value);
    return value;
  }
  int16_t logical_of(const EvalEntry& entry) const {
    int16_t value;
    std::memcpy(&value, bytes(entry), sizeof value);
    return value;
  }

  const EvalRecord& record() const { return record_; }
  DataFile& data_file() { return data_file_; }
  DbContext& context() { return context_; }

 private:
  int16_t overflow();
  bool grow(uint32_t length);

  // Only the first entry needs a value at the start; every later one gets its offset when the
  // one before it is committed.
  EvalEntry entries_[capacity];
  int16_t top_ = 0;
  Str& buffer_;
  // The buffer's characters and length as last seen: only `reserve` changes them.
  char* chars_;
  uint32_t buffer_length_;
  const EvalRecord& record_;
  DataFile& data_file_;
  DbContext& context_;
};

}  // namespace vx
