// Which columns the grid shows, and where: placeColumns and pageLeftTarget.
//
// Placing walks the columns from firstColumn: a hidden column is passed over, every other one
// takes the next x (from leftMargin on) and moves x on by its span. It stops when x reaches
// the client width or after the last field; the last column placed is lastColumn and may be
// cut at the right edge. Every column that is not placed has screenX 0.
#include "app/grid.h"

namespace {

bool hidden(int16_t i) { return columns()[i].hidden != 0; }

void placeFrom(int16_t first) {
  ColumnTable& table = columns();
  const int16_t count = state.fieldCount;
  for (int16_t i = 1; i < first && i <= count; ++i) table[i].screenX = 0;
  int32_t x = state.leftMargin;
  int16_t i = first;
  state.lastColumn = first;
  for (; i <= count && x < state.clientWidth; ++i) {
    if (hidden(i)) {
      table[i].screenX = 0;
      continue;
    }
    table[i].screenX = x;
    x += table.span(i);
    state.lastColumn = i;
  }
  for (; i <= count; ++i) table[i].screenX = 0;
}

}  // namespace

void placeColumns(PlaceMode mode) {
  const int16_t count = state.fieldCount;
  if (count < 1) return;
  int16_t first = state.firstColumn;
  switch (mode) {
    case PlaceMode::advance: {
      // The old first column leaves; the next shown one comes first. When every column
      // to the right is hidden, the last shown column is taken instead.
      int16_t c = static_cast<int16_t>(first + 1);
      while (c <= count && hidden(c)) ++c;
      if (c > count) {
        c = count;
        while (c > 1 && hidden(c)) --c;
      }
      first = c;
      break;
    }
    case PlaceMode::retreat: {
      const int16_t decreased = static_cast<int16_t>(first > 1 ? first - 1 : 1);
      int16_t c = decreased;
      while (c > 1 && hidden(c)) --c;
      first = (c == 1 && hidden(1)) ? decreased : c;
      break;
    }
    case PlaceMode::refill: {
      // Never start with the last field alone when another column can be shown.
      int16_t c = first < 1 ? 1 : (first > count ? count : first);
      while (c < count && hidden(c)) ++c;
      if (c == count) {
        int16_t back = static_cast<int16_t>(count - 1);
        while (back >= 1 && hidden(back)) --back;
        if (back >= 1) c = back;
      }
      first = c;
      break;
    }
  }
  state.firstColumn = first;
  placeFrom(first);
}

int16_t pageLeftTarget() {
  const ColumnTable& table = columns();
  int16_t s = state.firstColumn;
  int32_t total = state.leftMargin + table.span(s);
  int16_t target = state.firstColumn;
  while (total < state.clientWidth && s > 1) {
    --s;
    if (hidden(s)) continue;
    total += table.span(s);
    target = s;
  }
  if (target == state.firstColumn) {
    // The first column alone fills the window: one column to the left is the page.
    for (int16_t c = static_cast<int16_t>(state.firstColumn - 1); c >= 1; --c) {
      if (!hidden(c)) return c;
    }
    return noColumnToTheLeft;
  }
  return target;
}
