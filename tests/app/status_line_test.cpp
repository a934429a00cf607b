// The right end of the idle status line on test.dbf: the top row's record, the code page, and
// under a filter the records it keeps, counted on a thread: "counting" until the count comes,
// which then matches a walk of the filtered order (field and expression filters, record and
// index order); a new filter, the filter off or the table opened again while a count runs give
// the new state's text, never the old count.
#include "app/status_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/count_text.h"
#include "app/expr_filter.h"
#include "app/file_pick.h"
#include "app/find_record.h"
#include "app/grid.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "tests/support/browser_harness.h"

namespace {

const std::string fixtures = VANTORIX_FIXTURES_DIR;

// The records of the order under the filter, walked by the window's own cursor.
int64_t walkedCount() {
  int64_t records = 0;
  for (int16_t s = BrowseCursor::top(); s == 0 && !BrowseCursor::eof(); s = BrowseCursor::skip(1)) ++records;
  returnTo(state.topRecord);
  return records;
}

// The status line's part once no count is running any more.
std::string countedWhereText() {
  std::string text = whereText();
  for (int i = 0; i < 2000 && text.find("counting") != std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    platform_test::pumpEvents();
    text = whereText();
  }
  UpdateWindow(state.statusWindow);  // the line drawn as it now reads
  return text;
}

void filterExpression(const std::string& text) {
  platform_test::answerNextModal([text](const platform_test::ModalInfo& info) {
    platform_test::typeText(info.window, idExprFilterText, text);
    platform_test::clickButton(info.window, idExprFilterOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterExpression, 0);
  ASSERT_EQ(state.filterOn, 1) << text;
}

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1200, 480);
    ASSERT_TRUE(browser_harness::openInRecordOrder(fixtures + "/test.dbf"));
    codePage = "    " + tableCodePage().name;
  }
  void TearDown() override { browser_harness::stopBrowser(); }

  std::string where(const std::string& filterPart) const {
    return "Record " + std::to_string(state.topRecord) + " of 500" + filterPart + codePage;
  }

  std::string codePage;
};

TEST_F(StatusLineTest, TellsWhereTheGridStands) {
  EXPECT_EQ(whereText(), "Record 1 of 500" + codePage);
  const auto lines = platform_test::shownTextLines(state.statusWindow);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find(statusIdleText()), std::string::npos);  // the notice stays
  EXPECT_NE(lines.front().find("Record 1 of 500"), std::string::npos);
  platform_test::answerNextModal([](const platform_test::ModalInfo& info) {
    platform_test::typeText(info.window, idGotoNumber, "250");
    platform_test::clickButton(info.window, idGotoOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdGotoRecord, 0);
  platform_test::pumpEvents();
  EXPECT_EQ(whereText(), "Record 250 of 500" + codePage);
  EXPECT_NE(platform_test::shownTextLines(state.statusWindow).front().find("Record 250 of 500"),
            std::string::npos);
  // A help text takes the whole line while a menu item is highlighted.
  SendMessage(state.statusWindow, WM_MENUSELECT, cmdSeek, MAKELONG(MF_HILITE, 0));
  EXPECT_EQ(platform_test::shownTextLines(state.statusWindow).front().find("Record "), std::string::npos);
  SendMessage(state.statusWindow, WM_MENUSELECT, cmdFind, MAKELONG(MF_HILITE, 0));
  EXPECT_EQ(platform_test::shownTextLines(state.statusWindow).front(),
            "Find a text in the fields of the records, from the top row on, in the current order.");
}

TEST_F(StatusLineTest, TheFilterCountArrivesAndMatchesTheFilteredOrder) {
  const struct {
    const char* name;
    std::function<void()> apply;
  } filters[] = {
      {"STATE CA", [] { ASSERT_TRUE(browser_harness::filterOnState("CA")); }},
      {"SALARY > 50000", [] { filterExpression("SALARY > 50000"); }},
      {"\"SI\" $ UPPER(LAST)", [] { filterExpression("\"SI\" $ UPPER(LAST)"); }},
  };
  for (const bool indexed : {false, true}) {
    if (indexed) {
      ASSERT_EQ(openIndexSlot((fixtures + "/tlast.ntx").c_str()), indexOpened);
      refreshAfterOpen(state.mainWindow);
    }
    for (const auto& filter : filters) {
      SCOPED_TRACE(std::string(filter.name) + (indexed ? " by LAST" : ""));
      filter.apply();
      // Until the thread's count comes the line says it is counting; the record is right all along.
      EXPECT_EQ(whereText().rfind(
                    "Record " + std::to_string(state.topRecord) + " of 500    Filter: counting... ", 0),
                0u)
          << whereText();
      const int64_t direct = walkedCount();
      ASSERT_GT(direct, 0);
      ASSERT_LT(direct, 500);
      EXPECT_EQ(countedWhereText(), where("    Filter: " + std::to_string(direct) + " records"));
      // Drawn on the line too.
      EXPECT_NE(
          platform_test::shownTextLines(state.statusWindow).front().find(std::to_string(direct) + " records"),
          std::string::npos);
    }
  }
}

TEST_F(StatusLineTest, ANewFilterWhileACountRunsGivesTheNewFiltersCount) {
  ASSERT_TRUE(browser_harness::filterOnState("CA"));
  const int64_t california = walkedCount();
  EXPECT_NE(whereText().find("counting"), std::string::npos);  // started, its end not yet had
  ASSERT_TRUE(browser_harness::filterOnState("TX"));
  const int64_t texas = walkedCount();
  ASSERT_NE(california, texas);
  EXPECT_EQ(countedWhereText(), where("    Filter: " + std::to_string(texas) + " records"));

  // The filter off while a count runs: no filter part, then or later.
  filterExpression("AGE > 40");
  EXPECT_NE(whereText().find("counting"), std::string::npos);
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
  EXPECT_EQ(countedWhereText(), where(""));
  platform_test::pumpEvents();
  EXPECT_EQ(whereText(), where(""));

  // The table opened again while a count runs: its own line, the filter gone with the old table.
  ASSERT_TRUE(browser_harness::filterOnState("CA"));
  EXPECT_NE(whereText().find("counting"), std::string::npos);
  ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/test.dbf"));
  platform_test::pumpEvents();
  EXPECT_EQ(countedWhereText(), where(""));
}

// A table large enough to be counted in parts by several threads: their sum is the count.
TEST_F(StatusLineTest, ALargeTableIsCountedInPartsThatAddUp) {
  const std::string path = browser_harness::writeMillionTable(300'000);
  ASSERT_TRUE(browser_harness::openByDialog(path));
  const std::string code = "    " + tableCodePage().name;
  for (const char* expression : {"CITY = \"Lyon\"", "AMOUNT > 7000 .AND. PAID"}) {
    SCOPED_TRACE(expression);
    filterExpression(expression);
    const int64_t direct = walkedCount();
    ASSERT_GT(direct, 0);
    EXPECT_EQ(countedWhereText(), "Record " + grouped(state.topRecord) +
                                      " of 300,000    Filter: " + grouped(direct) + " records" + code);
  }
  browser_harness::stopBrowser();
  std::remove(path.c_str());
  browser_harness::startBrowser();
}

}  // namespace
