// Sorting by a click on a column heading of test.dbf: the order it builds against a stable
// sort of the field's values read directly, ascending and then descending on a second click;
// its Index menu slot, seeking in it and closing it; a memo field of big.dbf refused; a sort
// stopped. Dragging a heading's edge: the column wider or narrower, never below its least room,
// until the table is opened again.
#include "app/column_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/file_pick.h"
#include "app/grid.h"
#include "app/index_menu.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"

namespace {

const std::string fixtures = VANTORIX_FIXTURES_DIR;

int16_t fieldNumber(const char* name) {
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    if (std::string(columns()[i].name) == name) return i;
  }
  return 0;
}

std::string stored(int16_t field) {
  const vx::Field* f = dataFile().field(field);
  return std::string(f->ptr(), f->len());
}

std::vector<int32_t> walked() {
  std::vector<int32_t> records;
  for (int16_t s = BrowseCursor::top(); s == 0 && !BrowseCursor::eof(); s = BrowseCursor::skip(1))
    records.push_back(BrowseCursor::recNo());
  return records;
}

class ColumnSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1200, 480);
    ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/test.dbf"));
    platform_test::clearShownModals();
  }
  void TearDown() override {
    cancelSort();
    browser_harness::stopBrowser();
  }

  // A click on the field's heading, then the sort's messages until it is done.
  void clickHeading(int16_t field) {
    const Column& column = columns()[field];
    if (column.screenX <= 0) SendMessage(state.mainWindow, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(field, 0));
    ASSERT_GT(column.screenX, 0);
    SendMessage(state.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(column.screenX + 3, state.yHeader + 2));
    for (int i = 0; i < 1000 && sortRunning(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      platform_test::pumpEvents();
    }
    EXPECT_FALSE(sortRunning());
  }

  // The records in a stable sort of the field's stored values (numbers by value, blanks first).
  std::vector<int32_t> expected(int16_t field, bool descending) {
    std::vector<std::string> values(state.recordCount + 1);
    for (int32_t r = 1; r <= static_cast<int32_t>(state.recordCount); ++r) {
      dataFile().go(r);
      values[static_cast<size_t>(r)] = stored(field);
    }
    const bool number = columns()[field].type == 'N';
    const auto less = [&](int32_t a, int32_t b) {
      const std::string& x = values[static_cast<size_t>(a)];
      const std::string& y = values[static_cast<size_t>(b)];
      if (!number) return x < y;
      const bool xBlank = x.find_first_not_of(' ') == std::string::npos;
      const bool yBlank = y.find_first_not_of(' ') == std::string::npos;
      if (xBlank || yBlank) return xBlank && !yBlank;
      return std::stod(x) < std::stod(y);
    };
    std::vector<int32_t> order(state.recordCount);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return descending ? less(b, a) : less(a, b); });
    return order;
  }
};

TEST_F(ColumnSortTest, AClickSortsAscendingASecondDescendingInASlotOfItsOwn) {
  const int16_t before = state.indexCount;
  for (const char* name : {"LAST", "AGE", "HIREDATE"}) {
    SCOPED_TRACE(name);
    const int16_t field = fieldNumber(name);
    clickHeading(field);
    EXPECT_EQ(state.indexCount, before + 1);  // one slot, reused by every sort
    ASSERT_EQ(state.currentIndex, sortedSlot());
    EXPECT_EQ(std::string(state.indexNames[state.currentIndex]), "(sorted by " + std::string(name) + ")");
    const platform_test::ShownMenuItem item =
        platform_test::shownMenuCommand(state.mainMenu, static_cast<UINT>(firstIndexCommand + state.currentIndex));
    EXPECT_EQ(item.text, "(sorted by " + std::string(name) + ")");
    EXPECT_TRUE(item.checked);
    EXPECT_EQ(walked(), expected(field, false));
    EXPECT_EQ(state.topRecord, expected(field, false).front());

    clickHeading(field);
    EXPECT_EQ(std::string(state.indexNames[state.currentIndex]), "(sorted by " + std::string(name) + ", descending)");
    EXPECT_EQ(walked(), expected(field, true));
  }
}

TEST_F(ColumnSortTest, SeeksInTheSortedOrderAndClosesIt) {
  const int16_t field = fieldNumber("LAST");
  clickHeading(field);
  const int16_t slot = sortedSlot();
  ASSERT_GE(slot, 0);
  ASSERT_EQ(seekKey("Simpson"), 1);
  EXPECT_EQ(stored(field).substr(0, 7), "Simpson");
  const std::vector<int32_t> order = expected(field, false);
  returnTo(state.topRecord);
  const auto at = std::find(order.begin(), order.end(), state.topRecord);
  ASSERT_NE(at, order.end());
  if (at != order.begin()) {
    BrowseCursor::goTo(*(at - 1));
    EXPECT_LT(stored(field), std::string("Simpson"));
  }
  EXPECT_EQ(seekKey("Zzzz"), 0);

  const int16_t count = state.indexCount;
  state.closeSlot = slot;
  closeChosenIndex();
  EXPECT_EQ(state.indexCount, count - 1);
  EXPECT_EQ(sortedSlot(), -1);
  EXPECT_NE(dataFile().selected_index(), nullptr);  // the group file's index before it
  for (int16_t s = 0; s < state.indexCount; ++s)
    EXPECT_EQ(std::string(state.indexNames[s]).find("(sorted"), std::string::npos);
}

