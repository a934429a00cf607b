// The Open dialog (FILEOPEN), and opening and closing the browser's data file.
#include "app/open_dialog.h"

#include <algorithm>
#include <cstring>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/dialog_controls.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "engine/base/error.h"

namespace {

// The current wildcard pattern of the dialog.
char pathSpec[fileNameSize] = "*.dbf";

constexpr UINT listDirectories = DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE;
constexpr UINT listFiles = DDL_READWRITE;
constexpr LPARAM editSelectAll = MAKELONG(0, 0x7FFF);

void copyText(char* target, const char* source, size_t size) {
  const size_t length = std::min(std::strlen(source), size - 1);
  std::memmove(target, source, length);
  target[length] = '\0';
}

void selectWholeName(HWND dialog) { SendDlgItemMessage(dialog, idOpenFileName, EM_SETSEL, 0, editSelectAll); }

// Leading and trailing blanks are no part of a name; trailing removal stops at the start.
void trimBlanks(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  if (start > 0) std::memmove(text, text + start, std::strlen(text + start) + 1);
  size_t end = std::strlen(text);
  while (end > 0 && text[end - 1] == ' ') --end;
  text[end] = '\0';
}

void confirmName(HWND dialog) {
  char work[fileNameSize] = {};
  GetDlgItemText(dialog, idOpenFileName, work, fileNameSize);
  trimBlanks(work);
  if (std::strpbrk(work, "?*") == nullptr) {
    if (openNamedFile(work) == 1) {
      EndDialog(dialog, 1);
      return;
    }
    copyText(work, "*.DBF", sizeof work);
    SetDlgItemText(dialog, idOpenFileName, work);
  }
  if (DlgDirList(dialog, work, idOpenDirectories, idOpenDirectory, listDirectories)) {
    DlgDirList(dialog, work, idOpenFiles, idOpenDirectory, listFiles);
    copyText(pathSpec, work, sizeof pathSpec);
    SetDlgItemText(dialog, idOpenFileName, pathSpec);
  } else {
    MessageBox(dialog, "File name or path is invalid", "Directory Error", MB_OK | MB_ICONSTOP);
  }
  selectWholeName(dialog);
  SetFocus(GetDlgItem(dialog, idOpenFileName));
}

void directoryChosen(HWND dialog) {
  char chosen[fileNameSize] = {};
  DlgDirSelect(dialog, chosen, idOpenDirectories);
  DlgDirList(dialog, chosen, idOpenDirectories, idOpenDirectory, listDirectories);
  DlgDirList(dialog, pathSpec, idOpenFiles, idOpenDirectory, listFiles);
  SetDlgItemText(dialog, idOpenFileName, pathSpec);
  selectWholeName(dialog);
  SetFocus(GetDlgItem(dialog, idOpenFileName));
}

// Gives up the open of a file whose columns could not be had, as a failed open: the file is
// closed again and the engine's "Out of Memory" names it.
int16_t failOpen(const char* path) {
  closeDataFile();
  vx::report_error(&dbContext(), vx::err_out_of_memory, "File Name:", path);
  return -1;
}

}  // namespace

const char* currentPathSpec() { return pathSpec; }

