// The status line under the grid: a help sentence for the highlighted popup or command of
// the menus, or its idle line.
#pragma once

#include <cstdint>
#include <string>

// One row of help: a popup number (1 system menu, 2 File ... 6 Print), a command id, or -1
// for the idle row; and its text.
struct MenuHelpRow {
  int16_t key;
  char text[128];
};

constexpr int menuHelpRows = 34;
extern const MenuHelpRow menuHelpTable[menuHelpRows];

// The part at the right end of the idle row: where the grid stands ("Record 1,234 of 20,000",
// the top row's record), "Filter: 1,234 records" while a filter is on, and the code page the
// table is read in; empty while no table is open. The filter's records are counted on a thread
// of their own, started the first time the part is asked for with a new filter; until the
// count is done it says "Filter: counting... 45%".
std::string whereText();
// A note the part shows instead while work runs beside the window ("Sorting by NAME: 45%,
// Esc stops"), one for each owner, the latest set shown; an empty one takes the owner's note
// away. The line is drawn again.
void setStatusNote(const void* owner, const std::string& note);
// Draws the status line again when the part has changed since it was drawn; the grid calls it
// after each paint.
void showWhereAmI();

// The row shown now.
int16_t statusEntry();
// What the idle row shows: the program's notice, written over the row's blanks at creation.
const char* statusIdleText();
