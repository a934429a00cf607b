// The grid as the user sees it: what the main window shows after opening a table and after
// each key, read back from the window's text; and incremental painting checked against a
// full repaint pixel for pixel.
#include "app/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using platform_test::Keys;
using vx::test::DbfField;
using vx::test::DbfRecord;

// test.dbf without its group file test.cgp, whose indexes would order the records; removed
// when the tests end.
struct TableCopy {
  vx::test::TempDir dir{"GRID"};
  std::string path = dir.path("test.dbf");
  TableCopy() { std::filesystem::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf", path); }
};
// Made at the first use, not when the program starts: a death test's child ends with _Exit,
// which would leave the directory behind.
const std::string& testTable() {
  static const TableCopy copy;
  return copy.path;
}
const std::string bigTable = std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf";

std::vector<std::string> shownLines() { return platform_test::shownTextLines(state.mainWindow); }

using browser_harness::lineAt;

std::string topRow() { return lineAt(state.yFirstRow); }
std::string headerLine() { return lineAt(state.yHeader); }
int rowY(int row) { return state.yFirstRow + row * state.lineHeight; }

// FIRST of record n of test.dbf, read from the file (header 386 bytes, records of 200).
std::string firstName(int n) {
  std::FILE* file = std::fopen(testTable().c_str(), "rb");
  char name[21] = {};
  if (file != nullptr) {
    std::fseek(file, 386 + (n - 1) * 200 + 1, SEEK_SET);
    if (std::fread(name, 1, 20, file) != 20) name[0] = '\0';
    std::fclose(file);
  }
  std::string text = name;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Presses a key as the user does; accelerators are translated first, as the message loop does.
void press(WPARAM key, Keys modifiers = {}) {
  platform_test::pressKey(state.mainWindow, key, modifiers);
  browser_harness::runMessages();
}
constexpr Keys ctrl{true, false, false};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override { browser_harness::startBrowser(640, 480); }
  void TearDown() override {
    browser_harness::stopBrowser();
    for (const std::string& path : written_) std::remove(path.c_str());
  }
  void open(const std::string& path) { ASSERT_TRUE(browser_harness::openByDialog(path)); }
  void openWritten(const std::string& name, const std::vector<DbfField>& fields,
                   const std::vector<DbfRecord>& records) {
    written_.push_back(browser_harness::writeTable(name, fields, records));
    open(written_.back());
  }
  std::vector<std::string> written_;
};

TEST_F(GridTest, OpeningShowsFieldNamesAndFirstRecords) {
  open(testTable());
  const std::string header = headerLine();
  EXPECT_EQ(header.rfind("FIRST LAST STREET", 0), 0u) << header;
  EXPECT_TRUE(contains(lineAt(state.yHeader + state.lineHeight), "---"));
  EXPECT_TRUE(contains(topRow(), "Homer")) << topRow();
  EXPECT_TRUE(contains(topRow(), "Simpson"));
  EXPECT_TRUE(contains(lineAt(rowY(1)), "Ceci"));
  EXPECT_EQ(state.topRecord, 1);
  EXPECT_EQ(state.bottomRecord, state.linesPerPage);
  EXPECT_EQ(state.linesShown, state.linesPerPage);
  EXPECT_TRUE(platform_test::scrollBarShown(state.mainWindow, SB_VERT));
  EXPECT_TRUE(platform_test::scrollBarShown(state.mainWindow, SB_HORZ));
}

TEST_F(GridTest, FixtureOpensInTheOrderOfItsGroupFilesLastIndex) {
  // test.cgp names TLAST.NTX and TAGE.NTX; the one opened last orders the records.
  open(std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf");
  EXPECT_EQ(headerLine().rfind("FIRST LAST STREET", 0), 0u) << headerLine();
  EXPECT_EQ(state.topRecord, 1);  // AGE order: records 1, 24, 224 first
  EXPECT_TRUE(contains(topRow(), "Homer")) << topRow();
  EXPECT_TRUE(contains(lineAt(rowY(1)), firstName(24))) << lineAt(rowY(1));
  EXPECT_TRUE(contains(lineAt(rowY(2)), firstName(224))) << lineAt(rowY(2));
}

TEST_F(GridTest, RecordKeysMoveByRecordAndPage) {
  open(testTable());
  const int32_t page = state.linesPerPage;
  press(VK_UP);  // at the top: nothing
  EXPECT_EQ(state.topRecord, 1);
  press(VK_DOWN);
  EXPECT_EQ(state.topRecord, 2);
  EXPECT_TRUE(contains(topRow(), "Ceci"));
  EXPECT_EQ(state.bottomRecord, page + 1);
  EXPECT_TRUE(contains(lineAt(rowY(page - 1)), firstName(page + 1)));
  press(VK_UP);
  EXPECT_EQ(state.topRecord, 1);
  EXPECT_TRUE(contains(topRow(), "Homer"));

  press(VK_NEXT, ctrl);  // the old bottom row becomes the top row
  EXPECT_EQ(state.topRecord, page);
  EXPECT_EQ(state.bottomRecord, 2 * page - 1);
  EXPECT_TRUE(contains(topRow(), firstName(page)));
  EXPECT_TRUE(contains(lineAt(rowY(page - 1)), firstName(2 * page - 1)));
  press(VK_PRIOR, ctrl);
  EXPECT_EQ(state.topRecord, 1);
  press(VK_PRIOR, ctrl);  // at the top: nothing
  EXPECT_EQ(state.topRecord, 1);

  press(VK_END, ctrl);  // Goto Bottom: the last record alone on the top row
  EXPECT_EQ(state.topRecord, 500);
  EXPECT_TRUE(contains(topRow(), "Kenny"));
  EXPECT_EQ(lineAt(rowY(1)), "");
  press(VK_DOWN);  // at the end: nothing
  press(VK_NEXT, ctrl);
  EXPECT_EQ(state.topRecord, 500);
  press(VK_UP);  // the rows fill from the top again
  EXPECT_EQ(state.topRecord, 499);
  EXPECT_TRUE(contains(lineAt(rowY(1)), "Kenny"));
  press(VK_HOME, ctrl);
  EXPECT_EQ(state.topRecord, 1);
  EXPECT_TRUE(contains(topRow(), "Homer"));
}

TEST_F(GridTest, ResizeKeepsTheTopRecord) {
  open(testTable());
  press(VK_END, ctrl);
  for (int i = 1; i < state.linesPerPage; ++i) press(VK_UP);
  ASSERT_EQ(state.bottomRecord, 500);
  const int32_t top = state.topRecord;
  press(VK_DOWN);  // at the end: nothing, but the cursor went to the bottom row to see that
  platform_test::resizeClient(state.mainWindow, 600, 400);
  EXPECT_EQ(state.topRecord, top);
  EXPECT_TRUE(contains(topRow(), firstName(top)));
}

TEST_F(GridTest, FilteredGridShowsAndWalksOnlyTheRecordsThatMeetIt) {
  std::vector<DbfRecord> records;
  for (int i = 1; i <= 60; ++i) records.push_back({{"name " + std::to_string(i)}});
  openWritten("filtered", {{"NAME", 'C', 12, 0}}, records);
  std::strcpy(state.filterFieldName, "NAME");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "name 1");  // partial: name 1 and name 10 to name 19
  state.filterOperator = 0;
  ASSERT_EQ(applyFilter(), 1);
  refreshAfterOpen(state.mainWindow);
  EXPECT_EQ(state.firstRecord, 1);
  EXPECT_EQ(state.lastRecord, 19);
  EXPECT_EQ(topRow(), "name 1      ");
  EXPECT_EQ(lineAt(rowY(1)), "name 10     ");
  EXPECT_EQ(lineAt(rowY(10)), "name 19     ");
  EXPECT_EQ(lineAt(rowY(11)), "");
  press(VK_DOWN);  // the last record that meets the filter is shown: nothing
  EXPECT_EQ(state.topRecord, 1);
  press(VK_END, ctrl);
  EXPECT_EQ(topRow(), "name 19     ");
  press(VK_UP);
  EXPECT_EQ(topRow(), "name 18     ");
  EXPECT_EQ(lineAt(rowY(1)), "name 19     ");
  press(VK_HOME, ctrl);
  EXPECT_EQ(lineAt(rowY(1)), "name 10     ");
}

TEST_F(GridTest, ColumnKeysMoveByColumnAndScreen) {
  open(testTable());
  press(VK_LEFT);  // at the first column: nothing
  EXPECT_EQ(state.firstColumn, 1);
  press(VK_RIGHT);
  EXPECT_EQ(state.firstColumn, 2);
  EXPECT_EQ(headerLine().rfind("LAST STREET", 0), 0u) << headerLine();
  EXPECT_TRUE(contains(topRow(), "Simpson"));
  EXPECT_FALSE(contains(topRow(), "Homer"));
  press(VK_LEFT);
  EXPECT_EQ(state.firstColumn, 1);
  EXPECT_EQ(headerLine().rfind("FIRST", 0), 0u);

  const int16_t last = state.lastColumn;
  press(VK_NEXT);  // a screen of columns to the right: the last one placed comes first
  EXPECT_EQ(state.firstColumn, last);
  press(VK_PRIOR);
  EXPECT_EQ(state.firstColumn, 1);

  press(VK_END);  // the last field first
  EXPECT_EQ(state.firstColumn, 11);
  EXPECT_EQ(headerLine(), "NOTES");
  EXPECT_TRUE(contains(topRow(), "This is a test for record 1"));
  press(VK_RIGHT);  // at the last field: nothing
  EXPECT_EQ(state.firstColumn, 11);
  press(VK_HOME);
  EXPECT_EQ(state.firstColumn, 1);
  EXPECT_EQ(headerLine().rfind("FIRST", 0), 0u);

  platform_test::dragScrollThumb(state.mainWindow, SB_HORZ, 5);  // the thumb names the column
  EXPECT_EQ(state.firstColumn, 5);
  EXPECT_EQ(headerLine().rfind("STATE ZIP", 0), 0u) << headerLine();
  EXPECT_EQ(platform_test::shownScrollPos(state.mainWindow, SB_HORZ), 5);
}

TEST_F(GridTest, SmallTableShowsNoScrollBarsAndKeysDoNothing) {
  openWritten("small", {{"CODE", 'C', 6, 0}, {"QTY", 'N', 5, 0}},
              {{{"AA", "1"}}, {{"BB", "2"}}, {{"CC", "3"}}});
  EXPECT_FALSE(platform_test::scrollBarShown(state.mainWindow, SB_VERT));
  EXPECT_FALSE(platform_test::scrollBarShown(state.mainWindow, SB_HORZ));
  const std::vector<std::string> before = shownLines();
  for (WPARAM key : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) {
    press(key);
    EXPECT_EQ(shownLines(), before) << key;
  }
  EXPECT_EQ(state.topRecord, 1);
  EXPECT_EQ(state.bottomRecord, 3);
  EXPECT_EQ(lineAt(rowY(3)), "");  // rows below the last record stay empty
}

TEST_F(GridTest, ALastColumnCutAtTheRightEdgeCanBeBroughtIntoView) {
  openWritten("cutlast", {{"A", 'C', 30, 0}, {"B", 'C', 20, 0}}, {{{"a value", "b value that ends here"}}});
  // The last column starts inside the window and ends outside it.
  platform_test::resizeClient(state.mainWindow, columns()[2].xStart + 10 * state.columnUnit, 480);
  ASSERT_EQ(state.lastColumn, 2);
  EXPECT_TRUE(platform_test::scrollBarShown(state.mainWindow, SB_HORZ));
  for (WPARAM key : {VK_RIGHT, VK_END, VK_NEXT}) {
    press(VK_HOME);
    ASSERT_EQ(state.firstColumn, 1);
    press(key);
    EXPECT_EQ(state.firstColumn, 2) << key;
    EXPECT_EQ(headerLine(), "B") << key;
    EXPECT_EQ(topRow(), "b value that ends he") << key;
    press(VK_RIGHT);  // the last field is first and whole: nothing more to the right
    EXPECT_EQ(state.firstColumn, 2) << key;
  }
  press(VK_LEFT);
  EXPECT_EQ(state.firstColumn, 1);
}

TEST_F(GridTest, EmptyTableShowsItsHeaderAndMovesNowhere) {
  open(std::string(VANTORIX_FIXTURES_DIR) + "/empty.dbf");
  EXPECT_EQ(headerLine(), "CODE QTY");
  EXPECT_EQ(topRow(), "");
  platform_test::clearShownModals();
  for (WPARAM key : {VK_DOWN, VK_UP}) press(key);
  press(VK_END, ctrl);
  press(VK_NEXT, ctrl);
  EXPECT_TRUE(platform_test::shownModals().empty());  // no engine message
  EXPECT_EQ(topRow(), "");
}

TEST_F(GridTest, HiddenColumnsArePassedOver) {
  open(testTable());
  columns()[2].hidden = 1;
  columns()[3].hidden = 1;
  placeColumns(PlaceMode::refill);
  SendMessage(state.mainWindow, WM_SIZE, 0, 0);
  EXPECT_EQ(headerLine().rfind("FIRST CITY STATE", 0), 0u) << headerLine();
  press(VK_RIGHT);
  EXPECT_EQ(state.firstColumn, 4);
  EXPECT_EQ(headerLine().rfind("CITY STATE", 0), 0u) << headerLine();
  press(VK_LEFT);  // column 1 comes back, columns 2 and 3 stay hidden
  EXPECT_EQ(state.firstColumn, 1);
  EXPECT_EQ(headerLine().rfind("FIRST CITY", 0), 0u) << headerLine();
}

TEST_F(GridTest, TextPerFieldType) {
  platform_test::resizeClient(state.mainWindow, 1400, 480);  // every column fits
  open(bigTable);
  // ID N 6, NAME C 30, CITY C 20, AMOUNT N 12,2, DUE D 8, PAID L 1, NOTE M 10.
  const std::string row = topRow();
  EXPECT_TRUE(contains(row, "Novak, Fatima 7919")) << row;
  EXPECT_TRUE(contains(row, "-8952.71")) << row;
  EXPECT_TRUE(contains(row, "01/24/81")) << row;  // 19810124 through MM/DD/YY
  EXPECT_TRUE(contains(row, "memo")) << row;

  // Numbers end at the column's width in character units (decimals not counted), 2 pixels on.
  HDC dc = GetDC(state.mainWindow);
  for (const auto& run : platform_test::shownTextRuns(state.mainWindow)) {
    if (run.y != state.yFirstRow || !contains(run.text, "-8952.71")) continue;
    const int width = GetTextExtent(dc, run.text.c_str(), static_cast<int>(run.text.size())).cx;
    EXPECT_EQ(run.x + width, columns()[4].screenX + state.columnUnit * 12 + 2);
  }
  // A name longer than its field widens the column to the name.
  const int nameWidth = GetTextExtent(dc, "PAID", 4).cx;
  const int gap = GetTextExtent(dc, "XX", 2).cx;
  ReleaseDC(state.mainWindow, dc);
  EXPECT_EQ(columns()[6].xStart - columns()[5].xStart, state.columnUnit * 8 + gap + 2);
  EXPECT_EQ(columns()[7].xStart - columns()[6].xStart, nameWidth + gap + 2);
}

TEST_F(GridTest, DateNarrowerThanEightShowsBlank) {
  // A date field is shown as 8 characters whatever its width; this one has 3, which hold no
  // date, and ends the record: nothing beyond its bytes is read.
  openWritten("narrowdate", {{"CODE", 'C', 4, 0}, {"WHEN", 'D', 3, 0}}, {{{"AB", "199"}}});
  EXPECT_TRUE(contains(topRow(), "AB")) << topRow();
  EXPECT_TRUE(contains(topRow(), "  /  /  ")) << topRow();
  EXPECT_FALSE(contains(topRow(), "9")) << topRow();
}

TEST_F(GridTest, TablesBeyond65535RecordsBrowseToTheLastRecord) {
  constexpr int count = 100000;
  std::vector<DbfRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back({{std::to_string(i)}});
  openWritten("many", {{"NUMBER", 'N', 6, 0}}, records);
  EXPECT_EQ(state.lastRecord, count);
  int minimum = 0;
  int maximum = 0;
  std::tie(minimum, maximum) = platform_test::shownScrollRange(state.mainWindow, SB_VERT);
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, count - state.linesPerPage);

