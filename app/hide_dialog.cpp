// The Hide/Unhide dialog: a list of the fields that are shown (hide) or hidden (unhide), in
// field order; OK hides or shows again the fields selected.
#include <cstdint>

#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/grid.h"
#include "app/view_dialogs.h"

namespace {

// A table has at most 2046 fields (its header length is 16-bit), so 2048 lines hold them all.
constexpr int listRoom = 2048;

// The field number each line of the list stands for.
int16_t hideListMap[listRoom] = {};

// The lines selected in the list.
struct HideSelection {
  int16_t count = 0;
  int lines[listRoom] = {};
};
HideSelection hideSelection;

bool hiding() { return state.hideMode != unhidingFields; }

void fillList(HWND dialog) {
  SetDlgItemText(dialog, idHideTitle, hiding() ? "HIDE field(s) from view." : "UNHIDE field(s) from view.");
  const ColumnTable& table = columns();
  int line = 0;
  for (int16_t i = 1; i <= state.fieldCount && line < listRoom; ++i) {
    const bool hidden = table[i].hidden != 0;
    if (hidden == hiding()) continue;
    // Insertion at the end keeps the field order, whatever the list's sorted style.
    SendDlgItemMessage(dialog, idHideList, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(table[i].name));
    hideListMap[line++] = i;
  }
}

// At most fieldCount lines are read, never more than the list holds.
void readSelection(HWND dialog) {
  const LRESULT lines = SendDlgItemMessage(dialog, idHideList, LB_GETCOUNT, 0, 0);
  const int room = lines < state.fieldCount ? static_cast<int>(lines) : state.fieldCount;
  const LRESULT found =
      room > 0 ? SendDlgItemMessage(dialog, idHideList, LB_GETSELITEMS, static_cast<WPARAM>(room),
                                    reinterpret_cast<LPARAM>(hideSelection.lines))
               : 0;
  hideSelection.count = static_cast<int16_t>(found > 0 ? found : 0);
}

void applySelection(HWND dialog) {
  readSelection(dialog);
  ColumnTable& table = columns();
  for (int16_t n = 0; n < hideSelection.count; ++n) {
    table[hideListMap[hideSelection.lines[n]]].hidden = hiding() ? 1 : 0;
  }
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    if (table[i].hidden != 0) {
      state.hideMode = someFieldsHidden;
      break;
    }
  }
  placeColumns(PlaceMode::refill);
  paintEverythingNext();
  returnTo(state.topRecord);
  EndDialog(dialog, 1);
}

}  // namespace

BOOL HIDEFIELDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      fillList(dialog);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idHideList:
          if (HIWORD(lParam) == LBN_SELCHANGE) {
            readSelection(dialog);
          } else if (HIWORD(lParam) == LBN_DBLCLK) {
            applySelection(dialog);
          }
          return 1;
        case idHideOk:
        case IDOK:
          applySelection(dialog);
          return 1;
        case idHideCancel:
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
