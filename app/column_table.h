// The grid's column records: one per field of the open data file.
//
// Records are numbered from 0. Record 0 is not used; record i (1 to fieldCount) describes
// field i in the order of the file; record fieldCount + 1 holds only `xStart`, the right end
// of the last column. Invariants while a file is open:
//   - xStart grows strictly from record 1 to record fieldCount + 1; column i takes
//     xStart(i + 1) - xStart(i) pixels, its gap to the next column included, as laid out at
//     the open until the user drags its edge, never fewer than minimumSpan;
//   - screenX is 0 for every column that is not on the screen;
//   - valueText of record i holds width + decimals + 1 characters and is always terminated.
// Pixel positions are 32-bit: a few wide character fields already pass 32,767 pixels.
#pragma once

#include <cstdint>

#include "engine/data/table_layout.h"

struct Column {
  int32_t xStart = 0;   // x of the column in the whole, unscrolled grid
  int32_t screenX = 0;  // x of the column on the screen; 0 when it is not shown
  char name[12] = {};   // up to 10 characters and a terminator (a dBase 7 name is cut)
  uint16_t width = 0;   // the characters the value takes on the screen (a field's width, for text)
  uint16_t decimals = 0;
  char* valueText = nullptr;  // the current record's value as shown
  int16_t hidden = 0;         // 1 when the user hid the column
  char type = 0;              // the field's type letter
  vx::FieldCodec codec = vx::FieldCodec::text;  // how the field's bytes read
  int32_t minimumSpan = 0;  // the least room a dragged edge leaves the column
};

// Owns the column records and their value buffers. Allocation never throws: a table or a
// buffer that cannot be had makes `allocate` or `allocateValueText` answer false, and the
// caller gives up the open.
class ColumnTable {
 public:
  ColumnTable() = default;
  ~ColumnTable();
  ColumnTable(const ColumnTable&) = delete;
  ColumnTable& operator=(const ColumnTable&) = delete;

  // Zero-filled records 0 to fieldCount + 1; frees what the table held before.
  bool allocate(int16_t fieldCount);
  // A zero-filled buffer of width + decimals + 1 characters for record i.
  bool allocateValueText(int16_t i);
  // Frees every valueText, then the records.
  void free();

  int16_t fieldCount() const { return fieldCount_; }

  // Record i, 0 to fieldCount + 1; the caller keeps i in that range.
  Column& operator[](int16_t i) { return records_[i]; }
  const Column& operator[](int16_t i) const { return records_[i]; }

  // The room column i takes in the grid, the gap to the next column included.
  int32_t span(int16_t i) const { return records_[i + 1].xStart - records_[i].xStart; }
  // Gives column i that room (at least its minimumSpan); the later columns move along.
  void setSpan(int16_t i, int32_t span);

 private:
  Column* records_ = nullptr;
  int16_t fieldCount_ = 0;
};

// The column records of the open file.
ColumnTable& columns();
