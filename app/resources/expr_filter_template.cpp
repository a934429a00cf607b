// The Filter by Expression dialog template, in dialog units: the edit for the expression, and
// under it a line where what the engine could not read is told.
#include "app/resources/expr_filter_template.h"

#include "app/expr_filter.h"

namespace {

constexpr DWORD label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;

constexpr DialogItemTemplate exprFilterItems[] = {
    {ControlKind::staticText, "Show the records for which this expression is true:", -1, label, 8, 6, 260, 9},
    {ControlKind::edit, "", idExprFilterText, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
     8, 18, 260, 12},
    {ControlKind::staticText, "", idExprFilterProblem, label, 8, 34, 260, 26},
    {ControlKind::staticText, "For example: SALARY > 50000 .AND. STATE = \"CA\"", -1, label, 8, 62, 260, 9},
    {ControlKind::staticText, "\"SMI\" $ UPPER(LAST)      YEAR(HIREDATE) < 1985", -1, label, 8, 72, 260, 9},
    {ControlKind::button, "OK", idExprFilterOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 166, 88, 48, 14},
    {ControlKind::button, "Cancel", idExprFilterCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 220, 88, 48,
     14},
};

}  // namespace

const DialogTemplate exprFilterDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                      30,
                                      30,
                                      276,
                                      110,
                                      "Filter by Expression",
                                      exprFilterItems};
