// The Open dialog (FILEOPEN), and opening and closing the browser's data file.
#include "app/open_dialog.h"

#include <cstring>
#include <string>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/code_page_menu.h"
#include "app/column_table.h"
#include "app/file_pick.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "engine/base/error.h"

namespace {

// The current wildcard pattern of the dialog.
char pathSpec[fileNameSize] = "*.dbf";

int openPicked(const char* name) { return openNamedFile(name) == 1 ? 1 : pickStaysOpen; }

const FilePick openPick{idOpenFileName, idOpenDirectory, idOpenFiles, idOpenDirectories, idOpenOk,
                        idOpenCancel,   pathSpec,        "*.dbf",     "*.DBF",           openPicked};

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
  return filePickProcedure(dialog, message, wParam, lParam, openPick);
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
  // A damaged memo file, or one that is no regular file, has been reported; the table is still
  // shown, its memos unknown. A missing one is named once, as the dump names it.
  const int16_t memo = memoFile().open_for(data);
  if (memo < 0) vx::swap_error_code(&context, 0);
  const std::string missingMemo = memo == vx::res_no_open ? memoFile().missing_file_warning() : std::string();
  if (!missingMemo.empty())
    MessageBox(state.mainWindow, missingMemo.c_str(), "Memo File", MB_OK | MB_ICONEXCLAMATION | MB_FILENAMES);

  state.fieldCount = data.field_count();
  state.recordCount = static_cast<uint32_t>(data.record_count());
  state.recordLength = data.record_length();
  state.needLayout = 0;
  state.firstColumn = 1;  // the previous file's columns mean nothing for this one
  state.noIndexYet = 1;
  state.currentIndex = noIndexChosen;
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
  fillCodePageMenu();
  return 1;
}

int16_t closeDataFile() {
  columns().free();
  memoFile().close();
  dataFile().close();
  state.fileOpen = 0;
  fillCodePageMenu();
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
