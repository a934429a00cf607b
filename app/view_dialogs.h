// The Hide/Unhide dialog (template "HIDEFIELD"), the Seek dialog ("SEEK") and the Set Db Filter
// dialog ("LOCATE"). They only collect and store in BrowserState; the main window then acts
// on what they stored. Each ends with 1 for OK and 0 for Cancel or the close box.
#pragma once

#include "app/platform/windowing.h"

// Control ids of the HIDEFIELD template.
constexpr int idHideTitle = 520;
constexpr int idHideList = 527;
constexpr int idHideOk = 529;
constexpr int idHideCancel = 530;

// Control ids of the SEEK template.
constexpr int idSeekTitle = 600;
constexpr int idSeekExpression = 596;
constexpr int idSeekKey = 597;
constexpr int idSeekOk = 598;
constexpr int idSeekCancel = 599;

// Control ids of the LOCATE template.
constexpr int idLocateField = 591;
constexpr int idLocateOperator = 592;
constexpr int idLocateValue = 593;
constexpr int idIgnoreCase = 582;
constexpr int idCaseSensitive = 583;
constexpr int idExactMatch = 584;
constexpr int idPartialMatch = 585;
constexpr int idLocateOk = 594;
constexpr int idLocateCancel = 595;

// Hides the fields selected in the list (hideMode hidingFields on entry) or shows them again
// (unhidingFields); on OK hideMode becomes someFieldsHidden when any field is hidden
// afterwards, the columns are placed again and the grid is drawn afresh from topRecord.
BOOL HIDEFIELDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the current index's key expression and takes the key into seekText.
BOOL SEEKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the filter condition into filterText, filterFieldName (the type letter in its 13th
// byte), filterOperator, matchStyle and caseSensitive.
BOOL LOCATEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
