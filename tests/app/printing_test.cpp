// Printing on the offscreen platform: the Printer setup dialog over a fixed set of printers,
// and printouts written by the PDF printer, read back as text with pdftotext.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/print_job.h"
#include "app/printer_setup.h"
#include "app/shell.h"
#include "engine/index/index.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/pdf_text.h"

namespace {

using platform_test::ModalInfo;
using vx::test::DbfField;
using vx::test::DbfRecord;

using vx::test::havePdfToText;
using vx::test::Page;
using vx::test::pdfPages;

const std::string fixtures = VANTORIX_FIXTURES_DIR;
const std::pair<std::string, std::string> pdfPrinter{"PDF File", "PDF,FILE:"};
const std::string pdfLine = "PDF File on FILE:\tPDF File=PDF,FILE:";

std::string temporaryName(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("vantorix-" + name + "-" + std::to_string(getpid())))
      .string();
}

// The list's selection and lines, as the dialog shows them.
struct ShownSetup {
  std::vector<std::string> lines;
  int selected = -1;
};

ShownSetup shownSetup(HWND dialog) {
  return {platform_test::listItems(dialog, idPrinterList),
          static_cast<int>(SendDlgItemMessage(dialog, idPrinterList, LB_GETCURSEL, 0, 0))};
}

int lineOf(const ShownSetup& shown, const std::string& line) {
  for (size_t i = 0; i < shown.lines.size(); ++i) {
    if (shown.lines[i] == line) return static_cast<int>(i);
  }
  return -1;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    browser_harness::startBrowser();
    platform_test::setPrinters({{"Laser", "CUPS,LPT1:"}, pdfPrinter}, "Laser,CUPS,LPT1:");
  }
  void TearDown() override {
    index_.reset();
    browser_harness::stopBrowser();
    freePrinterSetup();
    for (const std::string& path : removeAfter_) std::remove(path.c_str());
  }

  void open(const std::string& path) {
    ASSERT_TRUE(browser_harness::openByDialog(path));
    platform_test::clearShownModals();
  }
  void openTable(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records) {
    const std::string path = browser_harness::writeTable("print", fields, records);
    removeAfter_.push_back(path);
    open(path);
  }

  // Runs a print command, picking `line` of the setup dialog with Ok; the pages printed.
  std::vector<Page> print(WORD command, const std::string& line = pdfLine) {
    const std::string pdf = temporaryName("printout") + ".pdf";
    removeAfter_.push_back(pdf);
    platform_test::printToFile(pdf);
    platform_test::answerNextModal([line](const ModalInfo& info) {
      const int index = lineOf(shownSetup(info.window), line);
      EXPECT_GE(index, 0) << line;
      platform_test::selectListItem(info.window, idPrinterList, index);
      platform_test::clickButton(info.window, IDOK);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, command, 0);
    platform_test::pumpEvents();
    EXPECT_EQ(printJob.printing, 0);
    return pdfPages(pdf);
  }

  // Opens the setup dialog through Print Screen and hands it to `look`, then cancels it.
  void lookAtSetup(std::function<void(HWND)> look) {
    platform_test::answerNextModal([look](const ModalInfo& info) {
      look(info.window);
      platform_test::clickButton(info.window, IDCANCEL);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdPrintScreen, 0);
    platform_test::pumpEvents();
  }

  std::vector<std::string> removeAfter_;
  std::unique_ptr<vx::Index> index_;
};

TEST_F(PrintingTest, PrintScreenPrintsTheRecordsOnTheScreenFromTheFirstShownColumn) {
  open(fixtures + "/test.dbf");
  SendMessage(state.mainWindow, WM_HSCROLL, SB_LINERIGHT, 0);
  SendMessage(state.mainWindow, WM_HSCROLL, SB_LINERIGHT, 0);
  platform_test::pumpEvents();
  ASSERT_EQ(state.firstColumn, 3);
  const std::vector<Page> pages = print(cmdPrintScreen);
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  EXPECT_EQ(page[0], "Print Screen: Db data for " + (fixtures + "/test.dbf").substr(0, 60));
  // STREET and CITY are 30 wide, STATE 2 under a 5-letter name; ZIP is off the screen.
  EXPECT_EQ(page[1], "STREET" + std::string(26, ' ') + "CITY" + std::string(28, ' ') + "STATE");
  EXPECT_EQ(page[2].substr(0, 32), std::string(30, '-') + "  ");
  // One line per grid row, record 1 first.
  ASSERT_EQ(page.size(), 3u + static_cast<size_t>(state.linesShown));
  EXPECT_EQ(page[3],
            "32179 Maiden Lane" + std::string(15, ' ') + "Springfield" + std::string(21, ' ') + "IL");
}

TEST_F(PrintingTest, TheTitleTakesAtMostSixtyCharactersOfTheFileName) {
  const std::string name = std::string(70, 'x');
  const std::string path = temporaryName(name) + ".dbf";
  vx::test::write_bytes(path, vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"Smith"}}}));
  removeAfter_.push_back(path);
  open(path);
  const std::vector<Page> pages = print(cmdPrintFile);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0][0], "Print File: Db data for " + path.substr(0, 60));
}

