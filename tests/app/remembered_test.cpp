// What the viewer remembers from one run to the next, in its own configuration directory: the
// main window's place and size, the Open dialogs' directory, the code page chosen per table
// and the nine tables opened last with their indexes; and a settings file that is damaged or
// cannot be written changes nothing but that.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/browser_state.h"
#include "app/code_page_menu.h"
#include "app/index_menu.h"
#include "app/index_slots.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/recent_tables.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "app/window_placement.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ModalInfo;
using platform_test::ShownMenuItem;

RECT windowRect() {
  RECT rect;
  GetWindowRect(state.mainWindow, &rect);
  return rect;
}

RECT workArea() {
  const RECT anywhere{0, 0, 1, 1};
  MONITORINFO info;
  GetMonitorInfo(MonitorFromRect(&anywhere, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The File menu's items after its own ones: the separator, then the recent tables' texts.
std::vector<std::string> recentItems() {
  std::vector<std::string> texts;
  const std::vector<ShownMenuItem> items = platform_test::shownMenu(GetSubMenu(state.mainMenu, 0));
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].command < firstRecentCommand || items[i].command >= firstRecentCommand + recentTableCount)
      continue;
    if (texts.empty() && (i == 0 || !items[i - 1].separator)) return {"<no separator before the list>"};
    if (items[i].command != firstRecentCommand + texts.size()) return {"<out of order>"};
    texts.push_back(items[i].text);
  }
  return texts;
}

std::vector<std::string> openIndexFiles() {
  std::vector<std::string> paths;
  for (int16_t slot = 0; slot < state.indexCount; ++slot) paths.push_back(slotFilePath(slot));
  return paths;
}

class RememberedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    browser_harness::startBrowser();
  }
  void TearDown() override {
    browser_harness::stopBrowser();
    chooseCodePage("");
    fs::current_path(previous_);
  }

  // A small table of its own in the test's directory.
  std::string table(const std::string& name) const {
    return data_.write(name, vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"Beta"}}, {{"Alpha"}}}));
  }
  void open(const std::string& path) {
    ASSERT_TRUE(browser_harness::openByDialog(path)) << path;
    browser_harness::showOpenedFile(path.c_str());
    platform_test::pumpEvents();
  }
  // Closes the main window as the user does, then starts the viewer again.
  void closeAndStartAgain(int clientWidth = 640) {
    SendMessage(state.mainWindow, WM_CLOSE, 0, 0);
    if (state.fileOpen != 0) closeDataFile();
    browser_harness::restartBrowser(clientWidth, 480);
  }
  std::string iniText() const { return fileText(settingsFile()); }

  vx::test::TempDir data_{"REMEMBERED"};
  fs::path previous_;
};

// ---- the main window

