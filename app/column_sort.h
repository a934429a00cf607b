// Sorting by a column: a click on a column heading orders the grid by that field, built in
// memory on a thread of its own while the window goes on; a second click on the heading of
// the sorted order sorts the other way. The status line tells the progress; Esc stops it. The
// order takes a slot of the Index menu, named "(sorted by NAME)" or "(sorted by NAME,
// descending)".
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

// The field whose heading is at the client position, or 0.
int16_t headingAt(int32_t x, int32_t y);
// Starts sorting by field i (the other way when it is the current sorted order's field and
// direction). A sort still running is stopped first. A memo field and the like are refused
// with a message.
void commandSortByColumn(HWND window, int16_t field);
// Stops a sort that is running; the order stays as it was.
void cancelSort();
bool sortRunning();
