// The Open dialog, worked as a user works it, and opening and closing the data file.
#include "app/open_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/platform/test_hooks.h"
#include "engine/base/error.h"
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
  // A text file is called what it is, not a table cut short.
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].text,
      "Error #-200\nFile is not a Data File\nnotes.txt\nIt is not a dBase table: its version byte (0x6E) "
      "and its header fit no table format.\n")
      << boxes[0].text;
  EXPECT_EQ(state.fileOpen, 0);
}

// Only a file that fits no table format is called no table; a table with a damaged header
// keeps the engine's own message, and so does a file that is not there.
TEST_F(OpenDialogTest, OnlyAFileOfAnotherKindIsCalledNoTable) {
  std::string cut = vx::test::dbf_image({{"CODE", 'C', 8, 0}}, {{{"A1"}}});
  cut.resize(40);  // a dBase III header cut inside its field descriptors
  ASSERT_TRUE(vx::test::write_bytes((root_ / "cut.dbf").string(), cut));
  ASSERT_TRUE(vx::test::write_bytes((root_ / "letter.dbf").string(), "Dear Sir,\nthis is a letter.\n"));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"cut.dbf", "File is shorter than its header"},
      {"missing.dbf", "Opening File"},
      {"letter", "It is not a dBase table: its version byte (0x44)"},  // the extension .dbf applied
  };
  for (const auto& c : cases) {
    platform_test::clearShownModals();
    EXPECT_EQ(openDataFile(c.name), -1);
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_NE(boxes[0].text.find(c.says), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.name), std::string::npos) << boxes[0].text;
    vx::swap_error_code(&dbContext(), 0);
  }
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

// A directory the user may not read: typed with a pattern or double-clicked in the list, the
// dialog says it cannot be read and why, and stays where it was. Permission checks do not
// apply to root, so as root the test is skipped; ctest runs it once more as the user nobody.
TEST_F(OpenDialogTest, AnUnreadableDirectorySaysWhy) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory; ctest runs this as nobody";
  fs::create_directories(root_ / "noperm");
  fs::permissions(root_ / "noperm", fs::perms::none);
  openCommand([&](HWND dialog) {
    platform_test::typeText(dialog, idOpenFileName, "noperm/*.dbf");
    platform_test::clickButton(dialog, idOpenOk);
    EXPECT_EQ(staticText(dialog, idOpenDirectory), root_.string());
    const int noperm = indexOf(dialog, idOpenDirectories, "[noperm]");
    ASSERT_GE(noperm, 0);
    platform_test::doubleClickListItem(dialog, idOpenDirectories, noperm);
    EXPECT_EQ(staticText(dialog, idOpenDirectory), root_.string());
    EXPECT_EQ(fs::current_path(), root_);
    platform_test::clickButton(dialog, idOpenCancel);
  });
  fs::permissions(root_ / "noperm", fs::perms::owner_all);
  const auto boxes = messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& [box, named] : {std::pair{boxes[0], "noperm/"}, std::pair{boxes[1], "noperm/"}}) {
    EXPECT_EQ(box.caption, "Directory Error");
    EXPECT_EQ(box.text, std::string("The directory cannot be read:\n\n") + named + "\n\nPermission denied");
  }
}

// A name longer than the list is wide is not cut: the list scrolls sideways to its end.
TEST_F(OpenDialogTest, LongNamesInTheListsCanBeReadWhole) {
  const std::string longTable = "customers of the northern region, 1990 to 1995.dbf";
  const std::string longDirectory = "archive of the years before the new system";
  ASSERT_TRUE(vx::test::write_bytes((root_ / longTable).string(),
                                    vx::test::dbf_image({{"CODE", 'C', 8, 0}}, {{{"A1"}}})));
  fs::create_directories(root_ / longDirectory);
  openCommand([&](HWND dialog) {
    const int table = indexOf(dialog, idOpenFiles, longTable);
    const int directory = indexOf(dialog, idOpenDirectories, "[" + longDirectory + "]");
    ASSERT_GE(table, 0);
    ASSERT_GE(directory, 0);
    EXPECT_TRUE(platform_test::listItemReadableWhole(dialog, idOpenFiles, table));
    EXPECT_TRUE(platform_test::listItemReadableWhole(dialog, idOpenDirectories, directory));
    EXPECT_TRUE(
        platform_test::listItemReadableWhole(dialog, idOpenFiles, indexOf(dialog, idOpenFiles, "SALES.DBF")));
    platform_test::clickButton(dialog, idOpenCancel);
  });
}

// A table shorter than its header says: the user is told once, at the open, with the file's
// name and both counts; then the records that are there are browsed without a word more, and
// File Info shows both counts.
TEST_F(OpenDialogTest, ATableCutShortIsToldOnceThenBrowsed) {
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf", root_ / "cut.dbf");
  fs::resize_file(root_ / "cut.dbf", 50000);  // the header counts 20,000 records
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbt", root_ / "cut.dbt");  // its memos are there
  ASSERT_TRUE(browser_harness::openByDialog("cut.dbf"));
  browser_harness::showOpenedFile("cut.dbf");
  const uint32_t whole = state.recordCount;
  ASSERT_GT(whole, 0u);
  ASSERT_LT(whole, 20000u);
  const std::string count = std::to_string(whole);
  ASSERT_EQ(messageBoxes().size(), 1u);
  const ModalInfo told = messageBoxes()[0];
  EXPECT_EQ(told.caption, "Data File Cut Short");
  EXPECT_EQ(told.text,
            "cut.dbf\n\nThe file holds fewer records than its header counts: the header counts 20000 "
            "records, the file holds " +
                count + " whole ones.\nThe records after record " + count + " are not there; the " + count +
                " that are there are shown.");

  platform_test::clearShownModals();
  SendMessage(state.mainWindow, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(state.topRecord, static_cast<int32_t>(whole));
  SendMessage(state.mainWindow, WM_VSCROLL, SB_TOP, 0);
  EXPECT_TRUE(messageBoxes().empty());
  SendMessage(state.mainWindow, WM_COMMAND, 14, 0);  // File Info
  ASSERT_EQ(messageBoxes().size(), 1u);
  EXPECT_EQ(messageBoxes()[0].text.rfind("# Records in File:\t0" + count + " (the header counts 20000)\n", 0),
            0u)
      << messageBoxes()[0].text;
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
