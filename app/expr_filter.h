// The Filter by Expression dialog (template "EXPRFILTER") and the expression filter it puts
// in force. The dialog compiles what is typed against the open table before it closes: a text
// the engine cannot read, or whose value is not logical, keeps the dialog open with the place
// and what was wanted there written under the edit, and nothing else changes. On OK the
// compiled condition waits for applyExpressionFilter.
#pragma once

#include <cstdint>
#include <string>

#include "app/platform/windowing.h"

namespace vx {
class CodePage;
}

// Control ids of the EXPRFILTER template.
constexpr int idExprFilterText = 570;
constexpr int idExprFilterProblem = 571;
constexpr int idExprFilterOk = 572;
constexpr int idExprFilterCancel = 573;

// Ends with 1 when a condition was compiled, 0 for Cancel or the close box.
BOOL EXPRFILTERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the condition the dialog compiled in force, as the Set Db Filter choices are: 1 when at
// least one record meets it, else 0 with the filter off.
int16_t applyExpressionFilter();
// The message box of an expression no record meets (nothing when an engine error said more).
void showExpressionFilterFailure(HWND owner);
// The text of the condition in force, in the table's code page: it compiles to the same
// condition on another data file open on the same table (a thread's own). Empty once forgotten.
const std::string& expressionInForce();
// The condition in force compiled again from its text read in the table's new code page (the
// text was the table's in `before`; null: the same bytes), and put in force: 1 when a record
// meets it, else 0 with the filter off.
int16_t reapplyExpressionFilter(const vx::CodePage* before);
// Forgets the condition: it refers to the fields of the table that is closing.
void forgetExpressionFilter();
