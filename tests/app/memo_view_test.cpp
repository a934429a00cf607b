// A double click on a memo cell shows the record's memo in a read-only window captioned with
// the field and the record; other cells and records without a memo open nothing.
#include "app/memo_view.h"

#include <gtest/gtest.h>

#include <string>

#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/platform/test_hooks.h"
#include "tests/support/browser_harness.h"

namespace {

class MemoViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1400, 480);  // every column of big.dbf on the screen
    ASSERT_TRUE(browser_harness::openByDialog(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf"));
    platform_test::clearShownModals();
  }
  void TearDown() override { browser_harness::stopBrowser(); }

  // Double-clicks the cell of field i on grid row `row`; the memo window, if one opens, is
  // read and closed.
  void doubleClickCell(int16_t i, int row) {
    const int x = columns()[i].screenX + 3;
    const int y = state.yFirstRow + row * state.lineHeight + state.lineHeight / 2;
    platform_test::answerNextModal([this](const platform_test::ModalInfo& info) {
      char text[256] = {};
      GetDlgItemText(info.window, idMemoText, text, sizeof text);
      shownText = text;
      platform_test::clickButton(info.window, idMemoClose);
      return 0;
    });
    platform_test::doubleClick(state.mainWindow, x, y);
    platform_test::pumpEvents();
  }

  std::string shownText;
};

TEST_F(MemoViewTest, DoubleClickOnAMemoCellShowsItsText) {
  const int16_t note = 7;
  ASSERT_EQ(std::string(columns()[note].name), "NOTE");
  ASSERT_GT(columns()[note].screenX, 0);
  doubleClickCell(note, 6);  // record 7
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].templateName, "MEMOVIEW");
  EXPECT_EQ(modals[0].caption, "NOTE of record 7");
  EXPECT_EQ(shownText, "Note for record 7");
  EXPECT_EQ(state.topRecord, 1);

  platform_test::clearShownModals();
  doubleClickCell(note, 0);  // record 1 has no memo
  doubleClickCell(2, 6);     // the NAME of record 7
  EXPECT_TRUE(platform_test::shownModals().empty());
  EXPECT_EQ(platform_test::pendingModalAnswers(), 2);
}

}  // namespace

namespace {

// A blob has no text to show: its bytes are shown in hex, 8 a line, with the printable ones.
TEST(MemoViewBlobTest, DoubleClickOnABlobCellShowsItsBytesInHex) {
  browser_harness::startBrowser(2400, 480);
  ASSERT_TRUE(browser_harness::openByDialog(std::string(VANTORIX_FIXTURES_DIR) + "/families/dbf_vfp.dbf"));
  platform_test::clearShownModals();
  const int16_t picture = 7;
  ASSERT_EQ(std::string(columns()[picture].name), "PIC");
  std::string shown;
  platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
    char text[1024] = {};
    GetDlgItemText(info.window, idMemoText, text, sizeof text);
    shown = text;
    platform_test::clickButton(info.window, idMemoClose);
    return 0;
  });
  platform_test::doubleClick(state.mainWindow, columns()[picture].screenX + 3,
                             state.yFirstRow + state.lineHeight / 2);
  platform_test::pumpEvents();
  EXPECT_EQ(shown.rfind("00000000  00 01 02 03 04 05 06 07  ........\r\n00000008  08 09", 0), 0u) << shown;
  EXPECT_NE(shown.find("00000028  FF 00 47 49 46 38 39 61  ..GIF89a\r\n"), std::string::npos) << shown;
  browser_harness::stopBrowser();
}

}  // namespace
