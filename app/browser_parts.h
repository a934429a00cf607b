// What the shell calls in the other parts of the browser: the grid's handlers, the browse
// cursor, the filter and the seek, the dialogs, the structure window and printing.
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"
#include "engine/base/db_context.h"

// The engine context the browser holds for its whole run.
vx::DbContext& dbContext();

// The grid in the main window's client area.
void gridSize(HWND window, WPARAM sizeType, LPARAM size);
void gridPaint(HWND window);
void gridHScroll(HWND window, WPARAM code, LPARAM position);
void gridVScroll(HWND window, WPARAM code, LPARAM position);

// The record movements in the current order.
namespace BrowseCursor {
int16_t top();
int16_t bottom();
int32_t recNo();
}  // namespace BrowseCursor

// The filter of the Set Db Filter dialog's choices and the seek of the Seek dialog; the
// message boxes of their failures.
int16_t applyFilter();
int16_t seekKey(const char* text);
void showFilterFailure(void* owner);
void showSeekFailure(void* owner);

// The Open dialog and the data file behind it.
BOOL OPENFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t closeDataFile();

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
