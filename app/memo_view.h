// The memo window: the text of one memo, read-only (scrollable, word-wrapped, its text
// selectable and copyable), captioned with the field's name and the record's number. A double
// click on a memo cell of the grid opens it (template "MEMOVIEW"; Close or Escape ends it).
#pragma once

#include "app/platform/windowing.h"

constexpr int idMemoText = 501;
constexpr int idMemoClose = 502;

// The double click of the main window at x, y (client coordinates): on a memo cell of a record
// that has a memo, shows it. A memo file that is missing is told; a damaged memo has been
// reported by the engine.
void openMemoAt(HWND window, int x, int y);

BOOL MEMOVIEWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
