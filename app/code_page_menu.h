// The Code Page popup of the Data View menu: the code pages a table's text may be in, the
// likely ones first (the one in use, the one found for the table, and the one its text also
// reads well in), then a separator and the rest; the one in use has a check mark. Item i
// sends command firstCodePageCommand + i. Choosing one reads the open table in it at once:
// the grid, the structure window, File Info, the filter and seek all follow.
#pragma once

#include "app/platform/windowing.h"

constexpr WORD firstCodePageCommand = 400;
constexpr WORD codePageCommandCount = 32;

// Fills the popup for the open table, or leaves one grayed item when no table is open.
void fillCodePageMenu();
// The command of item `item` of the popup.
void commandChooseCodePage(HWND window, int item);
