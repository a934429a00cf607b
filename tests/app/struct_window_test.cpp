// The structure window as the user sees it: its rows read back from the window's text, moved by
// the keys and the scroll bar, following the main window, and checked against a full repaint
// pixel for pixel after every move; and the File Info box.
#include "app/struct_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/platform/program.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/status_line.h"
#include "app/view_dialogs.h"
#include "tests/support/browser_harness.h"

namespace {

using vx::test::DbfField;
using vx::test::DbfRecord;

const std::string bigTable = std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf";
const std::string testTable = std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf";

HWND structWindow() { return state.structWindow; }

// The runs of one line of the window, left to right, joined by "|".
std::string lineAt(int y) {
  std::string line;
  for (const auto& run : platform_test::shownTextRuns(structWindow())) {
    if (run.y != y) continue;
    if (!line.empty()) line += '|';
    line += run.text;
  }
  return line;
}

// The rows under the headings, top to bottom; an empty row ends the list.
std::vector<std::string> shownRows() {
  std::vector<std::string> rows;
  for (int row = 0; row < structView.visibleRows; ++row) {
    const std::string line = lineAt(structView.yTopRow + row * structView.structLineHeight);
    if (line.empty()) break;
    rows.push_back(line);
  }
  return rows;
}

// The expected text of a row: marker, number, name, type, width and, when shown, decimals.
std::string row(int n, const char* name, char type, int width, int decimals = -1, bool hidden = false) {
  char text[80];
  std::snprintf(text, sizeof text, "%c|%03d|%-10s|   %c|    %04d", hidden ? '\xBB' : ' ', n, name, type,
                width);
  std::string line = text;
  if (decimals >= 0) {
    std::snprintf(text, sizeof text, "|  %02d", decimals);
    line += text;
  }
  return line;
}

std::string caption() { return platform_test::shownTitle(structWindow()); }

void pressInStructWindow(WPARAM key) {
  platform_test::pressKey(structWindow(), key);
  browser_harness::runMessages();
}

// Paints headings and rows afresh, as an exposure does.
platform_test::Bitmap fullRepaint() {
  InvalidateRect(structWindow(), nullptr, 1);
  UpdateWindow(structWindow());
  return platform_test::grabClient(structWindow());
}

class StructWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { browser_harness::startBrowser(640, 480); }
  void TearDown() override {
    browser_harness::stopBrowser();
    for (const std::string& path : written_) std::remove(path.c_str());
  }
  void open(const std::string& path) {
    ASSERT_TRUE(browser_harness::openByDialog(path));
    platform_test::pressKey(state.mainWindow, VK_F4);
    browser_harness::runMessages();
    ASSERT_NE(structWindow(), nullptr);
  }
  void openWritten(const std::string& name, const std::vector<DbfField>& fields,
                   const std::vector<DbfRecord>& records) {
    written_.push_back(browser_harness::writeTable(name, fields, records));
    open(written_.back());
  }
  // After a move: the rows shown, the fields on the top and the bottom row, the scroll box,
  // and the same pixels as a full repaint at the same place.
  void expectShown(const std::vector<std::string>& rows, int first, int last, int scrollPos) {
    EXPECT_EQ(shownRows(), rows);
    EXPECT_EQ(structView.firstShown, first);
    EXPECT_EQ(structView.lastShown, last);
    EXPECT_EQ(platform_test::shownScrollPos(structWindow(), SB_VERT), scrollPos);
    const platform_test::Bitmap moved = platform_test::grabClient(structWindow());
    EXPECT_TRUE(fullRepaint() == moved) << "the moved rows differ from a full repaint";
    EXPECT_EQ(shownRows(), rows);
  }
  std::vector<std::string> written_;
};

// Every row of the list, read as the window scrolls down one line at a time.
std::vector<std::string> everyRow() {
  std::vector<std::string> rows = shownRows();
  while (structView.lastShown < state.fieldCount) {
    pressInStructWindow(VK_DOWN);
    const std::vector<std::string> now = shownRows();
    if (now.empty()) break;
    rows.push_back(now.back());
  }
  return rows;
}