  press(VK_END, ctrl);
  EXPECT_EQ(state.topRecord, count);
  EXPECT_TRUE(contains(topRow(), "100000"));
  EXPECT_EQ(platform_test::shownScrollPos(state.mainWindow, SB_VERT), maximum);
  press(VK_UP);
  EXPECT_EQ(state.topRecord, count - 1);
  EXPECT_TRUE(contains(lineAt(rowY(1)), "100000"));

  platform_test::dragScrollThumb(state.mainWindow, SB_VERT, 70000);
  EXPECT_EQ(state.topRecord, 70000);
  EXPECT_TRUE(contains(topRow(), "70000"));
  press(VK_DOWN);
  EXPECT_EQ(state.topRecord, 70001);
  EXPECT_EQ(platform_test::shownScrollPos(state.mainWindow, SB_VERT), 70000);
}

TEST_F(GridTest, AfterAResizeTheColumnsFromTheFirstShownFillTheWindow) {
  // big.dbf: ID, NAME, CITY, AMOUNT, DUE, PAID, NOTE; all of them fit 1200 pixels.
  platform_test::resizeClient(state.mainWindow, 600, 400);
  open(bigTable);
  press(VK_RIGHT);
  ASSERT_EQ(state.firstColumn, 2);
  platform_test::resizeClient(state.mainWindow, 1200, 760);
  EXPECT_EQ(state.firstColumn, 2);
  EXPECT_EQ(headerLine(), "NAME CITY AMOUNT DUE PAID NOTE");
  // ID is out of view on the left: the bar brings it back.
  EXPECT_TRUE(platform_test::scrollBarShown(state.mainWindow, SB_HORZ));

  // Shrunk again, the columns from the first one shown fill the narrower window.
  platform_test::resizeClient(state.mainWindow, 600, 400);
  EXPECT_EQ(headerLine().rfind("NAME CITY", 0), 0u) << headerLine();
  EXPECT_TRUE(platform_test::scrollBarShown(state.mainWindow, SB_HORZ));
  platform_test::resizeClient(state.mainWindow, 1200, 760);
  press(VK_LEFT);
  EXPECT_EQ(headerLine(), "ID NAME CITY AMOUNT DUE PAID NOTE");
}

