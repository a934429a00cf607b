// The Open dialog, worked as a user works it, and opening and closing the data file.
#include "app/open_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/platform/test_hooks.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ModalInfo;

std::string editText(HWND dialog) {
  char text[fileNameSize] = {};
  GetDlgItemText(dialog, idOpenFileName, text, sizeof text);
  return text;
}

// A list's items in sorted order, whatever order the list keeps.
std::vector<std::string> sortedItems(HWND dialog, int id) {
  std::vector<std::string> items = platform_test::listItems(dialog, id);
  std::sort(items.begin(), items.end());
  return items;
}

int indexOf(HWND dialog, int id, const std::string& item) {
  const std::vector<std::string> items = platform_test::listItems(dialog, id);
  const auto found = std::find(items.begin(), items.end(), item);
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

std::string staticText(HWND dialog, int id) {
  char text[fileNameSize] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// A directory with two tables (one with an upper-case name), a text file and a subdirectory
// holding one more table; the test runs inside it.
class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(root_ / "sub");
    const std::vector<vx::test::DbfField> fields = {{"CODE", 'C', 8, 0}};
    const std::vector<vx::test::DbfRecord> records = {{{"A1"}}, {{"B2"}}};
    const std::string image = vx::test::dbf_image(fields, records);
    ASSERT_TRUE(vx::test::write_bytes((root_ / "SALES.DBF").string(), image));
    ASSERT_TRUE(vx::test::write_bytes((root_ / "other.dbf").string(), image));
    ASSERT_TRUE(vx::test::write_bytes((root_ / "notes.txt").string(), "not a table"));
    ASSERT_TRUE(vx::test::write_bytes((root_ / "sub" / "inner.dbf").string(), image));
    fs::current_path(root_);
    browser_harness::startBrowser();
    platform_test::clearShownModals();
  }
  void TearDown() override {
    browser_harness::stopBrowser();
    fs::current_path(previous_);
  }

  // Runs the Open command with `work` answering the dialog; the command's dialog result.
  void openCommand(std::function<void(HWND)> work) {
    platform_test::answerNextModal([work](const ModalInfo& info) {
      work(info.window);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, 11, 0);
  }

  std::vector<ModalInfo> messageBoxes() const {
    std::vector<ModalInfo> boxes;
    for (const ModalInfo& m : platform_test::shownModals()) {
      if (m.messageBox) boxes.push_back(m);
    }
    return boxes;
  }

  fs::path previous_;
  vx::test::TempDir temp_{"OPEN"};
  const fs::path root_ = temp_.root();
};

TEST_F(OpenDialogTest, StartListsTablesIgnoringCaseAndTheDirectories) {
  openCommand([&](HWND dialog) {
    EXPECT_EQ(editText(dialog), "*.dbf");
    EXPECT_EQ(sortedItems(dialog, idOpenFiles), (std::vector<std::string>{"SALES.DBF", "other.dbf"}));
    EXPECT_EQ(sortedItems(dialog, idOpenDirectories), (std::vector<std::string>{"[..]", "[sub]"}));
    EXPECT_EQ(staticText(dialog, idOpenDirectory), root_.string());
    platform_test::clickButton(dialog, idOpenCancel);
  });
  EXPECT_EQ(state.fileOpen, 0);
}

TEST_F(OpenDialogTest, PickingAFileOpensIt) {
  openCommand([&](HWND dialog) {
    const int sales = indexOf(dialog, idOpenFiles, "SALES.DBF");
    platform_test::selectListItem(dialog, idOpenFiles, sales);
    EXPECT_EQ(editText(dialog), "SALES.DBF");
    platform_test::doubleClickListItem(dialog, idOpenFiles, sales);
  });
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_STREQ(state.dataFileName, "SALES.DBF");
  EXPECT_EQ(state.fieldCount, 1);
  EXPECT_EQ(state.recordCount, 2u);
  EXPECT_EQ(state.currentIndex, -3);
}

TEST_F(OpenDialogTest, TypedNameWithBlanksAroundOpens) {
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "   other.dbf  ");
    platform_test::clickButton(dialog, idOpenOk);
  });
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_STREQ(state.dataFileName, "other.dbf");
}