TEST_F(StructWindowTest, ShowsEveryFieldOfTheFixtures) {
  struct Case {
    std::string path;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {bigTable,
       {row(1, "ID", 'N', 6, 0), row(2, "NAME", 'C', 30), row(3, "CITY", 'C', 20),
        row(4, "AMOUNT", 'N', 12, 2), row(5, "DUE", 'D', 8), row(6, "PAID", 'L', 1),
        row(7, "NOTE", 'M', 10)}},
      {testTable,
       {row(1, "FIRST", 'C', 20), row(2, "LAST", 'C', 20), row(3, "STREET", 'C', 30), row(4, "CITY", 'C', 30),
        row(5, "STATE", 'C', 2), row(6, "ZIP", 'C', 10), row(7, "HIREDATE", 'D', 8),
        row(8, "MARRIED", 'L', 1), row(9, "AGE", 'N', 2, 0), row(10, "SALARY", 'N', 6, 0),
        row(11, "NOTES", 'C', 70)}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    open(test.path);
    EXPECT_EQ(caption(), "File Structure for " + test.path);
    EXPECT_EQ(everyRow(), test.rows);
    SendMessage(structWindow(), WM_CLOSE, 0, 0);
  }
}

// Each heading is followed by the next after its width, the width of "XX" and 2 pixels; under
// it, the fewest dashes that reach as far as the word.
TEST_F(StructWindowTest, HeadingsAndTheirDashes) {
  open(bigTable);
  HDC dc = GetDC(structWindow());
  const auto width = [dc](const std::string& text) {
    return GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())).cx;
  };
  int x = 2 * width("X");
  const char* words[] = {"No.", "FIELD NAME", "TYPE", "WIDTH", "DEC"};
  std::vector<platform_test::TextRun> headings, dashes;
  for (const auto& run : platform_test::shownTextRuns(structWindow())) {
    if (run.y == structView.yHeaderRow) headings.push_back(run);
    if (run.y == structView.yHeaderRow + structView.structLineHeight) dashes.push_back(run);
  }
  ASSERT_EQ(headings.size(), 5u);
  ASSERT_EQ(dashes.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(words[i]);
    EXPECT_EQ(headings[i].text, words[i]);
    EXPECT_EQ(headings[i].x, x);
    EXPECT_EQ(structView.columnX[i], x);
    EXPECT_EQ(dashes[i].x, x);
    const std::string run = dashes[i].text;
    EXPECT_EQ(run, std::string(run.size(), '-'));
    EXPECT_GE(width(run), width(words[i]));
    EXPECT_LT(width(run.substr(1)), width(words[i]));
    x += width(words[i]) + width("XX") + 2;
  }
  ReleaseDC(structWindow(), dc);
  // The marker stands left of the numbers.
  int markerX = x;
  for (const auto& run : platform_test::shownTextRuns(structWindow())) {
    if (run.y == structView.yTopRow) markerX = std::min(markerX, run.x);
  }
  EXPECT_EQ(markerX, structView.columnX[0] - state.columnUnit - 4);

  // White text on the class's violet: every pixel is one of them or a blend of the two.
  const platform_test::Bitmap image = platform_test::grabClient(structWindow());
  EXPECT_EQ(image.at(0, 0), RGB(128, 0, 255));
  bool white = false, other = false;
  for (const COLORREF pixel : image.pixels) {
    white = white || pixel == RGB(255, 255, 255);
    const int red = pixel & 0xFF;
    const int blue = (pixel >> 16) & 0xFF;
    other = other || blue != 255 || red < 128;
  }
  EXPECT_TRUE(white);
  EXPECT_FALSE(other);
}

