// The browse cursor's order bookkeeping, the filter's six predicates and the seek, on small
// tables written for the case and on the fixtures.
#include "app/browse_cursor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "engine/base/error.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"

namespace {

using vx::test::DbfField;
using vx::test::DbfRecord;

// NAME C 10, AMOUNT N 8,2, DUE D 8, PAID L 1: one record per row below.
const std::vector<DbfField> fields = {
    {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"DUE", 'D', 8, 0}, {"PAID", 'L', 1, 0}};
const std::vector<DbfRecord> records = {
    {{"SMITH", "100.00", "19901231", "T"}},  // 1
    {{"Smith", "99.50", "19901230", "F"}},   // 2
    {{"SMIT", "-5.00", "19910101", "T"}},    // 3
    {{"Jones", "1000.00", "", "F"}},         // 4 (no date)
    {{"SMITHSON", "100", "19800615", "T"}},  // 5
    {{"smi", "abc", "20011231", "F"}},       // 6
};

class BrowseCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser();
    path_ = browser_harness::writeTable("cursor", fields, records);
    ASSERT_EQ(openDataFile(path_.c_str()), 1);
  }
  void TearDown() override {
    closeDataFile();
    browser_harness::stopBrowser();
    std::remove(path_.c_str());
  }

  // Sets the dialog's choices and applies the filter; the records it keeps, in order.
  std::vector<int32_t> filter(const char* name, char type, int16_t op, const char* value,
                              int16_t matchStyle = partialMatch, int16_t caseSensitive = 0) {
    std::memset(state.filterFieldName, 0, sizeof state.filterFieldName);
    std::strncpy(state.filterFieldName, name, 11);
    state.filterFieldName[12] = type;
    std::strncpy(state.filterText, value, sizeof state.filterText - 1);
    state.filterOperator = op;
    state.matchStyle = matchStyle;
    state.caseSensitive = caseSensitive;
    std::vector<int32_t> kept;
    if (applyFilter() != 1) return kept;
    for (int16_t r = BrowseCursor::top(); r == 0 && !BrowseCursor::eof(); r = BrowseCursor::skip(1)) {
      kept.push_back(BrowseCursor::recNo());
    }
    return kept;
  }

  std::string path_;
};

using Records = std::vector<int32_t>;

TEST_F(BrowseCursorTest, OrderEndsAreTheFirstAndLastRecord) {
  EXPECT_EQ(state.firstRecord, 1);
  EXPECT_EQ(state.lastRecord, 6);
  EXPECT_EQ(BrowseCursor::top(), 0);
  EXPECT_EQ(BrowseCursor::skip(-1), vx::res_bof);
  EXPECT_TRUE(BrowseCursor::bof());
  EXPECT_EQ(BrowseCursor::bottom(), 0);
  EXPECT_EQ(BrowseCursor::recNo(), 6);
  EXPECT_EQ(BrowseCursor::skip(1), vx::res_eof);
  EXPECT_TRUE(BrowseCursor::eof());
  EXPECT_EQ(BrowseCursor::goTo(3), 0);
  EXPECT_EQ(BrowseCursor::recNo(), 3);
}

