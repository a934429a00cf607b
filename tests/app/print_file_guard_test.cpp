// The PDF printer and the files the viewer reads: a printout is never written over a file the
// viewer holds open, however its name reaches the printer, and another table or index is
// written over only after a question of its own. Every file here is a copy in a directory of
// the test's own, so that a fault destroys nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/browser_state.h"
#include "app/platform/test_hooks.h"
#include "app/print_file_guard.h"
#include "app/print_job.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ModalInfo;

const std::string fixtures = VANTORIX_FIXTURES_DIR;
const std::string pdfLine = "PDF File on FILE:\tPDF File=PDF,FILE:";

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool isPdf(const std::string& path) { return bytesOf(path).rfind("%PDF", 0) == 0; }

class PrintFileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser();
    platform_test::setPrinters({{"PDF File", "PDF,FILE:"}}, "PDF File,PDF,FILE:");
    for (const char* name : {"test.dbf", "test.cgp", "tlast.ntx", "tage.ntx", "big.dbf", "big.dbt",
                             "tprice.dbf", "tname.ntx"})
      fs::copy_file(fixtures + "/" + name, directory_.path(name));
  }
  void TearDown() override {
    browser_harness::stopBrowser();
    freePrinterSetup();
  }

  void open(const std::string& name) {
    ASSERT_TRUE(browser_harness::openByDialog(directory_.path(name)));
    platform_test::clearShownModals();
  }

  // Print File to `target`, Ok in the setup dialog, and `answer` to the message box that comes
  // after it (a box without one is answered OK); the message boxes shown.
  std::vector<ModalInfo> printFileTo(const std::string& target, std::optional<int> answer = std::nullopt) {
    platform_test::clearShownModals();
    platform_test::printToFile(target);
    platform_test::answerNextModal([](const ModalInfo& info) {
      platform_test::clickButton(info.window, IDOK);
      return 0;
    });
    if (answer.has_value()) platform_test::answerNextModal([answer](const ModalInfo&) { return *answer; });
    SendMessage(state.mainWindow, WM_COMMAND, cmdPrintFile, 0);
    platform_test::pumpEvents();
    EXPECT_EQ(printJob.printing, 0);
    std::vector<ModalInfo> boxes;
    for (const ModalInfo& shown : platform_test::shownModals())
      if (shown.messageBox) boxes.push_back(shown);
    EXPECT_EQ(platform_test::pendingModalAnswers(), 0);
    return boxes;
  }

  vx::test::TempDir directory_{"GUARD"};
};

struct HeldCase {
  const char* what;
  const char* table;  // opened first
  // The name the PDF is given, made in the directory: a link, another spelling of the path.
  std::string (*name)(const vx::test::TempDir&);
  const char* file;  // the file that must stay as it was
};

const HeldCase heldCases[] = {
    {"the table by its own name", "test.dbf", [](const vx::test::TempDir& d) { return d.path("test.dbf"); },
     "test.dbf"},
    {"an index of the group, spelled another way", "test.dbf",
     [](const vx::test::TempDir& d) { return d.path(".") + "/./tlast.ntx"; }, "tlast.ntx"},
    {"the other index through a symbolic link", "test.dbf",
     [](const vx::test::TempDir& d) {
       fs::create_symlink(d.path("tage.ntx"), d.path("printout.pdf"));
       return d.path("printout.pdf");
     },
     "tage.ntx"},
    {"the group file through a hard link", "test.dbf",
     [](const vx::test::TempDir& d) {
       fs::create_hard_link(d.path("test.cgp"), d.path("group.pdf"));
       return d.path("group.pdf");
     },
     "test.cgp"},
    {"the memo file", "big.dbf", [](const vx::test::TempDir& d) { return d.path("big.dbt"); }, "big.dbt"},
};

TEST_F(PrintFileGuardTest, APrintoutIsNeverWrittenOverAFileTheViewerHasOpen) {
  for (const HeldCase& held : heldCases) {
    SCOPED_TRACE(held.what);
    open(held.table);
    const std::string before = bytesOf(directory_.path(held.file));
    const std::string target = held.name(directory_);
    EXPECT_EQ(classifyPrintTarget(target.c_str()), PrintTarget::heldOpen);
    const std::vector<ModalInfo> boxes = printFileTo(target);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Print Routine");
    EXPECT_EQ(boxes[0].text, target + " is a file the viewer has open. A printout is never written over it: "
                                      "choose another name.");
    EXPECT_EQ(bytesOf(directory_.path(held.file)), before);
  }
}

struct AskedCase {
  const char* file;
  PrintTarget kind;
  const char* question;
};

TEST_F(PrintFileGuardTest, AnotherTableOrIndexIsWrittenOverOnlyWhenTheUserSaysSo) {
  open("test.dbf");
  const AskedCase cases[] = {
      {"tprice.dbf", PrintTarget::table,
       " holds a dBase table. Writing the printout there destroys the table. Write over it?"},
      {"tname.ntx", PrintTarget::index,
       " holds a Clipper index. Writing the printout there destroys the index. Write over it?"},
  };
  for (const AskedCase& asked : cases) {
    SCOPED_TRACE(asked.file);
    const std::string target = directory_.path(asked.file);
    const std::string before = bytesOf(target);
    EXPECT_EQ(classifyPrintTarget(target.c_str()), asked.kind);

    std::vector<ModalInfo> boxes = printFileTo(target, IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, target + asked.question);
    EXPECT_EQ(boxes[0].style & (MB_YESNO | MB_DEFBUTTON2), MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(bytesOf(target), before);

    boxes = printFileTo(target, IDYES);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(isPdf(target));
  }
}

TEST_F(PrintFileGuardTest, OtherFilesAndNewNamesAreWrittenWithoutAQuestion) {
  open("test.dbf");
  const std::string text = directory_.write("notes.pdf", "an older printout\n");
  // A file too short for a table's header, and bytes that only begin like one.
  std::string almost = bytesOf(directory_.path("tprice.dbf")).substr(0, 40);
  const std::string cut = directory_.write("cut.pdf", almost);
  for (const std::string& target : {text, cut, directory_.path("new.pdf")}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(classifyPrintTarget(target.c_str()), PrintTarget::freeName);
    EXPECT_TRUE(printFileTo(target).empty());
    EXPECT_TRUE(isPdf(target));
  }
}

}  // namespace