// test.dbf has 11 fields; the window shows 4 of them at a time.
TEST_F(StructWindowTest, LineAndPageMovesAtBothEnds) {
  open(testTable);
  ASSERT_EQ(structView.visibleRows, 4);
  int maximum = 0, minimum = 0;
  std::tie(minimum, maximum) = platform_test::shownScrollRange(structWindow(), SB_VERT);
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 8);
  const auto rows = [](int from, int to) {
    static const std::vector<std::string> all = {
        row(1, "FIRST", 'C', 20),     row(2, "LAST", 'C', 20),   row(3, "STREET", 'C', 30),
        row(4, "CITY", 'C', 30),      row(5, "STATE", 'C', 2),   row(6, "ZIP", 'C', 10),
        row(7, "HIREDATE", 'D', 8),   row(8, "MARRIED", 'L', 1), row(9, "AGE", 'N', 2, 0),
        row(10, "SALARY", 'N', 6, 0), row(11, "NOTES", 'C', 70)};
    return std::vector<std::string>(all.begin() + from - 1, all.begin() + to);
  };
  struct Step {
    WPARAM key;
    int first, last, scrollPos;
  };
  const std::vector<Step> steps = {
      {VK_UP, 1, 4, 1},                          // at the top: nothing
      {VK_PRIOR, 1, 4, 1},                       // at the top: nothing scrolled
      {VK_DOWN, 2, 5, 2},  {VK_NEXT, 5, 8, 5},   // the bottom field becomes the top one
      {VK_NEXT, 8, 11, 8}, {VK_NEXT, 8, 11, 8},  // at the end: nothing
      {VK_DOWN, 8, 11, 8}, {VK_PRIOR, 5, 8, 5},
      {VK_PRIOR, 2, 5, 2}, {VK_PRIOR, 1, 4, 1},   // stops at the first field
      {VK_END, 11, 11, 8},                        // the last field alone on the top row
      {VK_UP, 10, 11, 7},  {VK_DOWN, 10, 11, 7},  // the last field is shown: nothing
      {VK_HOME, 1, 4, 1},  {VK_UP, 1, 4, 1},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    pressInStructWindow(step.key);
    expectShown(rows(step.first, step.last), step.first, step.last, step.scrollPos);
  }
}

TEST_F(StructWindowTest, ThumbTrackingDoesNothingUntilTheBoxIsReleased) {
  open(testTable);
  const std::vector<std::string> before = shownRows();
  SendMessage(structWindow(), WM_VSCROLL, SB_THUMBTRACK, 6);
  EXPECT_EQ(shownRows(), before);
  EXPECT_EQ(structView.firstShown, 1);
  platform_test::dragScrollThumb(structWindow(), SB_VERT, 6);
  expectShown({row(6, "ZIP", 'C', 10), row(7, "HIREDATE", 'D', 8), row(8, "MARRIED", 'L', 1),
               row(9, "AGE", 'N', 2, 0)},
              6, 9, 6);
}

// Fewer fields than rows: no scroll bar, and the keys still act as they do in a longer list.
TEST_F(StructWindowTest, ShortListShowsNoScrollBar) {
  openWritten("short", {{"CODE", 'C', 8, 0}, {"QTY", 'N', 5, 0}}, {{{"a", "1"}}});
  EXPECT_FALSE(platform_test::scrollBarShown(structWindow(), SB_VERT));
  const std::vector<std::string> both = {row(1, "CODE", 'C', 8), row(2, "QTY", 'N', 5, 0)};
  EXPECT_EQ(shownRows(), both);
  for (const WPARAM key : {VK_DOWN, VK_NEXT}) {
    pressInStructWindow(key);
    EXPECT_EQ(shownRows(), both);
  }
  pressInStructWindow(VK_END);
  EXPECT_EQ(shownRows(), std::vector<std::string>{row(2, "QTY", 'N', 5, 0)});
  pressInStructWindow(VK_HOME);
  EXPECT_EQ(shownRows(), both);
}

