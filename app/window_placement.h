// The main window's place and size, kept when it closes and given back when the viewer starts:
// its outer rectangle when last neither maximized nor minimized, and whether it was maximized.
#pragma once

#include <optional>

#include "app/platform/windowing.h"

// Where a kept rectangle goes on the screens there are now: on the screen it overlaps most
// (or the nearest one when it is off every screen, as after a move to a smaller monitor),
// made no larger than that screen's work area and moved wholly into it. None for a rectangle
// no window could have (too small, or absurdly large).
std::optional<RECT> placeOnScreen(const RECT& kept);

// Puts the window where the last run left it, before it is first shown; answers the show
// command to show it with: maximized when it was, else the one given. Nothing kept, or
// nothing usable, leaves the window as it was made.
int restoreWindowPlacement(HWND window, int showCommand);
// Keeps where the window is now, for the next run.
void rememberWindowPlacement(HWND window);
