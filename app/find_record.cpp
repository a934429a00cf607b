#include "app/find_record.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/dialog_controls.h"
#include "app/file_pick.h"
#include "app/grid.h"
#include "engine/base/error.h"
#include "engine/data/date.h"
#include "engine/data/field.h"
#include "engine/data/field_value.h"
#include "engine/data/text_match.h"

namespace {

FindRequest request;
// Set when the dialog filled the request: Find Next and Find Previous have something to find.
bool requestMade = false;

constexpr const char* everyField = "(every field)";

// The text of field i that a find compares: the stored bytes of text, numbers and logicals;
// a date both stored (CCYYMMDD) and as the grid shows it (MM/DD/YY); a binary value as shown.
// A memo field holds only a block number and is never searched.
bool fieldMatches(const vx::TextMatch& match, int16_t i) {
  vx::Field* field = dataFile().field(i);
  const Column& column = columns()[i];
  if (field == nullptr || column.type == 'M') return false;
  const std::string_view value = vx::field_value(*field, vx::NullStyle::shown);
  if (value.data() == nullptr) return false;
  switch (field->codec) {
    case vx::FieldCodec::text:
    case vx::FieldCodec::decimal:
    case vx::FieldCodec::logical:
      return match.matches(std::string_view(field->ptr(), field->len()));
    case vx::FieldCodec::date: {
      if (match.matches(std::string_view(field->ptr(), field->len()))) return true;
      const vx::Date date(vx::stored_date(*field));
      vx::Str255 shown;
      date.format(vx::StrPtr("MM/DD/YY"), shown);
      return match.matches(std::string_view(shown.ptr(), shown.len()));
    }
    case vx::FieldCodec::memo:
    case vx::FieldCodec::blob:
      return false;
    default:
      return match.matches(shownValue(*field, value));
  }
}

// The field of the current record that matches: its number, or 0.
int16_t matchingField(const vx::TextMatch& match) {
  if (request.field > 0) return fieldMatches(match, request.field) ? request.field : 0;
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    if (columns()[i].hidden == 0 && fieldMatches(match, i)) return i;
  }
  return 0;
}

// Whether record n is in the current order: the filter, when on, accepts it.
bool inOrder() {
  if (!state.filterOn) return true;
  vx::RecordFilter& filter = recordFilter();
  return filter.predicate == nullptr || filter.predicate(filter.predicate_arg) == vx::res_keep_record;
}

// Shows the current record as the grid's top row, the marked column on screen.
void showCurrentRecord(HWND window) {
  state.topRecord = BrowseCursor::recNo();
  paintEverythingNext();
  state.vScrollPos = state.topRecord;
  SendMessage(window, WM_SIZE, 0, 0);
  if (state.markedField > 0 && columns()[state.markedField].screenX <= 0) {
    SendMessage(window, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(state.markedField, 0));
  }
  InvalidateRect(window, nullptr, 1);
  UpdateWindow(window);
}

void fillFindDialog(HWND dialog) {
  SetDlgItemText(dialog, idFindText, request.text);
  SendDlgItemMessage(dialog, idFindText, EM_LIMITTEXT, sizeof request.text - 1, 0);
  SendDlgItemMessage(dialog, idFindField, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(everyField));
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    SendDlgItemMessage(dialog, idFindField, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(columns()[i].name));
  }
  SendDlgItemMessage(dialog, idFindField, CB_SETCURSEL, static_cast<WPARAM>(request.field), 0);
  SendDlgItemMessage(dialog, idFindMatchCase, BM_SETCHECK, request.matchCase ? 1 : 0, 0);
  SendDlgItemMessage(dialog, idFindWholeField, BM_SETCHECK, request.wholeField ? 1 : 0, 0);
  followEdit(dialog, idFindText, idFindOk);
}

bool storeFindRequest(HWND dialog) {
  if (!typedTableText(dialog, idFindText, request.text, sizeof request.text, "Find Error")) return false;
  const LRESULT chosen = SendDlgItemMessage(dialog, idFindField, CB_GETCURSEL, 0, 0);
  request.field = static_cast<int16_t>(chosen >= 0 && chosen <= state.fieldCount ? chosen : 0);
  request.matchCase = SendDlgItemMessage(dialog, idFindMatchCase, BM_GETCHECK, 0, 0) != 0;
  request.wholeField = SendDlgItemMessage(dialog, idFindWholeField, BM_GETCHECK, 0, 0) != 0;
  return true;
}