TEST_F(GridTest, TheThumbAtTheBottomShowsTheLastRecord) {
  constexpr int count = 3000;
  std::vector<DbfRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back({{std::to_string(i)}});
  openWritten("thumbend", {{"NUMBER", 'N', 6, 0}}, records);
  const int maximum = platform_test::shownScrollRange(state.mainWindow, SB_VERT).second;
  platform_test::dragScrollThumb(state.mainWindow, SB_VERT, maximum);
  EXPECT_EQ(state.bottomRecord, count);
  EXPECT_EQ(state.topRecord, count - state.linesPerPage + 1);
  EXPECT_TRUE(contains(lineAt(rowY(state.linesPerPage - 1)), "3000")) << lineAt(rowY(state.linesPerPage - 1));
  platform_test::dragScrollThumb(state.mainWindow, SB_VERT, maximum / 2);  // inside the range: as before
  EXPECT_EQ(state.topRecord, maximum / 2);
}

TEST_F(GridTest, WithAFilterOnEveryScrollBarRequestShowsFullPagesThatMeetIt) {
  // A window of a few rows; 13 of test.dbf's 500 records are in CA.
  platform_test::resizeClient(state.mainWindow, 640, 10 * state.lineHeight);
  open(testTable());
  ASSERT_GE(state.linesPerPage, 3);
  ASSERT_LT(state.linesPerPage, 7);
  std::strcpy(state.filterFieldName, "STATE");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "ca");
  state.filterOperator = 0;
  ASSERT_EQ(applyFilter(), 1);
  refreshAfterOpen(state.mainWindow);
  press(VK_RIGHT);
  press(VK_RIGHT);
  press(VK_RIGHT);
  press(VK_RIGHT);  // STATE is the first column shown
  ASSERT_EQ(headerLine().rfind("STATE", 0), 0u) << headerLine();
  const int maximum = platform_test::shownScrollRange(state.mainWindow, SB_VERT).second;
  struct Request {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Request> requests = {
      {"thumb halfway", [&] { platform_test::dragScrollThumb(state.mainWindow, SB_VERT, maximum / 2); }},
      {"trough above the thumb", [] { platform_test::clickScrollBar(state.mainWindow, SB_VERT, SB_PAGEUP); }},
      {"Up", [] { press(VK_UP); }},
      {"thumb to the bottom", [&] { platform_test::dragScrollThumb(state.mainWindow, SB_VERT, maximum); }},
      {"trough below the thumb",
       [] { platform_test::clickScrollBar(state.mainWindow, SB_VERT, SB_PAGEDOWN); }},
      {"thumb near the top", [] { platform_test::dragScrollThumb(state.mainWindow, SB_VERT, 3); }},
      {"trough below the thumb again",
       [] { platform_test::clickScrollBar(state.mainWindow, SB_VERT, SB_PAGEDOWN); }},
      {"Down", [] { press(VK_DOWN); }},
      // Pages from the second record on end short of the last one for any page of 3 to 6
      // rows: the last page must still be full.
      {"trough below the thumb to the end",
       [] {
         press(VK_HOME, ctrl);
         press(VK_DOWN);
         for (int i = 0; i < 6; ++i) platform_test::clickScrollBar(state.mainWindow, SB_VERT, SB_PAGEDOWN);
       }},
      {"Up after that", [] { press(VK_UP); }},
  };
  for (const Request& request : requests) {
    request.act();
    for (int row = 0; row < state.linesPerPage; ++row)
      EXPECT_EQ(lineAt(rowY(row)).rfind("CA ", 0), 0u)
          << request.what << ", row " << row << ": " << lineAt(rowY(row));
  }
}

