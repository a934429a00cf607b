#include "app/window_placement.h"

#include <algorithm>
#include <string>

#include "app/settings.h"

namespace {

constexpr const char* section = "Window";
// A window smaller than this could not show a row; larger than this no screen is.
constexpr int leastSide = 100;
constexpr int greatestSide = 32767;
constexpr int none = -1000000;

}  // namespace

std::optional<RECT> placeOnScreen(const RECT& kept) {
  const long width = static_cast<long>(kept.right) - kept.left;
  const long height = static_cast<long>(kept.bottom) - kept.top;
  if (width < leastSide || height < leastSide || width > greatestSide || height > greatestSide)
    return std::nullopt;
  MONITORINFO screen;
  if (!GetMonitorInfo(MonitorFromRect(&kept, MONITOR_DEFAULTTONEAREST), &screen)) return std::nullopt;
  const RECT& work = screen.rcWork;
  const int placedWidth = std::min(static_cast<int>(width), work.right - work.left);
  const int placedHeight = std::min(static_cast<int>(height), work.bottom - work.top);
  const int left = std::clamp(kept.left, work.left, work.right - placedWidth);
  const int top = std::clamp(kept.top, work.top, work.bottom - placedHeight);
  return RECT{left, top, left + placedWidth, top + placedHeight};
}

int restoreWindowPlacement(HWND window, int showCommand) {
  const char* file = settingsFile();
  const int left = static_cast<int>(GetPrivateProfileInt(section, "Left", none, file));
  const int top = static_cast<int>(GetPrivateProfileInt(section, "Top", none, file));
  const int width = static_cast<int>(GetPrivateProfileInt(section, "Width", 0, file));
  const int height = static_cast<int>(GetPrivateProfileInt(section, "Height", 0, file));
  if (left == none || top == none || width <= 0 || height <= 0 || left < -greatestSide ||
      top < -greatestSide || left > greatestSide || top > greatestSide)
    return showCommand;
  const std::optional<RECT> placed = placeOnScreen(RECT{left, top, left + width, top + height});
  if (!placed) return showCommand;
  MoveWindow(window, placed->left, placed->top, placed->right - placed->left, placed->bottom - placed->top,
             0);
  const bool maximized = GetPrivateProfileInt(section, "Maximized", 0, file) == 1;
  const bool plain = showCommand == SW_SHOWNORMAL || showCommand == SW_SHOW;
  return maximized && plain ? SW_SHOWMAXIMIZED : showCommand;
}

void rememberWindowPlacement(HWND window) {
  WINDOWPLACEMENT placement;
  if (!GetWindowPlacement(window, &placement)) return;
  const RECT& normal = placement.rcNormalPosition;
  const auto number = [](long value) { return std::to_string(value); };
  writeSettingsSection(section, {{"Left", number(normal.left)},
                                 {"Top", number(normal.top)},
                                 {"Width", number(static_cast<long>(normal.right) - normal.left)},
                                 {"Height", number(static_cast<long>(normal.bottom) - normal.top)},
                                 {"Maximized", placement.showCmd == SW_SHOWMAXIMIZED ? "1" : "0"}});
}
