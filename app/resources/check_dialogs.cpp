// The Check File window: a line that tells how far the check has come (then its verdict), the
// report in a read-only edit whose text can be selected and copied, and Copy, Save... and
// Cancel (Close once the check is done). Its Save dialog: the name of the file to write.
#include "app/resources/check_dialogs.h"

#include "app/check_window.h"

namespace {

constexpr DWORD pushButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD defaultButton = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;

constexpr DialogItemTemplate checkFileItems[] = {
    {ControlKind::staticText, "", idCheckProgress, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 6, 6, 348, 9},
    {ControlKind::edit, "", idCheckReport,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_LEFT | ES_MULTILINE | ES_READONLY, 6, 18, 348,
     170},
    {ControlKind::button, "&Copy", idCheckCopy, pushButton, 6, 194, 50, 14},
    {ControlKind::button, "&Save...", idCheckSave, pushButton, 62, 194, 50, 14},
    // Not the default button: Enter, typed while a long check runs, must not stop it.
    {ControlKind::button, "Cancel", idCheckClose, pushButton, 304, 194, 50, 14},
};

constexpr DialogItemTemplate checkSaveItems[] = {
    {ControlKind::staticText, "Save the report as:", -1, WS_VISIBLE | SS_LEFT, 6, 6, 200, 9},
    {ControlKind::edit, "", idCheckSaveName, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
     6, 18, 228, 12},
    {ControlKind::button, "OK", IDOK, defaultButton, 124, 36, 50, 14},
    {ControlKind::button, "Cancel", IDCANCEL, pushButton, 184, 36, 50, 14},
};

}  // namespace

const DialogTemplate checkFileDialog{
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 24, 16, 360, 214, "Check File", checkFileItems};
const DialogTemplate checkSaveDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                     40,
                                     40,
                                     240,
                                     56,
                                     "Save Report",
                                     checkSaveItems};
