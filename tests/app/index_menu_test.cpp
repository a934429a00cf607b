// The Index menu as the user works it: the Open Index and Close Index dialogs, the slot items
// with their check mark, the title and the grid's order after each change, and the indexes
// named on the command line. The tests run in a directory that holds a copy of test.dbf (without
// its group file), four of its indexes, a damaged index and a subdirectory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/command_line.h"
#include "app/index_dialogs.h"
#include "app/index_slots.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ModalInfo;
using platform_test::ShownMenuItem;

// The first records of test.dbf in each key order, as the indexes' writer walks them.
const std::vector<int> lastOrder = {183, 199, 366, 495, 328, 207, 40, 343, 123, 364, 452, 169};
const std::vector<int> nameOrder = {183, 199, 366, 495, 328, 207, 40, 343, 364, 452, 123, 169};
const std::vector<int> ageOrder = {1, 24, 224, 205, 238, 286, 301, 318, 320, 409, 155, 191};
const std::vector<int> hiredOrder = {396, 319, 116, 301, 287, 349, 218, 372, 174, 159, 105, 71};
const std::vector<int> recordOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::string dialogText(HWND dialog, int id) {
  char text[fileNameSize] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

std::string windowTitle() { return platform_test::shownTitle(state.mainWindow); }

HMENU indexPopup() { return GetSubMenu(state.mainMenu, 1); }

// Whether the user sees the menu item of a command enabled; a command the menu lacks fails.
bool menuEnabled(UINT command) {
  const platform_test::ShownMenuItem item = platform_test::shownMenuCommand(state.mainMenu, command);
  EXPECT_EQ(item.command, command) << "no menu item for command " << command;
  return item.enabled;
}

// The slot items of the Index menu as "name" or "name*" when checked, after checking that
// the separator stands at position 2 exactly when there are any, and each item's command.
std::vector<std::string> slotItems() {
  const std::vector<ShownMenuItem> items = platform_test::shownMenu(indexPopup());
  std::vector<std::string> slots;
  if (items.size() < 2) return {"<Open and Close missing>"};
  if (items.size() == 2) return slots;
  if (!items[2].separator) return {"<no separator>"};
  for (size_t position = 3; position < items.size(); ++position) {
    const UINT id = items[position].command;
    if (id != firstIndexCommand + position - 3) return {"<command " + std::to_string(id) + ">"};
    slots.push_back(items[position].text + (items[position].checked ? "*" : ""));
  }
  return slots;
}

class IndexMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("vantorix-index-menu-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "sub");
    const fs::path fixtures = VANTORIX_FIXTURES_DIR;
    for (const char* name : {"test.dbf", "tlast.ntx", "tname.ntx", "tage.ntx", "thired.ntx"}) {
      fs::copy_file(fixtures / name, root_ / name);
    }
    ASSERT_TRUE(vx::test::write_bytes((root_ / "bad.ntx").string(), std::string(1024, '\x7f')));
    ASSERT_TRUE(vx::test::write_bytes((root_ / "sub" / "inner.ntx").string(), "not looked at"));
    fs::current_path(root_);
    browser_harness::startBrowser(640, 480);
    ASSERT_TRUE(browser_harness::openByDialog("test.dbf"));
    platform_test::clearShownModals();
  }
  void TearDown() override {
    browser_harness::stopBrowser();
    fs::current_path(previous_);
    fs::remove_all(root_);
  }

  // Runs Open Index with `work` answering the dialog.
  void openIndexCommand(std::function<void(HWND)> work) {
    platform_test::answerNextModal([work](const ModalInfo& info) {
      work(info.window);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdOpenIndex, 0);
    platform_test::pumpEvents();
  }
  // Open Index with the name typed and OK pressed.
  void openIndex(const std::string& name) {
    openIndexCommand([name](HWND dialog) {
      platform_test::typeText(dialog, idIndexName, name);
      platform_test::clickButton(dialog, idIndexOpenOk);
    });
  }
  // Close Index with line `line` selected (-1: none) and OK pressed.
  void closeIndex(int line) {
    platform_test::answerNextModal([line](const ModalInfo& info) {
      platform_test::selectListItem(info.window, idIndexCloseList, line);
      platform_test::clickButton(info.window, idIndexCloseOk);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdCloseIndex, 0);
    platform_test::pumpEvents();
  }
  // The user picks the slot's item in the Index menu.
  void chooseSlotItem(int slot) {
    platform_test::chooseMenuItem(indexPopup(), slot + 3);
    browser_harness::runMessages();
  }

  // The grid's top rows show the records in this order, each row its FIRST and LAST.
  void expectRows(const std::vector<int>& records) {
    ASSERT_GE(state.linesShown, static_cast<int16_t>(records.size()));
    for (size_t row = 0; row < records.size(); ++row) {
      const std::string shown =
          browser_harness::lineAt(state.yFirstRow + static_cast<int>(row) * state.lineHeight);
      const auto [first, last] = namesOf(records[row]);
      EXPECT_TRUE(shown.find(first) != std::string::npos && shown.find(last) != std::string::npos)
          << "row " << row << ": " << shown << " (record " << records[row] << ")";
    }
    EXPECT_EQ(state.topRecord, records.front());
  }

  std::vector<ModalInfo> messageBoxes() const {
    std::vector<ModalInfo> boxes;
    for (const ModalInfo& m : platform_test::shownModals()) {
      if (m.messageBox) boxes.push_back(m);
    }
    return boxes;
  }

  // FIRST and LAST of record n, without their trailing blanks.
  static std::pair<std::string, std::string> namesOf(int n) {
    std::FILE* file = std::fopen("test.dbf", "rb");
    char names[41] = {};
    if (file != nullptr) {
      std::fseek(file, 386 + (n - 1) * 200 + 1, SEEK_SET);
      if (std::fread(names, 1, 40, file) != 40) names[0] = '\0';
      std::fclose(file);
    }
    std::string first(names, 20);
    std::string last(names + 20, 20);
    first.erase(first.find_last_not_of(' ') + 1);
    last.erase(last.find_last_not_of(' ') + 1);
    return {first, last};
  }

  fs::path previous_;
  fs::path root_;
};

TEST_F(IndexMenuTest, TheDialogStartsOnTheIndexesOfTheDirectory) {
  openIndexCommand([&](HWND dialog) {
    EXPECT_EQ(dialogText(dialog, idIndexOpenHeading), "Open Clipper Index");
    EXPECT_EQ(dialogText(dialog, idIndexName), "*.NTX");
    EXPECT_EQ(currentIndexPathSpec(), std::string("*.NTX"));
    EXPECT_EQ(dialogText(dialog, idIndexDirectory), root_.string());
    EXPECT_EQ(platform_test::listItems(dialog, idIndexFiles),
              (std::vector<std::string>{"bad.ntx", "tage.ntx", "thired.ntx", "tlast.ntx", "tname.ntx"}));
    EXPECT_EQ(platform_test::listItems(dialog, idIndexDirectories),
              (std::vector<std::string>{"[..]", "[sub]"}));
    // Picking a file puts its name into the edit; emptying the edit grays OK.
    platform_test::selectListItem(dialog, idIndexFiles, 3);
    EXPECT_EQ(dialogText(dialog, idIndexName), "tlast.ntx");
    platform_test::typeText(dialog, idIndexName, "");
    EXPECT_FALSE(platform_test::controlEnabled(dialog, idIndexOpenOk));
    platform_test::typeText(dialog, idIndexName, "t");
    EXPECT_TRUE(platform_test::controlEnabled(dialog, idIndexOpenOk));
    // A pattern lists instead of opening; a path in it changes the directory.
    platform_test::typeText(dialog, idIndexName, "*.IDX");
    platform_test::clickButton(dialog, idIndexOpenOk);
    EXPECT_EQ(dialogText(dialog, idIndexName), "*.IDX");
    EXPECT_TRUE(platform_test::listItems(dialog, idIndexFiles).empty());
    platform_test::typeText(dialog, idIndexName, "sub/*.ntx");
    platform_test::clickButton(dialog, idIndexOpenOk);
    EXPECT_EQ(dialogText(dialog, idIndexName), "*.ntx");
    EXPECT_EQ(platform_test::listItems(dialog, idIndexFiles), std::vector<std::string>{"inner.ntx"});
    // A directory picked in the list, with a double click, back to the parent.
    platform_test::doubleClickListItem(dialog, idIndexDirectories, 0);
    EXPECT_EQ(dialogText(dialog, idIndexDirectory), root_.string());
    EXPECT_EQ(platform_test::listItems(dialog, idIndexFiles).size(), 5u);
    platform_test::typeText(dialog, idIndexName, "nowhere/*.NTX");
    platform_test::clickButton(dialog, idIndexOpenOk);
    platform_test::clickButton(dialog, idIndexOpenCancel);
  });
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Directory Error");
  EXPECT_EQ(boxes[0].text, "File name or path is invalid");
  EXPECT_EQ(state.indexCount, 0);
  EXPECT_EQ(slotItems(), std::vector<std::string>{});
}

TEST_F(IndexMenuTest, TwoIndexesOpenTheSecondIsCurrentAndTheFirstCanBeChosenAgain) {
  EXPECT_FALSE(menuEnabled(cmdCloseIndex));
  EXPECT_FALSE(menuEnabled(cmdSeek));
  openIndex("  tlast.ntx ");  // the blanks around are no part of the name
  EXPECT_EQ(slotItems(), std::vector<std::string>{"tlast.ntx*"});
  EXPECT_TRUE(menuEnabled(cmdCloseIndex));
  EXPECT_TRUE(menuEnabled(cmdSeek));
  expectRows(lastOrder);

  openIndex("thired.ntx");
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "thired.ntx*"}));
  EXPECT_EQ(windowTitle(),
            std::string(programName) + programVersion + "- test.dbf, current index is thired.ntx");
  expectRows(hiredOrder);
  EXPECT_EQ(state.firstRecord, 396);
  EXPECT_EQ(state.lastRecord, 380);

  chooseSlotItem(0);
  EXPECT_EQ(state.currentIndex, 0);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx*", "thired.ntx"}));
  EXPECT_NE(windowTitle().find(", current index is tlast.ntx"), std::string::npos) << windowTitle();
  expectRows(lastOrder);
  EXPECT_EQ(state.lastRecord, 158);

  // The name of an open index makes its slot current instead of opening it twice.
  openIndex("thired.ntx");
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "thired.ntx*"}));
  expectRows(hiredOrder);
}

