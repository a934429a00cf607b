// The grid's zoom: Ctrl+plus and Ctrl+wheel away from the user make its font larger, Ctrl+minus
// and the wheel towards the user smaller, Ctrl+0 gives it the layer's font again; the rows are
// measured anew, the status line keeps its height, and the next run finds the size again.
#include <gtest/gtest.h>

#include <string>

#include "app/browser_state.h"
#include "app/platform/test_hooks.h"
#include "app/settings.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"

namespace {

const std::string fixtures = VANTORIX_FIXTURES_DIR;

void press(WPARAM key) {
  platform_test::pressKey(state.mainWindow, key, {.control = true});
  platform_test::runQueuedMessages(state.mainWindow, mainAccelerators());
}

class GridZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(900, 480);
    ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/test.dbf"));
  }
  void TearDown() override { browser_harness::stopBrowser(); }
};

TEST_F(GridZoomTest, KeysAndTheWheelChangeTheGridsFontSize) {
  HWND window = state.mainWindow;
  const int points = GetWindowFontPoints(window);
  const int16_t lineHeight = state.lineHeight;
  const int16_t statusHeight = state.statusHeight;
  const int16_t linesPerPage = state.linesPerPage;

  for (int i = 0; i < 4; ++i) press(VK_OEM_PLUS);
  EXPECT_EQ(GetWindowFontPoints(window), points + 4);
  EXPECT_GT(state.lineHeight, lineHeight);
  EXPECT_LT(state.linesPerPage, linesPerPage);  // fewer rows fit the same window
  EXPECT_EQ(state.statusHeight, statusHeight);

  press(VK_OEM_MINUS);
  EXPECT_EQ(GetWindowFontPoints(window), points + 3);
  press('0');
  EXPECT_EQ(GetWindowFontPoints(window), points);
  EXPECT_EQ(state.lineHeight, lineHeight);
  EXPECT_EQ(state.linesPerPage, linesPerPage);

  // The wheel with Ctrl zooms and leaves the records where they are; without, it scrolls.
  const int32_t topRecord = state.topRecord;
  platform_test::turnWheel(window, -2, {.control = true});
  EXPECT_EQ(GetWindowFontPoints(window), points + 2);
  platform_test::turnWheel(window, 1, {.control = true});
  EXPECT_EQ(GetWindowFontPoints(window), points + 1);
  EXPECT_EQ(state.topRecord, topRecord);
  platform_test::turnWheel(window, 1);
  EXPECT_EQ(GetWindowFontPoints(window), points + 1);
  EXPECT_NE(state.topRecord, topRecord);

  // The next run finds the size this one left, and the usual size is no setting.
  browser_harness::restartBrowser(900, 480);
  EXPECT_EQ(GetWindowFontPoints(state.mainWindow), points + 1);
  EXPECT_GT(state.lineHeight, lineHeight);
  EXPECT_EQ(GetPrivateProfileInt("Grid", "FontPoints", 0, settingsFile()), static_cast<UINT>(points + 1));
  press('0');
  EXPECT_EQ(GetPrivateProfileInt("Grid", "FontPoints", 0, settingsFile()), 0u);
  browser_harness::restartBrowser(900, 480);
  EXPECT_EQ(GetWindowFontPoints(state.mainWindow), points);
  window = state.mainWindow;

  // The size stays within the layer's bounds however often the keys are pressed.
  for (int i = 0; i < 60; ++i) press(VK_OEM_MINUS);
  EXPECT_EQ(GetWindowFontPoints(window), minWindowFontPoints);
  EXPECT_GT(state.lineHeight, 0);
}

}  // namespace
