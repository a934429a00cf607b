// What the shell calls in the other parts of the browser: the grid's handlers, the browse
// cursor, the filter and the seek, the Open dialog (from their own headers), and the index,
// hide, seek and filter dialogs, the structure window and printing.
#pragma once

#include <cstdint>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/grid.h"
#include "app/open_dialog.h"
#include "app/platform/windowing.h"

// The index commands: Open Index (21), Close Index (23) and choosing slot s (100 + s), with
// their dialogs and the Index menu's slot items.
void commandOpenIndex(HWND window);
void commandCloseIndex(HWND window);
void commandChooseIndex(HWND window, int16_t slot);

// The Hide, Seek and Set Db Filter dialogs.
BOOL HIDEFIELDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SEEKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LOCATEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The structure window (its class procedure and its creation) and printing.
LRESULT FILESTRUCTCHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void openStructWindow();
void printRecords(const char* title, int32_t from, int32_t to);
// Frees the printer choice kept between printouts, once, at the end of the program.
void freePrinterSetup();
