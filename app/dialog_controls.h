// What the browser's dialogs do alike with their controls.
#pragma once

#include <cstddef>

#include "app/platform/windowing.h"

// An OK button that follows an edit: enabled while the edit holds text, grayed when it is empty.
inline void followEdit(HWND dialog, int editId, int buttonId) {
  const bool empty = GetWindowTextLength(GetDlgItem(dialog, editId)) == 0;
  EnableWindow(GetDlgItem(dialog, buttonId), empty ? 0 : 1);
}

// Whether that button is grayed now: Enter then does nothing, as a click on it would not.
inline bool isGrayed(HWND dialog, int buttonId) { return !IsWindowEnabled(GetDlgItem(dialog, buttonId)); }

// The text of an edit as the user typed it, turned into the open table's code page, so that it
// compares with the stored bytes: into out, cut to size - 1 bytes and NUL-ended. False, with out
// empty and a message box with this caption over the dialog, when the text holds a character
// that the code page does not have.
bool typedTableText(HWND dialog, int editId, char* out, size_t size, const char* caption);
