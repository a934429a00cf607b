// What the shell calls in the other parts of the browser: the grid's handlers, the browse
// cursor, the filter and the seek, the Open dialog, the Hide, Seek and Set Db Filter dialogs
// and the structure window (from their own headers), and the index dialogs and printing.
#pragma once

#include <cstdint>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/grid.h"
#include "app/open_dialog.h"
#include "app/platform/windowing.h"
#include "app/struct_window.h"
#include "app/view_dialogs.h"

// The index commands: Open Index (21), Close Index (23) and choosing slot s (100 + s), with
// their dialogs and the Index menu's slot items.
void commandOpenIndex(HWND window);
void commandCloseIndex(HWND window);
void commandChooseIndex(HWND window, int16_t slot);
// Closes the slot picked in the Close Index dialog (closeSlot; -4 closes nothing), moves the
// later slots down one and keeps the Index menu, the current slot and the order in step.
void closeChosenIndex();
// Opens an index named on the command line as if it had been confirmed in the Open Index
// dialog; a name that fails gets the engine's message and changes nothing.
void openIndexAtStart(HWND window, const char* name);

// Printing the records.
void printRecords(const char* title, int32_t from, int32_t to);
// Frees the printer choice kept between printouts, once, at the end of the program.
void freePrinterSetup();