// The Hide (71) or Unhide (72) command with the dialog answered: the list's line is toggled
// and OK clicked.
void hideOrUnhide(WORD command, int line) {
  platform_test::answerNextModal([line](const platform_test::ModalInfo& info) {
    platform_test::toggleListItem(info.window, idHideList, line);
    platform_test::clickButton(info.window, idHideOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, command, 0);
  platform_test::pumpEvents();
}

// Hiding a column marks its field from the top of the list again; unhiding removes the mark.
// The marker is the window's own », also when the table's text is shown through another code
// page.
TEST_F(StructWindowTest, HiddenFieldsAreMarked) {
  open(bigTable);
  pressInStructWindow(VK_DOWN);
  hideOrUnhide(cmdHide, 2);  // CITY
  ASSERT_EQ(columns()[3].hidden, 1);
  EXPECT_EQ(shownRows(),
            (std::vector<std::string>{row(1, "ID", 'N', 6, 0), row(2, "NAME", 'C', 30),
                                      row(3, "CITY", 'C', 20, -1, true), row(4, "AMOUNT", 'N', 12, 2)}));
  EXPECT_EQ(platform_test::shownScrollPos(structWindow(), SB_VERT), 1);

  const platform_test::Bitmap windowsCharacters = fullRepaint();
  ASSERT_EQ(setCodePage("IBM850"), 1);
  const platform_test::Bitmap tableCharacters = fullRepaint();
  setCodePage("windows-1252");
  EXPECT_TRUE(windowsCharacters == tableCharacters) << "the marker changed with the code page";

  hideOrUnhide(cmdUnhide, 0);  // the only hidden field
  ASSERT_EQ(columns()[3].hidden, 0);
  EXPECT_EQ(shownRows()[2], row(3, "CITY", 'C', 20));
}

// The window opens once, follows a resize of the main window in place, and closes with its close
// box, when another file opens and when the file closes.
TEST_F(StructWindowTest, FollowsTheMainWindow) {
  openWritten(std::string(80, 'n'), {{"CODE", 'C', 8, 0}}, {{{"a"}}});
  const std::string expectedCaption = ("File Structure for " + written_.back()).substr(0, 79);
  EXPECT_EQ(caption(), expectedCaption);
  const std::vector<platform_test::ShownMenuItem> menu = platform_test::shownMenu(state.structMenu);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].text, "&Print...");

  HWND first = structWindow();
  platform_test::pressKey(state.mainWindow, VK_F4);
  browser_harness::runMessages();
  EXPECT_EQ(structWindow(), first);

  platform_test::closeByUser(structWindow());
  EXPECT_EQ(structWindow(), nullptr);
  EXPECT_EQ(state.structMenu, nullptr);

  // A resize of the main window repaints the list where it stands.
  open(bigTable);
  pressInStructWindow(VK_DOWN);
  const std::vector<std::string> rows = shownRows();
  // Painted over: only the main window's word brings the list back.
  HDC dc = GetDC(structWindow());
  RECT client;
  GetClientRect(structWindow(), &client);
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &client, "", 0, nullptr);
  ReleaseDC(structWindow(), dc);
  ASSERT_TRUE(shownRows().empty());
  platform_test::resizeClient(state.mainWindow, 600, 400);
  EXPECT_EQ(caption(), "File Structure for " + bigTable);
  EXPECT_EQ(structView.firstShown, 2);
  EXPECT_EQ(shownRows(), rows);

  ASSERT_TRUE(browser_harness::openByDialog(testTable));
  EXPECT_EQ(structWindow(), nullptr);

  platform_test::pressKey(state.mainWindow, VK_F4);
  browser_harness::runMessages();
  ASSERT_NE(structWindow(), nullptr);
  showNoFile();
  EXPECT_EQ(structWindow(), nullptr);
}

TEST_F(StructWindowTest, MovingTheWindowBringsBackTheIdleStatusLine) {
  open(bigTable);
  SendMessage(state.statusWindow, WM_MENUSELECT, cmdStructure, MAKELONG(MF_HILITE, 0));
  ASSERT_NE(statusEntry(), 0);
  RECT frame;
  GetWindowRect(structWindow(), &frame);
  MoveWindow(structWindow(), frame.left + 40, frame.top + 30, 349, 111, 1);
  platform_test::pumpEvents();
  EXPECT_EQ(statusEntry(), 0);
}

TEST_F(StructWindowTest, FileInfoShowsTheCountsWithFourDigits) {
  std::vector<DbfRecord> records(25, DbfRecord{{"a", "b", "c", "1", "2", "19991231", "T"}});
  openWritten("info",
              {{"A", 'C', 40, 0},
               {"B", 'C', 40, 0},
               {"C", 'C', 20, 0},
               {"D", 'N', 5, 0},
               {"E", 'N', 8, 2},
               {"F", 'D', 8, 0},
               {"G", 'L', 1, 0}},
              records);
  platform_test::clearShownModals();
  platform_test::pressKey(state.mainWindow, VK_F5);
  browser_harness::runMessages();
  const auto shown = platform_test::shownModals();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].messageBox);
  EXPECT_EQ(shown[0].caption, "Db File Information");
  EXPECT_EQ(shown[0].text,
            "# Records in File:\t0025\n# Fields  in File:\t0007\n    Record Length:\t0123 bytes\n"
            "          Version:\tdBase III (0x03)\n"
            "        Code Page:\tCP1252 (the default)");
  EXPECT_EQ(shown[0].style & 0xF0, MB_ICONINFORMATION);
  EXPECT_EQ(shown[0].owner, state.mainWindow);
}

}  // namespace
