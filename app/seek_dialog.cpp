// The Seek dialog: the current index's key expression, upper-cased, over an edit for the key.
// The key is handed over in the table's code page, as the index stores text.
#include <cstring>

#include "app/browser_state.h"
#include "app/dialog_controls.h"
#include "app/file_pick.h"
#include "app/index_slots.h"
#include "app/view_dialogs.h"
#include "engine/base/str.h"

namespace {

char indexExprText[textBufferSize] = {};

// The key expression of the index in the current slot, as the index holds it.
void copyIndexExpression() {
  indexExprText[0] = '\0';
  if (state.currentIndex < 0 || state.currentIndex >= state.indexCount) return;
  if (state.currentIndex == sortedSlot()) {
    // A sorted order's key is its field.
    const char* name = state.indexNames[state.currentIndex];
    copyText(indexExprText, name, sizeof indexExprText);
    return;
  }
  vx::Index& index = slotIndex(state.currentIndex);
  if (!index.is_open()) return;
  const vx::Str& source = index.expression().source();
  const size_t length = source.len() < textBufferSize - 1 ? source.len() : textBufferSize - 1;
  for (size_t i = 0; i < length; ++i) indexExprText[i] = vx::ascii_upper(source.ptr()[i]);
  indexExprText[length] = '\0';
}

}  // namespace

BOOL SEEKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      copyIndexExpression();
      SetDlgItemText(dialog, idSeekExpression, indexExprText);
      std::memset(state.seekText, 0, sizeof state.seekText);
      SendDlgItemMessage(dialog, idSeekKey, EM_LIMITTEXT, textBufferSize - 1, 0);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idSeekKey:
          if (HIWORD(lParam) == EN_CHANGE) followEdit(dialog, idSeekKey, idSeekOk);
          return 1;
        case idSeekOk:
        case IDOK:
          if (isGrayed(dialog, idSeekOk)) return 1;
          if (!typedTableText(dialog, idSeekKey, state.seekText, textBufferSize, "Seek Error")) return 1;
          EndDialog(dialog, 1);
          return 1;
        case idSeekCancel:
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}