TEST_F(IndexMenuTest, TheEleventhIndexClosesTheDialogAndChangesNothing) {
  std::string name = "tage.ntx";
  for (int i = 0; i < indexSlotCount; ++i) {
    openIndex(name);
    name = "./" + name;
  }
  ASSERT_EQ(state.indexCount, indexSlotCount);
  const std::vector<std::string> before = slotItems();
  ASSERT_EQ(before.size(), 10u);
  EXPECT_EQ(before.back(), "./././././././././tage.ntx*");
  platform_test::clearShownModals();
  openIndex("tlast.ntx");
  ASSERT_EQ(platform_test::shownModals().size(), 1u);  // the dialog, and no message after it
  EXPECT_EQ(platform_test::pendingModalAnswers(), 0);
  EXPECT_EQ(slotItems(), before);
  EXPECT_EQ(state.currentIndex, indexSlotCount - 1);
  expectRows(ageOrder);
}

TEST_F(IndexMenuTest, ClosingTheCurrentIndexInSlotZeroMakesTheNextCurrent) {
  openIndex("tlast.ntx");
  openIndex("thired.ntx");
  chooseSlotItem(0);
  closeIndex(0);
  EXPECT_EQ(state.indexCount, 1);
  EXPECT_EQ(state.currentIndex, 0);
  EXPECT_EQ(slotItems(), std::vector<std::string>{"thired.ntx*"});
  EXPECT_NE(windowTitle().find(", current index is thired.ntx"), std::string::npos) << windowTitle();
  expectRows(hiredOrder);
  EXPECT_FALSE(slotIndex(1).is_open());
}