// Where two images of the same size differ: "left,top-right,bottom", or "" when they agree.
std::string differences(const platform_test::Bitmap& a, const platform_test::Bitmap& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  int left = a.width, top = a.height, right = -1, bottom = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return "";
  return std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
         std::to_string(bottom);
}

// One scroll request as the keys and scroll bars send it.
struct Scroll {
  UINT message;
  WPARAM code;
};
const std::vector<Scroll> lineScrolls = {{WM_VSCROLL, SB_LINEUP},
                                         {WM_VSCROLL, SB_LINEDOWN},
                                         {WM_HSCROLL, SB_LINELEFT},
                                         {WM_HSCROLL, SB_LINERIGHT}};
// Every sideways request the keys send, and the record lines.
const std::vector<Scroll> columnScrolls = {{WM_HSCROLL, SB_LINELEFT}, {WM_HSCROLL, SB_LINERIGHT},
                                           {WM_HSCROLL, SB_PAGELEFT}, {WM_HSCROLL, SB_PAGERIGHT},
                                           {WM_HSCROLL, SB_TOP},      {WM_HSCROLL, SB_BOTTOM},
                                           {WM_VSCROLL, SB_LINEUP},   {WM_VSCROLL, SB_LINEDOWN}};

// After a scroll the window must equal a full repaint of the same top record and first
// column, and the repaint must find the grid's bookkeeping as the scroll left it.
void checkScrollAgainstRepaint(const Scroll& scroll, const std::string& step) {
  SendMessage(state.mainWindow, scroll.message, scroll.code, 0);
  const platform_test::Bitmap scrolled = platform_test::grabClient(state.mainWindow);
  const int32_t top = state.topRecord;
  const int32_t bottom = state.bottomRecord;
  const int16_t shown = state.linesShown;
  const int16_t first = state.firstColumn;

  browser_harness::repaintAll();
  EXPECT_EQ(state.topRecord, top) << step;
  EXPECT_EQ(state.bottomRecord, bottom) << step;
  EXPECT_EQ(state.linesShown, shown) << step;
  EXPECT_EQ(state.firstColumn, first) << step;
  EXPECT_EQ(differences(platform_test::grabClient(state.mainWindow), scrolled), "")
      << step << (scroll.message == WM_VSCROLL ? " rows" : " columns") << " code " << scroll.code << " top "
      << top << " first column " << first;
}

