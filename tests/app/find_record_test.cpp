// Find and Go to record on test.dbf, through the main window's commands: the records a find
// comes to, one after the other forward and back, checked against a direct reading of every
// field of the order's records; a find under a filter and in index order; the dialogs as the
// user works them; the mark on the matching cell; Go to in record and index order.
#include "app/find_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/file_pick.h"
#include "app/grid.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/status_line.h"
#include "app/table_code_page.h"
#include "tests/support/browser_harness.h"

namespace {

const std::string fixtures = VANTORIX_FIXTURES_DIR;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the current record holds the request's text in a field it searches, read directly
// from the stored bytes (dates also as MM/DD/YY); the first such field, or 0.
int16_t expectedField(const FindRequest& r) {
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    if (r.field != 0 && i != r.field) continue;
    const vx::Field* field = dataFile().field(i);
    if (field->type == 'M') continue;
    std::vector<std::string> texts = {std::string(field->ptr(), field->len())};
    if (field->type == 'D' && texts[0].size() == 8)
      texts.push_back(texts[0].substr(4, 2) + "/" + texts[0].substr(6, 2) + "/" + texts[0].substr(2, 2));
    for (std::string text : texts) {
      std::string wanted = r.text;
      if (!r.matchCase) {
        text = upper(text);
        wanted = upper(wanted);
      }
      if (r.wholeField ? trimmed(text) == wanted : text.find(wanted) != std::string::npos) return i;
    }
  }
  return 0;
}

// The records of the order, from the top, that hold the text.
std::vector<int32_t> expectedRecords(const FindRequest& r) {
  std::vector<int32_t> found;
  for (int16_t s = BrowseCursor::top(); s == 0 && !BrowseCursor::eof(); s = BrowseCursor::skip(1)) {
    if (expectedField(r) != 0) found.push_back(BrowseCursor::recNo());
  }
  return found;
}

// The main window's messages until the find's thread is done.
void waitForFind() {
  for (int i = 0; i < 20000 && findRunning(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    platform_test::pumpEvents();
  }
  EXPECT_FALSE(findRunning());
}

class FindRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1200, 480);
    ASSERT_TRUE(browser_harness::openInRecordOrder(fixtures + "/test.dbf"));
  }
  void TearDown() override { browser_harness::stopBrowser(); }

  void orderBy(const std::string& path) {
    const int16_t opened = openIndexSlot(path.c_str());
    ASSERT_TRUE(opened == indexOpened || opened == indexAlreadyOpen) << opened;
    if (opened == indexAlreadyOpen) selectIndexSlot(state.otherIndex);
    refreshAfterOpen(state.mainWindow);
  }

  // Every record a find comes to from the top, forward, then back from the last one found.
  void expectFindsInOrder(const FindRequest& r) {
    findRequest() = r;
    const std::vector<int32_t> expected = expectedRecords(r);
    refreshAfterOpen(state.mainWindow);
    std::vector<int32_t> forward;
    for (bool first = true; findAndWait(1, first); first = false) {
      forward.push_back(state.markedRecord);
      BrowseCursor::goTo(state.markedRecord);
      EXPECT_EQ(state.markedField, expectedField(r)) << "record " << state.markedRecord;
      EXPECT_EQ(state.topRecord, state.markedRecord);
      if (forward.size() > expected.size()) break;
    }
    EXPECT_EQ(forward, expected);
    std::vector<int32_t> back;
    while (findAndWait(-1, false)) back.push_back(state.markedRecord);
    std::vector<int32_t> expectedBack(expected.rbegin(), expected.rend());
    if (!expectedBack.empty()) expectedBack.erase(expectedBack.begin());  // it starts on the last
    EXPECT_EQ(back, expectedBack);
  }

  // A find from the marked record or the top row, until its thread is done: whether it found a
  // record (else its message was shown).
  bool findAndWait(int32_t direction, bool includeCurrent) {
    const size_t messages = platform_test::shownModals().size();
    startFind(state.mainWindow, direction, includeCurrent);
    waitForFind();
    return platform_test::shownModals().size() == messages;
  }

  // Answers the next dialog with `work` and sends the command.
  void runCommand(WORD command, const std::function<void(HWND)>& work) {
    platform_test::answerNextModal([work](const platform_test::ModalInfo& info) {
      work(info.window);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, command, 0);
    platform_test::pumpEvents();
  }
};

FindRequest request(const char* text, int16_t field = 0, bool matchCase = false, bool wholeField = false) {
  FindRequest r;
  copyText(r.text, text, sizeof r.text);
  r.field = field;
  r.matchCase = matchCase;
  r.wholeField = wholeField;
  return r;
}