// The Part's example, with a memo column and a number whose name is wider than it.
TEST_F(PrintingTest, NumbersAreRightAlignedAndMemosPrintTheirWord) {
  openTable({{"NAME", 'C', 10, 0},
             {"QTY", 'N', 5, 0},
             {"NOTE", 'M', 10, 0},
             {"QUANTITY", 'N', 3, 0},
             {"DUE", 'D', 8, 0},
             {"PAID", 'L', 1, 0}},
            {{{"Smith", "42", "1", "7", "19950131", "T"}}, {{"Jones", "-3", "", "123", "", "F"}}});
  const std::vector<Page> pages = print(cmdPrintFile);
  ASSERT_EQ(pages.size(), 1u);
  const Page expected = {
      "NAME        QTY    NOTE        QUANTITY  DUE       PAID",
      "----------  -----  ----------  --------  --------  ----",
      "Smith          42  memo               7  01/31/95  T",
      "Jones          -3  memo             123    /  /    F",
  };
  ASSERT_EQ(pages[0].size(), 5u);
  EXPECT_EQ(Page(pages[0].begin() + 1, pages[0].end()), expected);
}

// big.dbf in NAME order, only the records of one city: the records and their order as the
// grid walks them, across pages that each repeat the title and the headings.
TEST_F(PrintingTest, PrintFileFollowsTheIndexAndTheFilterAcrossPages) {
  open(fixtures + "/big.dbf");
  index_ = std::make_unique<vx::Index>(dataFile(), (fixtures + "/bname.ntx").c_str());
  std::strcpy(state.filterFieldName, "CITY");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "Jena");
  ASSERT_EQ(applyFilter(), 1);
  refreshAfterOpen(state.mainWindow);
  platform_test::pumpEvents();
  std::vector<std::string> walked;
  for (int16_t r = BrowseCursor::top(); r == 0 && !BrowseCursor::eof(); r = BrowseCursor::skip(1)) {
    char id[16];
    std::snprintf(id, sizeof id, "%6d", BrowseCursor::recNo());
    walked.push_back(id);
  }
  ASSERT_EQ(walked.size(), 2000u);

  const std::vector<Page> pages = print(cmdPrintFile);
  ASSERT_GT(pages.size(), 2u);
  std::vector<std::string> printed;
  for (const Page& page : pages) {
    ASSERT_GE(page.size(), 4u);
    EXPECT_EQ(page[0], "Print File: Db data for " + (fixtures + "/big.dbf").substr(0, 60));
    EXPECT_EQ(page[1].substr(0, 16), "ID      NAME    ");
    EXPECT_EQ(page[2].substr(0, 8), "------  ");
    for (size_t i = 3; i < page.size(); ++i) {
      EXPECT_NE(page[i].find("Jena"), std::string::npos) << page[i];
      printed.push_back(page[i].substr(0, 6));
    }
  }
  EXPECT_EQ(printed, walked);  // in big.dbf each ID is its record number
}

