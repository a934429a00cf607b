// Stand-ins for the index dialogs, which come with their own work: until then their commands
// do nothing.
#include "app/browser_parts.h"

void commandOpenIndex(HWND) {}
void commandCloseIndex(HWND) {}
void commandChooseIndex(HWND, int16_t) {}