TEST_F(OpenDialogTest, PatternWithAPathChangesDirectory) {
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "sub/*.DBF");
    platform_test::clickButton(dialog, idOpenOk);
    EXPECT_EQ(editText(dialog), "*.DBF");
    EXPECT_EQ(currentPathSpec(), std::string("*.DBF"));
    EXPECT_EQ(platform_test::listItems(dialog, idOpenFiles), std::vector<std::string>{"inner.dbf"});
    EXPECT_EQ(staticText(dialog, idOpenDirectory), (root_ / "sub").string());
    platform_test::clickButton(dialog, idOpenCancel);
  });
  EXPECT_EQ(fs::current_path(), root_ / "sub");
}

TEST_F(OpenDialogTest, DirectoriesByClickAndDoubleClick) {
  openCommand([&](HWND dialog) {
    // One click puts the directory with the pattern into the field.
    const int sub = indexOf(dialog, idOpenDirectories, "[sub]");
    platform_test::selectListItem(dialog, idOpenDirectories, sub);
    EXPECT_EQ(editText(dialog), "sub/*.dbf");
    // A double click changes to it and keeps the pattern.
    platform_test::doubleClickListItem(dialog, idOpenDirectories, sub);
    EXPECT_EQ(editText(dialog), "*.dbf");
    EXPECT_EQ(platform_test::listItems(dialog, idOpenFiles), std::vector<std::string>{"inner.dbf"});
    EXPECT_EQ(platform_test::listItems(dialog, idOpenDirectories), std::vector<std::string>{"[..]"});
    // And back to the parent.
    platform_test::doubleClickListItem(dialog, idOpenDirectories, indexOf(dialog, idOpenDirectories, "[..]"));
    EXPECT_EQ(staticText(dialog, idOpenDirectory), root_.string());
    platform_test::clickButton(dialog, idOpenCancel);
  });
  EXPECT_EQ(fs::current_path(), root_);
}

TEST_F(OpenDialogTest, FailedOpenShowsTheEngineMessageAndListsTables) {
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "notes.txt");
    platform_test::clickButton(dialog, idOpenOk);
    // The dialog stays, now on the tables of the directory.
    EXPECT_EQ(editText(dialog), "*.DBF");
    EXPECT_EQ(sortedItems(dialog, idOpenFiles), (std::vector<std::string>{"SALES.DBF", "other.dbf"}));
    platform_test::clickButton(dialog, idOpenCancel);
  });
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Error #", 0), 0u) << boxes[0].text;
  EXPECT_EQ(state.fileOpen, 0);
}

TEST_F(OpenDialogTest, DirectoryNameWithoutPatternFailsAsATable) {
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "sub");
    platform_test::clickButton(dialog, idOpenOk);
    EXPECT_EQ(editText(dialog), "*.DBF");
    platform_test::clickButton(dialog, idOpenCancel);
  });
  EXPECT_EQ(messageBoxes().size(), 1u);
  EXPECT_EQ(fs::current_path(), root_);
}

TEST_F(OpenDialogTest, PathThatDoesNotExistIsADirectoryError) {
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "nowhere/*.dbf");
    platform_test::clickButton(dialog, idOpenOk);
    platform_test::clickButton(dialog, idOpenCancel);
  });
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Directory Error");
  EXPECT_EQ(boxes[0].text, "File name or path is invalid");
  EXPECT_EQ(boxes[0].style & MB_ICONSTOP, MB_ICONSTOP);
}

TEST_F(OpenDialogTest, EmptyNameDisablesOk) {
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "");
    EXPECT_FALSE(platform_test::controlEnabled(dialog, idOpenOk));
    platform_test::typeText(dialog, idOpenFileName, "x");
    EXPECT_TRUE(platform_test::controlEnabled(dialog, idOpenOk));
    platform_test::clickButton(dialog, idOpenCancel);
  });
}

