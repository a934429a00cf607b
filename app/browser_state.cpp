#include "app/browser_state.h"

BrowserState state;
HINSTANCE appInstance = nullptr;

void paintEverythingNext() {
  state.columnPaintMode = modeAll;
  state.rowPaintMode = modeAll;
}
