#include "app/status_line.h"

#include <cstring>
#include <string>

#include "app/browser_state.h"
#include "app/check_window.h"
#include "app/shell.h"

const MenuHelpRow menuHelpTable[menuHelpRows] = {
    {-1, "                                                                                              "},
    {1, "Move, size or close application window"},
    {2, "Open file, view file structure, file info or exit program"},
    {3, "Open Index for Dbase III file"},
    {4, "Select a column to be hidden or unhidden from view"},
    {5, "LOCATE a data record with no indexes or SEEK using the current index."},
    {6, "Print data visable in the client area or the entire file"},
    {cmdOpenFile, "Open Dbase III file for viewing"},
    {cmdStructure, "Display structure of open Dbase III file. Hidden fields are indicated with a \xBB."},
    {cmdFileInfo, "Display the Open Db file attributes (record length, etc.)"},
    {cmdExit, "Exit this application"},
    {cmdAbout, "About this program"},
    {cmdOpenIndex, "Open an index file associated with the open Dbase III file"},
    {cmdCloseIndex, "Close an open index file"},
    {cmdHide, "Hide a column of the open Db."},
    {cmdUnhide, "Return a hidden column back to view in the open Db."},
    {cmdPrintScreen, "Print the data visible"},
    {cmdPrintFile, "Print the contents of the open Dbase III file"},
    {cmdFilterOn, "Set a data filter to view only records that meet the filter condition"},
    {cmdFilterOff, "Set the data filter off, to view all records"},
    {cmdSeek, "SEEK any data record using a key value entered and the currently selected index."},
    {cmdGotoTop,
     "Position the data to the top of the file. If a filter is on this may not be the 1st record in the Db."},
    {cmdGotoBottom,
     "Position the data to the bottom of the file. If a filter is on this may not be the last record in the "
     "Db."},
    {cmdFirstField, "Scroll the data displayed to show the first unhidden field in the Db data record."},
    {cmdLastField, "Scroll the data displayed to show the last unhidden field in the Db data record."},
    {firstIndexCommand, "Select this index to make it the current index."},
    {cmdCheckFile, "Check the open Dbase III file, its memo file and its indexes for damage"},
};

namespace {

constexpr int popupCount = 5;

struct StatusLine {
  int16_t entry = 0;
  HMENU systemMenu = nullptr;
  HMENU popups[popupCount] = {};
  std::string idleText;
};

StatusLine status;

// The idle row with the program's notice written over the start of its blanks.
std::string idleWithNotice() {
  std::string line = menuHelpTable[0].text;
  const std::string notice = std::string(programName) + programVersion + "- Dbase III file browser";
  line.replace(0, notice.size(), notice);
  return line;
}

int16_t rowFor(WPARAM item, WORD flags) {
  if (flags == 0xFFFF) return 0;
  if ((flags & MF_POPUP) != 0) {
    const auto menu = reinterpret_cast<HMENU>(item);
    if (menu != nullptr && menu == status.systemMenu) return 1;
    for (int i = 0; i < popupCount; ++i) {
      if (menu != nullptr && menu == status.popups[i]) return static_cast<int16_t>(2 + i);
    }
    return 0;
  }
  int32_t id = static_cast<int32_t>(item & 0xFFFF);
  if (id >= firstIndexCommand && id < firstIndexCommand + indexSlotCount) id = firstIndexCommand;
  for (int16_t row = 0; row < menuHelpRows; ++row) {
    if (menuHelpTable[row].key == id) return row;
  }
  return 0;
}

void drawRow(HWND window, HDC dc) {
  const char* text = status.entry == 0 ? status.idleText.c_str() : menuHelpTable[status.entry].text;
  RECT client;
  GetClientRect(window, &client);
  // The help texts are the program's own, in the Windows character set (the Structure
  // command's »).
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &client, text, static_cast<UINT>(std::strlen(text)), nullptr);
}

}  // namespace

int16_t statusEntry() { return status.entry; }

const char* statusIdleText() { return status.idleText.c_str(); }

LRESULT STATLINECHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      HWND parent = GetParent(window);
      HMENU menu = GetMenu(parent);
      status = StatusLine{};
      status.systemMenu = GetSystemMenu(parent, 0);
      for (int i = 0; i < popupCount; ++i) status.popups[i] = GetSubMenu(menu, i);
      status.idleText = idleWithNotice();
      return 0;
    }
    case WM_MENUSELECT: {
      status.entry = rowFor(wParam, LOWORD(lParam));
      HDC dc = GetDC(window);
      drawRow(window, dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      drawRow(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