TEST_F(OpenDialogTest, CancelKeepsAnOpenFile) {
  ASSERT_TRUE(browser_harness::openByDialog("SALES.DBF"));
  openCommand([&](HWND dialog) { platform_test::clickButton(dialog, idOpenCancel); });
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_STREQ(state.dataFileName, "SALES.DBF");
}

TEST_F(OpenDialogTest, FailedOpenClosesThePreviousFile) {
  ASSERT_TRUE(browser_harness::openByDialog("SALES.DBF"));
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "notes.txt");
    platform_test::clickButton(dialog, idOpenOk);
    platform_test::clickButton(dialog, idOpenCancel);
  });
  EXPECT_EQ(state.fileOpen, 0);
  EXPECT_STREQ(state.dataFileName, "");
}

TEST_F(OpenDialogTest, SecondFileStartsWithoutFilter) {
  ASSERT_TRUE(browser_harness::openByDialog("SALES.DBF"));
  std::strcpy(state.filterFieldName, "CODE");
  state.filterFieldName[12] = 'C';
  std::strcpy(state.filterText, "A");
  ASSERT_EQ(applyFilter(), 1);
  EnableMenuItem(state.mainMenu, 82, MF_BYCOMMAND | MF_ENABLED);  // as the Filter On command does
  ASSERT_TRUE(browser_harness::openByDialog("other.dbf"));
  EXPECT_EQ(state.filterOn, 0);
  const platform_test::ShownMenuItem filterOff = platform_test::shownMenuCommand(state.mainMenu, 82);
  EXPECT_EQ(filterOff.command, 82u);  // Set Filter Off
  EXPECT_FALSE(filterOff.enabled);
  EXPECT_EQ(state.indexCount, 0);
  EXPECT_EQ(state.lastRecord, 2);
}

TEST_F(OpenDialogTest, TableNamedAtStartOpensAsIfPicked) {
  openAtStart(state.mainWindow, "");
  EXPECT_EQ(state.fileOpen, 0);
  openAtStart(state.mainWindow, "SALES.DBF");
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_STREQ(state.dataFileName, "SALES.DBF");
  const std::string title = platform_test::shownTitle(state.mainWindow);
  EXPECT_NE(title.find("SALES.DBF"), std::string::npos) << title;
  EXPECT_NE(platform_test::shownTextLines(state.mainWindow).size(), 0u);
  openAtStart(state.mainWindow, "notes.txt");  // the engine's message; no file afterwards
  EXPECT_EQ(state.fileOpen, 0);
  EXPECT_EQ(messageBoxes().size(), 1u);
}

TEST_F(OpenDialogTest, ColumnsThatCannotBeHadFailTheOpen) {
  // More columns than one column table block holds.
  std::vector<vx::test::DbfField> fields;
  for (int i = 0; i < 1700; ++i) fields.push_back({std::string("F").append(std::to_string(i)), 'C', 1, 0});
  ASSERT_TRUE(vx::test::write_bytes("wide.dbf", vx::test::dbf_image(fields, {})));
  EXPECT_EQ(openDataFile("wide.dbf"), -1);
  EXPECT_EQ(state.fileOpen, 0);
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Out of Memory"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("wide.dbf"), std::string::npos) << boxes[0].text;
}

// Names are the file system's (UTF-8 here), whatever the tables' code page: the title, the
// lists, the directory shown and the name field show them as they stand on the disk, and a
// name typed or picked opens its file.
TEST_F(OpenDialogTest, NamesBeyondAsciiAreShownAndTakenAsTheFileSystemHasThem) {
  const std::string directory = "My Data \xC3\x9C";         // Ü
  const std::string table = "t\xC3\xABst f\xC3\xAFle.dbf";  // tëst fïle.dbf
  fs::create_directories(root_ / directory);
  ASSERT_TRUE(vx::test::write_bytes((root_ / directory / table).string(),
                                    vx::test::dbf_image({{"CODE", 'C', 8, 0}}, {{{"A1"}}})));
  const std::string path = (root_ / directory / table).string();
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, path);
    platform_test::clickButton(dialog, idOpenOk);
  });
  ASSERT_EQ(state.fileOpen, 1);
  EXPECT_EQ(platform_test::shownTitle(state.mainWindow), "Vantorix Ver. 1.0 - " + path);

  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, directory + "/*.dbf");
    platform_test::clickButton(dialog, idOpenOk);
    EXPECT_EQ(platform_test::shownListTexts(dialog, idOpenFiles), std::vector<std::string>{table});
    EXPECT_EQ(staticText(dialog, idOpenDirectory), (root_ / directory).string());
    EXPECT_EQ(platform_test::shownControls(dialog)[4].text, (root_ / directory).string());
    platform_test::selectListItem(dialog, idOpenFiles, 0);
    EXPECT_EQ(editText(dialog), table);
    platform_test::clickButton(dialog, idOpenOk);
  });
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_EQ(std::string(state.dataFileName), table);
  EXPECT_EQ(platform_test::shownTitle(state.mainWindow), "Vantorix Ver. 1.0 - " + table);
}

