// The index dialogs' templates, in dialog units.
#include "app/resources/index_dialog_templates.h"

#include "app/index_dialogs.h"

namespace {

// The lists scroll sideways, so that a long name can be read whole.
constexpr DWORD sortedList =
    WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_SORT;

// The heading's text is replaced when the dialog starts.
constexpr DialogItemTemplate indexOpenItems[] = {
    {ControlKind::staticText, "Open Dbase Index", idIndexOpenHeading, WS_VISIBLE | SS_LEFT, 5, 4, 90, 9},
    {ControlKind::staticText, "Index Name:", -1, WS_VISIBLE | SS_LEFT, 5, 23, 50, 10},
    {ControlKind::edit, "", idIndexName, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, 56,
     22, 88, 11},
    {ControlKind::staticText, "Directory:", -1, WS_VISIBLE | SS_LEFT, 5, 38, 50, 10},
    {ControlKind::staticText, "", idIndexDirectory, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 56, 37, 88, 11},
    {ControlKind::staticText, "Index Files:", -1, WS_VISIBLE | SS_LEFT, 8, 50, 45, 8},
    {ControlKind::staticText, "Directories:", -1, WS_VISIBLE | SS_LEFT, 94, 50, 45, 8},
    {ControlKind::listBox, nullptr, idIndexFiles, sortedList, 6, 60, 82, 49},
    {ControlKind::listBox, nullptr, idIndexDirectories, sortedList, 92, 60, 82, 49},
    {ControlKind::button, "OK", idIndexOpenOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 146, 22, 35, 11},
    {ControlKind::button, "Cancel", idIndexOpenCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 146, 38, 35,
     11},
};

// The list keeps the slot order: line n is slot n.
constexpr DialogItemTemplate indexCloseItems[] = {
    {ControlKind::staticText, "Close Dbase Index", idIndexCloseHeading, WS_VISIBLE | SS_LEFT, 5, 4, 90, 9},
    {ControlKind::staticText, "Index Files:", -1, WS_VISIBLE | SS_LEFT, 5, 16, 45, 8},
    {ControlKind::listBox, nullptr, idIndexCloseList,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 5, 26, 70, 60},
    {ControlKind::button, "OK", idIndexCloseOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 79, 26, 35, 11},
    {ControlKind::button, "Cancel", idIndexCloseCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 79, 42, 35,
     11},
};

}  // namespace

// No caption bar: popups with a modal frame.
const DialogTemplate indexOpenDialog{
    WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 40, 32, 183, 116, nullptr, indexOpenItems};
const DialogTemplate indexCloseDialog{
    WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 40, 32, 119, 90, nullptr, indexCloseItems};