TEST_F(IndexMenuTest, ClosingSlotOneOfThreeKeepsTheCurrentIndexNowInSlotOne) {
  openIndex("tlast.ntx");
  openIndex("tname.ntx");
  openIndex("thired.ntx");
  closeIndex(1);
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(state.currentIndex, 1);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "thired.ntx*"}));
  EXPECT_EQ(dataFile().selected_index(), &slotIndex(1));
  expectRows(hiredOrder);
  // The slots go on working: choosing the first, then opening the closed one again.
  chooseSlotItem(0);
  expectRows(lastOrder);
  openIndex("tname.ntx");
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "thired.ntx", "tname.ntx*"}));
  expectRows(nameOrder);
  // Closing the last slot while it is current makes slot 0 current.
  closeIndex(2);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx*", "thired.ntx"}));
  expectRows(lastOrder);
}

TEST_F(IndexMenuTest, AnAmpersandInANameShowsAsItself) {
  fs::copy_file("tage.ntx", "r&d.ntx");
  openIndex("r&d.ntx");
  openIndex("tlast.ntx");
  closeIndex(0);  // the item of tlast.ntx is written again, one position up
  openIndex("r&d.ntx");
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "r&&d.ntx*"}));  // "&&" shows as "&"
  EXPECT_NE(windowTitle().find(", current index is r&d.ntx"), std::string::npos) << windowTitle();
}