int16_t fieldNumber(const char* name) {
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    if (std::string(columns()[i].name) == name) return i;
  }
  return 0;
}

TEST_F(FindRecordTest, FindsEveryMatchingRecordForwardAndBack) {
  const struct {
    FindRequest r;
    bool some;  // whether the text is in the table at all
  } cases[] = {
      {request("son"), true},
      {request("SON", 0, true), false},  // the case kept: no last name ends in upper case
      {request("simpson", fieldNumber("LAST"), false, true), true},
      {request("sim", fieldNumber("LAST"), false, true), false},  // whole field: no part of one
      {request("TX", fieldNumber("STATE")), true},
      {request("/83"), true},     // a date as the grid shows it
      {request("1983"), true},    // and as stored
      {request("nobody at all"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.r.text) + " field " + std::to_string(c.r.field));
    EXPECT_EQ(!expectedRecords(c.r).empty(), c.some);
    expectFindsInOrder(c.r);
  }
}

TEST_F(FindRecordTest, FindsUnderTheFilterAndInIndexOrder) {
  orderBy(fixtures + "/tlast.ntx");
  expectFindsInOrder(request("an"));
  // Under a filter of one state, in that index's order: only the records the filter keeps.
  ASSERT_TRUE(browser_harness::filterOnState("CA"));
  expectFindsInOrder(request("an"));
  const std::vector<int32_t> found = expectedRecords(request("an"));
  ASSERT_FALSE(found.empty());
  for (const int32_t record : found) {
    BrowseCursor::goTo(record);
    EXPECT_EQ(std::string(dataFile().field_by_name(vx::StrPtr("STATE"))->ptr(), 2), "CA");
  }
}

TEST_F(FindRecordTest, TheDialogFindsFromTheTopRowAndMarksTheCell) {
  const FindRequest r = request("simpson", fieldNumber("LAST"));
  const std::vector<int32_t> expected = expectedRecords(r);
  ASSERT_GE(expected.size(), 2u);
  refreshAfterOpen(state.mainWindow);
  runCommand(cmdFind, [](HWND dialog) {
    const auto fields = platform_test::listItems(dialog, idFindField);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), "(every field)");
    const auto at = std::find(fields.begin(), fields.end(), "LAST");
    platform_test::selectListItem(dialog, idFindField, static_cast<int>(at - fields.begin()));
    platform_test::typeText(dialog, idFindText, "simpson");
    platform_test::clickButton(dialog, idFindOk);
  });
  waitForFind();
  EXPECT_EQ(state.markedRecord, expected[0]);
  EXPECT_EQ(state.markedField, fieldNumber("LAST"));
  EXPECT_EQ(state.topRecord, expected[0]);
  // The marked cell is drawn on blue; the cell left of it and the one under it are not.
  const Column& last = columns()[fieldNumber("LAST")];
  const Column& first = columns()[fieldNumber("FIRST")];
  ASSERT_GT(last.screenX, 0);
  const platform_test::Bitmap shown = platform_test::grabClient(state.mainWindow);
  const int y = state.yFirstRow + 1;
  EXPECT_EQ(shown.at(last.screenX + 1, y), RGB(0, 84, 166));
  EXPECT_EQ(shown.at(last.screenX + 1, y + state.lineHeight), RGB(255, 255, 255));
  EXPECT_EQ(shown.at(first.screenX + 1, y), RGB(255, 255, 255));
  SendMessage(state.mainWindow, WM_COMMAND, cmdFindNext, 0);
  waitForFind();
  EXPECT_EQ(state.markedRecord, expected[1]);
  EXPECT_EQ(state.topRecord, expected[1]);
  SendMessage(state.mainWindow, WM_COMMAND, cmdFindPrevious, 0);
  waitForFind();
  EXPECT_EQ(state.markedRecord, expected[0]);
  // Past the last one: a message, and the grid stays where it was.
  findRequest() = request("nobody at all");
  SendMessage(state.mainWindow, WM_COMMAND, cmdFindNext, 0);
  waitForFind();
  const auto modals = platform_test::shownModals();
  ASSERT_FALSE(modals.empty());
  EXPECT_EQ(modals.back().caption, "Find");
  EXPECT_EQ(modals.back().text, "The text:\n\nnobody at all\n\nwas not found.");
  EXPECT_EQ(state.topRecord, expected[0]);
}

