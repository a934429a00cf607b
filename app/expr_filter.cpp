#include "app/expr_filter.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/dialog_controls.h"
#include "app/table_code_page.h"
#include "engine/base/code_page.h"
#include "engine/expr/expr_condition.h"

namespace {

// The condition in force while the expression filter is on, and the one the dialog has just
// compiled; each refers to the open table's fields. Made after the engine's objects, so
// destroyed before them.
struct Conditions {
  std::unique_ptr<vx::ExprCondition> inForce;
  std::unique_ptr<vx::ExprCondition> compiled;
  std::string inForceText;  // each one's text, as compiled
  std::string compiledText;
};

Conditions& conditions() {
  dataFile();
  static Conditions made;
  return made;
}
// The text as typed (UTF-8), kept for the dialog's next opening and for the failure message.
std::string typedText;

// The text in lines of at most `width` characters, broken at blanks: the static under the edit
// does not wrap by itself.
std::string wrapped(const std::string& text, size_t width) {
  std::string lines;
  size_t lineStart = 0;
  size_t lastBlank = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') lastBlank = lines.size();
    lines += text[i];
    if (lines.size() - lineStart > width && lastBlank != std::string::npos && lastBlank > lineStart) {
      lines[lastBlank] = '\n';
      lineStart = lastBlank + 1;
      lastBlank = std::string::npos;
    }
  }
  return lines;
}

void showProblem(HWND dialog, const vx::ExprProblem& problem) {
  const std::string text = wrapped(describe_problem(problem), 72);
  SetDlgItemText(dialog, idExprFilterProblem, text.c_str());
  HWND edit = GetDlgItem(dialog, idExprFilterText);
  SetFocus(edit);
  const auto at = static_cast<WORD>(problem.position > 0x7FFE ? 0x7FFE : problem.position);
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(at, at));
}

// True when the typed text compiled; else the problem is shown and the dialog stays.
bool compileTyped(HWND dialog) {
  char tableText[textBufferSize];
  if (!typedTableText(dialog, idExprFilterText, tableText, sizeof tableText, "Filter Error")) return false;
  char typed[textBufferSize] = {};
  GetDlgItemText(dialog, idExprFilterText, typed, sizeof typed);
  auto condition = std::make_unique<vx::ExprCondition>(dataFile());
  if (!condition->compile(tableText)) {
    showProblem(dialog, condition->problem());
    return false;
  }
  typedText = typed;
  conditions().compiled = std::move(condition);
  conditions().compiledText = tableText;
  return true;
}

}  // namespace

BOOL EXPRFILTERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dialog, idExprFilterText, EM_LIMITTEXT, textBufferSize - 1, 0);
      SetDlgItemText(dialog, idExprFilterText, typedText.c_str());
      followEdit(dialog, idExprFilterText, idExprFilterOk);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idExprFilterText:
          if (HIWORD(lParam) == EN_CHANGE) {
            followEdit(dialog, idExprFilterText, idExprFilterOk);
            SetDlgItemText(dialog, idExprFilterProblem, "");
          }
          return 1;
        case idExprFilterOk:
        case IDOK:
          if (isGrayed(dialog, idExprFilterOk)) return 1;
          if (compileTyped(dialog)) EndDialog(dialog, 1);
          return 1;
        case idExprFilterCancel:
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

int16_t applyExpressionFilter() {
  Conditions& made = conditions();
  if (!made.compiled) return 0;
  made.inForce = std::move(made.compiled);
  made.inForceText = std::move(made.compiledText);
  return putFilterInForce(&vx::ExprCondition::predicate, made.inForce.get());
}

int16_t reapplyExpressionFilter(const vx::CodePage* before) {
  Conditions& made = conditions();
  const std::optional<std::string> text =
      before == nullptr ? made.inForceText : tableConverter().from_utf8(before->to_utf8(made.inForceText));
  auto condition = std::make_unique<vx::ExprCondition>(dataFile());
  if (!text || !condition->compile(text->c_str())) {
    made.inForce.reset();
    made.inForceText.clear();
    state.filterOn = 0;
    return 0;
  }
  made.inForce = std::move(condition);
  made.inForceText = *text;
  return putFilterInForce(&vx::ExprCondition::predicate, made.inForce.get());
}

void showExpressionFilterFailure(HWND owner) {
  if (dbContext().error_code != 0) return;
  const std::string text =
      "No records for which the expression:\n\n" + typedText + "\n\nis true were found in the file.";
  MessageBox(owner, text.c_str(), "Filter Error", MB_OK | MB_ICONEXCLAMATION);
}

const std::string& expressionInForce() { return conditions().inForceText; }

void forgetExpressionFilter() {
  conditions().inForce.reset();
  conditions().compiled.reset();
  conditions().inForceText.clear();
  conditions().compiledText.clear();
}
