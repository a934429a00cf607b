// The Printer setup dialog's template, in dialog units.
#include "app/resources/printersetup_dialog.h"

#include "app/printer_setup.h"

namespace {

constexpr DialogItemTemplate printerSetupItems[] = {
    {ControlKind::staticText, "&Printer:", -1, WS_VISIBLE | SS_LEFT, 6, 4, 40, 8},
    {ControlKind::listBox, nullptr, idPrinterList,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS, 6, 14, 125,
     49},
    {ControlKind::button, "&Ok", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 137, 14, 37, 14},
    {ControlKind::button, "&Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 137, 32, 37, 14},
    {ControlKind::button, "&Setup...", idPrinterSetup, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 137, 50, 37,
     14},
};

}  // namespace

const DialogTemplate printerSetupDialogTemplate{
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 8, 28, 180, 68, "Printer setup", printerSetupItems};
