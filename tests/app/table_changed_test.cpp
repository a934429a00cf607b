// A table that another program cuts short while the viewer shows it: Print File says the
// printout is incomplete after the engine's message, and after a read error the viewer reads the
// table's length again, says what it found and goes on from there, never with an empty grid and
// no word, nor with "No records that meet the condition" for a filter that could not be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/print_job.h"
#include "app/shell.h"
#include "engine/index/index.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ModalInfo;
using vx::test::DbfField;
using vx::test::DbfRecord;

const std::vector<DbfField> fields = {{"ID", 'N', 5, 0}, {"NAME", 'C', 12, 0}};
constexpr int recordCount = 100;
const int recordLength = vx::test::dbf_record_length(fields);
const int headerLength = vx::test::dbf_header_length(static_cast<int>(fields.size()));

std::string nameOf(int id) {
  char name[16];
  std::snprintf(name, sizeof name, "Name%03d", recordCount + 1 - id);  // descending: the index reverses
  return name;
}

std::vector<std::string> messageTexts() {
  std::vector<std::string> texts;
  for (const ModalInfo& shown : platform_test::shownModals())
    if (shown.messageBox) texts.push_back(shown.text);
  return texts;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

std::string allOf(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += "[" + text + "]\n";
  return all;
}

class TableChangedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser();
    platform_test::setPrinters({{"PDF File", "PDF,FILE:"}}, "PDF File,PDF,FILE:");
    table_ = directory_.path("people.dbf");
    openWhole();
  }
  // Writes the table of recordCount records afresh and opens it.
  void openWhole() {
    index_.reset();
    std::vector<DbfRecord> records;
    for (int id = 1; id <= recordCount; ++id) records.push_back({{std::to_string(id), nameOf(id)}});
    ASSERT_TRUE(vx::test::write_bytes(table_, vx::test::dbf_image(fields, records)));
    ASSERT_TRUE(browser_harness::openByDialog(table_));
    platform_test::clearShownModals();
  }
  void TearDown() override {
    index_.reset();
    browser_harness::stopBrowser();
    freePrinterSetup();
  }

  // Orders the records by NAME through an index written for them.
  void orderByName() {
    const std::string path = directory_.path("byname.ntx");
    ASSERT_TRUE(vx::test::write_bytes(path, vx::test::ntx_image(dataFile(), "NAME")));
    index_ = std::make_unique<vx::Index>(dataFile(), path.c_str());
    ASSERT_TRUE(index_->is_open());
    recordOrderEnds();
    refreshAfterOpen(state.mainWindow);
    platform_test::pumpEvents();
  }

  // Another program cuts the table to its header and `records` whole records.
  void cutTo(int records) { fs::resize_file(table_, static_cast<uintmax_t>(headerLength + records * recordLength)); }

  void command(WORD id) {
    SendMessage(state.mainWindow, WM_COMMAND, id, 0);
    platform_test::pumpEvents();
  }

  vx::test::TempDir directory_{"CHANGED"};
  std::string table_;
  std::unique_ptr<vx::Index> index_;
};

struct PrintCase {
  const char* what;
  bool byName;      // in the index's order, else record order
  int keptRecords;  // what the cut leaves
  const char* engineSays;
  const char* lastLine;
};

// The table is cut once the printout has been asked for: in the Printer setup dialog.
TEST_F(TableChangedTest, PrintFileOfATableCutShortSaysThePrintoutIsIncomplete) {
  if (!vx::test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const PrintCase cases[] = {
      // The walk in record order meets no failure: it ends early, and the count tells.
      {"record order, cut to half", false, 50, "File holds fewer records than its header counts",
       "The printout is incomplete: the table could not be read after record 50."},
      {"record order, cut to the header", false, 0, "Reading File",
       "The printout is incomplete: no record of the table could be read."},
      // NAME descends as ID ascends: the first key names record 100, which is gone.
      {"index order, cut to half", true, 50, "Reading File",
       "The printout is incomplete: no record of the table could be read."},
  };
  for (const PrintCase& printCase : cases) {
    SCOPED_TRACE(printCase.what);
    openWhole();
    if (printCase.byName) orderByName();
    const std::string pdf = directory_.path("printout.pdf");
    platform_test::printToFile(pdf);
    const int kept = printCase.keptRecords;
    platform_test::answerNextModal([this, kept](const ModalInfo& info) {
      cutTo(kept);
      platform_test::clickButton(info.window, IDOK);
      return 0;
    });
    command(cmdPrintFile);
    EXPECT_EQ(printJob.printing, 0);

    const std::vector<std::string> texts = messageTexts();
    EXPECT_TRUE(anyContains(texts, printCase.engineSays)) << allOf(texts);
    EXPECT_TRUE(anyContains(texts, printCase.lastLine)) << allOf(texts);
    // ... and the viewer then reads the table again.
    const std::string counted = "it now holds " + std::to_string(kept) + " records, fewer than the 100 it held.";
    EXPECT_TRUE(anyContains(texts, counted)) << allOf(texts);
    const std::vector<vx::test::Page> pages = vx::test::pdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back().back(), printCase.lastLine);
  }
}

