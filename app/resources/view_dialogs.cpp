// The Hide/Unhide, Seek and Set Db Filter dialog templates, in dialog units. A drop-down
// combo box is given the height of its closed box; its list drops below it.
#include "app/resources/view_dialogs.h"

#include "app/view_dialogs.h"

namespace {

constexpr DWORD label = WS_VISIBLE | SS_LEFT;
constexpr DWORD pushButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD defaultButton = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD radio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD editBox = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD dropDownList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

constexpr DialogItemTemplate hideFieldItems[] = {
    {ControlKind::staticText, "", idHideTitle, label | SS_NOPREFIX, 6, 5, 108, 9},
    {ControlKind::staticText, "Field List:", -1, label, 6, 17, 50, 9},
    {ControlKind::listBox, nullptr, idHideList,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL, 6, 28, 61,
     49},
    {ControlKind::button, "OK", idHideOk, defaultButton, 76, 30, 36, 14},
    {ControlKind::button, "Cancel", idHideCancel, pushButton, 76, 52, 36, 14},
};

constexpr DialogItemTemplate seekItems[] = {
    {ControlKind::staticText, "Seek items in Data Base by key", idSeekTitle, label, 8, 6, 150, 9},
    {ControlKind::staticText, "Index Expression:", -1, label, 8, 21, 80, 9},
    {ControlKind::staticText, "", idSeekExpression, WS_VISIBLE | WS_BORDER | SS_LEFT | SS_NOPREFIX, 8, 32,
     174, 12},
    {ControlKind::staticText, "Seek:", -1, label, 8, 51, 40, 9},
    {ControlKind::edit, "", idSeekKey, editBox, 8, 62, 174, 12},
    {ControlKind::button, "OK", idSeekOk, defaultButton, 188, 30, 34, 14},
    {ControlKind::button, "Cancel", idSeekCancel, pushButton, 188, 52, 34, 14},
    // How dates and numbers may be typed: as the grid shows them or as people write them.
    {ControlKind::staticText, "Dates: 12/08/90, 12/08/1990, 1990-12-08 or 19901208;", -1, label | SS_NOPREFIX,
     8, 79, 214, 9},
    {ControlKind::staticText, "a two-digit year is 19YY. Numbers as 7 or 12.5.", -1, label | SS_NOPREFIX, 8,
     89, 214, 9},
};

constexpr DialogItemTemplate locateItems[] = {
    {ControlKind::staticText, "Set Db Filter", -1, label, 8, 5, 100, 9},
    {ControlKind::comboBox, nullptr, idLocateField, dropDownList, 8, 18, 74, 13},
    {ControlKind::comboBox, nullptr, idLocateOperator, dropDownList, 88, 18, 57, 13},
    {ControlKind::edit, "", idLocateValue, editBox, 8, 36, 150, 12},
    {ControlKind::button, "Case ", -1, WS_VISIBLE | BS_GROUPBOX, 6, 53, 86, 34},
    {ControlKind::button, "Ignore case ", idIgnoreCase, radio | WS_GROUP, 11, 63, 78, 10},
    {ControlKind::button, "Case Sensitive", idCaseSensitive, radio, 11, 74, 78, 10},
    {ControlKind::button, "Search Style", -1, WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 96, 53, 86, 34},
    {ControlKind::button, "Exact Match", idExactMatch, radio | WS_GROUP, 102, 63, 76, 10},
    {ControlKind::button, "Partial Match", idPartialMatch, radio, 102, 74, 76, 10},
    {ControlKind::button, "OK", idLocateOk, defaultButton | WS_GROUP, 40, 93, 40, 14},
    {ControlKind::button, "Cancel", idLocateCancel, pushButton, 104, 93, 40, 14},
    {ControlKind::staticText, "Dates: 12/08/90, 12/08/1990, 1990-12-08", -1, label | SS_NOPREFIX, 8, 112, 178,
     9},
    {ControlKind::staticText, "or 19901208; a two-digit year is 19YY.", -1, label | SS_NOPREFIX, 8, 122, 178,
     9},
};

}  // namespace

// No caption bar: popups with a modal frame; the Set Db Filter dialog also has a system menu.
const DialogTemplate hideFieldDialog{
    WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 42, 32, 119, 90, nullptr, hideFieldItems};
const DialogTemplate seekDialog{WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 20, 32, 227, 102, nullptr, seekItems};
const DialogTemplate locateDialog{
    WS_POPUP | WS_VISIBLE | WS_SYSMENU | DS_MODALFRAME, 45, 15, 191, 135, nullptr, locateItems};
