// The Set Db Filter dialog: one field, one comparison operator, a value, case handling and
// match style. It opens with the first field, "EQ =", "Ignore case " and "Partial Match"
// every time, whatever was chosen the last time.
#include <cstring>

#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/dialog_controls.h"
#include "app/view_dialogs.h"

namespace {

// In the order of filterOperator: 0 EQ, 1 NE, 2 GT, 3 LT, 4 LE, 5 GE.
constexpr const char* filterOperatorTexts[] = {"EQ =", "NE <>", "GT >", "LT <", "LE <=", "GE >="};

void fillDialog(HWND dialog) {
  SetWindowText(dialog, "Locate Db record");
  std::memset(state.filterText, 0, sizeof state.filterText);
  const ColumnTable& table = columns();
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    SendDlgItemMessage(dialog, idLocateField, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(table[i].name));
  }
  for (const char* text : filterOperatorTexts) {
    SendDlgItemMessage(dialog, idLocateOperator, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendDlgItemMessage(dialog, idLocateField, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dialog, idLocateOperator, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dialog, idLocateValue, EM_LIMITTEXT, textBufferSize - 1, 0);
  state.caseSensitive = 0;
  CheckRadioButton(dialog, idIgnoreCase, idCaseSensitive, idIgnoreCase);
  state.matchStyle = partialMatch;
  CheckRadioButton(dialog, idExactMatch, idPartialMatch, idPartialMatch);
}

// False when the value cannot be written in the table's code page (the user has been told).
bool storeCondition(HWND dialog) {
  if (!typedTableText(dialog, idLocateValue, state.filterText, textBufferSize, "Locate Error")) return false;
  std::memset(state.filterFieldName, 0, sizeof state.filterFieldName);
  const LRESULT chosen = SendDlgItemMessage(dialog, idLocateField, CB_GETCURSEL, 0, 0);
  const int16_t field = static_cast<int16_t>(chosen + 1);
  if (field >= 1 && field <= state.fieldCount) {
    const Column& column = columns()[field];
    std::memcpy(state.filterFieldName, column.name, sizeof column.name - 1);
    state.filterFieldName[12] = column.type;
  }
  const LRESULT op = SendDlgItemMessage(dialog, idLocateOperator, CB_GETCURSEL, 0, 0);
  state.filterOperator = static_cast<int16_t>(op >= 0 && op <= 5 ? op : 0);
  return true;
}

}  // namespace

BOOL LOCATEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      fillDialog(dialog);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idIgnoreCase:
        case idCaseSensitive:
          CheckRadioButton(dialog, idIgnoreCase, idCaseSensitive, static_cast<int>(wParam));
          state.caseSensitive = static_cast<int>(wParam) == idCaseSensitive ? 1 : 0;
          return 1;
        case idExactMatch:
        case idPartialMatch:
          CheckRadioButton(dialog, idExactMatch, idPartialMatch, static_cast<int>(wParam));
          state.matchStyle = static_cast<int>(wParam) == idExactMatch ? exactMatch : partialMatch;
          return 1;
        case idLocateValue:
          if (HIWORD(lParam) == EN_CHANGE) followEdit(dialog, idLocateValue, idLocateOk);
          return 1;
        case idLocateOk:
        case IDOK:
          if (isGrayed(dialog, idLocateOk)) return 1;
          if (storeCondition(dialog)) EndDialog(dialog, 1);
          return 1;
        case idLocateCancel:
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
