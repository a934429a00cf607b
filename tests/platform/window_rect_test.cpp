// A top-level window's rectangle is its outer one for MoveWindow and GetWindowRect alike, so
// that a program that keeps where its window was and puts it there again finds it in the same
// place and size, run after run; and the screens a rectangle lies on.
#include <gtest/gtest.h>

#include "tests/platform/layer_fixture.h"

namespace {

class WindowRect : public LayerTest {
 protected:
  HWND createHidden() {
    return CreateWindow("LayerTestWindow", "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                        300, nullptr, nullptr, nullptr, nullptr);
  }
  static RECT windowRect(HWND window) {
    RECT rect;
    EXPECT_TRUE(GetWindowRect(window, &rect));
    return rect;
  }
  // The work area of the screen the tests run on.
  static RECT workArea() {
    const RECT anywhere{0, 0, 1, 1};
    MONITORINFO info;
    EXPECT_TRUE(GetMonitorInfo(MonitorFromRect(&anywhere, MONITOR_DEFAULTTOPRIMARY), &info));
    return info.rcWork;
  }
};

// A rectangle set before the window is first shown (as at start-up, from what was kept) and
// one set while it is shown both come back as they were set, and setting what was read changes
// nothing: a window kept and put back does not creep by its frame.
TEST_F(WindowRect, AWindowMovedToARectangleReportsThatRectangleAndDoesNotCreep) {
  const RECT area = workArea();
  const RECT wanted{area.left + 40, area.top + 30, area.left + 440, area.top + 330};
  HWND window = createHidden();
  ASSERT_TRUE(MoveWindow(window, wanted.left, wanted.top, 400, 300, 1));
  ShowWindow(window, SW_SHOWNORMAL);
  platform_test::pumpEvents();
  EXPECT_EQ(windowRect(window), wanted);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_LT(client.right, 400) << "the client area is the outer rectangle less the frame";

  for (int run = 0; run < 3; ++run) {
    // The next run's window, put where this one was.
    const RECT kept = windowRect(window);
    DestroyWindow(window);
    window = createHidden();
    MoveWindow(window, kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top, 1);
    ShowWindow(window, SW_SHOWNORMAL);
    platform_test::pumpEvents();
    EXPECT_EQ(windowRect(window), wanted) << "run " << run;
  }

  const RECT moved{area.left + 10, area.top + 20, area.left + 310, area.top + 220};
  MoveWindow(window, moved.left, moved.top, 300, 200, 1);
  platform_test::pumpEvents();
  EXPECT_EQ(windowRect(window), moved);
}

// Once the window is where it was put, the user's own resizing stands.
TEST_F(WindowRect, TheUsersResizingAfterwardsIsNotUndone) {
  const RECT area = workArea();
  HWND window = createHidden();
  MoveWindow(window, area.left + 20, area.top + 20, 400, 300, 1);
  ShowWindow(window, SW_SHOWNORMAL);
  platform_test::pumpEvents();
  platform_test::resizeClient(window, 250, 150);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 250);
  EXPECT_EQ(client.bottom, 150);
  const RECT after = windowRect(window);
  EXPECT_EQ(after.left, area.left + 20);
  EXPECT_GT(after.right - after.left, 250);
}

// While maximized, the placement still tells the rectangle the window goes back to.
TEST_F(WindowRect, ThePlacementOfAMaximizedWindowIsItsNormalRectangle) {
  const RECT area = workArea();
  const RECT normal{area.left + 50, area.top + 40, area.left + 350, area.top + 240};
  HWND window = createHidden();
  MoveWindow(window, normal.left, normal.top, 300, 200, 1);
  ShowWindow(window, SW_SHOWMAXIMIZED);
  platform_test::pumpEvents();
  WINDOWPLACEMENT placement;
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(placement.rcNormalPosition, normal);
  platform_test::restore(window);
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(placement.rcNormalPosition, normal);
  EXPECT_EQ(windowRect(window), normal);
}

// A rectangle on a screen finds it; one off every screen finds none, or the nearest one.
TEST_F(WindowRect, TheScreenOfARectangle) {
  const RECT area = workArea();
  const RECT onScreen{area.left + 10, area.top + 10, area.left + 100, area.top + 100};
  const RECT farAway{area.right + 5000, area.bottom + 5000, area.right + 5400, area.bottom + 5300};
  HMONITOR screen = MonitorFromRect(&onScreen, MONITOR_DEFAULTTONULL);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(MonitorFromRect(&farAway, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromRect(&farAway, MONITOR_DEFAULTTONEAREST), screen);
  MONITORINFO info;
  ASSERT_TRUE(GetMonitorInfo(screen, &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_LE(info.rcMonitor.left, info.rcWork.left);
  EXPECT_GE(info.rcMonitor.right, info.rcWork.right);
  EXPECT_FALSE(GetMonitorInfo(nullptr, &info));
}

}  // namespace