TEST_F(BrowseCursorTest, TextPredicates) {
  const struct {
    const char* name;
    int16_t op;
    const char* value;
    int16_t matchStyle;
    int16_t caseSensitive;
    Records kept;
  } cases[] = {
      {"partial, case: SMI begins SMITH, SMIT, SMITHSON", 0, "SMI", 1, 1, {1, 3, 5}},
      {"exact, case: SMI alone is shorter than every field", 0, "SMI", 2, 1, {}},
      {"exact, case: typed with the field's blanks", 0, "SMITH     ", 2, 1, {1}},
      {"partial, ignore case", 0, "smith", 1, 0, {1, 2, 5}},
      {"exact, ignore case, blanks typed", 0, "smith     ", 2, 0, {1, 2}},
      {"not equal, partial, case", 1, "SMI", 1, 1, {2, 4, 6}},
      // Exact match compares the field less its trailing blanks: SMITH typed meets SMITH.
      {"exact, case: the field less its blanks", 0, "SMITH", 2, 1, {1}},
      {"exact, ignore case: the field less its blanks", 0, "smith", 2, 0, {1, 2}},
      {"greater, exact, case", 2, "SMITH", 2, 1, {2, 5, 6}},
      {"less, partial, ignore case", 3, "SMITH", 1, 0, {3, 4, 6}},
      {"less or equal, partial, case", 4, "Jones", 1, 1, {4}},
      {"greater or equal, partial, case", 5, "Smith", 1, 1, {2, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter("NAME", 'C', c.op, c.value, c.matchStyle, c.caseSensitive), c.kept);
  }
}

TEST_F(BrowseCursorTest, NumberPredicateReadsTheDigitsWhateverTheBlanks) {
  const struct {
    int16_t op;
    const char* value;
    Records kept;
  } cases[] = {
      {5, "100", {1, 4, 5}},  // GE: 100.00, 1000.00, 100
      {0, " 100 ", {1, 5}},   // EQ with blanks around the digits
      {3, "0", {3}},          // LT: -5.00 (abc reads as 0, not less)
      {0, "0", {6}},          // nothing readable is 0
      {2, "99.5", {1, 4, 5}}, {1, "100", {2, 3, 4, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " op " + std::to_string(c.op));
    // Match style and case do not matter to numbers.
    EXPECT_EQ(filter("AMOUNT", 'N', c.op, c.value, 2, 1), c.kept);
    EXPECT_EQ(filter("amount", 'N', c.op, c.value, 1, 0), c.kept);
  }
}

TEST_F(BrowseCursorTest, DatePredicateComparesInCalendarOrder) {
  const struct {
    int16_t op;
    const char* value;
    Records kept;
  } cases[] = {
      {3, "12/31/90", {2, 5}},  // LT: an empty date (4) is null, neither before nor after
      {0, "12/31/90", {1}},
      {5, "12/31/90", {1, 3, 6}},  // 01/01/91 and 2001 are later
      {0, "  /  /  ", {}},         // null equals nothing, a blank value neither
      {1, "12/31/90", {2, 3, 4, 5, 6}},
      // As people write dates: four-digit years, the ISO form, the stored form.
      {3, "01/01/1991", {1, 2, 5}},
      {0, "1990-12-31", {1}},
      {0, "19901231", {1}},
      {5, "2001-12-31", {6}},
      {3, "01/01/1981", {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(filter("DUE", 'D', c.op, c.value), c.kept);
  }
}

TEST_F(BrowseCursorTest, OtherTypesUseTheTextPredicates) {
  EXPECT_EQ(filter("PAID", 'L', 0, "t"), (Records{1, 3, 5}));
}

TEST_F(BrowseCursorTest, FilterSetsTheOrderEndsAndIgnoreCaseUppersTheValue) {
  ASSERT_EQ(filter("NAME", 'C', 0, "smith"), (Records{1, 2, 5}));
  EXPECT_STREQ(state.filterText, "SMITH");
  EXPECT_EQ(state.filterOn, 1);
  EXPECT_EQ(state.firstRecord, 1);
  EXPECT_EQ(state.lastRecord, 5);
  EXPECT_EQ(state.rowPaintMode, 16);
}

TEST_F(BrowseCursorTest, FilterThatNoRecordMeetsLeavesTheFilterOff) {
  ASSERT_EQ(filter("NAME", 'C', 0, "SMI", 1, 1), (Records{1, 3, 5}));
  EXPECT_EQ(filter("NAME", 'C', 0, "nobody"), Records{});
  EXPECT_EQ(state.filterOn, 0);
  // With the filter off the cursor walks every record again.
  BrowseCursor::bottom();
  EXPECT_EQ(BrowseCursor::recNo(), 6);

  platform_test::clearShownModals();
  showFilterFailure(nullptr);
  const auto boxes = platform_test::shownModals();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Locate Error");
  EXPECT_EQ(boxes[0].style & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes[0].text, "No records that meet the condition:\n\nNOBODY\n\nwere found in the file.");

  // A value compared in another form than typed says so too.
  const struct {
    const char* field;
    char type;
    int16_t op;
    int16_t matchStyle;
    const char* typed;
    const char* shown;  // the value as the message shows it
    const char* compared;
  } cases[] = {
      {"DUE", 'D', 0, partialMatch, "01/01/1901", "01/01/1901", "19010101"},
      {"AMOUNT", 'N', 0, partialMatch, "0012.3", "0012.3", "12.3"},
      {"NAME", 'C', 0, exactMatch, "nobody   ", "NOBODY   ", "NOBODY"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter(c.field, c.type, c.op, c.typed, c.matchStyle), Records{}) << c.typed;
    platform_test::clearShownModals();
    showFilterFailure(nullptr);
    ASSERT_EQ(platform_test::shownModals().size(), 1u);
    EXPECT_EQ(platform_test::shownModals()[0].text,
              std::string("No records that meet the condition:\n\n") + c.shown +
                  "\n\nwere found in the file.\n\n(compared as: " + c.compared + ")");
  }
}

TEST_F(BrowseCursorTest, SeekWithoutAnIndexFailsAndShowsTheKey) {
  EXPECT_EQ(seekKey("SMITH"), 0);
  std::strcpy(state.seekText, "SMITH");
  platform_test::clearShownModals();
  showSeekFailure(nullptr);
  const auto boxes = platform_test::shownModals();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Seek Error");
  EXPECT_EQ(boxes[0].text, "The key value of:\n\nSMITH\n\nwas not found in the file.");
}

// test.dbf opens with the indexes its group file names; the grid then walks in key order.
class SeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser();
    ASSERT_EQ(openDataFile((std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf").c_str()), 1);
    vx::IndexedDataFile& data = dataFile();
    ASSERT_EQ(data.indexes.count(), 2);
    data.select_index(data.indexes.first());  // TLAST.NTX: key LAST
    recordOrderEnds();
  }
  void TearDown() override {
    closeDataFile();
    browser_harness::stopBrowser();
  }
};

TEST_F(SeekTest, FindsTheFirstRecordOfTheKey) {
  EXPECT_EQ(state.firstRecord, 183);  // the first and last records in LAST order
  EXPECT_EQ(state.lastRecord, 158);
  ASSERT_EQ(seekKey("Simpson"), 1);
  EXPECT_EQ(state.topRecord, 1);  // of the two Simpsons, the lower record number first
  EXPECT_EQ(state.rowPaintMode, 16);
  state.topRecord = 7;
  EXPECT_EQ(seekKey("Nobody"), 0);
  EXPECT_EQ(state.topRecord, 7);  // the grid stays where it was
}

TEST_F(SeekTest, WithTheFilterOnFindsOnlyRecordsThatMeetIt) {
  std::strcpy(state.filterFieldName, "STATE");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "TX");
  state.filterOperator = 0;
  ASSERT_EQ(applyFilter(), 1);
  ASSERT_EQ(seekKey("Simpson"), 1);
  EXPECT_EQ(state.topRecord, 486);    // the Simpson in TX, not the one in IL (record 1)
  EXPECT_EQ(seekKey("Kaczocha"), 0);  // record 3 is in WY
}

}  // namespace
