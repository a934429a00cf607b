// Drives the viewer's main window headless, for the app tests and the app benchmarks: the
// windows of a started program, opening a table as the user does, and test tables.
#pragma once

#include <string>
#include <vector>

#include "app/platform/windowing.h"
#include "tests/support/dbf_writer.h"

namespace browser_harness {

// The program's windows on the offscreen platform, the main window's client area the given
// size. stopBrowser closes any open file and forgets every window.
// Each started browser has a configuration directory of its own (XDG_CONFIG_HOME), empty at
// the start and removed at the stop; restartBrowser stops and starts it again in the same one,
// as the next run of the program finds what the last one remembered (a width of 0 leaves the
// main window as the program placed it).
// stopBrowser goes back to the directory the test was in when it started the browser.
void startBrowser(int clientWidth = 640, int clientHeight = 480);
void stopBrowser();
void restartBrowser(int clientWidth = 640, int clientHeight = 480);

// The Open command with the dialog answered by typing the path and pressing OK; whether a
// file is open afterwards.
bool openByDialog(const std::string& path);
// openByDialog, then the table in record order (the indexes of its group file opened with it
// put aside) on a fresh grid, with no message box on record.
bool openInRecordOrder(const std::string& path);
// Set Db Filter on the open table as the dialog leaves it for STATE equal to `value` (the
// beginning of the field, case ignored), and the grid drawn anew: true when a record meets it.
bool filterOnState(const char* value);
// What the main window does once the dialog opened a file: menus, title and the first paint.
void showOpenedFile(const char* path);

// The text the main window shows on the line at y: its runs left to right, joined by a blank.
std::string lineAt(int y);

// Runs the queued input through the message loop, accelerators first.
void runMessages();
// Paints header and rows afresh from topRecord, as after a jump.
void repaintAll();

// A table written to the temporary directory; its path. The caller removes it.
std::string writeTable(const std::string& name, const std::vector<vx::test::DbfField>& fields,
                       const std::vector<vx::test::DbfRecord>& records);
// A table of `count` records (ID N 7, NAME C 24, CITY C 16, AMOUNT N 12,2, DUE D 8, PAID L 1),
// written to the temporary directory; its path. The caller removes it.
std::string writeMillionTable(int count);

}  // namespace browser_harness
