// The Open dialog's template, in dialog units.
#include "app/resources/fileopen_dialog.h"

#include "app/open_dialog.h"

namespace {

constexpr DialogItemTemplate fileOpenItems[] = {
    {ControlKind::staticText, "Open Dbase File", -1, WS_VISIBLE | SS_LEFT, 5, 4, 56, 9},
    {ControlKind::staticText, "Filename:", -1, WS_VISIBLE | SS_LEFT, 5, 23, 33, 10},
    {ControlKind::edit, "", idOpenFileName, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
     39, 22, 88, 11},
    {ControlKind::staticText, "Directory:", -1, WS_VISIBLE | SS_LEFT, 5, 38, 33, 10},
    {ControlKind::staticText, "", idOpenDirectory, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 39, 37, 88, 11},
    {ControlKind::staticText, "Files:", -1, WS_VISIBLE | SS_LEFT, 8, 50, 19, 8},
    {ControlKind::staticText, "Directories:", -1, WS_VISIBLE | SS_LEFT, 76, 50, 39, 8},
    // The lists scroll sideways, so that a long name can be read whole.
    {ControlKind::listBox, nullptr, idOpenFiles,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 6, 60, 61, 49},
    {ControlKind::listBox, nullptr, idOpenDirectories,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 73, 60, 61, 49},
    {ControlKind::button, "OK", idOpenOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 133, 22, 35, 11},
    {ControlKind::button, "Cancel", idOpenCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 133, 38, 35, 11},
};

}  // namespace

// No caption bar: a popup with a modal frame.
const DialogTemplate fileOpenDialog{
    WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 40, 32, 174, 116, nullptr, fileOpenItems};