// More fields than a page holds: every page repeats the title and the headings, and the totals
// follow the last field.
TEST_F(PrintingTest, TheStructurePrintoutBreaksPagesAndEndsWithTheTotals) {
  std::vector<DbfField> fields;
  std::vector<std::string> values;
  std::vector<std::string> expectedRows;
  for (int n = 1; n <= 150; ++n) {
    const std::string name = "FIELD" + std::to_string(n);
    const char type = n % 3 == 0 ? 'N' : n % 3 == 1 ? 'C' : 'D';
    const int width = type == 'D' ? 8 : type == 'N' ? 10 : n % 40 + 1;
    const int decimals = type == 'N' ? n % 4 : 0;
    fields.push_back({name, type, width, decimals});
    values.push_back("");
    char row[80];
    if (type == 'N') {
      std::snprintf(row, sizeof row, "%03d  %-10s     %c  %04d   %02d", n, name.c_str(), type, width,
                    decimals);
    } else {
      std::snprintf(row, sizeof row, "%03d  %-10s     %c  %04d", n, name.c_str(), type, width);
    }
    expectedRows.push_back(row);
  }
  openTable(fields, {{values}, {values}});
  SendMessage(state.mainWindow, WM_COMMAND, cmdStructure, 0);
  platform_test::pumpEvents();
  ASSERT_NE(state.structWindow, nullptr);

  const std::string pdf = temporaryName("structure") + ".pdf";
  removeAfter_.push_back(pdf);
  platform_test::printToFile(pdf);
  platform_test::answerNextModal([](const ModalInfo& info) {
    platform_test::selectListItem(info.window, idPrinterList, lineOf(shownSetup(info.window), pdfLine));
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  SendMessage(state.structWindow, WM_COMMAND, structPrintCommand, 0);
  platform_test::pumpEvents();
  EXPECT_EQ(printJob.printing, 0);

  const std::vector<Page> pages = pdfPages(pdf);
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::string> rows;
  for (const Page& page : pages) {
    ASSERT_GE(page.size(), 4u);
    EXPECT_EQ(page[0], "Db Structure for " + removeAfter_.front().substr(0, 60));
    EXPECT_EQ(page[1], "No.  FIELD NAME  TYPE  WIDTH  DEC");
    EXPECT_EQ(page[2], "---  ----------  ----  -----  ---");
    rows.insert(rows.end(), page.begin() + 3, page.end());
  }
  const std::vector<std::string> totals = {
      "# Records in File: 2", "# Fields  in File: 150",
      "    Record Length: " + std::to_string(state.recordLength) + " bytes", "          Version: dBase III (0x03)"};
  ASSERT_EQ(rows.size(), expectedRows.size() + totals.size());
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 150), expectedRows);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 150, rows.end()), totals);
}

TEST_F(PrintingTest, TheSetupListHasOneLinePerPortWithoutTheNullPort) {
  platform_test::setPrinters({{"Laser", "CUPS,LPT1:,None,LPT2:"}, {"Plotter", "PLOT"}, pdfPrinter},
                             "Laser,CUPS,LPT2:");
  ShownSetup shown;
  lookAtSetup([&](HWND dialog) { shown = shownSetup(dialog); });
  const std::vector<std::string> expected = {
      "Laser on LPT1:\tLaser=CUPS,LPT1:", "Laser on LPT2:\tLaser=CUPS,LPT2:", pdfLine};
  EXPECT_EQ(shown.lines, expected);  // the plotter names no port
  EXPECT_EQ(shown.selected, 1);      // the default printer
  EXPECT_EQ(printJob.printerSetup, nullptr);
}

TEST_F(PrintingTest, TheSecondPrintoutOffersTheFirstChoice) {
  openTable({{"NAME", 'C', 10, 0}}, {{{"Smith"}}});
  ASSERT_EQ(print(cmdPrintScreen).size(), 1u);
  ShownSetup shown;
  lookAtSetup([&](HWND dialog) { shown = shownSetup(dialog); });
  EXPECT_EQ(shown.selected, lineOf(shown, pdfLine));  // not the default Laser
  // Cancelling keeps the choice for the next printout.
  lookAtSetup([&](HWND dialog) { shown = shownSetup(dialog); });
  EXPECT_EQ(shown.selected, lineOf(shown, pdfLine));
}

TEST_F(PrintingTest, TheListFollowsTheSystemsPrintersWhileTheDialogIsOpen) {
  ShownSetup before;
  ShownSetup after;
  lookAtSetup([&](HWND dialog) {
    before = shownSetup(dialog);
    platform_test::setPrinters({{"Laser", "CUPS,LPT1:"}, {"Ink", "CUPS,USB1:"}, pdfPrinter},
                               "Ink,CUPS,USB1:");
    after = shownSetup(dialog);
  });
  EXPECT_EQ(before.lines.size(), 2u);
  ASSERT_EQ(after.lines.size(), 3u);
  EXPECT_EQ(after.lines[0], "Ink on USB1:\tInk=CUPS,USB1:");
  EXPECT_EQ(after.selected, 0);
}