BOOL OPENFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The name field holds paths as the file system has them.
      SetFileNameText(GetDlgItem(dialog, idOpenFileName), 1);
      copyText(pathSpec, "*.dbf", sizeof pathSpec);
      DlgDirList(dialog, pathSpec, idOpenDirectories, idOpenDirectory, listDirectories);
      DlgDirList(dialog, pathSpec, idOpenFiles, idOpenDirectory, listFiles);
      SendDlgItemMessage(dialog, idOpenFileName, EM_LIMITTEXT, fileNameSize - 1, 0);
      SetDlgItemText(dialog, idOpenFileName, pathSpec);
      selectWholeName(dialog);
      return 1;
    case WM_COMMAND: {
      const WORD notification = HIWORD(lParam);
      switch (static_cast<int>(wParam)) {
        case idOpenFileName:
          if (notification == EN_CHANGE) followEdit(dialog, idOpenFileName, idOpenOk);
          return 1;
        case idOpenFiles:
          if (notification == LBN_SELCHANGE) {
            char chosen[fileNameSize] = {};
            DlgDirSelect(dialog, chosen, idOpenFiles);
            SetDlgItemText(dialog, idOpenFileName, chosen);
          } else if (notification == LBN_DBLCLK) {
            confirmName(dialog);
          }
          return 1;
        case idOpenDirectories:
          if (notification == LBN_SELCHANGE) {
            char chosen[fileNameSize] = {};
            DlgDirSelect(dialog, chosen, idOpenDirectories);
            const size_t room = sizeof chosen - std::strlen(chosen) - 1;
            std::strncat(chosen, pathSpec, room);
            SetDlgItemText(dialog, idOpenFileName, chosen);
          } else if (notification == LBN_DBLCLK) {
            directoryChosen(dialog);
          }
          return 1;
        case idOpenOk:
        case IDOK:
          confirmName(dialog);
          return 1;
        case idOpenCancel:
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

int16_t openNamedFile(const char* path) {
  if (openDataFile(path) != 1) return 0;
  copyText(state.dataFileName, path, sizeof state.dataFileName);
  return 1;
}

void openAtStart(HWND window, const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  if (openNamedFile(path) != 1) {
    showNoFile();
    return;
  }
  enableFileMenus(0);
  refreshAfterOpen(window);
}

int16_t openDataFile(const char* path) {
  if (state.fileOpen) closeDataFile();
  vx::DbContext& context = dbContext();
  vx::swap_error_code(&context, 0);
  vx::IndexedDataFile& data = dataFile();
  data.open(path);
  if (context.error_code != 0 || !data.is_open()) {
    // A failure after the table opened (an index of its group file) leaves nothing open.
    if (data.is_open()) data.close();
    return -1;
  }
  useTableCodePage();

  state.fieldCount = data.field_count();
  state.recordCount = static_cast<uint32_t>(data.record_count());
  state.recordLength = data.record_length();
  state.needLayout = 0;
  state.firstColumn = 1;  // the previous file's columns mean nothing for this one
  state.noIndexYet = 1;
  state.currentIndex = -3;
  state.indexCount = 0;

  ColumnTable& table = columns();
  state.fileOpen = 1;  // from here on closeDataFile gives everything back
  if (!table.allocate(state.fieldCount)) return failOpen(path);
  recordOrderEnds();
  paintEverythingNext();
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    const vx::Field& field = *data.field(i);
    Column& column = table[i];
    column.type = static_cast<char>(field.type);
    copyText(column.name, field.name.ptr(), sizeof column.name);
    column.width = field.len();
    column.decimals = static_cast<uint16_t>(field.decimals());
    column.hidden = 0;
    if (!table.allocateValueText(i)) return failOpen(path);
  }
  return 1;
}

int16_t closeDataFile() {
  columns().free();
  dataFile().close();
  state.fileOpen = 0;
  state.recordCount = 0;
  state.needHScroll = 0;
  state.needLayout = 0;

  state.filterOn = 0;
  EnableMenuItem(state.mainMenu, cmdFilterOff, MF_BYCOMMAND | MF_GRAYED);

  // The index slots' menu items go with the file's indexes.
  HMENU indexMenu = GetSubMenu(state.mainMenu, 1);
  for (int position = state.indexCount + 2; position >= 3; --position) {
    DeleteMenu(indexMenu, static_cast<UINT>(position), MF_BYPOSITION);
  }
  if (GetMenuItemCount(indexMenu) > 2) DeleteMenu(indexMenu, 2, MF_BYPOSITION);
  state.indexCount = 0;
  EnableMenuItem(state.mainMenu, cmdSeek, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(state.mainMenu, cmdCloseIndex, MF_BYCOMMAND | MF_GRAYED);
  return 0;
}
