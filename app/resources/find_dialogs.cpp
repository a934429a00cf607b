// The Find and Go to Record dialog templates, in dialog units.
#include "app/resources/find_dialogs.h"

#include "app/find_record.h"

namespace {

constexpr DWORD label = WS_VISIBLE | SS_LEFT;
constexpr DWORD pushButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD defaultButton = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD checkBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD editBox = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD dropDownList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

constexpr DialogItemTemplate findItems[] = {
    {ControlKind::staticText, "Find what:", -1, label, 8, 8, 50, 9},
    {ControlKind::edit, "", idFindText, editBox, 8, 19, 160, 12},
    {ControlKind::staticText, "In field:", -1, label, 8, 37, 50, 9},
    {ControlKind::comboBox, nullptr, idFindField, dropDownList, 8, 48, 90, 13},
    {ControlKind::button, "Match case", idFindMatchCase, checkBox, 8, 68, 80, 10},
    {ControlKind::button, "Whole field", idFindWholeField, checkBox, 90, 68, 80, 10},
    {ControlKind::button, "Find", idFindOk, defaultButton, 178, 18, 40, 14},
    {ControlKind::button, "Cancel", idFindCancel, pushButton, 178, 38, 40, 14},
};

constexpr DialogItemTemplate gotoItems[] = {
    {ControlKind::staticText, "Record number:", -1, label, 8, 8, 80, 9},
    {ControlKind::edit, "", idGotoNumber, editBox, 8, 19, 90, 12},
    {ControlKind::button, "OK", idGotoOk, defaultButton, 108, 8, 40, 14},
    {ControlKind::button, "Cancel", idGotoCancel, pushButton, 108, 28, 40, 14},
};

}  // namespace

const DialogTemplate findDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 40, 30, 226, 88,
                                "Find", findItems};
const DialogTemplate gotoRecordDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 60, 40, 156,
                                      50, "Go to Record", gotoItems};
