// The Check File window: the integrity check of the open table, its memo file and its indexes
// (the open ones and those of its group file), run on a thread of its own with engine objects
// and file handles of its own, so that the viewer stays usable meanwhile. The window is
// modeless ("CHECKFILE"): it shows how far the check has come and a Cancel, then the report as
// `vantorix-dump --check` writes it, which can be selected, copied (Copy) and saved (Save...,
// which refuses the name of a file the check read). One check at a time: the command brings
// the open window forward.
#pragma once

#include <string>

#include "app/platform/windowing.h"

// The File menu's "Check File..." command, next to Info; it needs an open table.
constexpr WORD cmdCheckFile = 15;

constexpr int idCheckProgress = 601;
constexpr int idCheckReport = 602;
constexpr int idCheckCopy = 603;
constexpr int idCheckSave = 604;
constexpr int idCheckClose = 605;
constexpr int idCheckSaveName = 611;

// Opens the window and starts the check, or brings the open window forward.
void commandCheckFile(HWND owner);
// Stops a check that is still running and closes the window; at shutdown.
void stopFileCheck();

// The window while it is open, else none; its report's text once the check is done, else "".
HWND checkWindow();
const std::string& checkReportText();

BOOL CHECKFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CHECKSAVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
