// The open table's length as the viewer works with it, taken again when the file may have
// changed under it. The engine counts a table's records from its length at every read; the
// viewer keeps the count of the last time it looked (the grid's scroll range, the order's ends,
// File Info, the structure window), and looks again after an engine failure and before it
// shows the count.
#pragma once

#include "app/platform/windowing.h"

// Reads the table's length again. When the count differs from the one the viewer works with,
// the viewer takes the new one: the order's ends, the grid and the structure window follow,
// from the top of the order. Answers whether the count changed. Does nothing while an engine
// failure is pending or no table is open.
bool takeTableLengthAgain(HWND window);

// After the engine reported a failure (still pending in the context): clears it, takes the
// table's length again and tells the user what it found, so that the next movement reads the
// table as it is now instead of failing without a word. Any other pending failure is only
// cleared; without one it does nothing.
void settleReadFailure(HWND window);
