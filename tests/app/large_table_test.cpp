// The viewer on a sparse table of 30 million records (2.4 GB): it opens, knows its last record
// and shows it at the bottom of the grid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browser_state.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"
#include "tests/support/sparse_file.h"

namespace {

constexpr int64_t record_count = 30'000'000;

TEST(LargeTableTest, OpensAndGoesToTheLastRecord) {
  const std::string table =
      (std::filesystem::temp_directory_path() / ("vantorix-large-" + std::to_string(getpid()) + ".dbf"))
          .string();
  std::vector<vx::test::FilePiece> pieces;
  const int64_t length = vx::test::sparse_table(
      record_count, {{1, "FIRST"}, {record_count / 2, "MIDDLE"}, {record_count, "LAST"}}, pieces);
  std::string why;
  if (!vx::test::write_sparse_file(table, length, pieces, why)) GTEST_SKIP() << why;

  browser_harness::startBrowser();
  platform_test::clearShownModals();
  ASSERT_TRUE(browser_harness::openByDialog(table));
  EXPECT_EQ(state.firstRecord, 1);
  EXPECT_EQ(state.lastRecord, record_count);
  EXPECT_EQ(state.topRecord, 1);
  SendMessage(state.mainWindow, WM_COMMAND, cmdGotoBottom, 0);
  browser_harness::runMessages();
  EXPECT_EQ(state.bottomRecord, record_count);
  for (const platform_test::ModalInfo& shown : platform_test::shownModals())
    if (shown.messageBox) ADD_FAILURE() << "a message was shown: " << shown.text;
  browser_harness::stopBrowser();
  std::remove(table.c_str());
}

}  // namespace
