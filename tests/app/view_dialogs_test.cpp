// The Hide/Unhide, Seek and Set Db Filter dialogs answered by script, through the main
// window's commands, on test.dbf: what each dialog shows when it opens, what it hands over,
// and what the grid, the menu and the filter or the seek do with it. The records a filter
// keeps and the record a seek finds are checked against a direct computation over the table.
#include "app/view_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/index_slots.h"
#include "app/platform/program.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"

namespace {

using platform_test::ModalInfo;

const std::string fixtures = VANTORIX_FIXTURES_DIR;

const std::vector<std::string> testFields = {"FIRST",    "LAST",    "STREET", "CITY",   "STATE", "ZIP",
                                             "HIREDATE", "MARRIED", "AGE",    "SALARY", "NOTES"};

// Queues the work done in the next dialog (which ends the dialog by a click) and sends the
// command; what the dialog showed is in `shown`.
struct Shown {
  std::string title;  // the static that tells what the dialog does
  std::vector<std::string> items;
};

int runCommand(WORD command, const std::function<void(HWND)>& work) {
  int answered = 0;
  platform_test::answerNextModal([&answered, work](const ModalInfo& info) {
    ++answered;
    work(info.window);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, command, 0);
  platform_test::pumpEvents();
  return answered;
}

std::string dialogText(HWND dialog, int id) {
  char text[textBufferSize] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

UINT buttonCheck(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

std::string windowText(HWND window) { return platform_test::shownTitle(window); }

// Whether the user sees the menu item of a command enabled; a command the menu lacks fails.
bool itemEnabled(WORD command) {
  const platform_test::ShownMenuItem item = platform_test::shownMenuCommand(state.mainMenu, command);
  EXPECT_EQ(item.command, command) << "no menu item for command " << command;
  return item.enabled;
}

// The header line of the grid, as shown.
std::string headerLine() {
  std::string line;
  for (const auto& run : platform_test::shownTextRuns(state.mainWindow)) {
    if (run.y != state.yHeader) continue;
    if (!line.empty()) line += ' ';
    line += run.text;
  }
  return line;
}

// The records the browse walks from the top of its order.
std::vector<int32_t> walkedRecords() {
  std::vector<int32_t> kept;
  for (int16_t r = BrowseCursor::top(); r == 0 && !BrowseCursor::eof(); r = BrowseCursor::skip(1)) {
    kept.push_back(BrowseCursor::recNo());
  }
  return kept;
}

std::string fieldText(const char* name) {
  const vx::Field* field = dataFile().field_by_name(vx::StrPtr(name));
  return field == nullptr ? std::string() : std::string(field->ptr(), field->len());
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// "MM/DD/YY" as CCYYMMDD in the 1900s; a text shorter than the picture counts as padded with
// blanks, and each blank digit as 0; a blank text is the blank date.
std::string typedDate(std::string text) {
  text.resize(8, ' ');
  if (text.find_first_not_of(' ') == std::string::npos) return std::string(8, ' ');
  std::string date = "19" + text.substr(6, 2) + text.substr(0, 2) + text.substr(3, 2);
  std::replace(date.begin(), date.end(), ' ', '0');
  return date;
}

// -1, 0, 1 for field against value, bytes as unsigned.
int order(const std::string& field, const std::string& value) {
  const int r = field.compare(value);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool accepts(int16_t op, int outcome) {
  const bool results[6][3] = {{false, true, false}, {true, false, true}, {false, false, true},
                              {true, false, false}, {true, true, false}, {false, true, true}};
  return results[op][outcome + 1];
}

struct Condition {
  std::string field;
  int16_t op = 0;  // the position in the operator list
  std::string value;
  int16_t matchStyle = partialMatch;
  int16_t caseSensitive = 0;
};

// Whether the current record meets the condition, computed from its stored text.
bool meets(const Condition& c) {
  const vx::Field* field = dataFile().field_by_name(vx::StrPtr(c.field.c_str()));
  const std::string stored = fieldText(c.field.c_str());
  int outcome = 0;
  if (field->type == 'N') {
    const double a = std::strtod(stored.c_str(), nullptr);
    const double b = std::strtod(c.value.c_str(), nullptr);
    outcome = a < b ? -1 : (a > b ? 1 : 0);
  } else if (field->type == 'D') {
    outcome = order(stored, typedDate(c.value));
  } else {
    std::string a = c.caseSensitive ? stored : upper(stored);
    std::string b = c.caseSensitive ? c.value : upper(c.value);
    if (c.matchStyle == partialMatch) {
      const size_t n = std::min(a.size(), b.size());
      a.resize(n);
      b.resize(n);
    }
    outcome = order(a, b);
  }
  return accepts(c.op, outcome);
}

// Works the Set Db Filter dialog as the user does.
void chooseCondition(HWND dialog, const Condition& c) {
  const auto names = platform_test::listItems(dialog, idLocateField);
  const auto at = std::find(names.begin(), names.end(), c.field);
  platform_test::selectListItem(dialog, idLocateField, static_cast<int>(at - names.begin()));
  platform_test::selectListItem(dialog, idLocateOperator, c.op);
  platform_test::typeText(dialog, idLocateValue, c.value);
  platform_test::clickButton(dialog, c.caseSensitive ? idCaseSensitive : idIgnoreCase);
  platform_test::clickButton(dialog, c.matchStyle == exactMatch ? idExactMatch : idPartialMatch);
}

class ViewDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1200, 480);
    ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/test.dbf"));
    platform_test::clearShownModals();
  }
  void TearDown() override {
    browser_harness::stopBrowser();
    for (const std::string& path : written_) std::remove(path.c_str());
  }

  // Record-number order: the group file's indexes are opened with the table.
  void recordOrder() {
    dataFile().select_index(nullptr);
    recordOrderEnds();
    refreshAfterOpen(state.mainWindow);
  }

  // Opens an index file into the next slot, or chooses the slot it is open in; the browse
  // then walks in its order.
  void orderBy(const std::string& path) {
    const int16_t opened = openIndexSlot(path.c_str());
    ASSERT_TRUE(opened == indexOpened || opened == indexAlreadyOpen) << opened;
    if (opened == indexAlreadyOpen) {
      state.currentIndex = state.otherIndex;
      selectIndexSlot(state.currentIndex);
    }
    refreshAfterOpen(state.mainWindow);
  }

  // The Hide (71) or Unhide (72) dialog: toggles the given lines and clicks OK (or Cancel).
  Shown hideOrUnhide(WORD command, const std::vector<int>& lines, int button = idHideOk) {
    Shown shown;
    runCommand(command, [&](HWND dialog) {
      shown.title = dialogText(dialog, idHideTitle);
      shown.items = platform_test::listItems(dialog, idHideList);
      for (int line : lines) platform_test::toggleListItem(dialog, idHideList, line);
      platform_test::clickButton(dialog, button);
    });
    return shown;
  }

  // Sets a filter through the dialog; the records it keeps (none when it is off afterwards).
  std::vector<int32_t> filterByDialog(const Condition& c) {
    runCommand(cmdFilterOn, [&](HWND dialog) {
      chooseCondition(dialog, c);
      platform_test::clickButton(dialog, idLocateOk);
    });
    return state.filterOn ? walkedRecords() : std::vector<int32_t>{};
  }

  // The records that meet the condition, in record-number order, read directly.
  std::vector<int32_t> expectedRecords(const Condition& c) {
    std::vector<int32_t> kept;
    for (int32_t r = 1; r <= static_cast<int32_t>(state.recordCount); ++r) {
      dataFile().go(r);
      if (meets(c)) kept.push_back(r);
    }
    return kept;
  }

  std::vector<std::string> written_;
};

TEST_F(ViewDialogsTest, HideTwoColumnsThenShowOneAgain) {
  EXPECT_FALSE(itemEnabled(cmdUnhide));
  Shown shown = hideOrUnhide(cmdHide, {1, 3});  // LAST and CITY
  EXPECT_EQ(shown.title, "HIDE field(s) from view.");
  EXPECT_EQ(shown.items, testFields);
  EXPECT_EQ(state.hideMode, someFieldsHidden);
  EXPECT_TRUE(itemEnabled(cmdUnhide));
  EXPECT_EQ(headerLine().rfind("FIRST STREET STATE ZIP", 0), 0u) << headerLine();

  shown = hideOrUnhide(cmdUnhide, {0});  // LAST
  EXPECT_EQ(shown.title, "UNHIDE field(s) from view.");
  EXPECT_EQ(shown.items, (std::vector<std::string>{"LAST", "CITY"}));
  EXPECT_EQ(state.hideMode, someFieldsHidden);
  EXPECT_TRUE(itemEnabled(cmdUnhide));  // CITY is still hidden
  EXPECT_EQ(headerLine().rfind("FIRST LAST STREET STATE", 0), 0u) << headerLine();

  // The Hide list holds only the shown fields, the Unhide list only the hidden ones.
  shown = hideOrUnhide(cmdHide, {}, idHideCancel);
  EXPECT_EQ(std::count(shown.items.begin(), shown.items.end(), "CITY"), 0);
  EXPECT_EQ(shown.items.size(), testFields.size() - 1);

  shown = hideOrUnhide(cmdUnhide, {0});  // the last hidden field
  EXPECT_EQ(shown.items, std::vector<std::string>{"CITY"});
  EXPECT_EQ(state.hideMode, unhidingFields);
  EXPECT_FALSE(itemEnabled(cmdUnhide));
  EXPECT_EQ(headerLine().rfind("FIRST LAST STREET CITY STATE", 0), 0u) << headerLine();
}

TEST_F(ViewDialogsTest, HidingEveryColumnShowsNoneAndUnhideListsThemAll) {
  std::vector<int> every;
  for (int line = 0; line < static_cast<int>(testFields.size()); ++line) every.push_back(line);
  hideOrUnhide(cmdHide, every);
  for (int16_t i = 1; i <= state.fieldCount; ++i) EXPECT_EQ(columns()[i].hidden, 1) << i;
  EXPECT_EQ(headerLine(), "");
  EXPECT_TRUE(itemEnabled(cmdUnhide));
  // The keys still work on a grid without columns.
  platform_test::pressKey(state.mainWindow, VK_RIGHT);
  platform_test::pressKey(state.mainWindow, VK_DOWN);
  browser_harness::runMessages();

  const Shown shown = hideOrUnhide(cmdUnhide, every);
  EXPECT_EQ(shown.items, testFields);
  EXPECT_EQ(state.hideMode, unhidingFields);
  EXPECT_FALSE(itemEnabled(cmdUnhide));
  // With every column hidden the placing stood at the last field; it starts again from the
  // one before it, and Home goes back to the first.
  EXPECT_EQ(headerLine(), "SALARY NOTES");
  platform_test::pressKey(state.mainWindow, VK_HOME);
  browser_harness::runMessages();
  EXPECT_EQ(headerLine().rfind("FIRST LAST STREET", 0), 0u) << headerLine();
}

TEST_F(ViewDialogsTest, HideWithNothingSelectedOrCancelledChangesNothing) {
  hideOrUnhide(cmdHide, {});
  EXPECT_EQ(state.hideMode, hidingFields);
  EXPECT_FALSE(itemEnabled(cmdUnhide));
  for (int16_t i = 1; i <= state.fieldCount; ++i) EXPECT_EQ(columns()[i].hidden, 0) << i;

  // Selected, then cancelled: nothing changes either.
  hideOrUnhide(cmdHide, {0, 1}, idHideCancel);
  EXPECT_EQ(columns()[1].hidden, 0);
  EXPECT_FALSE(itemEnabled(cmdUnhide));

  // A selection cleared again before OK hides nothing.
  hideOrUnhide(cmdHide, {2, 2});
  EXPECT_EQ(columns()[3].hidden, 0);
  EXPECT_EQ(state.hideMode, hidingFields);
}

TEST_F(ViewDialogsTest, HideAndUnhideTellTheStructureWindowToShowTheFlagsAgain) {
  state.structWindow = CreateWindow("FileStructChild", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                    state.mainWindow, nullptr, nullptr, nullptr);
  ASSERT_NE(state.structWindow, nullptr);
  int refreshes = 0;
  platform_test::setMessageSpy([&refreshes](HWND window, UINT message, WPARAM, LPARAM) {
    if (window == state.structWindow && message == structRefresh) ++refreshes;
  });
  hideOrUnhide(cmdHide, {0});
  EXPECT_EQ(refreshes, 1);
  hideOrUnhide(cmdUnhide, {0}, idHideCancel);  // cancelled: nothing to show again
  EXPECT_EQ(refreshes, 1);
  hideOrUnhide(cmdUnhide, {0});
  EXPECT_EQ(refreshes, 2);
  platform_test::setMessageSpy(nullptr);
}

TEST_F(ViewDialogsTest, DoubleClickingAFieldHidesItAsOk) {
  runCommand(cmdHide, [](HWND dialog) { platform_test::doubleClickListItem(dialog, idHideList, 4); });
  EXPECT_EQ(columns()[5].hidden, 1);  // STATE
  EXPECT_EQ(state.hideMode, someFieldsHidden);
  EXPECT_TRUE(itemEnabled(cmdUnhide));
}

TEST_F(ViewDialogsTest, SeekShowsTheExpressionUpperCasedAndOkFollowsTheEdit) {
  written_.push_back(
      (std::filesystem::temp_directory_path() / ("vantorix-seek-" + std::to_string(getpid()) + ".ntx"))
          .string());
  ASSERT_TRUE(vx::test::write_bytes(written_.back(), vx::test::ntx_image(dataFile(), "upper(last)+first")));
  orderBy(written_.back());
  std::strcpy(state.seekText, "left over");
  std::vector<bool> enabled;
  runCommand(cmdSeek, [&](HWND dialog) {
    EXPECT_EQ(dialogText(dialog, idSeekExpression), "UPPER(LAST)+FIRST");
    EXPECT_EQ(dialogText(dialog, idSeekTitle), "Seek items in Data Base by key");
    EXPECT_STREQ(state.seekText, "");  // cleared when the dialog opens
    enabled.push_back(platform_test::controlEnabled(dialog, idSeekOk));
    platform_test::typeText(dialog, idSeekKey, "X");
    enabled.push_back(platform_test::controlEnabled(dialog, idSeekOk));
    platform_test::typeText(dialog, idSeekKey, "");
    enabled.push_back(platform_test::controlEnabled(dialog, idSeekOk));
    platform_test::pressDialogKey(dialog, VK_RETURN);  // OK is grayed: Enter does nothing
    enabled.push_back(platform_test::controlEnabled(dialog, idSeekOk));
    platform_test::clickButton(dialog, idSeekCancel);
  });
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(platform_test::shownModals().back().templateName == "SEEK");
  EXPECT_EQ(platform_test::shownModals().size(), 1u);  // cancelled: no seek, no message
}

// A seek through the dialog in a character, a numeric (typed as the index stores it) and a
// date index, with and without a filter; the record found is the first in key order whose key
// begins with the typed text (and that meets the filter).
TEST_F(ViewDialogsTest, SeekFindsTheFirstRecordOfTheKeyOrTellsItWasNotFound) {
  const Condition inTexas{"STATE", 0, "tx"};
  const struct {
    const char* index;
    const char* key;
    bool filtered;
    bool found;
    const char* sought = nullptr;  // the key in the index's form, when it is not as typed
  } cases[] = {
      {"tlast.ntx", "Simpson", false, true},
      {"tlast.ntx", "Sim", false, true},
      {"tlast.ntx", "Nobody", false, false},
      {"tlast.ntx", "Simpson", true, true},
      {"tlast.ntx", "Kaczocha", true, false},
      {"tage.ntx", "35", false, true},
      {"tage.ntx", "06", false, true},
      {"tage.ntx", "15", false, false},
      {"tage.ntx", "34", true, true},
      {"tage.ntx", "35", true, false},
      // A number is sought as the key stores it: 3 is age 3, not the first age in the thirties.
      {"tage.ntx", "3", false, false, "03"},
      {"tage.ntx", "6", false, true, "06"},
      {"tage.ntx", " 35 ", false, true, "35"},
      {"thired.ntx", "19830121", false, true},
      {"thired.ntx", "1990", false, true},
      {"thired.ntx", "20500101", false, false},
      {"thired.ntx", "1990", true, true},
      {"thired.ntx", "19830121", true, false},
      // A date as the grid shows it and as people write it.
      {"thired.ntx", "01/21/83", false, true, "19830121"},
      {"thired.ntx", "01/21/1983", false, true, "19830121"},
      {"thired.ntx", "1983-01-21", false, true, "19830121"},
      {"thired.ntx", "01/01/50", false, false, "19500101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " " + c.key + (c.filtered ? " filtered" : ""));
    const std::string sought = c.sought != nullptr ? c.sought : c.key;
    orderBy(fixtures + "/" + c.index);
    if (c.filtered) {
      ASSERT_FALSE(filterByDialog(inTexas).empty());
    }

    // The record expected, found by walking the whole index.
    int32_t expected = 0;
    const int16_t filterWas = state.filterOn;
    state.filterOn = 0;
    char keyChars[400];
    for (int16_t r = dataFile().top(); r == 0 && dataFile().at_eof() == 0; r = dataFile().skip(1)) {
      vx::StrMax key(keyChars, 0, sizeof keyChars - 1);
      ASSERT_GE(dataFile().selected_index()->record_key(key), 0);
      if (std::string(key.ptr(), key.len()).rfind(sought, 0) != 0) continue;
      if (c.filtered && !meets(inTexas)) continue;
      expected = dataFile().record_number();
      break;
    }
    state.filterOn = filterWas;
    ASSERT_EQ(expected != 0, c.found);

    BrowseCursor::goTo(state.topRecord);
    const int32_t topBefore = state.topRecord;
    platform_test::clearShownModals();
    runCommand(cmdSeek, [&](HWND dialog) {
      platform_test::typeText(dialog, idSeekKey, c.key);
      platform_test::clickButton(dialog, idSeekOk);
    });
    EXPECT_STREQ(state.seekText, c.key);
    const auto modals = platform_test::shownModals();
    if (c.found) {
      EXPECT_EQ(state.topRecord, expected);
      EXPECT_EQ(state.vScrollPos, expected);
      EXPECT_EQ(modals.size(), 1u);  // the dialog alone
    } else {
      EXPECT_EQ(state.topRecord, topBefore);
      ASSERT_EQ(modals.size(), 2u);
      EXPECT_EQ(modals[1].caption, "Seek Error");
      EXPECT_EQ(modals[1].style & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
      EXPECT_EQ(modals[1].text, std::string("The key value of:\n\n") + c.key +
                                    "\n\nwas not found in the file." +
                                    (c.sought != nullptr ? "\n\n(compared as: " + sought + ")" : ""));
    }
    if (c.filtered) SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
  }
}

// What the user types is turned into the table's code page before it is compared: in big.dbf
// read as DOS code page 850, a u umlaut is the byte 129 that the table stores. A character the
// code page does not have is refused with a message, and the dialog stays open.
TEST_F(ViewDialogsTest, TypedTextIsComparedInTheTablesCodePage) {
  chooseCodePage("850");
  ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/big.dbf"));
  chooseCodePage("");
  orderBy(fixtures + "/bname.ntx");
  runCommand(cmdSeek, [&](HWND dialog) {
    // The edit holds the text as Unicode; the test hands it over in the shown code page.
    platform_test::typeText(dialog, idSeekKey, "Nguyen, M\x81ller 0005");
    platform_test::clickButton(dialog, idSeekOk);
  });
  EXPECT_STREQ(state.seekText, "Nguyen, M\x81ller 0005");
  EXPECT_EQ(state.topRecord, 15950);

  Condition muller{"NAME", 0, "nguyen, m\x81ller"};
  std::vector<int32_t> kept = filterByDialog(muller);  // in NAME order
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, expectedRecords(muller));
  EXPECT_EQ(state.filterOn, 1);
  EXPECT_STREQ(state.filterText, "NGUYEN, M\x81LLER");

  // A euro sign, typed while the window shows Windows-1252, has no place in code page 850.
  ASSERT_EQ(setCodePage("windows-1252"), 1);
  platform_test::clearShownModals();
  const int32_t topBefore = state.topRecord;
  for (const WORD command : {cmdSeek, cmdFilterOn}) {
    bool stayedOpen = false;
    runCommand(command, [&](HWND dialog) {
      const int edit = command == cmdSeek ? idSeekKey : idLocateValue;
      platform_test::typeText(dialog, edit, "Price \x80 5");
      platform_test::clickButton(dialog, command == cmdSeek ? idSeekOk : idLocateOk);
      stayedOpen = platform_test::windowExists(dialog);
      platform_test::clickButton(dialog, command == cmdSeek ? idSeekCancel : idLocateCancel);
    });
    EXPECT_TRUE(stayedOpen);
  }
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 4u);  // each dialog and its message
  for (const size_t box : {1, 3}) {
    EXPECT_EQ(modals[box].caption, box == 1 ? "Seek Error" : "Locate Error");
    EXPECT_EQ(modals[box].text,
              "The text typed holds a character that the table's code page, CP850, does not have.");
  }
  EXPECT_STREQ(state.seekText, "");
  EXPECT_EQ(state.topRecord, topBefore);  // no seek was made
  EXPECT_EQ(state.filterOn, 1);           // the filter in force stays
}

TEST_F(ViewDialogsTest, SetDbFilterOpensWithItsDefaultsEveryTime) {
  hideOrUnhide(cmdHide, {1});  // a hidden field is still offered
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    std::strcpy(state.filterText, "left over");
    runCommand(cmdFilterOn, [&](HWND dialog) {
      EXPECT_EQ(windowText(dialog), "Locate Db record");
      EXPECT_STREQ(state.filterText, "");
      EXPECT_EQ(platform_test::listItems(dialog, idLocateField), testFields);
      EXPECT_EQ(platform_test::listItems(dialog, idLocateOperator),
                (std::vector<std::string>{"EQ =", "NE <>", "GT >", "LT <", "LE <=", "GE >="}));
      EXPECT_EQ(SendDlgItemMessage(dialog, idLocateField, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(SendDlgItemMessage(dialog, idLocateOperator, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(buttonCheck(dialog, idIgnoreCase), BST_CHECKED);
      EXPECT_EQ(buttonCheck(dialog, idCaseSensitive), BST_UNCHECKED);
      EXPECT_EQ(buttonCheck(dialog, idExactMatch), BST_UNCHECKED);
      EXPECT_EQ(buttonCheck(dialog, idPartialMatch), BST_CHECKED);
      EXPECT_EQ(state.caseSensitive, 0);
      EXPECT_EQ(state.matchStyle, partialMatch);
      EXPECT_TRUE(platform_test::controlEnabled(dialog, idLocateOk));
      // Deleting the whole value grays OK; typing a character enables it again.
      platform_test::typeText(dialog, idLocateValue, "x");
      platform_test::typeText(dialog, idLocateValue, "");
      EXPECT_FALSE(platform_test::controlEnabled(dialog, idLocateOk));
      platform_test::typeText(dialog, idLocateValue, "3");
      EXPECT_TRUE(platform_test::controlEnabled(dialog, idLocateOk));
      // Everything chosen otherwise, then OK: the next opening starts afresh all the same.
      chooseCondition(dialog, Condition{"AGE", 5, "30", 2, 1});
      EXPECT_EQ(buttonCheck(dialog, idIgnoreCase), BST_UNCHECKED);
      EXPECT_EQ(state.caseSensitive, 1);
      EXPECT_EQ(state.matchStyle, exactMatch);
      platform_test::clickButton(dialog, idLocateOk);
    });
    EXPECT_STREQ(state.filterText, "30");
    EXPECT_STREQ(state.filterFieldName, "AGE");
    EXPECT_EQ(state.filterFieldName[12], 'N');
    EXPECT_EQ(state.filterOperator, 5);
    EXPECT_EQ(state.filterOn, 1);
    EXPECT_TRUE(itemEnabled(cmdFilterOff));
  }
}

TEST_F(ViewDialogsTest, FilterKeepsExactlyTheRecordsThatMeetTheCondition) {
  recordOrder();
  std::vector<Condition> conditions;
  for (int16_t op = 0; op < 6; ++op) {
    for (const int16_t matchStyle : {partialMatch, exactMatch}) {
      for (int16_t caseSensitive = 0; caseSensitive <= 1; ++caseSensitive) {
        conditions.push_back({"LAST", op, "sim", matchStyle, caseSensitive});
        conditions.push_back({"LAST", op, "Simpson             ", matchStyle, caseSensitive});
      }
    }
    // Numbers and dates ignore match style and case.
    conditions.push_back({"AGE", op, "35"});
    conditions.push_back({"SALARY", op, " 50000 ", 2, 1});
    conditions.push_back({"HIREDATE", op, "12/31/90"});
    conditions.push_back({"HIREDATE", op, "01/15/85", 2, 1});
    conditions.push_back({"MARRIED", op, "t"});  // a logical field compares as text
  }
  for (const Condition& c : conditions) {
    SCOPED_TRACE(c.field + " " + std::to_string(c.op) + " '" + c.value + "' match " +
                 std::to_string(c.matchStyle) + " case " + std::to_string(c.caseSensitive));
    const std::vector<int32_t> expected = expectedRecords(c);
    EXPECT_EQ(filterByDialog(c), expected);
    if (!expected.empty()) {
      EXPECT_EQ(state.firstRecord, expected.front());
      EXPECT_EQ(state.lastRecord, expected.back());
    }
  }
}

TEST_F(ViewDialogsTest, FilterThatNoRecordMeetsTellsSoAndLeavesTheFilterOff) {
  recordOrder();
  EXPECT_TRUE(filterByDialog({"LAST", 0, "nobody"}).empty());
  auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_EQ(modals[1].caption, "Locate Error");
  EXPECT_EQ(modals[1].style & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
  EXPECT_EQ(modals[1].text, "No records that meet the condition:\n\nNOBODY\n\nwere found in the file.");
  EXPECT_EQ(state.filterOn, 0);
  EXPECT_FALSE(itemEnabled(cmdFilterOff));
  EXPECT_EQ(walkedRecords().size(), 500u);

  // Over a filter in force: the new one replaces it, so no filter is on afterwards, and Set
  // Filter Off stays as it was; the grid walks every record from the top again.
  ASSERT_FALSE(filterByDialog({"STATE", 0, "TX"}).empty());
  EXPECT_TRUE(itemEnabled(cmdFilterOff));
  EXPECT_TRUE(filterByDialog({"STATE", 0, "ZZ"}).empty());
  EXPECT_EQ(state.filterOn, 0);
  EXPECT_TRUE(itemEnabled(cmdFilterOff));
  EXPECT_EQ(state.firstRecord, 1);
  EXPECT_EQ(state.lastRecord, 500);
  EXPECT_EQ(state.topRecord, 1);
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
  EXPECT_FALSE(itemEnabled(cmdFilterOff));
  EXPECT_EQ(walkedRecords().size(), 500u);
}

// A short date is read as padded with blanks, and a long value takes part as typed, in full:
// in a text comparison and in a number.
TEST_F(ViewDialogsTest, ShortDatesAndLongValuesTakePartAsTyped) {
  recordOrder();
  const std::string longName = "Simpson" + std::string(13, ' ') + std::string(280, 'x');
  const struct {
    Condition condition;
    size_t expectedCount;  // 0 when none is expected, else only checked to be more than 0
  } cases[] = {
      {{"HIREDATE", 3, "1"}, 0},         // "1" is 19001000: only a blank date is before it
      {{"HIREDATE", 5, "12/3"}, 1},      // 19001230
      {{"LAST", 0, longName, 1, 1}, 1},  // partial: only the field's 20 characters take part
      {{"LAST", 0, longName, 2, 1}, 0},  // exact: the field is shorter than the value
      {{"LAST", 3, longName, 2, 1}, 1},  // ... and so less when it agrees as far as it goes
      {{"AGE", 0, std::string(100, ' ') + "35", 1, 0}, 1},  // blanks before the digits
      {{"AGE", 0, "35" + std::string(200, '0'), 1, 0}, 0},  // a number far too big for an age
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition.field + " '" + c.condition.value.substr(0, 30) + "'");
    const std::vector<int32_t> expected = expectedRecords(c.condition);
    EXPECT_EQ(expected.empty(), c.expectedCount == 0);
    EXPECT_EQ(filterByDialog(c.condition), expected);
  }
}

}  // namespace