// Paths longer than the old 128 characters: a pattern in a directory 300 characters down, and
// a file of a 200-character name picked from the list.
TEST_F(OpenDialogTest, LongPathsAndNamesListAndOpen) {
  fs::path deep = root_;
  for (int level = 0; deep.string().size() < root_.string().size() + 300; ++level)
    deep /= std::string(40, static_cast<char>('a' + level));
  const std::string longName = std::string(196, 'n') + ".dbf";  // a name may have 255 bytes
  fs::create_directories(deep);
  ASSERT_TRUE(vx::test::write_bytes((deep / longName).string(),
                                    vx::test::dbf_image({{"CODE", 'C', 8, 0}}, {{{"A1"}}})));
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, (deep / "*.dbf").string());
    platform_test::clickButton(dialog, idOpenOk);
    EXPECT_EQ(editText(dialog), "*.dbf");
    EXPECT_EQ(staticText(dialog, idOpenDirectory), deep.string());
    EXPECT_EQ(platform_test::listItems(dialog, idOpenFiles), std::vector<std::string>{longName});
    platform_test::selectListItem(dialog, idOpenFiles, 0);
    EXPECT_EQ(editText(dialog), longName);
    EXPECT_TRUE(platform_test::controlEnabled(dialog, idOpenOk));
    platform_test::clickButton(dialog, idOpenOk);
  });
  EXPECT_TRUE(messageBoxes().empty());
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_EQ(std::string(state.dataFileName), longName);
  EXPECT_EQ(fs::current_path(), deep);
}

// The group file names an index that is missing: the engine says so, and the failed open
// leaves nothing open, neither the table nor the index of the group that did open.
TEST_F(OpenDialogTest, AFailedOpenLeavesNothingOpen) {
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf", root_ / "test.dbf");
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/tlast.ntx", root_ / "tlast.ntx");
  std::string group("\x02\x00", 2);
  for (const std::string name : {"tlast.ntx", "missing.ntx"}) {
    group += static_cast<char>(name.size());
    group += '\0';
    group += name;
  }
  ASSERT_TRUE(vx::test::write_bytes((root_ / "test.cgp").string(), group));
  EXPECT_EQ(openDataFile("test.dbf"), -1);
  EXPECT_EQ(messageBoxes().size(), 1u);
  EXPECT_EQ(state.fileOpen, 0);
  EXPECT_FALSE(dataFile().is_open());
}

// A table whose memo file is missing opens, its memos unknown, and the viewer says once which
// memo file the table needs; a memo file that is there but a directory gets the engine's message.
TEST_F(OpenDialogTest, AMissingMemoFileIsNamedWhenTheTableOpens) {
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf", root_ / "big.dbf");
  EXPECT_EQ(openDataFile("big.dbf"), 1);
  auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Memo File");
  EXPECT_EQ(boxes[0].text, "The table's memo file big.dbt is missing: its memo fields show no text.");
  EXPECT_EQ(boxes[0].style & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
  closeDataFile();

  platform_test::clearShownModals();
  fs::create_directory(root_ / "big.dbt");
  EXPECT_EQ(openDataFile("big.dbf"), 1);
  boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Is a directory"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("big.dbt"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(state.fileOpen, 1);
}

}  // namespace
