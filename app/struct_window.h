// The structure window: a popup of class FileStructChild that lists every field of the open
// file (number, name, type, width, decimals), marks the fields hidden in the grid with », scrolls
// by line and by page, and prints the list with the file's totals (its menu FSTRUCT).
//
// Everything it shows comes from BrowserState and the column table; it never reads the data
// file. Painting is incremental, as in the grid: a scroll moves the rows already shown and
// paintMode says what the next paint draws.
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

// What the next paint draws (paintMode) and whether it draws the headings (headerDue).
enum StructPaint : int16_t {
  structPaintNone = 0,
  structPaintAll = 16,       // every row from firstShown, on screen
  structPaintNewBottom = 1,  // the content moved up one line: one new row at the bottom
  structPaintNewTop = -1,    // the content moved down one line: one new row at the top
  structPaintPaper = 256,    // the whole list on paper
};

// The window's one record of state. Rows are counted in fields, from 1.
struct StructView {
  int16_t structLineHeight = 0;    // character height plus external leading of the window's font
  int16_t structClientHeight = 0;  // from the last size message that carried a size
  int16_t visibleRows = 0;         // rows under the headings
  int16_t yBottomRow = 0;
  int16_t yTopRow = 0;
  int16_t yHeaderRow = 0;
  int16_t columnX[5] = {};  // No., FIELD NAME, TYPE, WIDTH, DEC: where each heading starts
  int16_t firstShown = 1;   // the field on the top row
  int16_t lastShown = 1;    // the field on the last row drawn
  int16_t scrollPos = 1;
  int16_t scrollDelta = 0;  // lines the current scroll request moves; positive: the content moves up
  int16_t paintMode = structPaintNone;
  int16_t headerDue = structPaintNone;
};

extern StructView structView;

// Command 12: creates the window unless it is open already (its handle goes to structWindow).
void openStructWindow();

// The class procedure of FileStructChild. Besides the window system's messages it takes
// structReset, structRefresh (hidden columns changed) and structRetitle (the main window was
// resized) from BrowserState, and command structPrintCommand from its menu.
LRESULT FILESTRUCTCHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