TEST_F(TableChangedTest, AWholePrintoutOfAnUnchangedTableSaysNothing) {
  if (!vx::test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string pdf = directory_.path("printout.pdf");
  platform_test::printToFile(pdf);
  platform_test::answerNextModal([](const ModalInfo& info) {
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  command(cmdPrintFile);
  EXPECT_TRUE(messageTexts().empty()) << allOf(messageTexts());
  const std::vector<vx::test::Page> pages = vx::test::pdfPages(pdf);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages.back().back().find(nameOf(recordCount)), std::string::npos) << pages.back().back();
}

TEST_F(TableChangedTest, AfterAReadErrorTheTableIsReadAgainAndTheGridGoesOn) {
  command(cmdGotoBottom);  // the grid now shows the last records
  cutTo(10);
  command(cmdPageUp);  // reads records that are gone
  const std::vector<std::string> texts = messageTexts();
  EXPECT_TRUE(anyContains(texts, "Error #")) << allOf(texts);
  EXPECT_TRUE(anyContains(texts, "After the error the table was read again: it now holds 10 records, fewer than "
                                 "the 100 it held."))
      << allOf(texts);
  EXPECT_EQ(state.recordCount, 10u);

  platform_test::clearShownModals();
  command(cmdGotoTop);
  EXPECT_NE(browser_harness::lineAt(state.yFirstRow).find(nameOf(1)), std::string::npos)
      << browser_harness::lineAt(state.yFirstRow);
  command(cmdPageDown);
  EXPECT_TRUE(messageTexts().empty()) << allOf(messageTexts());
  EXPECT_EQ(dbContext().error_code, 0);
  EXPECT_NE(browser_harness::lineAt(state.yFirstRow).find("Name"), std::string::npos);
}

// A failure that is no read of the table (here an index of another table, refused as the
// command line opens it) is told once: while its message is up, the grid is drawn behind it,
// and the table is not read again for it.
TEST_F(TableChangedTest, AFailureThatIsNoReadIsToldWithoutReadingTheTableAgain) {
  const std::string other = directory_.path("other.dbf");
  ASSERT_TRUE(vx::test::write_bytes(other, vx::test::dbf_image(fields, {{{"1", "Zed"}}})));
  const std::string foreign = directory_.path("foreign.ntx");  // of the open table's 100 records
  ASSERT_TRUE(vx::test::write_bytes(foreign, vx::test::ntx_image(dataFile(), "NAME")));
  ASSERT_TRUE(browser_harness::openByDialog(other));
  platform_test::clearShownModals();
  platform_test::answerNextModal([&](const platform_test::ModalInfo&) {
    SendMessage(state.mainWindow, WM_PAINT, 0, 0);
    return IDOK;
  });
  EXPECT_EQ(openIndexSlot(foreign.c_str()), indexOpenFailed);
  platform_test::pumpEvents();
  const std::vector<std::string> texts = messageTexts();
  EXPECT_TRUE(anyContains(texts, "It does not belong to the table or is out of date with it.")) << allOf(texts);
  EXPECT_FALSE(anyContains(texts, "read again")) << allOf(texts);
}

TEST_F(TableChangedTest, AFilterThatMeetsAReadErrorDoesNotSayNoRecordsMeetIt) {
  orderByName();
  cutTo(50);
  std::strcpy(state.filterFieldName, "NAME");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "N");
  platform_test::clearShownModals();
  // The first key of the order names record 100, which is gone.
  EXPECT_EQ(applyFilter(), 0);
  ASSERT_NE(dbContext().error_code, 0);
  showFilterFailure(state.mainWindow);
  command(cmdGotoTop);  // the next command finds the table read again, not a dead one
  const std::vector<std::string> texts = messageTexts();
  EXPECT_TRUE(anyContains(texts, "File holds fewer records than its header counts")) << allOf(texts);
  EXPECT_FALSE(anyContains(texts, "No records that meet the condition")) << allOf(texts);
  EXPECT_TRUE(anyContains(texts, "it now holds 50 records, fewer than the 100 it held.")) << allOf(texts);
  EXPECT_EQ(dbContext().error_code, 0);
}

TEST_F(TableChangedTest, FileInfoCountsTheRecordsTheTableHoldsNow) {
  const struct {
    int kept;
    const char* count;
  } cases[] = {{40, "# Records in File:\t0040"}, {-1, "# Records in File:\t0000"}};
  for (const auto& infoCase : cases) {
    SCOPED_TRACE(infoCase.count);
    if (infoCase.kept < 0) {
      fs::resize_file(table_, 0);
    } else {
      cutTo(infoCase.kept);
    }
    platform_test::clearShownModals();
    command(cmdFileInfo);
    const std::vector<std::string> texts = messageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().rfind(infoCase.count, 0), 0u) << texts.back();
  }
}

}  // namespace