// A number and a date are sought as typed, also under a filter, which checks that the record it
// reached still carries the key.
TEST_F(ColumnSortTest, SeeksANumberAndADateTypedAsPeopleDoUnderAFilter) {
  ASSERT_TRUE(browser_harness::filterOnState("CA"));
  for (const char* name : {"AGE", "HIREDATE"}) {
    SCOPED_TRACE(name);
    const int16_t field = fieldNumber(name);
    const bool number = std::string(name) == "AGE";
    clickHeading(field);
    // The key: a value of a record the filter keeps, typed as people do (the age as digits, a
    // year of the date); the record sought is the first of the order that carries it.
    const std::vector<int32_t> order = walked();
    ASSERT_GT(order.size(), 3u);
    BrowseCursor::goTo(order[order.size() / 2]);
    const std::string typed = number ? std::to_string(std::stoi(stored(field))) : stored(field).substr(0, 4);
    int32_t expected = 0;
    for (const int32_t r : order) {
      BrowseCursor::goTo(r);
      const std::string value = number ? std::to_string(std::stoi(stored(field))) : stored(field).substr(0, 4);
      if (value == typed) {
        expected = r;
        break;
      }
    }
    ASSERT_EQ(seekKey(typed.c_str()), 1) << typed;
    EXPECT_EQ(state.topRecord, expected);
  }
}

TEST_F(ColumnSortTest, AMemoFieldIsRefusedAndAStoppedSortChangesNothing) {
  ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/big.dbf"));
  platform_test::clearShownModals();
  const int16_t before = state.indexCount;
  commandSortByColumn(state.mainWindow, fieldNumber("NOTE"));
  EXPECT_FALSE(sortRunning());
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].caption, "Sort");
  EXPECT_EQ(modals[0].text, "The records cannot be sorted by NOTE: a field of type M has no order.");
  EXPECT_EQ(state.indexCount, before);

  vx::DataIndex* order = dataFile().selected_index();
  commandSortByColumn(state.mainWindow, fieldNumber("NAME"));
  EXPECT_TRUE(sortRunning());
  SendMessage(state.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(sortRunning());
  platform_test::pumpEvents();
  EXPECT_EQ(state.indexCount, before);
  EXPECT_EQ(dataFile().selected_index(), order);
}

// Drags the right edge of the field's heading by dx pixels with the left button.
void dragEdge(int16_t field, int32_t dx) {
  const Column& column = columns()[field];
  const int32_t edge = column.screenX + columns().span(field) - 2;
  const int32_t y = state.yHeader + 2;
  SendMessage(state.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(edge, y));
  SendMessage(state.mainWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(edge + dx / 2, y));
  SendMessage(state.mainWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(edge + dx, y));
  SendMessage(state.mainWindow, WM_LBUTTONUP, 0, MAKELONG(edge + dx, y));
  platform_test::pumpEvents();
}

TEST_F(ColumnSortTest, DraggingAHeadingsEdgeWidensOrNarrowsItsColumnUntilTheTableCloses) {
  const int16_t first = fieldNumber("FIRST"), last = fieldNumber("LAST"), age = fieldNumber("AGE");
  const int32_t firstSpan = columns().span(first);
  const int32_t lastSpan = columns().span(last);
  const int16_t indexCount = state.indexCount;

  dragEdge(first, 60);
  EXPECT_FALSE(sortRunning());  // the edge is no click on the heading
  EXPECT_EQ(state.indexCount, indexCount);
  EXPECT_EQ(columns().span(first), firstSpan + 60);
  EXPECT_EQ(columns().span(last), lastSpan);
  EXPECT_EQ(columns()[last].screenX, columns()[first].screenX + firstSpan + 60);  // the next one moved along
  // The grid shows it: LAST's heading drawn where its column now starts.
  bool headingMoved = false;
  for (const auto& run : platform_test::shownTextRuns(state.mainWindow)) {
    if (run.y == state.yHeader && run.text == "LAST" && run.x == columns()[last].screenX) headingMoved = true;
  }
  EXPECT_TRUE(headingMoved);

  dragEdge(first, -firstSpan * 3);  // a text column keeps two characters
  EXPECT_EQ(columns().span(first), columns()[first].minimumSpan);
  EXPECT_LT(columns().span(first), firstSpan);

  if (columns()[age].screenX <= 0) SendMessage(state.mainWindow, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(age, 0));
  const int32_t ageSpan = columns().span(age);
  dragEdge(age, -20);  // a number never gets narrower than laid out
  EXPECT_EQ(columns().span(age), ageSpan);
  dragEdge(age, 20);
  EXPECT_EQ(columns().span(age), ageSpan + 20);

  ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/test.dbf"));
  EXPECT_EQ(columns().span(first), firstSpan);
  EXPECT_EQ(columns().span(age), ageSpan);
}

}  // namespace
