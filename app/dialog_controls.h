// What the browser's dialogs do alike with their controls.
#pragma once

#include "app/platform/windowing.h"

// An OK button that follows an edit: enabled while the edit holds text, grayed when it is empty.
inline void followEdit(HWND dialog, int editId, int buttonId) {
  const bool empty = GetWindowTextLength(GetDlgItem(dialog, editId)) == 0;
  EnableWindow(GetDlgItem(dialog, buttonId), empty ? 0 : 1);
}
