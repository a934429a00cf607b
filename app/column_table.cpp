#include "app/column_table.h"

#include <algorithm>
#include <new>

#include "engine/base/global_block.h"

ColumnTable& columns() {
  static ColumnTable table;
  return table;
}

ColumnTable::~ColumnTable() { free(); }

bool ColumnTable::allocate(int16_t fieldCount) {
  free();
  if (fieldCount < 0) return false;
  // The engine's blocks are zero-filled, which is the state every record starts in.
  const int32_t bytes = static_cast<int32_t>(sizeof(Column)) * (fieldCount + 2);
  void* block = vx::global_alloc_block(bytes);
  if (block == nullptr) return false;
  records_ = static_cast<Column*>(block);
  for (int16_t i = 0; i < fieldCount + 2; ++i) new (&records_[i]) Column();
  fieldCount_ = fieldCount;
  return true;
}

bool ColumnTable::allocateValueText(int16_t i) {
  Column& column = records_[i];
  const int32_t bytes = int32_t{column.width} + column.decimals + 1;
  column.valueText = static_cast<char*>(vx::global_alloc_block(bytes));
  return column.valueText != nullptr;
}

void ColumnTable::free() {
  if (records_ == nullptr) return;
  for (int16_t i = 0; i < fieldCount_ + 2; ++i) {
    if (records_[i].valueText != nullptr) vx::global_free_block(records_[i].valueText);
  }
  vx::global_free_block(records_);
  records_ = nullptr;
  fieldCount_ = 0;
}

void ColumnTable::setSpan(int16_t i, int32_t span) {
  if (i < 1 || i > fieldCount_) return;
  const int32_t delta = std::max(span, std::max<int32_t>(records_[i].minimumSpan, 1)) - this->span(i);
  for (int16_t j = static_cast<int16_t>(i + 1); j <= fieldCount_ + 1; ++j) records_[j].xStart += delta;
}