// Runs `steps` random scrolls from `moves`, leaning towards down and right (the odd codes of
// the line and page requests) so that the walk reaches far from the start, each checked
// against a full repaint. Answers the highest bottom record the walk reached.
int32_t checkRandomScrolls(int steps, unsigned seed, const std::vector<Scroll>& moves = lineScrolls) {
  int32_t highestBottom = 0;
  std::mt19937 random(seed);
  for (int step = 0; step < steps; ++step) {
    Scroll scroll = moves[random() % moves.size()];
    if (scroll.code <= SB_PAGEDOWN && random() % 3 != 0) scroll.code |= 1;
    checkScrollAgainstRepaint(scroll, "step " + std::to_string(step));
    highestBottom = std::max(highestBottom, state.bottomRecord);
    if (::testing::Test::HasFailure()) break;
  }
  return highestBottom;
}

// A notch of the wheel is three records, as the scroll bar's arrow three times; with Shift it
// is a column. The screen is what a full repaint shows.
TEST_F(GridTest, TheWheelScrollsRecordsAndWithShiftColumns) {
  open(testTable());
  const auto repaintShowsTheSame = [] {
    const platform_test::Bitmap wheeled = platform_test::grabClient(state.mainWindow);
    browser_harness::repaintAll();
    return differences(platform_test::grabClient(state.mainWindow), wheeled);
  };
  platform_test::turnWheel(state.mainWindow, 1);
  EXPECT_EQ(state.topRecord, 4);
  EXPECT_TRUE(contains(topRow(), firstName(4))) << topRow();
  EXPECT_EQ(repaintShowsTheSame(), "");
  platform_test::turnWheel(state.mainWindow, 2);
  EXPECT_EQ(state.topRecord, 10);
  platform_test::turnWheel(state.mainWindow, -1);
  EXPECT_EQ(state.topRecord, 7);
  EXPECT_EQ(platform_test::shownScrollPos(state.mainWindow, SB_VERT), 7);
  platform_test::turnWheel(state.mainWindow, -5);  // stops at the top
  EXPECT_EQ(state.topRecord, 1);

  platform_test::turnWheel(state.mainWindow, 1, {.shift = true});
  EXPECT_EQ(state.firstColumn, 2);
  EXPECT_EQ(state.topRecord, 1);
  EXPECT_EQ(repaintShowsTheSame(), "");
  platform_test::turnWheel(state.mainWindow, -1, {.shift = true});
  EXPECT_EQ(state.firstColumn, 1);
}

