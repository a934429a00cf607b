// The Filter by Expression dialog answered by script through the main window's command, on
// test.dbf: the records an expression keeps, checked against a direct computation over the
// table, in record order and in an index's order; a text the engine cannot read keeps the
// dialog open with its place and what was wanted, and changes nothing.
#include "app/expr_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"

namespace {

using platform_test::ModalInfo;

const std::string fixtures = VANTORIX_FIXTURES_DIR;

std::vector<int32_t> walkedRecords() {
  std::vector<int32_t> kept;
  for (int16_t r = BrowseCursor::top(); r == 0 && !BrowseCursor::eof(); r = BrowseCursor::skip(1))
    kept.push_back(BrowseCursor::recNo());
  return kept;
}

std::string fieldText(const char* name) {
  const vx::Field* field = dataFile().field_by_name(vx::StrPtr(name));
  std::string text = field == nullptr ? std::string() : std::string(field->ptr(), field->len());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

std::string dialogText(HWND dialog, int id) {
  char text[textBufferSize] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

struct Typed {
  int rounds = 0;       // how many times the dialog's OK was clicked
  std::string problem;  // what the dialog told after the first click, if anything
  bool endedByCancel = false;
};

// Types the expression and clicks OK; when the dialog stays open (a problem told), it is
// cancelled.
Typed typeExpression(const std::string& text) {
  Typed typed;
  platform_test::answerNextModal([&](const ModalInfo& info) {
    platform_test::typeText(info.window, idExprFilterText, text);
    platform_test::clickButton(info.window, idExprFilterOk);
    ++typed.rounds;
    typed.problem = dialogText(info.window, idExprFilterProblem);
    std::replace(typed.problem.begin(), typed.problem.end(), '\n', ' ');  // lines as the dialog wraps them
    if (!typed.problem.empty()) {
      platform_test::clickButton(info.window, idExprFilterCancel);
      typed.endedByCancel = true;
    }
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterExpression, 0);
  platform_test::pumpEvents();
  return typed;
}

class ExprFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1200, 480);
    ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/test.dbf"));
    dataFile().select_index(nullptr);
    recordOrderEnds();
    refreshAfterOpen(state.mainWindow);
    platform_test::clearShownModals();
  }
  void TearDown() override { browser_harness::stopBrowser(); }

  std::vector<int32_t> expected(const std::function<bool()>& meets) {
    std::vector<int32_t> kept;
    for (int32_t r = 1; r <= static_cast<int32_t>(state.recordCount); ++r) {
      dataFile().go(r);
      if (meets()) kept.push_back(r);
    }
    return kept;
  }
};

struct CountCase {
  const char* expression;
  std::function<bool()> meets;
};

TEST_F(ExprFilterTest, KeepsTheRecordsTheDirectComputationKeeps) {
  const std::vector<CountCase> cases = {
      {"SALARY > 50000 .AND. STATE = \"CA\"",
       [] { return std::atoi(fieldText("SALARY").c_str()) > 50000 && fieldText("STATE") == "CA"; }},
      {"\"SI\" $ UPPER(LAST)", [] { return upper(fieldText("LAST")).find("SI") != std::string::npos; }},
      {"YEAR(HIREDATE) < 1985", [] { return fieldText("HIREDATE").substr(0, 4) < "1985"; }},
      {"married .and. age < 30",
       [] { return fieldText("MARRIED") == "T" && std::atoi(fieldText("AGE").c_str()) < 30; }},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::vector<int32_t> kept = expected(c.meets);
    ASSERT_FALSE(kept.empty());
    const Typed typed = typeExpression(c.expression);
    EXPECT_EQ(typed.problem, "");
    EXPECT_EQ(state.filterOn, 1);
    EXPECT_EQ(walkedRecords(), kept);
    EXPECT_EQ(state.firstRecord, kept.front());
    EXPECT_EQ(state.lastRecord, kept.back());
    EXPECT_TRUE(platform_test::shownMenuCommand(state.mainMenu, cmdFilterOff).enabled);
  }
  // Set Filter Off ends it as it ends the other filter.
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
  EXPECT_EQ(walkedRecords().size(), 500u);
}

TEST_F(ExprFilterTest, WalksAnIndexOrderLessTheRecordsItRejects) {
  ASSERT_EQ(openIndexSlot((fixtures + "/tage.ntx").c_str()), indexOpened);
  refreshAfterOpen(state.mainWindow);
  std::vector<int32_t> ordered = walkedRecords();
  std::erase_if(ordered, [](int32_t r) {
    dataFile().go(r);
    return fieldText("STATE") != "CA";
  });
  typeExpression("STATE = 'CA'");
  EXPECT_EQ(walkedRecords(), ordered);
}

TEST_F(ExprFilterTest, AProblemIsToldInTheDialogAndNothingChanges) {
  // A filter in force stays in force when the next text cannot be read.
  typeExpression("STATE = 'TX'");
  const std::vector<int32_t> before = walkedRecords();
  ASSERT_FALSE(before.empty());
  const struct {
    const char* expression;
    const char* told;
  } cases[] = {
      {"SALARY > \"5\"", "at character 8: Sub-expression Type is Wrong; expected a text and a text"},
      {"SALARY >", "at character 9: Unrecognized Value"},
      {"NOSUCH = 1", "at character 1: Unrecognized Field Name; expected the name of a field of the table"},
      {"AGE + 1", "at character 1: The expression's value is a number, not a logical"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const Typed typed = typeExpression(c.expression);
    EXPECT_TRUE(typed.endedByCancel);
    EXPECT_EQ(typed.problem.rfind(c.told, 0), 0u) << typed.problem;
    EXPECT_EQ(walkedRecords(), before);
    EXPECT_EQ(state.filterOn, 1);
  }
  // No message box: the dialog itself told, each time.
  const auto modals = platform_test::shownModals();
  EXPECT_EQ(modals.size(), 5u);
  for (const ModalInfo& modal : modals) EXPECT_EQ(modal.caption, "Filter by Expression");
}

TEST_F(ExprFilterTest, AnExpressionNoRecordMeetsTellsSoAndLeavesTheFilterOff) {
  typeExpression("AGE > 200");
  EXPECT_EQ(state.filterOn, 0);
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_EQ(modals[1].caption, "Filter Error");
  EXPECT_EQ(modals[1].text,
            "No records for which the expression:\n\nAGE > 200\n\nis true were found in the file.");
  EXPECT_EQ(walkedRecords().size(), 500u);
}

}  // namespace
