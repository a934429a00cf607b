// Stand-ins for the grid, the browse cursor, the filter, the seek and the Open dialog until
// those land: with them the shell runs with no file ever open. The grid's size handler places
// the status line, as the real one does. This file goes when the real ones arrive.
#include "app/browser_parts.h"
#include "app/browser_state.h"

vx::DbContext& dbContext() {
  static vx::DbContext context;
  return context;
}

void gridSize(HWND, WPARAM, LPARAM size) {
  if (size != 0) {
    state.clientWidth = static_cast<int16_t>(LOWORD(size));
    state.clientHeight = static_cast<int16_t>(HIWORD(size));
  }
  MoveWindow(state.statusWindow, 0, state.clientHeight - state.statusHeight + 1, state.clientWidth, state.statusHeight, 1);
  SendMessage(state.statusWindow, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
}
void gridPaint(HWND) {}
void gridHScroll(HWND, WPARAM, LPARAM) {}
void gridVScroll(HWND, WPARAM, LPARAM) {}

namespace BrowseCursor {
int16_t top() { return 0; }
int16_t bottom() { return 0; }
int32_t recNo() { return 0; }
}  // namespace BrowseCursor

int16_t applyFilter() { return 0; }
int16_t seekKey(const char*) { return 0; }
void showFilterFailure(void*) {}
void showSeekFailure(void*) {}

BOOL OPENFILEDLGPROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
int16_t closeDataFile() {
  state.fileOpen = 0;
  return 0;
}
