// The grid in the main window's client area: a header line with the field names, a rule
// under it, and one row per record, one column per field.
//
// Painting is incremental. A scroll moves the pixels already on the screen and records in
// columnPaintMode and rowPaintMode what has gone stale; the paint handler then draws only
// that, clipped to what the scroll uncovered. Records are reached only through BrowseCursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser_state.h"
#include "app/column_table.h"
#include "engine/data/field.h"

enum class PlaceMode : int16_t { advance = 32, retreat = 64, refill = 128 };

// Every column's xStart and the first placement; run at the first paint after an open.
void layoutColumns(HDC dc, int32_t leftX, int16_t unit);
// Gives each column its screenX from firstColumn on.
void placeColumns(PlaceMode mode);
// What pageLeftTarget answers when no column comes in from the left.
constexpr int16_t noColumnToTheLeft = -5;
// The column that becomes firstColumn on a page to the left, or noColumnToTheLeft.
int16_t pageLeftTarget();

// The column whose right edge is at x on the header lines (the end of its heading's rule, or the
// gap after it), or 0.
int16_t columnEdgeAt(int32_t x, int32_t y);
// Gives column i that room (its span), as far as its minimumSpan allows, and draws the grid
// again. A text column keeps two characters; a number, date or logical column never gets
// narrower than laid out, so that no digit of it is cut.
void setColumnSpan(HWND window, int16_t i, int32_t span);

// Goes back to a record the grid shows (topRecord or bottomRecord).
void returnTo(int32_t record);

// Draw into the paint's display context; both return 1.
int16_t paintHeader(HDC dc, int32_t y);
int16_t paintRows(HDC dc);
// Fills the valueText of the shown columns from the current record.
void loadRowValues();
// The text the grid shows for a value the engine reads from binary bytes, or a null one.
std::string shownValue(const vx::Field& field, std::string_view value);
// The columns the grid shows now, in order: from firstColumn on, the hidden ones passed over,
// up to the first column off the screen after one was on it.
std::vector<int16_t> shownColumns();

// The main window's handlers.
void gridSize(HWND window, WPARAM sizeType, LPARAM size);
void gridPaint(HWND window);
void gridHScroll(HWND window, WPARAM code, LPARAM position);
void gridVScroll(HWND window, WPARAM code, LPARAM position);