TEST_F(GridTest, IncrementalPaintingEqualsAFullRepaint) {
  open(testTable());
  checkRandomScrolls(150, 20261222);
}

// Deleted records carry a "*" in the margin, and memo fields show "MEMO" when the record names a
// memo block and "memo" otherwise; both stay as a full repaint draws them after every scroll.
TEST_F(GridTest, DeletedMarksAndMemoCellsSurviveEveryScroll) {
  std::vector<DbfRecord> records;
  for (int i = 1; i <= 70; ++i) {
    const std::string n = std::to_string(i);
    records.push_back({{"name " + n, i % 4 == 0 ? "3" : "", "town " + n, "wide " + n}, i % 3 == 0});
  }
  openWritten("deleted",
              {{"NAME", 'C', 30, 0}, {"NOTE", 'M', 10, 0}, {"CITY", 'C', 30, 0}, {"WIDE", 'C', 60, 0}},
              records);
  const auto markAt = [](int row) {
    for (const auto& run : platform_test::shownTextRuns(state.mainWindow))
      if (run.y == rowY(row) && run.x < state.leftMargin) return run.text;
    return std::string();
  };
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(markAt(row), (row + 1) % 3 == 0 ? "*" : "") << row;
    EXPECT_TRUE(contains(lineAt(rowY(row)), (row + 1) % 4 == 0 ? "MEMO" : "memo")) << lineAt(rowY(row));
  }
  EXPECT_GE(checkRandomScrolls(150, 20261223, columnScrolls), 40);
}

