// Export... of the File menu (template "EXPORT"): the records of the current order (record
// order, an index, or an order sorted by a column) that the filter in force keeps, the fields
// not hidden in the grid's order, written in the code page the table is read in, as CSV, TSV,
// JSON Lines, a SQLite database or a script for psql. The writing is vantorix-dump's
// (engine/export/record_export.h), so the file holds the bytes the dump writes for the same
// order, filter and fields.
//
// The dialog asks the format and the file, in the manner of the Open dialog (a name, the
// directory's files and directories). A file the viewer reads is refused, a table or an index is
// written over only after a question, any other file after "Replace it?". The export runs on a
// thread of its own, on engine objects of its own, while the window goes on; a modeless window
// ("EXPORTPROGRESS") and the status line tell its progress, and its Cancel, or Esc, stops it.
// It writes a temporary file beside the one named and gives it the name only once it is whole:
// a stopped or failed export leaves no file, and a failure is told with its reason.
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

// Control ids of the EXPORT template.
constexpr int idExportFormat = 601;
constexpr int idExportName = 602;
constexpr int idExportDirectory = 603;
constexpr int idExportFiles = 604;
constexpr int idExportDirectories = 605;
constexpr int idExportOk = 606;
constexpr int idExportCancel = 607;
constexpr int idExportWhat = 608;
// Control ids of the EXPORTPROGRESS template.
constexpr int idExportProgressFile = 611;
constexpr int idExportProgressCount = 612;
constexpr int idExportProgressCancel = 613;

// The dialog procedure: ends with 1 once a file to write was confirmed, 0 for Cancel.
BOOL EXPORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The progress window's procedure: Cancel, Esc and the close box stop the export.
BOOL EXPORTPROGRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The command: the dialog, then the export started. One export runs at a time.
void commandExport(HWND window);
bool exportRunning();
// The progress window while an export runs, else none; it closes before the user is told how
// the export ended.
HWND exportProgressWindow();
// Esc or Cancel: the export stops, its window closes, its temporary file is removed, and the
// user is told.
void stopExport();
// At the program's end: the export stops and its temporary file goes, without a word.
void abandonExport();