TEST_F(IndexMenuTest, ClosingTheOnlyIndexReturnsToRecordOrder) {
  openIndex("tage.ntx");
  expectRows(ageOrder);
  closeIndex(0);
  EXPECT_EQ(state.indexCount, 0);
  EXPECT_EQ(state.noIndexYet, 1);
  EXPECT_EQ(slotItems(), std::vector<std::string>{});  // no separator either
  EXPECT_FALSE(menuEnabled(cmdCloseIndex));
  EXPECT_FALSE(menuEnabled(cmdSeek));
  EXPECT_EQ(windowTitle(), std::string(programName) + programVersion + "- test.dbf");
  EXPECT_EQ(dataFile().selected_index(), nullptr);
  expectRows(recordOrder);
  EXPECT_EQ(state.lastRecord, 500);
  // A new index starts the menu's slot items afresh.
  openIndex("tname.ntx");
  EXPECT_EQ(slotItems(), std::vector<std::string>{"tname.ntx*"});
  expectRows(nameOrder);
}

TEST_F(IndexMenuTest, TheCloseDialogListsTheSlotsAndMayCloseNothing) {
  openIndex("tlast.ntx");
  openIndex("thired.ntx");
  platform_test::answerNextModal([](const ModalInfo& info) {
    EXPECT_EQ(dialogText(info.window, idIndexCloseHeading), "Close Clipper Index");
    EXPECT_EQ(platform_test::listItems(info.window, idIndexCloseList),
              (std::vector<std::string>{"tlast.ntx", "thired.ntx"}));
    platform_test::clickButton(info.window, idIndexCloseCancel);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdCloseIndex, 0);
  closeIndex(-1);  // OK with no line selected
  EXPECT_EQ(state.closeSlot, noSlotPicked);
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "thired.ntx*"}));
  // A double click on a line closes it.
  platform_test::answerNextModal([](const ModalInfo& info) {
    platform_test::doubleClickListItem(info.window, idIndexCloseList, 0);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdCloseIndex, 0);
  EXPECT_EQ(slotItems(), std::vector<std::string>{"thired.ntx*"});
}

TEST_F(IndexMenuTest, ADamagedIndexIsReportedAndTheDialogStaysOnTheIndexes) {
  openIndex("tlast.ntx");
  openIndex("tage.ntx");
  chooseSlotItem(0);
  platform_test::clearShownModals();
  openIndexCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idIndexName, "bad.ntx");
    platform_test::clickButton(dialog, idIndexOpenOk);
    EXPECT_EQ(dialogText(dialog, idIndexName), "*.NTX");
    EXPECT_EQ(platform_test::listItems(dialog, idIndexFiles).size(), 5u);
    platform_test::clickButton(dialog, idIndexOpenCancel);
  });
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Error #", 0), 0u) << boxes[0].text;
  EXPECT_EQ(dbContext().error_code, 0);  // cleared once the dialog was cancelled
  EXPECT_EQ(state.indexCount, 2);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx*", "tage.ntx"}));
  expectRows(lastOrder);
}

