// The browser's index slots on the fixture table: opening into the next slot, a name already
// open, the eleventh index, a damaged file, closing and choosing a slot, and the record range
// after each change. The table is a copy of test.dbf without its group file, so that the slots
// start empty.
#include "app/index_slots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "engine/base/error.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace {

std::string fixture(const char* name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

class IndexSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser();
    std::filesystem::copy_file(fixture("test.dbf"), table_);
    ASSERT_EQ(openDataFile(table_.c_str()), 1);
    ASSERT_EQ(state.indexCount, 0);
    platform_test::clearShownModals();
  }
  void TearDown() override {
    closeDataFile();
    browser_harness::stopBrowser();
  }

  int16_t open(const char* name) { return openIndexSlot(fixture(name).c_str()); }
  vx::DataIndex* order() const { return dataFile().selected_index(); }

  vx::test::TempDir dir_{"SLOTS"};
  std::string table_ = dir_.path("test.dbf");
};

TEST_F(IndexSlotsTest, EachOpenTakesTheNextSlotAndOrdersTheRecords) {
  ASSERT_EQ(open("tname.ntx"), 1);
  EXPECT_EQ(state.indexCount, 1);
  EXPECT_EQ(state.currentIndex, 0);
  EXPECT_EQ(state.otherIndex, -3);  // nothing was current before
  EXPECT_EQ(state.indexNames[0], fixture("tname.ntx"));
  EXPECT_EQ(order(), &slotIndex(0));
  EXPECT_EQ(state.firstRecord, 183);  // UPPER(LAST+FIRST): 183 ... 109
  EXPECT_EQ(state.lastRecord, 109);

  state.rowPaintMode = 0;
  ASSERT_EQ(open("thired.ntx"), 1);
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(state.currentIndex, 1);
  EXPECT_EQ(state.otherIndex, 0);
  EXPECT_EQ(order(), &slotIndex(1));
  EXPECT_EQ(state.firstRecord, 396);  // HIREDATE: 396 ... 380
  EXPECT_EQ(state.lastRecord, 380);
  EXPECT_EQ(state.rowPaintMode, 16);
  EXPECT_EQ(BrowseCursor::recNo(), 396);  // the cursor stands on the first record
}

TEST_F(IndexSlotsTest, ANameAlreadyOpenHandsBackItsSlot) {
  ASSERT_EQ(open("tname.ntx"), 1);
  ASSERT_EQ(open("thired.ntx"), 1);
  EXPECT_EQ(open("tname.ntx"), indexAlreadyOpen);
  EXPECT_EQ(state.otherIndex, 0);
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(state.currentIndex, 1);  // making it current is the caller's part
  EXPECT_EQ(order(), &slotIndex(1));
  // The same file under another spelling of its path is another name.
  const std::string spelledOtherwise = std::string(VANTORIX_FIXTURES_DIR) + "/./tname.ntx";
  EXPECT_EQ(openIndexSlot(spelledOtherwise.c_str()), 1);
  EXPECT_EQ(state.indexCount, 3);
}

TEST_F(IndexSlotsTest, TheEleventhIndexFindsNoSlot) {
  std::string dotted;
  for (int i = 0; i < indexSlotCount; ++i) {
    const std::string name = std::string(VANTORIX_FIXTURES_DIR) + dotted + "/tage.ntx";
    ASSERT_EQ(openIndexSlot(name.c_str()), 1) << name;
    dotted += "/.";
  }
  const int32_t first = state.firstRecord;
  EXPECT_EQ(open("tlast.ntx"), indexSlotsFull);
  EXPECT_EQ(state.indexCount, indexSlotCount);
  EXPECT_EQ(state.currentIndex, indexSlotCount - 1);
  EXPECT_EQ(order(), &slotIndex(indexSlotCount - 1));
  EXPECT_EQ(state.firstRecord, first);
  EXPECT_TRUE(platform_test::shownModals().empty());  // no message
}

// An index whose entries name records the table does not hold is another table's, or this
// table's from before its last records went: refused at open, and the order stays.
TEST_F(IndexSlotsTest, AnIndexOfAnotherTableIsRefusedAndTheOrderStays) {
  const std::string other = browser_harness::writeTable("other", {{"LAST", 'C', 20, 0}},
                                                        {{{"Simpson"}}, {{"Flanders"}}, {{"Szyslak"}}});
  const std::string cut = dir_.path("cut.dbf");  // test.dbf less its last record
  std::filesystem::copy_file(table_, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 200);
  const struct {
    std::string table;
    const char* names;  // what the message says of the records
  } cases[] = {
      {other, "The index names record 183; the table holds 3."},
      {cut, "The index names record 500; the table holds 499."},
  };
  for (const auto& c : cases) {
    closeDataFile();
    ASSERT_EQ(openDataFile(c.table.c_str()), 1);
    vx::swap_error_code(&dbContext(), 0);  // the cut table's own message
    platform_test::clearShownModals();
    // While the message is up, the grid behind it is drawn in the order before.
    const vx::DataIndex* orderWhileTold = &slotIndex(0);  // not the order: set while told
    platform_test::answerNextModal([&](const platform_test::ModalInfo&) {
      orderWhileTold = order();
      return IDOK;
    });
    EXPECT_EQ(open("tlast.ntx"), indexOpenFailed);
    EXPECT_EQ(orderWhileTold, nullptr);
    const auto boxes = platform_test::shownModals();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(fixture("tlast.ntx")), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.names), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("It does not belong to the table or is out of date with it."),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(state.indexCount, 0);
    EXPECT_EQ(order(), nullptr);
    EXPECT_EQ(state.firstRecord, 1);  // record order, as before
    vx::swap_error_code(&dbContext(), 0);
  }
  std::remove(other.c_str());
}

