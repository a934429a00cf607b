// Files dropped on the main window open as if chosen in the Open dialogs: a table as the
// table, an index (.ntx) as an index of the open table; a drop of anything but local files is
// refused while it is dragged.
#include <gtest/gtest.h>

#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "tests/support/browser_harness.h"

namespace {

const std::string fixtures = VANTORIX_FIXTURES_DIR;

class DropFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(900, 480);
    platform_test::clearShownModals();
  }
  void TearDown() override { browser_harness::stopBrowser(); }
};

TEST_F(DropFilesTest, ATableAndItsIndexOpenAsChosenInTheDialogs) {
  ASSERT_TRUE(platform_test::dropFiles(state.mainWindow, {fixtures + "/test.dbf"}));
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_EQ(std::string(state.dataFileName), fixtures + "/test.dbf");
  EXPECT_EQ(state.recordCount, 500);
  const int16_t indexes = state.indexCount;

  // An index dropped on the open table orders it.
  ASSERT_TRUE(platform_test::dropFiles(state.mainWindow, {fixtures + "/tname.ntx"}));
  EXPECT_EQ(state.indexCount, indexes + 1);
  EXPECT_NE(dataFile().selected_index(), nullptr);

  // Another table with an index in one drop: the table first, then its index.
  ASSERT_TRUE(platform_test::dropFiles(state.mainWindow, {fixtures + "/big.dbf", fixtures + "/bname.ntx"}));
  EXPECT_EQ(std::string(state.dataFileName), fixtures + "/big.dbf");
  EXPECT_GE(state.indexCount, 1);
  EXPECT_NE(dataFile().selected_index(), nullptr);
}

TEST_F(DropFilesTest, AnIndexWithNoTableOpenAndAFileThatIsNoTableChangeNothing) {
  ASSERT_TRUE(platform_test::dropFiles(state.mainWindow, {fixtures + "/tname.ntx"}));
  EXPECT_EQ(state.fileOpen, 0);
  EXPECT_TRUE(platform_test::shownModals().empty());

  // A file that is no table gets the message of the Open dialog, and nothing opens.
  ASSERT_TRUE(platform_test::dropFiles(state.mainWindow, {fixtures + "/README.md"}));
  EXPECT_EQ(state.fileOpen, 0);
  EXPECT_FALSE(platform_test::shownModals().empty());
}

}  // namespace
