// Windows that run beside the program's others: a dialog that does not take the program's
// input while it is up, and messages posted to a window from a thread of the program's own.
#pragma once

#include "app/platform/windowing.h"

// Makes the dialog of the template and shows it beside its owner, which stays usable; answers
// its handle, or none when the template is missing or WM_INITDIALOG destroyed it. The dialog
// manager works as in DialogBox (Enter, Escape and the close box become commands); the
// procedure ends the dialog with DestroyWindow, never EndDialog.
HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure);

// PostMessage for any thread: the message joins the window's queue once the program's thread
// gets back to its message loop (or a modal one), in the order posted; a window that is gone
// by then gets nothing. The only call of the layer that another thread may make.
void PostMessageFromThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