TEST_F(PrintingTest, FailuresAreShownAndNothingIsPrinted) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> printers;
    std::vector<std::string> messages;  // the boxes after the dialog, in order
  };
  const Case cases[] = {
      {"no printer", {}, {"No printers installed."}},
      {"a driver that is not there",
       {{"Old", "OLDPRN,LPT1:"}},
       {"Cannot find printer driver.", "Cannot print."}},
      {"a printer the print service does not have", {{"Laser", "CUPS,LPT1:"}}, {"Cannot print."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_test::setPrinters(c.printers, "");
    platform_test::clearShownModals();
    platform_test::answerNextModal([](const ModalInfo& info) {
      if (!info.messageBox) platform_test::clickButton(info.window, IDOK);
      return IDOK;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdPrintScreen, 0);
    platform_test::pumpEvents();
    std::vector<std::string> messages;
    for (const ModalInfo& modal : platform_test::shownModals()) {
      if (modal.messageBox) messages.push_back(modal.text);
      if (modal.text == "Cannot print.") {
        EXPECT_EQ(modal.caption, "Print Routine");
      }
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(printJob.printing, 0);
    EXPECT_EQ(printJob.printerDC, nullptr);
  }
}

TEST_F(PrintingTest, TooManyPrintersAreCutAtTheLastWholeName) {
  std::vector<std::pair<std::string, std::string>> printers;
  for (int i = 0; i < 40; ++i)
    printers.push_back({"Printer number " + std::to_string(100 + i), "CUPS,LPT1:"});
  platform_test::setPrinters(printers, "");
  platform_test::answerNextModal([](const ModalInfo&) { return IDOK; });  // the message comes first
  ShownSetup shown;
  lookAtSetup([&](HWND dialog) { shown = shownSetup(dialog); });
  // Each name takes 19 of the 543 characters: 28 whole names fit.
  EXPECT_EQ(shown.lines.size(), 28u);
  EXPECT_EQ(shown.lines.back(), "Printer number 127 on LPT1:\tPrinter number 127=CUPS,LPT1:");
  const auto modals = platform_test::shownModals();
  ASSERT_FALSE(modals.empty());
  EXPECT_TRUE(modals[0].messageBox);
  EXPECT_EQ(modals[0].text, "Too many printers installed.\tList truncated.");
}

TEST_F(PrintingTest, SetupShowsThePrintersSettingsAndKeepsTheDialogOpen) {
  openTable({{"NAME", 'C', 10, 0}}, {{{"Smith"}}});
  const std::string pdf = temporaryName("setup") + ".pdf";
  removeAfter_.push_back(pdf);
  platform_test::printToFile(pdf);
  WORD defaultAfterSetup = 0;
  platform_test::answerNextModal([&](const ModalInfo& info) {
    platform_test::selectListItem(info.window, idPrinterList, lineOf(shownSetup(info.window), pdfLine));
    platform_test::answerNextModal([](const ModalInfo& settings) {
      EXPECT_EQ(settings.templateName, "PAGESETUP");
      return IDOK;
    });
    platform_test::clickButton(info.window, idPrinterSetup);
    defaultAfterSetup = LOWORD(SendMessage(info.window, DM_GETDEFID, 0, 0));
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdPrintScreen, 0);
  platform_test::pumpEvents();
  EXPECT_EQ(defaultAfterSetup, IDOK);
  const std::vector<Page> pages = pdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].back(), "Smith");
}

TEST_F(PrintingTest, DoubleClickOnALineIsOk) {
  openTable({{"NAME", 'C', 10, 0}}, {{{"Smith"}}});
  const std::string pdf = temporaryName("double") + ".pdf";
  removeAfter_.push_back(pdf);
  platform_test::printToFile(pdf);
  platform_test::answerNextModal([](const ModalInfo& info) {
    platform_test::doubleClickListItem(info.window, idPrinterList, lineOf(shownSetup(info.window), pdfLine));
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdPrintScreen, 0);
  platform_test::pumpEvents();
  EXPECT_EQ(pdfPages(pdf).size(), 1u);
}

TEST(PrinterEntry, SplitsIntoNameDriverAndPort) {
  struct Case {
    const char* text;
    bool extension;
    PrinterEntry expected;
  };
  const Case cases[] = {
      {"Laser=CUPS,LPT1:", true, {"Laser", "CUPS.DRV", "LPT1:"}},
      {"Laser,CUPS,LPT1:", false, {"Laser", "CUPS", "LPT1:"}},
      {"Laser=HPPCL.DRV,LPT1:", true, {"Laser", "HPPCL.DRV", "LPT1:"}},
      {"Laser", false, {"Laser", "", ""}},
      {"Laser=CUPS", false, {"Laser", "CUPS", ""}},
      {"", true, {"", ".DRV", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PrinterEntry entry = splitPrinterEntry(c.text, c.extension);
    EXPECT_EQ(entry.name, c.expected.name);
    EXPECT_EQ(entry.driver, c.expected.driver);
    EXPECT_EQ(entry.port, c.expected.port);
  }
}

}  // namespace