TEST_F(FindRecordTest, GoToRecordInRecordAndIndexOrder) {
  const struct {
    const char* typed;
    int32_t record;  // 0: no such record
  } cases[] = {{"250", 250}, {"1", 1}, {"500", 500}, {"501", 0}, {"0", 0}, {"12x", 0}, {"1,00", 100}};
  for (const bool indexed : {false, true}) {
    if (indexed) orderBy(fixtures + "/tlast.ntx");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (indexed ? " by LAST" : ""));
      refreshAfterOpen(state.mainWindow);
      platform_test::clearShownModals();
      runCommand(cmdGotoRecord, [&](HWND dialog) {
        platform_test::typeText(dialog, idGotoNumber, c.typed);
        platform_test::clickButton(dialog, idGotoOk);
      });
      if (c.record == 0) {
        EXPECT_EQ(state.topRecord, state.firstRecord);
        ASSERT_EQ(platform_test::shownModals().size(), 2u);
        EXPECT_EQ(platform_test::shownModals()[1].caption, "Go to Record");
        continue;
      }
      EXPECT_EQ(state.topRecord, c.record);
      // The order goes on from the record's entry: the next record of the order follows it.
      BrowseCursor::goTo(c.record);
      std::vector<int32_t> order;
      for (int16_t s = BrowseCursor::top(); s == 0 && !BrowseCursor::eof(); s = BrowseCursor::skip(1))
        order.push_back(BrowseCursor::recNo());
      const auto at = std::find(order.begin(), order.end(), c.record);
      ASSERT_NE(at, order.end());
      returnTo(state.topRecord);
      BrowseCursor::skip(1);
      if (at + 1 != order.end()) {
        EXPECT_EQ(BrowseCursor::recNo(), *(at + 1));
      }
    }
  }
}

TEST_F(FindRecordTest, GoToARecordTheFilterPassesOverSaysSo) {
  ASSERT_TRUE(browser_harness::filterOnState("CA"));
  int32_t outside = 0;
  for (int32_t r = 1; r <= 500 && outside == 0; ++r) {
    dataFile().go(r);
    if (std::string(dataFile().field_by_name(vx::StrPtr("STATE"))->ptr(), 2) != "CA") outside = r;
  }
  ASSERT_NE(outside, 0);
  EXPECT_EQ(gotoRecord(outside), 0);
  EXPECT_EQ(gotoRecord(state.lastRecord), 1);
}

// A table long enough to be searched in parts by several threads: the same records, in the
// same order, forward and back, as one walk finds them; a text in no record is in no part.
TEST_F(FindRecordTest, ALongTableIsSearchedInPartsThatFindWhatOneWalkFinds) {
  const std::string path = browser_harness::writeMillionTable(300'000);
  ASSERT_TRUE(browser_harness::openByDialog(path));
  platform_test::clearShownModals();
  const FindRequest scattered = request("Name 99999");  // a handful of records far apart
  ASSERT_GE(expectedRecords(scattered).size(), 2u);
  expectFindsInOrder(scattered);
  findRequest() = request("nobody at all");
  refreshAfterOpen(state.mainWindow);
  EXPECT_FALSE(findAndWait(1, true));
  browser_harness::stopBrowser();
  std::remove(path.c_str());
  browser_harness::startBrowser();
}

// A find stopped by Esc while its thread runs: the grid stays where it was, the mark too, no
// message comes; what would change the order or start another find is turned down meanwhile.
TEST_F(FindRecordTest, EscStopsAFindAndLeavesTheGridWhereItWas) {
  ASSERT_TRUE(browser_harness::filterOnState("CA"));
  const std::string last = std::to_string(state.lastRecord);
  runCommand(cmdGotoRecord, [&last](HWND dialog) {
    platform_test::typeText(dialog, idGotoNumber, last.c_str());
    platform_test::clickButton(dialog, idGotoOk);
  });
  const int32_t top = state.topRecord;
  ASSERT_NE(top, state.firstRecord);
  findRequest() = request("nobody at all");
  platform_test::clearShownModals();

  startFind(state.mainWindow, 1, true);
  ASSERT_TRUE(findRunning());  // its end is a message the loop has not had yet
  EXPECT_EQ(whereText(), "Finding \"nobody at all\"..., Esc stops");
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
  SendMessage(state.mainWindow, WM_COMMAND, cmdFindNext, 0);
  EXPECT_EQ(state.filterOn, 1);
  SendMessage(state.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(findRunning());
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    platform_test::pumpEvents();
  }
  EXPECT_TRUE(platform_test::shownModals().empty());
  EXPECT_EQ(state.topRecord, top);
  EXPECT_EQ(state.markedRecord, 0);
  EXPECT_EQ(whereText().find("Finding"), std::string::npos);
  // Afterwards the commands work again: Set Filter Off ends the filter.
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
  EXPECT_EQ(state.filterOn, 0);
}

}  // namespace