// Ctrl+C puts the rows on the screen on the clipboard, the names of the columns not hidden
// first, tab-separated, in the table's code page decoded.
TEST_F(GridTest, CtrlCCopiesTheRowsOnTheScreen) {
  std::vector<DbfRecord> records;
  for (int i = 1; i <= 60; ++i) {
    const std::string n = std::to_string(i);
    records.push_back({{"M\x81ller " + n, i == 2 ? "7" : "", "  12.50", "20261222", "a\tb"}});
  }
  chooseCodePage("850");
  openWritten("copy850",
              {{"NAME", 'C', 12, 0},
               {"NOTE", 'M', 10, 0},
               {"AMOUNT", 'N', 7, 2},
               {"DUE", 'D', 8, 0},
               {"TAB", 'C', 3, 0}},
              records);
  chooseCodePage("");
  browser_harness::runMessages();
  SendMessage(state.mainWindow, WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessage(state.mainWindow, WM_HSCROLL, SB_LINERIGHT, 0);  // columns off the screen are copied too
  platform_test::pressKey(state.mainWindow, 'C', {.control = true});
  browser_harness::runMessages();
  std::string expected = "NAME\tNOTE\tAMOUNT\tDUE\tTAB\n";
  for (int32_t n = state.topRecord; n <= state.bottomRecord; ++n)
    expected +=
        "M\xC3\xBCller " + std::to_string(n) + "\t" + (n == 2 ? "MEMO" : "memo") + "\t12.50\t12/22/26\ta b\n";
  EXPECT_EQ(state.topRecord, 2);
  EXPECT_EQ(platform_test::clipboardText(), expected);
  EXPECT_EQ(BrowseCursor::recNo(), state.topRecord);

  columns()[2].hidden = 1;  // as the Hide dialog leaves it
  platform_test::pressKey(state.mainWindow, 'C', {.control = true});
  browser_harness::runMessages();
  EXPECT_EQ(platform_test::clipboardText().substr(0, 23), "NAME\tAMOUNT\tDUE\tTAB\nM\xC3\xBC");
}

// A table a little longer than the window, walked to both ends, with the structure window
// over part of the grid, so that the rows next to it are drawn again after each line; the
// window where it opens, far down the screen and above it, so that the rows it asks for pass
// the grid's rows.
TEST_F(GridTest, IncrementalPaintingWithTheStructureWindowOpen) {
  std::vector<DbfRecord> records;
  for (int i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    records.push_back({{"first " + n, "second " + n, "third " + n, "fourth " + n}});
  }
  openWritten("walk", {{"A", 'C', 30, 0}, {"B", 'C', 30, 0}, {"C", 'C', 30, 0}, {"D", 'C', 30, 0}}, records);
  for (const int y : {state.yFirstRow + 64, 2000, -1000}) {
    SCOPED_TRACE("structure window at y " + std::to_string(y));
    state.structWindow =
        CreateWindow("FileStructChild", "", WS_POPUP | WS_VISIBLE | WS_CAPTION, state.clientWidth / 4, y, 349,
                     111, state.mainWindow, nullptr, appInstance, nullptr);
    ASSERT_NE(state.structWindow, nullptr);
    SendMessage(state.mainWindow, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(checkRandomScrolls(120, 7), 40);  // the walk reached the end of the order
    DestroyWindow(state.structWindow);
    EXPECT_EQ(state.structWindow, nullptr);
  }
}

// Sideways scrolls in windows of several widths over tables of narrow and very wide columns:
// pages and jumps as well as lines, each checked against a full repaint, and the key
// sequences that once left a stale screen.
TEST_F(GridTest, SidewaysScrollingEqualsAFullRepaintForEveryWidth) {
  std::vector<DbfRecord> wideRecords;
  for (int i = 1; i <= 30; ++i) {
    const std::string n = std::to_string(i);
    wideRecords.push_back(
        {{"wide " + n + std::string(240, '.') + "end", "n" + n, "middle " + n, "last " + n}});
  }
  const std::string wide = browser_harness::writeTable(
      "widecolumns", {{"WIDE", 'C', 254, 0}, {"N", 'C', 3, 0}, {"MID", 'C', 40, 0}, {"TAIL", 'C', 12, 0}},
      wideRecords);
  written_.push_back(wide);
  const std::vector<Scroll> right = {{WM_HSCROLL, SB_LINERIGHT}};
  const std::vector<Scroll> pageRight = {{WM_HSCROLL, SB_PAGERIGHT}};
  const Scroll home{WM_HSCROLL, SB_TOP};
  struct Case {
    const std::string* table;
    int width;
    std::vector<Scroll> keys;  // pressed first, each checked
  };
  const std::vector<Case> cases = {
      {&testTable(), 300, {right[0], right[0], pageRight[0], pageRight[0], pageRight[0]}},
      {&testTable(), 460, {pageRight[0], pageRight[0], right[0], pageRight[0]}},
      {&testTable(), 640, {pageRight[0], pageRight[0]}},
      {&testTable(), 1000, {pageRight[0], right[0]}},
      {&wide, 300, {home, right[0], pageRight[0], pageRight[0]}},
      {&wide, 640, {home, right[0], pageRight[0]}},
      {&wide, 2200, {pageRight[0], right[0], pageRight[0]}},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    browser_harness::stopBrowser();
    browser_harness::startBrowser(c.width, 480);
    open(*c.table);
    const std::string name = (c.table == &wide ? "wide columns" : "test.dbf") + std::string(" at ") +
                             std::to_string(c.width) + " pixels";
    for (size_t k = 0; k < c.keys.size(); ++k)
      checkScrollAgainstRepaint(c.keys[k], name + ", key " + std::to_string(k));
    checkRandomScrolls(60, seed++, columnScrolls);
    if (HasFailure()) FAIL() << name;
  }
}

}  // namespace

namespace {

// A Visual FoxPro table python3-dbf wrote: integer, currency, double and datetime columns, a
// blob, and in record 2 a null name.
TEST_F(GridTest, VisualFoxProValuesShowAsTheirWriterMeantThem) {
  platform_test::resizeClient(state.mainWindow, 2400, 480);  // every column fits
  open(std::string(VANTORIX_FIXTURES_DIR) + "/families/dbf_vfp.dbf");
  const std::string row = topRow();
  for (const char* shown : {"Widget", "42", "12345.6789", "2.5", "03/04/21 13:45:30", "<48 bytes>"})
    EXPECT_TRUE(contains(row, shown)) << shown << " in " << row;
  // The currency stands right-aligned in its column, as a decimal number does.
  HDC dc = GetDC(state.mainWindow);
  bool found = false;
  for (const auto& run : platform_test::shownTextRuns(state.mainWindow)) {
    if (run.y != state.yFirstRow || !contains(run.text, "12345.6789")) continue;
    const int width = GetTextExtent(dc, run.text.c_str(), static_cast<int>(run.text.size())).cx;
    EXPECT_EQ(run.x + width, columns()[3].screenX + state.columnUnit * columns()[3].width + 2);
    found = true;
  }
  ReleaseDC(state.mainWindow, dc);
  EXPECT_TRUE(found);
  // The null name of record 2 is a blank cell; its number is there.
  bool numberShown = false;
  for (const auto& run : platform_test::shownTextRuns(state.mainWindow)) {
    if (run.y != state.yFirstRow + state.lineHeight) continue;
    if (run.x == columns()[1].screenX) {
      EXPECT_EQ(run.text.find_first_not_of(' '), std::string::npos) << run.text;
    }
    numberShown = numberShown || contains(run.text, "-7");
  }
  EXPECT_TRUE(numberShown);
}

}  // namespace