// Where the window was and how large, it is again; maximized it starts maximized, and going
// back to normal puts it where it was before.
TEST_F(RememberedTest, TheWindowStartsWhereAndAsLargeAsItWasLeft) {
  const RECT area = workArea();
  const RECT placed{area.left + 30, area.top + 20, area.left + 530, area.top + 420};
  MoveWindow(state.mainWindow, placed.left, placed.top, 500, 400, 1);
  platform_test::pumpEvents();
  closeAndStartAgain(0);
  EXPECT_EQ(windowRect(), placed);
  for (int run = 0; run < 2; ++run) closeAndStartAgain(0);
  EXPECT_EQ(windowRect(), placed) << "no creep from run to run";

  ShowWindow(state.mainWindow, SW_SHOWMAXIMIZED);
  platform_test::pumpEvents();
  closeAndStartAgain(0);
  WINDOWPLACEMENT placement;
  ASSERT_TRUE(GetWindowPlacement(state.mainWindow, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(placement.rcNormalPosition, placed);
  platform_test::restore(state.mainWindow);
  EXPECT_EQ(windowRect(), placed);
}

// A rectangle kept on a larger or another screen is pulled back onto the screen there is now,
// made no larger than it; one no window could have is not used.
TEST_F(RememberedTest, AKeptRectangleOffTheScreenIsPulledBackOntoIt) {
  const RECT area = workArea();
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  struct Case {
    const char* what;
    RECT kept;
    bool usable;
    RECT placed;
  };
  const Case cases[] = {
      {"on the screen",
       {area.left + 10, area.top + 10, area.left + 310, area.top + 210},
       true,
       {area.left + 10, area.top + 10, area.left + 310, area.top + 210}},
      {"right of it",
       {area.right + 2000, area.top + 50, area.right + 2400, area.top + 350},
       true,
       {area.right - 400, area.top + 50, area.right, area.top + 350}},
      {"above and left of it",
       {area.left - 900, area.top - 700, area.left - 500, area.top - 400},
       true,
       {area.left, area.top, area.left + 400, area.top + 300}},
      {"half off the bottom",
       {area.left + 10, area.bottom - 100, area.left + 310, area.bottom + 100},
       true,
       {area.left + 10, area.bottom - 200, area.left + 310, area.bottom}},
      {"larger than it",
       {area.left - 50, area.top - 50, area.right + 50, area.bottom + 50},
       true,
       {area.left, area.top, area.left + width, area.top + height}},
      {"too small", {area.left, area.top, area.left + 20, area.top + 500}, false, {}},
      {"turned inside out", {area.left + 400, area.top + 300, area.left, area.top}, false, {}},
      {"absurdly large", {0, 0, 1000000, 800}, false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<RECT> placed = placeOnScreen(c.kept);
    ASSERT_EQ(placed.has_value(), c.usable) << c.what;
    if (placed) {
      EXPECT_EQ(*placed, c.placed) << c.what;
    }
  }

  // Through a start: a window last seen on a screen to the right comes onto this one.
  const std::string kept = "[Window]\nLeft=" + std::to_string(area.right + 3000) +
                           "\nTop=40\nWidth=400\nHeight=300\nMaximized=0\n";
  SendMessage(state.mainWindow, WM_CLOSE, 0, 0);
  vx::test::write_bytes(settingsFile(), kept);
  browser_harness::restartBrowser(0, 0);
  EXPECT_EQ(windowRect(), (RECT{area.right - 400, area.top + 40, area.right, area.top + 340}));
}

// ---- the Open dialogs' directory

// The next Open, also in the next run, starts in the directory of the file opened last; when
// that directory is gone, where the viewer is, as without it.
TEST_F(RememberedTest, TheOpenDialogStartsInTheDirectoryOfTheLastFileOpened) {
  fs::create_directories(data_.root() / "tables");
  const std::string path = data_.path("tables/first.dbf");
  fs::rename(table("first.dbf"), path);
  open(path);
  closeAndStartAgain();
  fs::current_path(fs::temp_directory_path());
  auto startsIn = [](const std::string& directory) {
    platform_test::answerNextModal([directory](const ModalInfo& info) {
      char shown[fileNameSize] = {};
      GetDlgItemText(info.window, idOpenDirectory, shown, sizeof shown);
      EXPECT_EQ(std::string(shown), directory);
      platform_test::clickButton(info.window, idOpenCancel);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdOpenFile, 0);
    platform_test::pumpEvents();
  };
  startsIn(keptPath(data_.path("tables")));

  fs::current_path(fs::temp_directory_path());
  fs::remove_all(data_.root() / "tables");
  startsIn(fs::current_path().string());
}

// ---- the code page per table

// The code page chosen for a table is the one it is read in when it opens again, in the next
// run too, unless the command line names one; another table keeps its own.
TEST_F(RememberedTest, TheCodePageChosenForATableIsUsedWhenItOpensAgain) {
  const std::string chosenFor = table("chosen.dbf");
  const std::string other = table("other.dbf");
  open(chosenFor);
  const std::string before = tableCodePage().name;
  const std::vector<ShownMenuItem> items =
      platform_test::shownMenu(GetSubMenu(GetSubMenu(state.mainMenu, 2), 2));
  const auto cyrillic = std::find_if(items.begin(), items.end(),
                                     [](const ShownMenuItem& item) { return item.text == "CP866"; });
  ASSERT_NE(cyrillic, items.end());
  SendMessage(state.mainWindow, WM_COMMAND, cyrillic->command, 0);
  ASSERT_EQ(tableCodePage().name, "CP866");

  closeAndStartAgain();
  chooseCodePage("");  // a new run, without --codepage: only the settings file knows the choice
  open(chosenFor);
  EXPECT_EQ(tableCodePage().name, "CP866");
  EXPECT_TRUE(codePageChosenInMenu());
  open(other);
  EXPECT_EQ(tableCodePage().name, before);

  closeAndStartAgain();
  chooseCodePage("CP850");  // --codepage CP850
  open(chosenFor);
  EXPECT_EQ(tableCodePage().name, "CP850");

  closeAndStartAgain();
  chooseCodePage("");
  setenv("VANTORIX_CODEPAGE", "CP852", 1);
  open(chosenFor);
  unsetenv("VANTORIX_CODEPAGE");
  EXPECT_EQ(tableCodePage().name, "CP852");
}

// The choices kept are the last hundred: the oldest goes when another comes. An entry that
// names another path under the same key, or a code page that is no name, is not used.
TEST_F(RememberedTest, OnlyTheLastHundredCodePageChoicesAreKept) {
  SettingEntries entries;
  for (int i = 0; i < 100; ++i) {
    char key[17];
    std::snprintf(key, sizeof key, "%016X", static_cast<unsigned>(i));
    entries.emplace_back(key, "CP437 /nowhere/table" + std::to_string(i) + ".dbf");
  }
  ASSERT_TRUE(writeSettingsSection("Code Pages", entries));
  const std::string path = table("latest.dbf");
  open(path);
  const std::vector<ShownMenuItem> items =
      platform_test::shownMenu(GetSubMenu(GetSubMenu(state.mainMenu, 2), 2));
  const auto greek = std::find_if(items.begin(), items.end(),
                                  [](const ShownMenuItem& item) { return item.text == "CP737"; });
  ASSERT_NE(greek, items.end());
  SendMessage(state.mainWindow, WM_COMMAND, greek->command, 0);
  const SettingEntries kept = readSettingsSection("Code Pages");
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept.front().second, "CP437 /nowhere/table1.dbf");
  EXPECT_EQ(kept.back().second, "CP737 " + keptPath(path));

  // The same key with another path, then with a damaged code page name: neither is taken.
  const std::string key = kept.back().first;
  for (const std::string& value : {std::string("CP866 /another/path.dbf"), "CP866;rm " + keptPath(path)}) {
    closeAndStartAgain();
    chooseCodePage("");
    WritePrivateProfileString("Code Pages", key.c_str(), value.c_str(), settingsFile());
    open(path);
    EXPECT_NE(tableCodePage().name, "CP866") << value;
    EXPECT_FALSE(codePageChosenInMenu()) << value;
  }
}

// ---- the recent tables

// Each table opened goes first on the list, once; the list holds nine, numbered from 1, after
// a separator at the end of the File menu, and the next run shows it again.
TEST_F(RememberedTest, TheRecentListKeepsTheNineLastTablesNewestFirstEachOnce) {
  EXPECT_EQ(recentItems(), std::vector<std::string>{});
  // Built by appending: GCC 12 takes a literal + string for an overlapping copy.
  auto numbered = [](const char* before, int number, const std::string& after) {
    std::string text = before;
    text.append(std::to_string(number)).append(after);
    return text;
  };
  std::vector<std::string> paths;
  for (int i = 1; i <= 11; ++i) paths.push_back(keptPath(table(numbered("t", i, ".dbf"))));
  for (int i = 0; i < 3; ++i) open(paths[i]);
  EXPECT_EQ(recentItems(), (std::vector<std::string>{"&1 " + paths[2], "&2 " + paths[1], "&3 " + paths[0]}));
  open(paths[0]);
  EXPECT_EQ(recentItems(), (std::vector<std::string>{"&1 " + paths[0], "&2 " + paths[2], "&3 " + paths[1]}));

  for (int i = 3; i < 11; ++i) open(paths[i]);
  closeAndStartAgain();
  // t1 was opened again after t3, so t2 and t3 fell off the end.
  std::vector<std::string> expected;
  for (int i = 10; i >= 3; --i) expected.push_back(numbered("&", 11 - i, " " + paths[i]));
  expected.push_back("&9 " + paths[0]);
  EXPECT_EQ(recentItems(), expected);
  // The File menu's own items are all still there, before the list.
  const std::vector<ShownMenuItem> items = platform_test::shownMenu(GetSubMenu(state.mainMenu, 0));
  EXPECT_EQ(items.front().command, static_cast<UINT>(cmdOpenFile));
  EXPECT_EQ(items[items.size() - 11].command, static_cast<UINT>(cmdAbout));
}

// Choosing a table of the list opens it with the indexes that were open when it closed, in
// their order; an index that is gone since is left out and named, the table opening anyway.
TEST_F(RememberedTest, ARecentTableOpensAgainWithItsIndexes) {
  for (const char* name : {"test.dbf", "tlast.ntx", "tname.ntx", "tage.ntx"})
    fs::copy_file(fs::path(VANTORIX_FIXTURES_DIR) / name, data_.root() / name);
  const std::string path = keptPath(data_.path("test.dbf"));
  open(path);
  openIndexAtStart(state.mainWindow, data_.path("tname.ntx").c_str());
  openIndexAtStart(state.mainWindow, data_.path("tlast.ntx").c_str());
  const std::vector<std::string> indexes{keptPath(data_.path("tname.ntx")),
                                         keptPath(data_.path("tlast.ntx"))};
  ASSERT_EQ(openIndexFiles(), indexes);
  open(table("other.dbf"));

  closeAndStartAgain();
  platform_test::clearShownModals();
  SendMessage(state.mainWindow, WM_COMMAND, firstRecentCommand + 1, 0);
  platform_test::pumpEvents();
  ASSERT_EQ(state.fileOpen, 1);
  EXPECT_EQ(keptPath(state.dataFileName), path);
  EXPECT_EQ(openIndexFiles(), indexes);
  EXPECT_EQ(recentItems().front(), "&1 " + path);
  EXPECT_TRUE(platform_test::shownModals().empty());

  fs::remove(data_.path("tname.ntx"));
  open(table("third.dbf"));
  platform_test::clearShownModals();
  SendMessage(state.mainWindow, WM_COMMAND, firstRecentCommand + 1, 0);
  platform_test::pumpEvents();
  ASSERT_EQ(state.fileOpen, 1);
  EXPECT_EQ(openIndexFiles(), std::vector<std::string>{indexes[1]});
  ASSERT_EQ(platform_test::shownModals().size(), 1u);
  EXPECT_EQ(
      platform_test::shownModals().back().text,
      "The table is open. These indexes it had open are no longer there and are left out:\n\n" + indexes[0]);
}

// A table that is gone is told, and taken off the list; the one open stays open.
TEST_F(RememberedTest, ARecentTableThatIsGoneIsToldAndTakenOffTheList) {
  const std::string gone = keptPath(table("gone.dbf"));
  const std::string staying = keptPath(table("staying.dbf"));
  open(gone);
  open(staying);
  fs::remove(gone);
  platform_test::clearShownModals();
  SendMessage(state.mainWindow, WM_COMMAND, firstRecentCommand + 1, 0);
  platform_test::pumpEvents();
  ASSERT_EQ(platform_test::shownModals().size(), 1u);
  EXPECT_EQ(platform_test::shownModals().back().text,
            gone + "\n\nThe table is no longer there; it is taken off the list.");
  EXPECT_EQ(recentItems(), std::vector<std::string>{"&1 " + staying});
  EXPECT_EQ(keptPath(state.dataFileName), staying);
  closeAndStartAgain();
  EXPECT_EQ(recentItems(), std::vector<std::string>{"&1 " + staying});
}

// The menu text: a long path keeps its start and the file's name with "..." between, never
// cut inside a character; an "&" shows as itself.
TEST(RecentItemText, LongPathsAreShortenedInTheMiddleAndAmpersandsDoubled) {
  const std::string longDirectory = "/home/user/" + std::string(70, 'd');
  const std::string umlauts = "/daten/" + std::string(35, 'x') +
                              "/\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC/" + std::string(20, 'y') +
                              "/kunden.dbf";
  struct Case {
    int number;
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {1, "/data/test.dbf", "&1 /data/test.dbf"},
      {2, "/data/R&D/a&&b.dbf", "&2 /data/R&&D/a&&&&b.dbf"},
      {3, longDirectory + "/sales.dbf", "&3 /home/user/" + std::string(36, 'd') + ".../sales.dbf"},
      {9, "/d/" + std::string(80, 'n') + ".dbf",
       "&9 /d/" + std::string(26, 'n') + "..." + std::string(24, 'n') + ".dbf"},
      {4, umlauts, "&4 /daten/" + std::string(35, 'x') + "/\xC3\xBC\xC3\xBC\xC3\xBC.../kunden.dbf"},
  };
  for (const Case& c : cases) EXPECT_EQ(recentItemText(c.number, c.path), c.text) << c.path;
}

// The list read from a file someone edited: entries out of order are put in order, a repeat,
// a relative path, a damaged escape and a key out of 1..9 are left out.
TEST_F(RememberedTest, TheRecentListReadsOnlyTheEntriesThatAreWhole) {
  ASSERT_TRUE(writeSettingsSection("Recent", {{"2", "/b.dbf|/b1.ntx"},
                                              {"1", "/a%7Cb.dbf"},
                                              {"3", "/b.dbf"},
                                              {"4", "relative.dbf"},
                                              {"5", "/bad%zz.dbf"},
                                              {"10", "/ten.dbf"},
                                              {"6", "/c%0A%20.dbf|/i.ntx|"},
                                              {"7", "/d.dbf"}}));
  const RecentTables list = RecentTables::read();
  ASSERT_EQ(list.tables().size(), 3u);
  EXPECT_EQ(list.tables()[0].table, "/a|b.dbf");
  EXPECT_EQ(list.tables()[1].table, "/b.dbf");
  EXPECT_EQ(list.tables()[1].indexes, std::vector<std::string>{"/b1.ntx"});
  EXPECT_EQ(list.tables()[2].table, "/d.dbf");
}

// ---- the settings file itself

// Any path, a line break, a "|", a "%" or blanks at its ends in it, comes back as it went.
TEST(SettingText, EveryPathComesBackAsItWent) {
  for (const std::string& path :
       {std::string("/plain/path.dbf"), std::string(" /lead and trail "),
        std::string("/a|b%c\n\r\td\x7f.dbf"), std::string("/\xC3\xBC/\xFF\x01.dbf"), std::string("")}) {
    const std::string text = settingText(path);
    EXPECT_EQ(text.find_first_of("\r\n|"), std::string::npos) << text;
    EXPECT_EQ(fromSettingText(text), path) << text;
  }
  for (const char* damaged : {"%", "%4", "%zz", "/a%00b"})
    EXPECT_EQ(fromSettingText(damaged), std::nullopt) << damaged;
}

// A damaged file gives the defaults and one note; the viewer works on, and what it remembers
// next replaces the damaged file.
TEST_F(RememberedTest, ADamagedSettingsFileIsIgnoredWithANote) {
  SendMessage(state.mainWindow, WM_CLOSE, 0, 0);
  vx::test::write_bytes(settingsFile(), std::string("[Recent]\n1=/a.dbf\n\0garbage", 26));
  testing::internal::CaptureStderr();
  browser_harness::restartBrowser();
  const std::string note = testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find("is damaged"), std::string::npos) << note;
  EXPECT_EQ(recentItems(), std::vector<std::string>{});
  const std::string path = keptPath(table("fresh.dbf"));
  open(path);
  EXPECT_EQ(recentItems(), std::vector<std::string>{"&1 " + path});
  EXPECT_EQ(iniText().find("garbage"), std::string::npos);
}

// Where the file cannot be written (its directory is a file), nothing is remembered and it is
// said once; the viewer works on.
TEST_F(RememberedTest, ASettingsFileThatCannotBeWrittenIsNotedAndTheViewerWorksOn) {
  const vx::test::TempDir blocked("BLOCKED");
  vx::test::write_bytes(blocked.path("vantorix"), "a file where the directory should be");
  setenv("XDG_CONFIG_HOME", blocked.root().c_str(), 1);
  testing::internal::CaptureStderr();
  const std::string path = table("kept.dbf");
  open(path);
  SendMessage(state.mainWindow, WM_CLOSE, 0, 0);
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_NE(notes.find("cannot be written"), std::string::npos) << notes;
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_EQ(recentItems(), std::vector<std::string>{});
}

}  // namespace