TEST_F(IndexMenuTest, AnotherTableClosesEverySlotAndClearsTheMenu) {
  openIndex("tlast.ntx");
  openIndex("thired.ntx");
  ASSERT_TRUE(browser_harness::openByDialog("test.dbf"));
  EXPECT_EQ(state.indexCount, 0);
  EXPECT_EQ(slotItems(), std::vector<std::string>{});
  EXPECT_FALSE(menuEnabled(cmdCloseIndex));
  EXPECT_FALSE(menuEnabled(cmdSeek));
  EXPECT_FALSE(slotIndex(0).is_open());
  EXPECT_FALSE(slotIndex(1).is_open());
  expectRows(recordOrder);
  openIndex("thired.ntx");
  EXPECT_EQ(slotItems(), std::vector<std::string>{"thired.ntx*"});
}

// The indexes a group file names open into the slots like any other: the menu lists them, the
// last one current, the title names it, Seek works on it, and each can be closed.
TEST_F(IndexMenuTest, TheGroupFilesIndexesAreInTheSlots) {
  fs::copy_file(fs::path(VANTORIX_FIXTURES_DIR) / "test.cgp", root_ / "test.cgp");  // TLAST, TAGE
  ASSERT_TRUE(browser_harness::openByDialog("test.dbf"));
  browser_harness::showOpenedFile("test.dbf");
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"TLAST.NTX", "TAGE.NTX*"}));
  EXPECT_NE(windowTitle().find("test.dbf, current index is TAGE.NTX"), std::string::npos) << windowTitle();
  EXPECT_TRUE(menuEnabled(cmdSeek));
  EXPECT_TRUE(menuEnabled(cmdCloseIndex));
  expectRows(ageOrder);

  closeIndex(1);
  EXPECT_EQ(slotItems(), std::vector<std::string>{"TLAST.NTX*"});
  EXPECT_NE(windowTitle().find("current index is TLAST.NTX"), std::string::npos) << windowTitle();
  expectRows(lastOrder);
  closeIndex(0);
  // No index named anywhere, and none orders the records.
  EXPECT_EQ(slotItems(), std::vector<std::string>{});
  EXPECT_EQ(windowTitle().find("current index"), std::string::npos) << windowTitle();
  EXPECT_FALSE(menuEnabled(cmdSeek));
  EXPECT_EQ(dataFile().selected_index(), nullptr);
  expectRows(recordOrder);
}

TEST_F(IndexMenuTest, IndexesNamedAfterTheTableOnTheCommandLineOpenInOrder) {
  browser_harness::stopBrowser();
  browser_harness::startBrowser(640, 480);
  openAtStartFromArguments(state.mainWindow, {"test.dbf", "tlast.ntx", "bad.ntx", "thired.ntx"});
  EXPECT_EQ(messageBoxes().size(), 1u);  // bad.ntx: the engine's message
  EXPECT_EQ(dbContext().error_code, 0);
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"tlast.ntx", "thired.ntx*"}));
  EXPECT_NE(windowTitle().find("test.dbf, current index is thired.ntx"), std::string::npos) << windowTitle();
  expectRows(hiredOrder);
}

// Blanks and quotes are part of a name: each argument opens whole, and an empty one is a
// name that fails.
TEST_F(IndexMenuTest, NamesOnTheCommandLineOpenWholeWhateverTheyHold) {
  fs::copy_file("test.dbf", "my \"people\" table.dbf");
  fs::copy_file("tlast.ntx", "by last name.ntx");
  fs::copy_file("thired.ntx", "hired 'date'.ntx");
  browser_harness::stopBrowser();
  browser_harness::startBrowser(640, 480);
  openAtStartFromArguments(state.mainWindow,
                           {"my \"people\" table.dbf", "by last name.ntx", "", "hired 'date'.ntx"});
  EXPECT_EQ(messageBoxes().size(), 1u);  // the empty name: the engine's message
  ASSERT_EQ(state.fileOpen, 1);
  EXPECT_STREQ(state.dataFileName, "my \"people\" table.dbf");
  EXPECT_EQ(slotItems(), (std::vector<std::string>{"by last name.ntx", "hired 'date'.ntx*"}));
  expectRows(hiredOrder);
}

}  // namespace
