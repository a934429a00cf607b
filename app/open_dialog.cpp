// The Open dialog (FILEOPEN), and opening and closing the browser's data file.
#include "app/open_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/code_page_menu.h"
#include "app/column_table.h"
#include "app/expr_filter.h"
#include "app/file_pick.h"
#include "app/index_menu.h"
#include "app/recent_tables.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "engine/base/error.h"
#include "engine/data/data_file.h"
#include "engine/data/field_value.h"
#include "engine/data/table_signature.h"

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

// Keeps the engine's messages while it lives instead of showing them, for a caller that first
// decides what to tell the user.
class HeldMessages final : public vx::ScopedMessagePresenter {
 public:
  bool show_message(std::string_view text, bool systemModal) override {
    held_.emplace_back(std::string(text), systemModal);
    return true;
  }
  // Shows what was held, as it would have been shown.
  void showAll() {
    for (const auto& [text, systemModal] : held_) previous().show_message(text, systemModal);
    held_.clear();
  }
  using vx::ScopedMessagePresenter::previous;

 private:
  std::vector<std::pair<std::string, bool>> held_;
};

// A file that failed to open as a table and whose first bytes fit no table format at all is
// called what it is; any other failure gets the engine's own message.
void tellOpenFailure(HeldMessages& held, const std::string& path) {
  uint8_t start[vx::dbf_fixed_header_size] = {};
  size_t length = 0;
  if (std::FILE* file = std::fopen(path.c_str(), "rb"); file != nullptr) {
    length = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
  }
  if (length == 0 || vx::fits_a_table_header(start, length)) {
    held.showAll();
    return;
  }
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", start[0]);
  const std::string reason = std::string("It is not a dBase table: its version byte (") + version +
                             ") and its header fit no table format.";
  held.previous().show_message(vx::error_message(vx::err_not_data_file, {path, reason}), false);
}

// A table shorter than its header says is browsed as far as it goes; the user is told once,
// when it opens, that the records after the last whole one are not there.
void tellTableIsShort(const char* path, uint32_t headerCount) {
  std::snprintf(state.messageText, sizeof state.messageText,
                "%s\n\nThe file holds fewer records than its header counts: the header counts %lu records, "
                "the file holds %lu whole ones.\nThe records after record %lu are not there; the %lu that "
                "are there are shown.",
                path, static_cast<unsigned long>(headerCount), static_cast<unsigned long>(state.recordCount),
                static_cast<unsigned long>(state.recordCount), static_cast<unsigned long>(state.recordCount));
  MessageBox(state.mainWindow, state.messageText, "Data File Cut Short", MB_OK | MB_ICONEXCLAMATION);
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
  // The group file's indexes are opened below into the index slots, so that the Index menu,
  // the title and Seek know the order they give; the data file opens none of its own.
  const int16_t openGroup = context.auto_open_index;
  context.auto_open_index = 0;
  {
    HeldMessages held;
    data.open(path);
    if (context.error_code != 0 || !data.is_open()) {
      if (data.is_open()) data.close();
      context.auto_open_index = openGroup;
      // The name the engine tried, its extension applied.
      tellOpenFailure(held, data.file.len() > 0 ? std::string(data.file.view()) : std::string(path));
      return -1;
    }
  }
  context.auto_open_index = openGroup;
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
  if (data.header_record_count() > state.recordCount) tellTableIsShort(path, data.header_record_count());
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
    column.codec = field.codec;
    copyText(column.name, field.name.ptr(), sizeof column.name);
    // Binary values take the room of their text; every other field its width, as stored.
    const bool stored = field.codec == vx::FieldCodec::text || field.codec == vx::FieldCodec::decimal ||
                        field.codec == vx::FieldCodec::date || field.codec == vx::FieldCodec::logical ||
                        field.codec == vx::FieldCodec::memo || field.codec == vx::FieldCodec::varchar;
    column.width = stored ? field.len() : vx::shown_width(field.codec, field.len(), field.decimals());
    column.decimals = static_cast<uint16_t>(field.decimals());
    column.hidden = 0;
    if (!table.allocateValueText(i)) return failOpen(path);
  }
  fillCodePageMenu();
  // A failure of the group file or of an index it names leaves nothing open.
  if (!openGroupIndexes()) {
    closeDataFile();
    return -1;
  }
  rememberOpenedTable();
  return 1;
}

int16_t closeDataFile() {
  if (state.fileOpen != 0) rememberClosingTable();
  columns().free();
  memoFile().close();
  dataFile().close();
  state.fileOpen = 0;
  fillCodePageMenu();
  state.recordCount = 0;
  state.needHScroll = 0;
  state.needLayout = 0;

  state.filterOn = 0;
  forgetExpressionFilter();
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
