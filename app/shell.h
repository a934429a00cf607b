// The application shell: the entry point, the main window procedure and the routines other
// parts of the browser call to keep the main window in step with the open file.
#pragma once

#include <cstdint>

#include "app/platform/program.h"
#include "app/platform/windowing.h"
#include "vantorix_version.h"

// Menu commands of the main window (resource TABVIEW) and the accelerators MAINMENU.
enum Command : WORD {
  structPrintCommand = 10,  // the structure window's menu FSTRUCT
  cmdOpenFile = 11,
  cmdStructure = 12,
  cmdFileInfo = 14,
  cmdOpenIndex = 21,
  cmdCloseIndex = 23,
  cmdPrintScreen = 61,
  cmdPrintFile = 62,
  cmdHide = 71,
  cmdUnhide = 72,
  cmdFilterOn = 81,
  cmdFilterOff = 82,
  cmdSeek = 83,
  cmdGotoTop = 84,
  cmdGotoBottom = 85,
  cmdFirstField = 86,
  cmdLastField = 87,
  cmdPageUp = 88,
  cmdPageDown = 89,
  cmdCopyRows = 90,  // Ctrl+C; no menu item
  cmdExit = 99,
  // Find and Go to record
  cmdFind = 500,
  cmdFindNext = 501,
  cmdFindPrevious = 502,
  cmdGotoRecord = 503,
  cmdAbout = 899,
  // Beyond the first menus: the expression filter and the keys that zoom the grid.
  cmdFilterExpression = 550,  // Filter by Expression..., Ctrl+E
  cmdZoomIn = 551,            // Ctrl+plus, Ctrl+wheel forward; no menu item
  cmdZoomOut = 552,           // Ctrl+minus, Ctrl+wheel back; no menu item
  cmdZoomReset = 553,         // Ctrl+0; no menu item
  cmdExport = 600,            // File Export...
  indexSeparatorId = 788,
};

constexpr const char* programName = "Vantorix";
constexpr const char* programVersion = " Ver. " VANTORIX_VERSION_SHORT " ";

// The entry point: start-up, message loop, shutdown; answers the quit message's code.
int TabViewMain(HINSTANCE instance, HINSTANCE previous, const ProgramArguments& arguments, int showCommand);
// Its three stages. startUp registers the window classes (first instance only), loads the menu
// and accelerators and creates and shows the main window and the status line; it answers 0
// when a window could not be made. messageLoop runs until the quit message and answers its
// code. shutDown closes the data file and frees the printer choice.
int startUp(HINSTANCE instance, HINSTANCE previous, int showCommand);
int messageLoop();
void shutDown();
// The accelerator table MAINMENU as loaded at start-up.
HACCEL mainAccelerators();

LRESULT TABVIEWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT STATLINECHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sets the title bar: the short form while minimized, else with the file name (or
// "No Open Db's") and, once an index is current, its name.
void setWindowTitle(HWND window, const char* fileName, int16_t shortForm);
// Brings the grid to the top of the current order after a file, index or filter change.
void refreshAfterOpen(HWND window);
// Shows the open table again after its code page changed: the grid, the structure window, the title.
void codePageChanged(HWND window);
// Enables (0) or grays (1) the menu items that need an open data file; needLayout becomes 1.
void enableFileMenus(int16_t grayed);
// Puts the main window into the no-file state.
void showNoFile();
