// The filtered view of a data file: every movement is repeated until a predicate accepts the
// record the data file stands on.
//
// The predicate answers res_keep_record to accept the current record, res_skip_record to pass
// over it, or any other code, which stops the movement and is handed to the caller. Movement runs
// in the data file's current order (record numbers, or the selected index).
//
// All four members are filled by the caller before use; a filter without a predicate accepts
// every record.
#pragma once

#include <cstdint>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/data/indexed_data_file.h"

namespace vx {

using RecordPredicate = int16_t (*)(void* predicate_arg);

class RecordFilter {
 public:
  // The first or last accepted record: 0; res_eof when none is accepted (now at end of file with
  // at_bof set); or another code of the data file or the predicate.
  int16_t top();
  int16_t bottom();
  // n accepted records forward or back: 0; res_eof past the last accepted record (now at end of
  // file); res_bof before the first (back on the record it started from, at_bof set); or another
  // code. A skip of 0 does not move.
  int16_t skip(int32_t n);
  // Seeks the text in the data file's seek index, then moves forward to the first accepted
  // record: 0 only when that record's key still matches the text, res_after when it does not,
  // else the code of the seek or the predicate.
  int16_t seek(const Str& text);

  IndexedDataFile* data_file = nullptr;
  DbContext* context = nullptr;
  RecordPredicate predicate = nullptr;
  void* predicate_arg = nullptr;

 private:
  DbContext* engine_context() const { return context != nullptr ? context : data_file->context; }
  int16_t ask() const;
  // Asks the predicate and skips in direction d while it rejects the record.
  int16_t advance(int32_t direction);
  // Goes to end of file and asks the predicate once about the blank record.
  int16_t end_of_file();
  // Whether the record reached by a seek still carries the key sought.
  int16_t key_matches(const Str& text);
};

}  // namespace vx
