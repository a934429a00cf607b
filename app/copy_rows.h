// The Copy command (Ctrl+C): the rows on the screen to the clipboard as tab-separated text.
#pragma once

#include "app/platform/windowing.h"

// The field names of the columns not hidden, in field order, as the first line, then one line
// per record shown in the grid, from topRecord to bottomRecord, with those fields' values as
// the grid shows them (dates as MM/DD/YY, memo fields as "memo" or "MEMO"), outer blanks
// removed, tabs and line breaks inside values as blanks. The cursor stays on topRecord.
void copyShownRows(HWND owner);
