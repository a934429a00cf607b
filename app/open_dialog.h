// Opening and closing the browser's data file, and the Open dialog (template "FILEOPEN").
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

// Control ids of the FILEOPEN template.
constexpr int idOpenFileName = 402;
constexpr int idOpenDirectory = 404;
constexpr int idOpenFiles = 407;
constexpr int idOpenDirectories = 408;
constexpr int idOpenOk = 409;
constexpr int idOpenCancel = 410;

// The dialog ends with 1 once a data file was opened (its path is then in dataFileName), and
// with 0 when the user cancelled. A failed open does not end it.
BOOL OPENFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Closes any open file, then opens the one at path: 1, or -1 when it could not be opened (the
// engine has shown why; no file is open then).
int16_t openDataFile(const char* path);
// Opens the table at path as if it had been picked in the Open dialog: 1 with its path in
// dataFileName, or 0 when it could not be opened (the engine has shown why). The viewer's
// optional command-line argument comes this way.
int16_t openNamedFile(const char* path);
// The viewer's optional argument: the table named on the command line is opened as if it had
// been picked in the Open dialog, and the main window shows it. Nothing happens for an empty
// name; a table that cannot be opened leaves the window without a file (the engine has shown
// why).
void openAtStart(HWND window, const char* path);
// Gives up the open file with its columns, its indexes and the filter; answers 0.
int16_t closeDataFile();

// The wildcard pattern the dialog lists with; "*.dbf" each time the dialog opens.
const char* currentPathSpec();
