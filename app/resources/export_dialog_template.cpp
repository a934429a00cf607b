// The Export dialog template, in dialog units: the format, and under it the file in the manner
// of the Open dialog (a name, the directory, its files and its directories); at the foot, what
// is written. The progress window of a running export: the file, how many records are read,
// and Cancel.
#include "app/resources/export_dialog_template.h"

#include "app/export_dialog.h"

namespace {

constexpr DWORD label = WS_VISIBLE | SS_LEFT;
constexpr DWORD list = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY;

constexpr DialogItemTemplate exportItems[] = {
    {ControlKind::staticText, "Filename:", -1, label, 6, 25, 33, 10},
    {ControlKind::edit, "", idExportName, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, 42, 23,
     130, 12},
    // After the name, which takes the focus first, as in the Open dialog.
    {ControlKind::staticText, "Format:", -1, label, 6, 7, 33, 9},
    {ControlKind::comboBox, nullptr, idExportFormat, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 42,
     5, 130, 13},
    {ControlKind::staticText, "Directory:", -1, label, 6, 40, 33, 10},
    {ControlKind::staticText, "", idExportDirectory, label | SS_NOPREFIX, 42, 40, 184, 10},
    {ControlKind::staticText, "Files:", -1, label, 6, 53, 40, 8},
    {ControlKind::staticText, "Directories:", -1, label, 96, 53, 50, 8},
    {ControlKind::listBox, nullptr, idExportFiles, list, 6, 63, 84, 60},
    {ControlKind::listBox, nullptr, idExportDirectories, list, 96, 63, 84, 60},
    {ControlKind::staticText, "", idExportWhat, label | SS_NOPREFIX, 6, 128, 220, 20},
    {ControlKind::button, "Export", idExportOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 186, 5, 40, 14},
    {ControlKind::button, "Cancel", idExportCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 186, 23, 40, 14},
};

constexpr DialogItemTemplate progressItems[] = {
    {ControlKind::staticText, "", idExportProgressFile, label | SS_NOPREFIX, 6, 6, 268, 9},
    {ControlKind::staticText, "", idExportProgressCount, label | SS_NOPREFIX, 6, 18, 268, 9},
    // Not the default button: Enter, typed while a long export runs, must not stop it.
    {ControlKind::button, "Cancel", idExportProgressCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 224, 32, 50,
     14},
};

}  // namespace

const DialogTemplate exportDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                  36,
                                  24,
                                  232,
                                  150,
                                  "Export",
                                  exportItems};
const DialogTemplate exportProgressDialog{
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 40, 40, 280, 52, "Export", progressItems};
