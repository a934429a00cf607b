// File Check File...: the check of the open table, its memo file and its indexes runs beside
// the grid in a window of its own, which ends with the report the dump writes; the report is
// copied and saved, never over a file the check read; a check is stopped by its window.
#include "app/check_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_state.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/table_code_page.h"
#include "engine/check/integrity_check.h"
#include "engine/check/report_text.h"
#include "tests/support/browser_harness.h"
#include "tests/support/temp_dir.h"

namespace {

std::string fixture(const std::string& name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string controlText(HWND dialog, int id) {
  std::vector<char> text(1 << 20);
  GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
  return text.data();
}

class CheckWindowTest : public ::testing::Test {
 protected:
  // big.dbf under a name that is not ASCII, with its memo file and its NAME index; the names of
  // records 5 and 700 changed, so that their keys no longer match, and the memo block of
  // record 7 past the memo file's end.
  void SetUp() override {
    std::string table = readBytes(fixture("big.dbf"));
    constexpr size_t header = 258, record = 88, nameAt = 1 + 6, noteAt = 1 + 6 + 30 + 20 + 12 + 8 + 1;
    for (const size_t n : {5, 700}) table.replace(header + (n - 1) * record + nameAt, 4, "ZZZZ");
    table.replace(header + 6 * record + noteAt, 10, "   9999999");
    tablePath = dir.write(stem + ".dbf", table);
    memoPath = dir.write(stem + ".dbt", readBytes(fixture("big.dbt")));
    indexPath = dir.write("bname.ntx", readBytes(fixture("bname.ntx")));
    browser_harness::startBrowser();
    ASSERT_TRUE(browser_harness::openByDialog(tablePath));
    ASSERT_EQ(openIndexSlot(indexPath.c_str()), 1);
    platform_test::clearShownModals();
  }
  void TearDown() override { browser_harness::stopBrowser(); }

  // The report of the same check run alone, as the dump writes it.
  std::string reportAlone() const {
    std::string text;
    vx::check::append_report_text(
        vx::check::run_integrity_check(
            {.table = tablePath, .indexes = {indexPath}, .code_page = tableCodePage().name}),
        text);
    return text;
  }

  // Runs the command and lets the check finish; the window.
  HWND checkToTheEnd() {
    SendMessage(state.mainWindow, WM_COMMAND, cmdCheckFile, 0);
    // A bound on the wait only, so that a check that never ends fails instead of hanging.
    for (int round = 0; round < 6000 && checkReportText().empty(); ++round) {
      platform_test::pumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return checkWindow();
  }

  const std::string stem = "\x70\x72\xc3\xbc\x66";  // "prüf" in UTF-8
  vx::test::TempDir dir{"checkwindow"};
  std::string tablePath;
  std::string memoPath;
  std::string indexPath;
};

TEST_F(CheckWindowTest, ShowsTheReportOfTheTableItsMemoAndItsIndexAsTheDumpWritesIt) {
  HWND window = checkToTheEnd();
  ASSERT_NE(window, nullptr);
  const std::string report = checkReportText();
  EXPECT_EQ(report, reportAlone());
  EXPECT_NE(report.find(tablePath + ": record 7, field NOTE: the memo is not inside the memo file"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(indexPath + ": block "), std::string::npos) << report;
  EXPECT_NE(report.find(": record 700: the stored key is not the key of the record"), std::string::npos);
  EXPECT_EQ(controlText(window, idCheckReport), withCrLf(report));
  EXPECT_EQ(controlText(window, idCheckProgress), "FAULTY: 3 findings in 2 of 2 files");
  EXPECT_EQ(controlText(window, idCheckClose), "Close");
  EXPECT_TRUE(platform_test::controlEnabled(window, idCheckCopy));
  EXPECT_EQ(platform_test::shownTitle(window), "Check File - " + stem + ".dbf");
  EXPECT_TRUE(platform_test::shownModals().empty());

  platform_test::clickButton(window, idCheckCopy);
  EXPECT_EQ(platform_test::clipboardText(), report);

  // The command again brings the same window forward instead of a second check.
  SendMessage(state.mainWindow, WM_COMMAND, cmdCheckFile, 0);
  EXPECT_EQ(checkWindow(), window);
  platform_test::clickButton(window, idCheckClose);
  EXPECT_EQ(checkWindow(), nullptr);
}

// The Save dialog refuses every name of a file the check read, the table's companions that the
// engine finds without regard to case among them, and a directory; each refusal is told, and
// the file stays as it was. Another name gets the report.
TEST_F(CheckWindowTest, SavesTheReportButNeverOverAFileTheCheckRead) {
  HWND window = checkToTheEnd();
  ASSERT_NE(window, nullptr);
  const std::string table = readBytes(tablePath);
  const std::string upperStem = "\x50\x52\xc3\xbc\x46";  // "PRüF"
  const std::string groupName = dir.path(upperStem + ".CGP");
  const std::vector<std::string> refused = {
      tablePath, indexPath, memoPath, dir.path(upperStem + ".DBT"), groupName, dir.root().string()};
  for (const std::string& name : refused) {
    platform_test::clearShownModals();
    platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
      platform_test::typeText(info.window, idCheckSaveName, name);
      platform_test::clickButton(info.window, IDOK);
      platform_test::clickButton(info.window, IDCANCEL);
      return 0;
    });
    platform_test::clickButton(window, idCheckSave);
    const auto modals = platform_test::shownModals();
    ASSERT_EQ(modals.size(), 2u) << name;
    EXPECT_EQ(modals[0].templateName, "CHECKSAVE");
    EXPECT_TRUE(modals[1].messageBox);
    EXPECT_EQ(modals[1].caption, "Save Report");
    EXPECT_NE(modals[1].text.find(name), std::string::npos) << modals[1].text;
  }
  EXPECT_EQ(readBytes(tablePath), table);
  EXPECT_FALSE(std::filesystem::exists(groupName));

  const std::string saved = dir.path("report.txt");
  platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
    platform_test::typeText(info.window, idCheckSaveName, saved);
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  platform_test::clickButton(window, idCheckSave);
  EXPECT_EQ(readBytes(saved), checkReportText());
}

// Closing the window stops the check where it is; the grid goes on, and a new check runs whole.
TEST_F(CheckWindowTest, ClosingTheWindowStopsTheCheck) {
  for (const bool byEscape : {false, true}) {
    SendMessage(state.mainWindow, WM_COMMAND, cmdCheckFile, 0);
    HWND window = checkWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(controlText(window, idCheckClose), "Cancel");
    platform_test::pressDialogKey(window, VK_RETURN);  // typed by chance: the check goes on
    EXPECT_EQ(checkWindow(), window);
    if (byEscape)
      platform_test::pressDialogKey(window, VK_ESCAPE);
    else
      platform_test::clickButton(window, idCheckClose);
    EXPECT_EQ(checkWindow(), nullptr);
    platform_test::pumpEvents();
  }
  SendMessage(state.mainWindow, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(state.bottomRecord, state.lastRecord);
  ASSERT_NE(checkToTheEnd(), nullptr);
  EXPECT_EQ(checkReportText(), reportAlone());
  EXPECT_TRUE(platform_test::shownModals().empty());
}

TEST(CheckWindowNoFileTest, WithoutATableTheCommandIsGrayedAndSaysSo) {
  browser_harness::startBrowser();
  const platform_test::ShownMenuItem item = platform_test::shownMenuCommand(state.mainMenu, cmdCheckFile);
  ASSERT_EQ(item.command, cmdCheckFile);
  EXPECT_FALSE(item.enabled);
  platform_test::clearShownModals();
  SendMessage(state.mainWindow, WM_COMMAND, cmdCheckFile, 0);
  EXPECT_EQ(checkWindow(), nullptr);
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].caption, "Check File");
  browser_harness::stopBrowser();
}

}  // namespace
