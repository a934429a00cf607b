// The Index menu's commands: Open Index (21), Close Index (23) and choosing slot s (100 + s),
// with their dialogs and the menu's slot items.
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

void commandOpenIndex(HWND window);
void commandCloseIndex(HWND window);
void commandChooseIndex(HWND window, int16_t slot);
// Closes the slot picked in the Close Index dialog (closeSlot; noSlotPicked closes nothing),
// moves the later slots down one and keeps the Index menu, the current slot and the order in
// step.
void closeChosenIndex();
// Opens the indexes that the group file named after the open table names (extension "CGP"),
// each into the next slot as if it had been confirmed in the Open Index dialog, the last one
// current; the menu shows them. True when there is no group file or every index opened;
// false when the group file or an index failed (the engine has shown why, naming the group
// file, and its error stays pending).
bool openGroupIndexes();
// Opens an index named on the command line as if it had been confirmed in the Open Index
// dialog; a name that fails gets the engine's message and changes nothing.
void openIndexAtStart(HWND window, const char* name);
// The menu's side of a sorted order put into `slot` (indexCountBefore: the slots in use
// before): a new item, or the slot's item renamed, checked as the current slot.
void showSortedSlot(HWND window, int16_t slot, int16_t indexCountBefore);