void showNotFound(HWND window) {
  if (dbContext().error_code != 0) return;  // the engine's message said why
  const std::string text = std::string("The text:\n\n") + request.text + "\n\nwas not found.";
  MessageBox(window, text.c_str(), "Find", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

FindRequest& findRequest() { return request; }
void clearFindMark() {
  state.markedRecord = 0;
  state.markedField = 0;
}

int16_t findNext(int32_t direction, bool includeCurrent) {
  const vx::TextMatch match(request.text, request.wholeField, request.matchCase);
  if (match.empty() || state.fileOpen == 0) return 0;
  const int32_t from = state.markedRecord > 0 ? state.markedRecord : state.topRecord;
  returnTo(from);
  vx::DbContext& context = dbContext();
  bool first = includeCurrent && inOrder();
  for (;;) {
    if (!first && BrowseCursor::skip(direction) != 0) break;
    first = false;
    if (BrowseCursor::eof() || context.error_code != 0) break;
    const int16_t field = matchingField(match);
    if (field > 0) {
      state.markedRecord = BrowseCursor::recNo();
      state.markedField = field;
      return 1;
    }
  }
  returnTo(state.topRecord);
  return 0;
}

int16_t gotoRecord(int32_t n) {
  if (state.fileOpen == 0 || n < 1 || static_cast<uint32_t>(n) > state.recordCount) return 0;
  if (BrowseCursor::goTo(n) != 0 || !inOrder()) {
    returnTo(state.topRecord);
    return 0;
  }
  // In an index order the next movement finds the record's entry itself and goes on from it.
  return 1;
}

void commandFind(HWND window) {
  if (state.fileOpen == 0) return;
  if (DialogBox(appInstance, "FIND", window, FINDDLGPROC) <= 0) return;
  requestMade = true;
  clearFindMark();
  if (findNext(1, true) != 0) {
    showCurrentRecord(window);
  } else {
    showNotFound(window);
  }
}

void commandFindAgain(HWND window, int32_t direction) {
  if (state.fileOpen == 0) return;
  if (!requestMade) {
    commandFind(window);
    return;
  }
  if (findNext(direction, false) != 0) {
    showCurrentRecord(window);
  } else {
    showNotFound(window);
  }
}

void commandGotoRecord(HWND window) {
  if (state.fileOpen == 0) return;
  if (DialogBox(appInstance, "GOTORECORD", window, GOTODLGPROC) <= 0) return;
  const int32_t n = static_cast<int32_t>(std::strtol(state.messageText, nullptr, 10));
  if (gotoRecord(n) != 0) {
    clearFindMark();
    showCurrentRecord(window);
    return;
  }
  if (dbContext().error_code != 0) return;
  const std::string text = "Record " + std::string(state.messageText) +
                           (n >= 1 && static_cast<uint32_t>(n) <= state.recordCount
                                ? " is not in the current order (the filter passes over it)."
                                : " is not in the table, which holds " + std::to_string(state.recordCount) +
                                      " records.");
  MessageBox(window, text.c_str(), "Go to Record", MB_OK | MB_ICONINFORMATION);
}

BOOL FINDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      fillFindDialog(dialog);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idFindText:
          if (HIWORD(lParam) == EN_CHANGE) followEdit(dialog, idFindText, idFindOk);
          return 1;
        case idFindOk:
        case IDOK:
          if (isGrayed(dialog, idFindOk)) return 1;
          if (storeFindRequest(dialog)) EndDialog(dialog, 1);
          return 1;
        case idFindCancel:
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

BOOL GOTODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dialog, idGotoNumber, EM_LIMITTEXT, 10, 0);
      followEdit(dialog, idGotoNumber, idGotoOk);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idGotoNumber:
          if (HIWORD(lParam) == EN_CHANGE) followEdit(dialog, idGotoNumber, idGotoOk);
          return 1;
        case idGotoOk:
        case IDOK: {
          if (isGrayed(dialog, idGotoOk)) return 1;
          char typed[16] = {};
          GetDlgItemText(dialog, idGotoNumber, typed, sizeof typed);
          // Digits with the thousands' separators people type; anything else names no record.
          std::string digits;
          for (const char* c = typed; *c != '\0'; ++c) {
            if (*c >= '0' && *c <= '9') {
              digits += *c;
            } else if (*c != ',' && *c != ' ') {
              digits.assign(1, '0');
              break;
            }
          }
          copyText(state.messageText, digits.c_str(), sizeof state.messageText);
          EndDialog(dialog, 1);
          return 1;
        }
        case idGotoCancel:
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