TEST_F(IndexSlotsTest, ADamagedIndexIsReportedAndLeavesTheOrderAsItWas) {
  const std::string damaged =
      browser_harness::writeTable("damaged-index", {{"CODE", 'C', 8, 0}}, {}) + ".ntx";
  ASSERT_TRUE(vx::test::write_bytes(damaged, std::string(1024, '\x7f')));
  ASSERT_EQ(open("tname.ntx"), 1);
  ASSERT_EQ(open("tage.ntx"), 1);
  selectIndexSlot(0);
  state.currentIndex = 0;  // as choosing it from the menu does
  const int indexesOnTheTable = dataFile().indexes.count();

  EXPECT_EQ(openIndexSlot(damaged.c_str()), indexOpenFailed);
  const auto boxes = platform_test::shownModals();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Error #", 0), 0u) << boxes[0].text;
  EXPECT_NE(dbContext().error_code, 0);  // pending until the main window clears it
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(state.currentIndex, 0);
  EXPECT_FALSE(slotIndex(2).is_open());
  EXPECT_EQ(dataFile().indexes.count(), indexesOnTheTable);
  EXPECT_EQ(order(), &slotIndex(0));  // not the one opened before the damaged file
  EXPECT_EQ(state.firstRecord, 183);
  EXPECT_EQ(state.lastRecord, 109);

  // A file that is not there is reported too; the next open starts afresh.
  EXPECT_EQ(open("missing.ntx"), indexOpenFailed);
  EXPECT_EQ(open("tlast.ntx"), 1);
  EXPECT_EQ(state.indexCount, 3);
  std::remove(damaged.c_str());
  std::remove(damaged.substr(0, damaged.size() - 4).c_str());
}

TEST_F(IndexSlotsTest, ChoosingAndClosingSlots) {
  ASSERT_EQ(open("tname.ntx"), 1);
  ASSERT_EQ(open("thired.ntx"), 1);
  selectIndexSlot(0);
  EXPECT_EQ(order(), &slotIndex(0));
  EXPECT_EQ(state.firstRecord, 183);
  EXPECT_EQ(state.lastRecord, 109);
  selectIndexSlot(5);  // no index there: nothing changes
  EXPECT_EQ(order(), &slotIndex(0));

  // Closing a slot that is not the order leaves the order; the name stays for the caller.
  EXPECT_EQ(closeIndexSlot(1), 1);
  EXPECT_FALSE(slotIndex(1).is_open());
  EXPECT_EQ(order(), &slotIndex(0));
  EXPECT_EQ(state.indexNames[1], fixture("thired.ntx"));

  // The order goes back to record numbers before the order's own index is closed.
  dataFile().select_index(nullptr);
  EXPECT_EQ(closeIndexSlot(0), 1);
  EXPECT_EQ(order(), nullptr);
  EXPECT_EQ(state.firstRecord, 1);
  EXPECT_EQ(state.lastRecord, 500);
}

TEST_F(IndexSlotsTest, SwappedSlotsKeepTheirObjects) {
  vx::Index* first = &slotIndex(0);
  vx::Index* second = &slotIndex(1);
  swapIndexSlots(0, 1);
  EXPECT_EQ(&slotIndex(0), second);
  EXPECT_EQ(&slotIndex(1), first);
  fillIndexSlots();
  EXPECT_EQ(&slotIndex(0), first);
}

TEST_F(IndexSlotsTest, TheRangeHonoursTheFilter) {
  std::strcpy(state.filterFieldName, "STATE");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "TX");
  state.filterOperator = 0;
  ASSERT_EQ(applyFilter(), 1);
  EXPECT_EQ(state.firstRecord, 65);  // the Texans in record order: 65 ... 486
  ASSERT_EQ(open("tlast.ntx"), 1);
  EXPECT_EQ(state.firstRecord, 397);  // in LAST order: 397 ... 486
  EXPECT_EQ(state.lastRecord, 486);
}

}  // namespace
