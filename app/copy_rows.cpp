#include "app/copy_rows.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/grid.h"
#include "engine/data/date.h"
#include "engine/data/field.h"

namespace {

// A value as the grid shows it, outer blanks removed.
void appendShown(int16_t i, std::string& text) {
  vx::Field& field = *dataFile().field(i);
  std::string value;
  switch (columns()[i].type) {
    case 'D': {
      vx::Str255 shown;
      vx::Date(vx::stored_date(field)).format(vx::StrPtr("MM/DD/YY"), shown);
      value.assign(shown.view());
      break;
    }
    case 'M':
      value = memoFile().block_of(field.view()) > 0 ? "MEMO" : "memo";
      break;
    default:
      value.assign(field.view());
  }
  for (char& c : value)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  const size_t first = value.find_first_not_of(' ');
  if (first != std::string::npos) text.append(value, first, value.find_last_not_of(' ') - first + 1);
}

// One line of the shown columns: each value that `add` appends, tab-separated.
template <class Add>
void appendLine(std::string& text, Add add) {
  bool first = true;
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    if (columns()[i].hidden != 0) continue;
    if (!first) text.push_back('\t');
    first = false;
    add(i);
  }
  text.push_back('\n');
}

}  // namespace

void copyShownRows(HWND owner) {
  if (state.fileOpen == 0) return;
  std::string text;
  appendLine(text, [&](int16_t i) { text.append(columns()[i].name); });
  returnTo(state.topRecord);
  for (int32_t row = 0; row < state.linesShown && !BrowseCursor::eof(); ++row) {
    appendLine(text, [&](int16_t i) { appendShown(i, text); });
    if (BrowseCursor::recNo() == state.bottomRecord) break;
    BrowseCursor::skip(1);
  }
  returnTo(state.topRecord);

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
  if (block == nullptr) return;
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (OpenClipboard(owner) == 0) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
  CloseClipboard();
}
