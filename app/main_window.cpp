// The entry point and the main window: start-up and shutdown, TABVIEWWNDPROC with its message
// table, the keyboard mapping and the command table, the title and the menu enabling.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/background_job.h"
#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/check_window.h"
#include "app/code_page_menu.h"
#include "app/column_sort.h"
#include "app/column_table.h"
#include "app/command_line.h"
#include "app/copy_rows.h"
#include "app/data_printout.h"
#include "app/engine_presenter.h"
#include "app/export_dialog.h"
#include "app/expr_filter.h"
#include "app/file_info.h"
#include "app/find_record.h"
#include "app/grid.h"
#include "app/index_menu.h"
#include "app/index_slots.h"
#include "app/memo_view.h"
#include "app/open_dialog.h"
#include "app/print_job.h"
#include "app/recent_tables.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/struct_window.h"
#include "app/table_code_page.h"
#include "app/table_length.h"
#include "app/view_dialogs.h"
#include "app/window_placement.h"

namespace {

HACCEL acceleratorTable = nullptr;
// The column whose edge the left button drags (0 for none), its room and the x where the
// drag began: the edge follows the mouse by as much as it moved.
struct ColumnDrag {
  int16_t column = 0;
  int32_t span = 0;
  int32_t fromX = 0;
};
ColumnDrag drag;

// The menu items that need an open data file and follow it together.
constexpr UINT fileMenuItems[] = {cmdStructure,  cmdFileInfo,  cmdCheckFile,    cmdOpenIndex,  cmdHide,
                                  cmdFilterOn,   cmdGotoTop,   cmdGotoBottom,   cmdFirstField, cmdLastField,
                                  cmdPrintScreen, cmdPrintFile, cmdFind,        cmdFindNext,   cmdFindPrevious,
                                  cmdGotoRecord, cmdFilterExpression, cmdExport};

constexpr const char* aboutCaption = "About this Program - ";

void setMenuItem(UINT id, bool enabled) {
  EnableMenuItem(state.mainMenu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void closeStructWindow() {
  if (state.structWindow != nullptr) SendMessage(state.structWindow, WM_CLOSE, 0, 0);
}

// Scrolls the whole client area out of view, which leaves all of it to be painted again.
void scrollAllOut(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  ScrollWindow(window, client.right + 1, client.bottom + 1, nullptr, nullptr);
}

void readTextMetrics(HWND window) {
  HDC dc = GetDC(window);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  ReleaseDC(window, dc);
  state.lineHeight = static_cast<int16_t>(metrics.tmHeight + metrics.tmExternalLeading);
  state.columnUnit = static_cast<int16_t>(metrics.tmAveCharWidth * 3 / 2);
  state.statusHeight = static_cast<int16_t>(metrics.tmHeight + 2 * GetSystemMetrics(SM_CYBORDER));
}

// The grid's font a point larger or smaller (steps), or the layer's again (0): its rows and
// columns are measured and placed anew; the status line keeps its own font and height.
void zoomGrid(HWND window, int steps) {
  const int16_t statusHeight = state.statusHeight;
  const int points = SetWindowFontPoints(window, steps == 0 ? 0 : GetWindowFontPoints(window) + steps);
  // Remembered for the next run; the usual size is no setting.
  const std::string pointsText = std::to_string(points);
  WritePrivateProfileString("Grid", "FontPoints", steps == 0 ? nullptr : pointsText.c_str(), settingsFile());
  readTextMetrics(window);
  state.statusHeight = statusHeight;
  if (state.fileOpen != 0) state.needLayout = 1;
  RECT client;
  GetClientRect(window, &client);
  SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
  paintEverythingNext();
  InvalidateRect(window, nullptr, 1);
}

// Each file dropped on the window opens as if chosen in its Open dialog: an index (.ntx) as an
// index of the open table, anything else as the table, whose indexes then follow it.
void openDroppedFiles(HWND window, HDROP drop) {
  const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  std::vector<std::string> tables;
  std::vector<std::string> indexes;
  for (UINT i = 0; i < count; ++i) {
    std::string name(DragQueryFile(drop, i, nullptr, 0), '\0');
    DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
    const bool isIndex = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".ntx") == 0;
    (isIndex ? indexes : tables).push_back(name);
  }
  DragFinish(drop);
  if (!tables.empty()) openAtStart(window, tables.front().c_str());
  if (state.fileOpen == 0) return;
  for (const std::string& index : indexes) openIndexAtStart(window, index.c_str());
}

bool isFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A table of the File menu's recent list opens again with the indexes it had open, in their
// order (those its group file opened already are not opened twice); an index that is gone is
// left out and named. A table that is gone is named and taken off the list.
void commandOpenRecent(HWND window, int item) {
  const RecentTable* shown = shownRecentTable(item);
  if (shown == nullptr) return;
  const RecentTable chosen = *shown;
  constexpr const char* caption = "Recent Tables";
  if (!isFile(chosen.table)) {
    const std::string text = chosen.table + "\n\nThe table is no longer there; it is taken off the list.";
    MessageBox(window, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION | MB_FILENAMES);
    forgetRecentTable(chosen.table);
    return;
  }
  openAtStart(window, chosen.table.c_str());
  if (state.fileOpen == 0) return;
  std::string missing;
  for (const std::string& index : chosen.indexes) {
    const std::vector<std::string> open = openIndexPaths();
    if (std::find(open.begin(), open.end(), index) != open.end()) continue;
    if (!isFile(index)) {
      missing += '\n';
      missing += index;
      continue;
    }
    openIndexAtStart(window, index.c_str());
  }
  rememberOpenIndexes();
  if (!missing.empty()) {
    const std::string text =
        std::string("The table is open. These indexes it had open are no longer there and are left out:\n") + missing;
    MessageBox(window, text.c_str(), caption, MB_OK | MB_ICONINFORMATION | MB_FILENAMES);
  }
}

void showAbout(HWND window) {
  const std::string caption = std::string(aboutCaption) + programName + programVersion;
  const std::string text = std::string(programName) + programVersion +
                           "\n\nA viewer for Dbase III data files (.DBF) and Clipper index files (.NTX)."
                           "\nIt only reads them: no file is ever changed.";
  MessageBox(window, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

void commandOpenFile(HWND window) {
  const int result = DialogBox(appInstance, "FILEOPEN", window, OPENFILEDLGPROC);
  if (result == 1) {
    enableFileMenus(0);
    closeStructWindow();
    refreshAfterOpen(window);
  } else if (state.fileOpen == 0) {
    // Cancelled, or the previous file was closed by a failed open.
    showNoFile();
  }
}

void commandHide(HWND window) {
  state.hideMode = hidingFields;
  if (DialogBox(appInstance, "HIDEFIELD", window, HIDEFIELDDLGPROC) <= 0) return;
  if (state.hideMode != hidingFields) {
    setMenuItem(cmdUnhide, true);
    DrawMenuBar(window);
  }
  paintEverythingNext();
  scrollAllOut(window);
  UpdateWindow(window);
  if (state.structWindow != nullptr) SendMessage(state.structWindow, structRefresh, 0, 0);
}

void commandUnhide(HWND window) {
  state.hideMode = unhidingFields;
  if (DialogBox(appInstance, "HIDEFIELD", window, HIDEFIELDDLGPROC) <= 0) return;
  paintEverythingNext();
  scrollAllOut(window);
  if (state.hideMode == unhidingFields) {
    setMenuItem(cmdUnhide, false);
    DrawMenuBar(window);
  }
  UpdateWindow(window);
  if (state.structWindow != nullptr) SendMessage(state.structWindow, structRefresh, 0, 0);
}

void commandFilterOn(HWND window) {
  if (DialogBox(appInstance, "LOCATE", window, LOCATEDLGPROC) <= 0) return;
  const bool filterWasOn = state.filterOn != 0;
  if (applyFilter() != 0) {
    setMenuItem(cmdFilterOff, true);
    refreshAfterOpen(window);
  } else {
    showFilterFailure(window);
    // The new condition replaced the one in force, so every record is in the order again:
    // its ends and the grid must not stay those of the old filter.
    if (filterWasOn) {
      recordOrderEnds();
      refreshAfterOpen(window);
    }
  }
}

void commandFilterOff(HWND window) {
  state.filterOn = 0;
  recordOrderEnds();
  setMenuItem(cmdFilterOff, false);
  refreshAfterOpen(window);
}

// As Set Filter On does, with the condition the dialog compiled; Set Filter Off ends it too.
void commandFilterExpression(HWND window) {
  if (state.fileOpen == 0) return;
  if (DialogBox(appInstance, "EXPRFILTER", window, EXPRFILTERDLGPROC) <= 0) return;
  const bool filterWasOn = state.filterOn != 0;
  if (applyExpressionFilter() != 0) {
    setMenuItem(cmdFilterOff, true);
    refreshAfterOpen(window);
  } else {
    showExpressionFilterFailure(window);
    if (filterWasOn) {
      recordOrderEnds();
      refreshAfterOpen(window);
    }
  }
}

void commandSeek(HWND window) {
  if (DialogBox(appInstance, "SEEK", window, SEEKDLGPROC) <= 0) return;
  if (seekKey(state.seekText) != 0) {
    state.vScrollPos = state.topRecord;
    SendMessage(window, WM_SIZE, 0, 0);
  } else {
    showSeekFailure(window);
  }
}

void commandStructure() {
  if (state.structWindow != nullptr) return;
  state.structMenu = LoadMenu(appInstance, "FStruct");
  openStructWindow();
}

// Commands that move the grid act only while a data file is open.
void sendScroll(HWND window, UINT message, WPARAM code) {
  if (state.fileOpen != 0) SendMessage(window, message, code, 0);
}

LRESULT onCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<WORD>(wParam);
  if (findRefuses(id)) return 0;
  if (id >= firstIndexCommand && id < firstIndexCommand + indexSlotCount) {
    commandChooseIndex(window, static_cast<int16_t>(id - firstIndexCommand));
    return 0;
  }
  if (id >= firstCodePageCommand && id < firstCodePageCommand + codePageCommandCount) {
    commandChooseCodePage(window, id - firstCodePageCommand);
    return 0;
  }
  if (id >= firstRecentCommand && id < firstRecentCommand + recentTableCount) {
    commandOpenRecent(window, id - firstRecentCommand);
    return 0;
  }
  switch (id) {
    case cmdOpenFile:
      commandOpenFile(window);
      return 0;
    case cmdStructure:
      commandStructure();
      return 0;
    case cmdFileInfo:
      showFileInfo(window);
      return 0;
    case cmdCheckFile:
      commandCheckFile(window);
      return 0;
    case cmdExport:
      commandExport(window);
      return 0;
    case cmdCopyRows:
      copyShownRows(window);
      return 0;
    case cmdExit:
      SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case cmdAbout:
      showAbout(window);
      return 0;
    case cmdOpenIndex:
      commandOpenIndex(window);
      return 0;
    case cmdCloseIndex:
      commandCloseIndex(window);
      return 0;
    case cmdHide:
      commandHide(window);
      return 0;
    case cmdUnhide:
      commandUnhide(window);
      return 0;
    case cmdFilterOn:
      commandFilterOn(window);
      return 0;
    case cmdFilterOff:
      commandFilterOff(window);
      return 0;
    case cmdSeek:
      commandSeek(window);
      return 0;
    case cmdFilterExpression:
      commandFilterExpression(window);
      return 0;
    case cmdZoomIn:
      zoomGrid(window, +1);
      return 0;
    case cmdZoomOut:
      zoomGrid(window, -1);
      return 0;
    case cmdZoomReset:
      zoomGrid(window, 0);
      return 0;
    case cmdGotoTop:
      sendScroll(window, WM_VSCROLL, SB_TOP);
      return 0;
    case cmdGotoBottom:
      sendScroll(window, WM_VSCROLL, SB_BOTTOM);
      return 0;
    case cmdFirstField:
      sendScroll(window, WM_HSCROLL, SB_TOP);
      return 0;
    case cmdLastField:
      sendScroll(window, WM_HSCROLL, SB_BOTTOM);
      return 0;
    case cmdPageUp:
      sendScroll(window, WM_VSCROLL, SB_PAGEUP);
      return 0;
    case cmdPageDown:
      sendScroll(window, WM_VSCROLL, SB_PAGEDOWN);
      return 0;
    case cmdPrintScreen:
      printRecords("Print Screen: Db data for ", state.topRecord, state.bottomRecord);
      return 0;
    case cmdPrintFile:
      printRecords("Print File: Db data for ", state.firstRecord, state.lastRecord);
      return 0;
    // Find and Go to record
    case cmdFind:
      commandFind(window);
      return 0;
    case cmdFindNext:
      commandFindAgain(window, 1);
      return 0;
    case cmdFindPrevious:
      commandFindAgain(window, -1);
      return 0;
    case cmdGotoRecord:
      commandGotoRecord(window);
      return 0;
    default:
      return DefWindowProc(window, WM_COMMAND, wParam, lParam);
  }
}

// Page Up and Page Down move through the columns; the records page with Ctrl+PageUp/Down.
LRESULT onKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  if (key == VK_ESCAPE && (sortRunning() || findRunning())) {
    cancelSort();
    cancelFind();
    return 0;
  }
  if (key == VK_ESCAPE && exportRunning()) {
    stopExport();
    return 0;
  }
  struct KeyScroll {
    WPARAM key;
    UINT message;
    WPARAM code;
  };
  static constexpr KeyScroll keys[] = {
      {VK_PRIOR, WM_HSCROLL, SB_PAGEUP}, {VK_NEXT, WM_HSCROLL, SB_PAGEDOWN},
      {VK_END, WM_HSCROLL, SB_BOTTOM},   {VK_HOME, WM_HSCROLL, SB_TOP},
      {VK_LEFT, WM_HSCROLL, SB_LINEUP},  {VK_RIGHT, WM_HSCROLL, SB_LINEDOWN},
      {VK_UP, WM_VSCROLL, SB_LINEUP},    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
  };
  for (const KeyScroll& entry : keys) {
    if (entry.key == key) {
      sendScroll(window, entry.message, entry.code);
      return 0;
    }
  }
  return DefWindowProc(window, WM_KEYDOWN, key, lParam);
}

LRESULT onSize(HWND window, WPARAM sizeType, LPARAM size) {
  if (sizeType == SIZE_MINIMIZED) {
    setWindowTitle(window, state.dataFileName, 1);
    return 0;
  }
  if ((sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) && size != 0) {
    setWindowTitle(window, state.dataFileName, 0);
  }
  gridSize(window, sizeType, size);
  return 0;
}

LRESULT mainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      DragAcceptFiles(window, 1);
      readTextMetrics(window);
      SetFileNameText(window, 1);  // the title names the open file and index
      setWindowTitle(window, "", 0);
      state.seekText[0] = '\0';
      return 0;
    case WM_CLOSE:
      rememberWindowPlacement(window);
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      return onSize(window, wParam, lParam);
    case WM_PAINT:
      if (state.fileOpen != 0) gridPaint(window);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_KEYDOWN:
      return onKeyDown(window, wParam, lParam);
    case WM_COMMAND:
      return onCommand(window, wParam, lParam);
    case WM_HSCROLL:
      if (state.fileOpen != 0) gridHScroll(window, wParam, lParam);
      return 0;
    case WM_VSCROLL:
      if (state.fileOpen != 0) gridVScroll(window, wParam, lParam);
      return 0;
    // Sorting by a column, and its width dragged at its heading's edge
    case WM_LBUTTONDOWN: {
      const auto x = static_cast<int16_t>(LOWORD(lParam));
      const auto y = static_cast<int16_t>(HIWORD(lParam));
      drag = ColumnDrag{columnEdgeAt(x, y), 0, x};
      if (drag.column > 0) {
        drag.span = columns().span(drag.column);
        return 0;
      }
      const int16_t heading = headingAt(x, y);
      if (heading > 0) commandSortByColumn(window, heading);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (drag.column > 0 && state.fileOpen != 0)
        setColumnSpan(window, drag.column, drag.span + static_cast<int16_t>(LOWORD(lParam)) - drag.fromX);
      return 0;
    case WM_LBUTTONUP:
      drag = ColumnDrag{};
      return 0;
    case backgroundMessage:
      BackgroundJob::messageArrived(wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      openMemoAt(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return 0;
    case WM_DROPFILES:
      if (findRunning()) {  // another table under the find: turned down as Open is
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
      }
      openDroppedFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // A point per notch, larger away from the user; a fine wheel's part notch is a point too.
      if ((LOWORD(wParam) & MK_CONTROL) != 0) {
        const int turn = static_cast<int16_t>(HIWORD(wParam));
        const int notches = turn / 120 != 0 ? turn / 120 : (turn > 0 ? 1 : -1);
        zoomGrid(window, notches);
      }
      return 0;
    case WM_MENUSELECT:
      if (state.statusWindow != nullptr) SendMessage(state.statusWindow, WM_MENUSELECT, wParam, lParam);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT TABVIEWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An engine failure met on the way is settled once the outermost message is done, never in
  // the middle of a movement: the next one then reads the table as it is now.
  static int depth = 0;
  ++depth;
  const LRESULT result = mainWindowMessage(window, message, wParam, lParam);
  if (--depth == 0 && message != WM_DESTROY) settleReadFailure(window);
  return result;
}

void setWindowTitle(HWND window, const char* fileName, int16_t shortForm) {
  // The title is as long as the path needs: file names are as long as the platform allows.
  std::string title = std::string(programName) + programVersion;
  if (shortForm == 0) {
    const bool named = fileName != nullptr && fileName[0] != '\0';
    title += "- ";
    title += named ? fileName : "No Open Db's";
    const bool indexChosen =
        state.noIndexYet != 1 && state.indexCount > 0 && state.currentIndex != noIndexChosen;
    if (indexChosen && state.currentIndex >= 0 && state.currentIndex < indexSlotCount) {
      title += ", current index is ";
      title += state.indexNames[state.currentIndex];
    }
    if (named && state.fileOpen != 0 && codePageChosenInMenu()) title += ", read in " + tableCodePage().name;
  }
  SetWindowText(window, title.c_str());
}

void refreshAfterOpen(HWND window) {
  clearFindMark();
  state.vScrollPos = 1;
  state.hScrollPos = 1;
  paintEverythingNext();
  BrowseCursor::top();
  state.topRecord = BrowseCursor::recNo();
  if (state.firstColumn > 1) {
    SetScrollPos(window, SB_VERT, state.vScrollPos, 0);
    SendMessage(window, WM_HSCROLL, SB_TOP, 0);
  } else {
    SendMessage(window, WM_VSCROLL, SB_TOP, 0);
  }
  DrawMenuBar(window);
  setWindowTitle(window, state.dataFileName, 0);
}

void codePageChanged(HWND window) {
  paintEverythingNext();
  InvalidateRect(window, nullptr, 1);
  if (state.structWindow != nullptr) InvalidateRect(state.structWindow, nullptr, 1);
  setWindowTitle(window, state.dataFileName, 0);
}

void enableFileMenus(int16_t grayed) {
  for (const UINT id : fileMenuItems) setMenuItem(id, grayed == 0);
  state.needLayout = 1;
}

void showNoFile() {
  HWND window = state.mainWindow;
  enableFileMenus(1);
  closeStructWindow();
  SetScrollRange(window, SB_VERT, 0, 0, 1);
  SetScrollRange(window, SB_HORZ, 0, 0, 1);
  scrollAllOut(window);
  DrawMenuBar(window);
  state.dataFileName[0] = '\0';
  setWindowTitle(window, state.dataFileName, 0);
  if (state.statusWindow != nullptr) SendMessage(state.statusWindow, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
  UpdateWindow(window);
}

HACCEL mainAccelerators() { return acceleratorTable; }

int startUp(HINSTANCE instance, HINSTANCE previous, int showCommand) {
  appInstance = instance;
  installViewerPresenter();
  dbContext().app_instance = instance;
  dbContext().lock_before_read = 0;
  fillIndexSlots();

  if (previous == nullptr) {
    WNDCLASS mainClass;
    mainClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;  // a double click opens a memo
    mainClass.lpfnWndProc = TABVIEWWNDPROC;
    mainClass.hInstance = instance;
    mainClass.hIcon = LoadIcon(instance, "TABVIEW");
    mainClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    mainClass.lpszClassName = programName;
    RegisterClass(&mainClass);

    WNDCLASS structClass;
    structClass.style = CS_HREDRAW | CS_VREDRAW;
    structClass.lpfnWndProc = FILESTRUCTCHILDPROC;
    structClass.hInstance = instance;
    structClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    structClass.hbrBackground = CreateSolidBrush(RGB(128, 0, 255));
    structClass.lpszClassName = "FileStructChild";
    RegisterClass(&structClass);

    WNDCLASS statusClass;
    statusClass.style = 0;
    statusClass.lpfnWndProc = STATLINECHILDPROC;
    statusClass.hInstance = instance;
    statusClass.hCursor = LoadCursor(nullptr, "hand");  // the system has no such cursor: none
    statusClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    statusClass.lpszClassName = "StatLineChild";
    RegisterClass(&statusClass);
  }

  state.mainMenu = LoadMenu(instance, "Tabview");
  acceleratorTable = LoadAccelerators(instance, "MAINMENU");
  state.mainWindow = CreateWindow(programName, "Dbase File Browser for Dbase III Files",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                                  nullptr, state.mainMenu, instance, nullptr);
  if (state.mainWindow == nullptr) return 0;
  state.statusWindow = CreateWindow("StatLineChild", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0,
                                    state.mainWindow, nullptr, instance, nullptr);
  if (state.statusWindow == nullptr) return 0;
  // The grid's font as the last run left it.
  const int fontPoints = static_cast<int>(GetPrivateProfileInt("Grid", "FontPoints", 0, settingsFile()));
  if (fontPoints > 0) {
    SetWindowFontPoints(state.mainWindow, fontPoints);
    const int16_t statusHeight = state.statusHeight;
    readTextMetrics(state.mainWindow);
    state.statusHeight = statusHeight;
  }
  showRecentTables();
  ShowWindow(state.mainWindow, restoreWindowPlacement(state.mainWindow, showCommand));
  UpdateWindow(state.mainWindow);
  ShowWindow(state.statusWindow, showCommand);
  UpdateWindow(state.statusWindow);
  return 1;
}

int messageLoop() {
  MSG message;
  while (GetMessage(&message, nullptr, 0, 0)) {
    if (TranslateAccelerator(state.mainWindow, acceleratorTable, &message) == 0) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

void shutDown() {
  stopFileCheck();
  BackgroundJob::stopAll();
  abandonExport();
  if (state.fileOpen != 0) closeDataFile();
  freePrinterSetup();
}

int TabViewMain(HINSTANCE instance, HINSTANCE previous, const ProgramArguments& arguments, int showCommand) {
  if (startUp(instance, previous, showCommand) == 0) return 1;
  openAtStartFromArguments(state.mainWindow, arguments);
  const int code = messageLoop();
  shutDown();
  return code;
}
