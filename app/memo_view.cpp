#include "app/memo_view.h"

#include <cstdio>
#include <string>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/grid.h"
#include "engine/base/error.h"

namespace {

// What the dialog shows, set before it starts.
std::string memoCaption;
std::string memoText;

// The grid column under x, or 0.
int16_t columnAt(int x) {
  ColumnTable& table = columns();
  for (int16_t i = state.firstColumn; i <= state.fieldCount; ++i) {
    const Column& column = table[i];
    if (column.hidden != 0 || column.screenX <= 0) continue;
    if (x >= column.screenX && x < column.screenX + table.span(i)) return i;
  }
  return 0;
}

// dBase's editor ends the lines it wrapped with a soft return (141, 10); the window wraps the
// text itself, so those breaks go.
std::string withoutSoftReturns(const std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    kept.push_back(text[i]);
  }
  return kept;
}

// A blob's bytes, 8 a line (so that a line fits the window unwrapped): the offset, the bytes in
// hex, and the printable ASCII ones.
std::string hexView(const std::string& bytes) {
  std::string view;
  char piece[32];
  for (size_t at = 0; at < bytes.size(); at += 8) {
    std::snprintf(piece, sizeof piece, "%08zX ", at);
    view.append(piece);
    std::string letters;
    for (size_t i = at; i < at + 8; ++i) {
      if (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        std::snprintf(piece, sizeof piece, " %02X", byte);
        view.append(piece);
        letters.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.');
      } else {
        view.append("   ");
      }
    }
    view.append("  ").append(letters).append("\r\n");
  }
  return view;
}

}  // namespace

void openMemoAt(HWND window, int x, int y) {
  if (state.fileOpen == 0 || y < state.yFirstRow || state.lineHeight <= 0) return;
  const int32_t row = (y - state.yFirstRow) / state.lineHeight;
  if (row >= state.linesShown) return;
  const int16_t i = columnAt(x);
  if (i == 0) return;
  const bool blob = columns()[i].codec == vx::FieldCodec::blob;
  if (columns()[i].codec != vx::FieldCodec::memo && !blob) return;

  returnTo(state.topRecord);
  if (row > 0) BrowseCursor::skip(row);
  const int32_t record = BrowseCursor::recNo();
  const int64_t block = memoFile().block_of(dataFile().field(i)->view());
  std::string text;
  int16_t read = block > 0 && memoFile().is_open() ? memoFile().read(static_cast<uint32_t>(block), text) : 0;
  returnTo(state.topRecord);
  if (block <= 0) return;  // the record has no memo
  if (!memoFile().is_open()) {
    MessageBox(window, "The memo file of this table was not found.", "Memo", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (read != 0) {  // damaged: the engine has shown why
    vx::swap_error_code(&dbContext(), 0);
    return;
  }
  memoCaption = std::string(columns()[i].name) + " of record " + std::to_string(record);
  memoText = blob ? hexView(text) : withoutSoftReturns(text);
  DialogBox(appInstance, "MEMOVIEW", window, MEMOVIEWDLGPROC);
}

BOOL MEMOVIEWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(dialog, memoCaption.c_str());
      SetDlgItemText(dialog, idMemoText, memoText.c_str());
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == idMemoClose || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
