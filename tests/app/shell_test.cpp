// The application shell on the offscreen platform: start-up state, accelerators and keys, the
// command table's own commands, the title, the status line and the engine's message boxes.
#include "app/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/check_window.h"
#include "app/export_dialog.h"
#include "app/open_dialog.h"
#include "app/platform/program.h"
#include "app/platform/test_hooks.h"
#include "app/resources/tabview_resources.h"
#include "app/status_line.h"
#include "engine/base/error.h"
#include "tests/support/temp_dir.h"

namespace {

using platform_test::Keys;

const std::string noFileTitle = "Vantorix Ver. 1.0 - No Open Db's";

struct Sent {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Whether the user sees the menu item of a command enabled; a command the menu lacks fails.
bool menuEnabled(UINT command) {
  const platform_test::ShownMenuItem item = platform_test::shownMenuCommand(state.mainMenu, command);
  EXPECT_EQ(item.command, command) << "no menu item for command " << command;
  return item.enabled;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the viewer remembers goes to a directory of the test's own, never the user's.
    configHome.emplace("CONFIG");
    setenv("XDG_CONFIG_HOME", configHome->root().c_str(), 1);
    platform_test::startHeadless();
    platform_test::resetLayer();
    state = BrowserState{};
    instance = createInstance(tabviewResources());
    ASSERT_EQ(startUp(instance, nullptr, SW_SHOWNORMAL), 1);
    platform_test::pumpEvents();
    platform_test::setMessageSpy([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      sent.push_back(Sent{window, message, wParam, lParam});
    });
  }
  void TearDown() override {
    platform_test::resetLayer();
    state = BrowserState{};
  }

  std::string title() const { return platform_test::shownTitle(state.mainWindow); }
  std::vector<Sent> sentTo(HWND window, UINT message) const {
    std::vector<Sent> found;
    for (const Sent& entry : sent) {
      if (entry.window == window && entry.message == message) found.push_back(entry);
    }
    return found;
  }
  std::vector<WORD> commands() const {
    std::vector<WORD> ids;
    for (const Sent& entry : sentTo(state.mainWindow, WM_COMMAND))
      ids.push_back(static_cast<WORD>(entry.wParam));
    return ids;
  }
  void press(WPARAM key, Keys modifiers = {}) {
    platform_test::pressKey(state.mainWindow, key, modifiers);
    platform_test::runQueuedMessages(state.mainWindow, mainAccelerators());
  }
  std::string statusText() const {
    const auto lines = platform_test::shownTextLines(state.statusWindow);
    return lines.empty() ? std::string() : lines.front();
  }
  HMENU popup(int position) const { return GetSubMenu(state.mainMenu, position); }
  void enableEveryItem() {
    for (int position = 0; position < 5; ++position) {
      HMENU menu = popup(position);
      for (int item = 0; item < GetMenuItemCount(menu); ++item)
        EnableMenuItem(menu, item, MF_BYPOSITION | MF_ENABLED);
    }
  }

  std::optional<vx::test::TempDir> configHome;
  HINSTANCE instance = nullptr;
  std::vector<Sent> sent;
};

TEST_F(ShellTest, StartsWithTheNoFileTitleGrayedMenusAndNoScrollBars) {
  EXPECT_EQ(title(), noFileTitle);
  EXPECT_FALSE(platform_test::scrollBarShown(state.mainWindow, SB_VERT));
  EXPECT_FALSE(platform_test::scrollBarShown(state.mainWindow, SB_HORZ));
  EXPECT_TRUE(platform_test::shownTextRuns(state.mainWindow).empty());
  EXPECT_EQ(statusText(), statusIdleText());

  struct Expected {
    std::string text;
    bool enabled;
  };
  const std::vector<std::vector<Expected>> menus = {
      {{"&Open...\tCtrl+F12", true},
       {"&Structure...\tF4", false},
       {"&Info...\tF5", false},
       {"&Check File...", false},
       {"E&xport...", false},
       {"&Exit\tAlt+F4", true},
       {"&About...\tF9", true}},
      {{"&Open...\tF2", false}, {"&Close...\tF3", false}},
      {{"&Hide...\tF7", false}, {"&Unhide...\tF8", false}, {"&Code Page", true}},
      {{"Set Filter &On...\tAlt+N", false},
       {"Set Filter O&ff\tAlt+F", false},
       {"Filter by &Expression...\tCtrl+E", false},
       {"&Seek...\tAlt+S", false},
       {"Goto &Top\tCtrl+Home", false},
       {"Goto &Bottom\tCtrl+End", false},
       {"Goto &First Field\tHome", false},
       {"Goto &Last Field\tEnd", false},
       {"", true},
       {"&Find...\tCtrl+F", false},
       {"Find &Next\tCtrl+F3", false},
       {"Find &Previous\tShift+F3", false},
       {"&Go to Record...\tCtrl+G", false}},
      {{"&Screen...", false}, {"&File...", false}},
  };
  const std::vector<std::string> bar = {"&File", "&Index", "&Data View", "Fi&nd Record", "&Print"};
  const auto shownBar = platform_test::shownMenu(state.mainMenu);
  ASSERT_EQ(shownBar.size(), bar.size());
  for (size_t position = 0; position < bar.size(); ++position) {
    EXPECT_EQ(shownBar[position].text, bar[position]);
    EXPECT_TRUE(shownBar[position].popup);
    const auto items = platform_test::shownMenu(popup(static_cast<int>(position)));
    ASSERT_EQ(items.size(), menus[position].size()) << bar[position];
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, menus[position][i].text);
      EXPECT_EQ(items[i].enabled, menus[position][i].enabled) << menus[position][i].text;
    }
  }
  EXPECT_EQ(dbContext().lock_before_read, 0);
  EXPECT_EQ(dbContext().app_instance, instance);
}

TEST_F(ShellTest, EveryAcceleratorReachesItsCommand) {
  const struct {
    WPARAM key;
    Keys modifiers;
    WORD command;
  } accelerators[] = {
      {VK_F12, {.control = true}, cmdOpenFile},
      {VK_F4, {}, cmdStructure},
      {VK_F5, {}, cmdFileInfo},
      {VK_F9, {}, cmdAbout},
      {VK_F2, {}, cmdOpenIndex},
      {VK_F3, {}, cmdCloseIndex},
      {VK_F7, {}, cmdHide},
      {VK_F8, {}, cmdUnhide},
      {VK_HOME, {.control = true}, cmdGotoTop},
      {VK_END, {.control = true}, cmdGotoBottom},
      {VK_PRIOR, {.control = true}, cmdPageUp},
      {VK_NEXT, {.control = true}, cmdPageDown},
      {'N', {.alt = true}, cmdFilterOn},
      {'F', {.alt = true}, cmdFilterOff},
      {'S', {.alt = true}, cmdSeek},
      {'C', {.control = true}, cmdCopyRows},
      {'F', {.control = true}, cmdFind},
      {VK_F3, {.control = true}, cmdFindNext},
      {VK_F3, {.shift = true}, cmdFindPrevious},
      {'G', {.control = true}, cmdGotoRecord},
      {'O', {.control = true}, cmdOpenFile},
      {'E', {.control = true}, cmdFilterExpression},
      {VK_OEM_PLUS, {.control = true}, cmdZoomIn},
      {VK_OEM_PLUS, {.control = true, .shift = true}, cmdZoomIn},
      {VK_OEM_MINUS, {.control = true}, cmdZoomOut},
      {'0', {.control = true}, cmdZoomReset},
  };
  for (const auto& accelerator : accelerators) {
    enableEveryItem();  // Open with no file grays them again
    sent.clear();
    press(accelerator.key, accelerator.modifiers);
    EXPECT_EQ(commands(), std::vector<WORD>{accelerator.command}) << "command " << accelerator.command;
    for (const Sent& entry : sentTo(state.mainWindow, WM_COMMAND)) EXPECT_EQ(HIWORD(entry.lParam), 1);
    // Alt+F, Alt+N and Alt+S are commands, never the menu bar's mnemonics.
    EXPECT_TRUE(sentTo(state.mainWindow, WM_MENUSELECT).empty()) << "command " << accelerator.command;
    platform_test::closeMenus(state.mainWindow);
  }
}

TEST_F(ShellTest, AMnemonicThatIsNoAcceleratorOpensItsPopup) {
  press('I', {.alt = true});
  const auto selects = sentTo(state.mainWindow, WM_MENUSELECT);
  ASSERT_FALSE(selects.empty());
  EXPECT_EQ(selects.front().wParam, reinterpret_cast<WPARAM>(popup(1)));
  EXPECT_NE(LOWORD(selects.front().lParam) & MF_POPUP, 0);
  EXPECT_TRUE(commands().empty());
  platform_test::closeMenus(state.mainWindow);
}

TEST_F(ShellTest, AcceleratorsOfGrayedItemsDoNothing) {
  for (const WPARAM key : {VK_F4, VK_F5, VK_F2, VK_F7}) press(key);
  press('F', {.alt = true});
  EXPECT_TRUE(commands().empty());
  EXPECT_TRUE(sentTo(state.mainWindow, WM_MENUSELECT).empty());  // and Alt+F opened no menu
  press(VK_F9);                                                  // About is always there
  EXPECT_EQ(commands(), std::vector<WORD>{cmdAbout});
}

TEST_F(ShellTest, WithNoFileTheScrollKeysAndCommandsDoNothing) {
  enableEveryItem();
  for (const WPARAM key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END}) press(key);
  press(VK_NEXT, {.control = true});
  press(VK_PRIOR, {.control = true});
  press(VK_HOME, {.control = true});
  EXPECT_TRUE(sentTo(state.mainWindow, WM_HSCROLL).empty());
  EXPECT_TRUE(sentTo(state.mainWindow, WM_VSCROLL).empty());
}

TEST_F(ShellTest, KeysAndCommandsSendTheirScrollMessagesWhileAFileIsOpen) {
  state.fileOpen = 1;
  const struct {
    WPARAM key;
    Keys modifiers;
    UINT message;
    WPARAM code;
  } mapping[] = {
      {VK_PRIOR, {}, WM_HSCROLL, SB_PAGEUP},  // Page Up and Down move through the columns
      {VK_NEXT, {}, WM_HSCROLL, SB_PAGEDOWN},
      {VK_END, {}, WM_HSCROLL, SB_BOTTOM},
      {VK_HOME, {}, WM_HSCROLL, SB_TOP},
      {VK_LEFT, {}, WM_HSCROLL, SB_LINEUP},
      {VK_RIGHT, {}, WM_HSCROLL, SB_LINEDOWN},
      {VK_UP, {}, WM_VSCROLL, SB_LINEUP},
      {VK_DOWN, {}, WM_VSCROLL, SB_LINEDOWN},
      {VK_PRIOR, {.control = true}, WM_VSCROLL, SB_PAGEUP},  // the records page with Ctrl
      {VK_NEXT, {.control = true}, WM_VSCROLL, SB_PAGEDOWN},
  };
  for (const auto& entry : mapping) {
    sent.clear();
    press(entry.key, entry.modifiers);
    const auto scrolls = sentTo(state.mainWindow, entry.message);
    ASSERT_EQ(scrolls.size(), 1u) << "key " << entry.key;
    EXPECT_EQ(scrolls[0].wParam, entry.code) << "key " << entry.key;
  }
  enableEveryItem();
  const struct {
    WORD command;
    UINT message;
    WPARAM code;
  } moves[] = {{cmdGotoTop, WM_VSCROLL, SB_TOP},
               {cmdGotoBottom, WM_VSCROLL, SB_BOTTOM},
               {cmdFirstField, WM_HSCROLL, SB_TOP},
               {cmdLastField, WM_HSCROLL, SB_BOTTOM}};
  for (const auto& move : moves) {
    sent.clear();
    SendMessage(state.mainWindow, WM_COMMAND, move.command, 0);
    const auto scrolls = sentTo(state.mainWindow, move.message);
    ASSERT_EQ(scrolls.size(), 1u) << "command " << move.command;
    EXPECT_EQ(scrolls[0].wParam, move.code);
  }
}

TEST_F(ShellTest, TitleFormsFollowFileIndexAndWindowState) {
  setWindowTitle(state.mainWindow, "people.dbf", 0);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 - people.dbf");
  setWindowTitle(state.mainWindow, "people.dbf", 1);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 ");
  setWindowTitle(state.mainWindow, "", 0);
  EXPECT_EQ(title(), noFileTitle);

  std::snprintf(state.indexNames[1], sizeof state.indexNames[1], "%s", "names.ntx");
  state.noIndexYet = 0;
  state.indexCount = 2;
  state.currentIndex = 1;
  setWindowTitle(state.mainWindow, "people.dbf", 0);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 - people.dbf, current index is names.ntx");
  state.currentIndex = noIndexChosen;
  setWindowTitle(state.mainWindow, "people.dbf", 0);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 - people.dbf");

  std::snprintf(state.dataFileName, sizeof state.dataFileName, "%s", "people.dbf");
  platform_test::minimize(state.mainWindow);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 ");
  platform_test::restore(state.mainWindow);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 - people.dbf");
}

TEST_F(ShellTest, AboutBoxHasItsCaptionAndTheInformationIcon) {
  SendMessage(state.mainWindow, WM_COMMAND, cmdAbout, 0);
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_TRUE(modals[0].messageBox);
  EXPECT_EQ(modals[0].caption, "About this Program - Vantorix Ver. 1.0 ");
  EXPECT_EQ(modals[0].style & 0xF0, MB_ICONINFORMATION);
  EXPECT_NE(modals[0].text.find("Vantorix"), std::string::npos);
}

TEST_F(ShellTest, ExitTheCloseBoxAndTheMenuEndTheLoop) {
  platform_test::postMessage(state.mainWindow, WM_COMMAND, cmdExit, 0);
  EXPECT_EQ(messageLoop(), 0);

  platform_test::closeByUser(state.mainWindow);
  EXPECT_EQ(messageLoop(), 0);

  platform_test::openMenuBarItem(state.mainWindow, 0);
  platform_test::chooseMenuItem(popup(0), 5);  // "&Exit"
  EXPECT_EQ(messageLoop(), 0);
  EXPECT_EQ(commands().back(), cmdExit);
}

TEST_F(ShellTest, FileMenusAreEnabledAndGrayedTogether) {
  const std::vector<UINT> together = {cmdStructure,  cmdFileInfo,  cmdCheckFile,   cmdOpenIndex,
                                      cmdHide,       cmdFilterOn,  cmdGotoTop,     cmdGotoBottom,
                                      cmdFirstField, cmdLastField, cmdPrintScreen, cmdPrintFile,
                                      cmdExport};
  const std::vector<UINT> ownEvents = {cmdCloseIndex, cmdSeek, cmdFilterOff, cmdUnhide};
  enableFileMenus(0);
  EXPECT_EQ(state.needLayout, 1);
  for (UINT id : together) EXPECT_TRUE(menuEnabled(id)) << id;
  for (UINT id : ownEvents) EXPECT_FALSE(menuEnabled(id)) << id;
  state.needLayout = 0;
  showNoFile();
  EXPECT_EQ(state.needLayout, 1);
  for (UINT id : together) EXPECT_FALSE(menuEnabled(id)) << id;
  EXPECT_EQ(title(), noFileTitle);
  EXPECT_EQ(statusText(), statusIdleText());
}

// The Open command with the dialog answered as the user does: type the path, press OK (or
// Cancel when path is empty).
void answerOpenDialog(const std::string& path) {
  platform_test::answerNextModal([path](const platform_test::ModalInfo& info) {
    EXPECT_EQ(info.templateName, "FILEOPEN");
    if (path.empty()) {
      platform_test::clickButton(info.window, 410);
    } else {
      platform_test::typeText(info.window, 402, path);
      platform_test::clickButton(info.window, 409);
    }
    return 0;
  });
}

TEST_F(ShellTest, OpeningAFileEnablesItsMenusAndCancellingKeepsIt) {
  const std::string path = std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf";
  answerOpenDialog(path);
  SendMessage(state.mainWindow, WM_COMMAND, cmdOpenFile, 0);
  ASSERT_EQ(state.fileOpen, 1);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 - " + path);
  for (UINT id : {cmdStructure, cmdFileInfo, cmdOpenIndex, cmdHide, cmdFilterOn, cmdGotoTop, cmdPrintFile}) {
    EXPECT_TRUE(menuEnabled(id)) << id;
  }
  EXPECT_FALSE(menuEnabled(cmdFilterOff));
  platform_test::pumpEvents();
  EXPECT_TRUE(platform_test::scrollBarShown(state.mainWindow, SB_VERT));

  answerOpenDialog("");
  SendMessage(state.mainWindow, WM_COMMAND, cmdOpenFile, 0);
  EXPECT_EQ(state.fileOpen, 1);
  EXPECT_EQ(title(), "Vantorix Ver. 1.0 - " + path);
  EXPECT_TRUE(menuEnabled(cmdStructure));

  SendMessage(state.mainWindow, WM_COMMAND, cmdFileInfo, 0);
  ASSERT_FALSE(platform_test::shownModals().empty());
  const platform_test::ModalInfo info = platform_test::shownModals().back();
  EXPECT_EQ(info.caption, "Db File Information");
  EXPECT_EQ(info.text,
            "# Records in File:\t20000\n# Fields  in File:\t0007\n    Record Length:\t0088 bytes\n"
            "          Version:\tdBase III with memo (0x83)\n"
            "        Code Page:\tCP850 (found in the text)\n\t\talso likely: CP437");
  closeDataFile();
  showNoFile();
  EXPECT_EQ(title(), noFileTitle);
  EXPECT_FALSE(platform_test::scrollBarShown(state.mainWindow, SB_VERT));
}

TEST_F(ShellTest, StatusLineShowsTheRowOfWhatIsHighlighted) {
  auto rowText = [](int row) { return std::string(menuHelpTable[row].text); };
  platform_test::openMenuBarItem(state.mainWindow, 4);  // "&Print"
  EXPECT_EQ(statusEntry(), 6);
  EXPECT_EQ(statusText(), rowText(6));
  platform_test::highlightMenuItem(popup(4), 0);  // "&Screen..."
  EXPECT_EQ(statusEntry(), 16);
  EXPECT_EQ(statusText(), rowText(16));
  platform_test::closeMenus(state.mainWindow);
  EXPECT_EQ(statusEntry(), 0);
  EXPECT_EQ(statusText(), statusIdleText());

  platform_test::openMenuBarItem(state.mainWindow, 0);
  EXPECT_EQ(statusEntry(), 2);
  platform_test::highlightMenuItem(popup(0), 5);  // "&Exit"
  EXPECT_EQ(statusEntry(), 10);
  platform_test::closeMenus(state.mainWindow);

  const struct {
    WPARAM item;
    WORD flags;
    int16_t row;
  } selections[] = {
      {101, MF_HILITE, 25},  // any index slot
      {109, MF_HILITE, 25},
      {cmdStructure, MF_HILITE, 8},
      {cmdPageUp, MF_HILITE, 0},  // commands without a row
      {cmdPageDown, MF_HILITE, 0},
      {0xF060, MF_HILITE | MF_SYSMENU, 0},
      {reinterpret_cast<WPARAM>(GetSystemMenu(state.mainWindow, 0)), MF_POPUP | MF_SYSMENU, 1},
      {reinterpret_cast<WPARAM>(popup(3)), MF_POPUP | MF_HILITE, 5},
      {reinterpret_cast<WPARAM>(state.mainMenu), MF_POPUP, 0},  // not a remembered popup
      {cmdFilterOn, 0xFFFF, 0},
  };
  for (const auto& selection : selections) {
    SendMessage(state.mainWindow, WM_MENUSELECT, selection.item, MAKELONG(selection.flags, 0));
    EXPECT_EQ(statusEntry(), selection.row) << selection.item;
    // Drawn at once, before any paint.
    EXPECT_EQ(statusText(), selection.row == 0 ? std::string(statusIdleText()) : rowText(selection.row));
  }
  EXPECT_EQ(rowText(8).substr(rowText(8).size() - 2), "\xBB.");
}

// The mouse over the menu bar without a click highlights no menu: the idle line stays, also
// when the mouse leaves the bar; once a menu is open, the bar's popups show their rows.
TEST_F(ShellTest, StatusLineKeepsItsIdleLineWhileNoMenuIsOpen) {
  for (int position = 0; position < 5; ++position) {
    platform_test::hoverMenuBarItem(state.mainWindow, position);
    EXPECT_EQ(statusEntry(), 0) << position;
    EXPECT_EQ(statusText(), statusIdleText()) << position;
  }
  platform_test::leaveMenuBar(state.mainWindow);
  EXPECT_EQ(statusText(), statusIdleText());
  platform_test::openMenuBarItem(state.mainWindow, 0);
  EXPECT_EQ(statusEntry(), 2);
  platform_test::hoverMenuBarItem(state.mainWindow, 1);  // the Index popup opens in its place
  EXPECT_EQ(statusEntry(), 3);
  platform_test::closeMenus(state.mainWindow);
  EXPECT_EQ(statusEntry(), 0);
  EXPECT_EQ(statusText(), statusIdleText());
}

TEST_F(ShellTest, StatusLineFollowsTheWindowAndCutsLongTexts) {
  RECT mainClient;
  GetClientRect(state.mainWindow, &mainClient);
  RECT status;
  GetWindowRect(state.statusWindow, &status);
  EXPECT_EQ(status.right - status.left, mainClient.right);
  EXPECT_EQ(status.bottom - status.top, state.statusHeight);

  platform_test::resizeClient(state.mainWindow, 200, 150);
  SendMessage(state.mainWindow, WM_MENUSELECT, cmdGotoBottom, MAKELONG(MF_HILITE, 0));
  const std::string shown = statusText();
  const std::string full = menuHelpTable[22].text;
  EXPECT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), full.size());
  EXPECT_EQ(full.substr(0, shown.size()), shown);
  // A repaint draws the same row again.
  InvalidateRect(state.statusWindow, nullptr, 1);
  UpdateWindow(state.statusWindow);
  EXPECT_EQ(statusText(), shown);
}

// The program's own texts are in the Windows character set: the » of the Structure command's
// help stays », also when the table's text is shown through another code page.
TEST_F(ShellTest, StatusLineShowsTheMarkerWhateverTheCodePage) {
  SendMessage(state.mainWindow, WM_MENUSELECT, cmdStructure, MAKELONG(MF_HILITE, 0));
  const platform_test::Bitmap windowsCharacters = platform_test::grabClient(state.statusWindow);
  ASSERT_EQ(setCodePage("IBM850"), 1);
  SendMessage(state.mainWindow, WM_MENUSELECT, cmdStructure, MAKELONG(MF_HILITE, 0));
  const platform_test::Bitmap tableCharacters = platform_test::grabClient(state.statusWindow);
  setCodePage("windows-1252");
  EXPECT_TRUE(windowsCharacters == tableCharacters) << "the help text changed with the code page";
}

TEST_F(ShellTest, EngineErrorsAreStopBoxesSystemModalForOutOfMemory) {
  vx::DbContext context;
  vx::report_error(&context, -10, "people.dbf");
  vx::report_error(&context, -920, "memory");
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_EQ(modals[0].caption, "Error");
  EXPECT_EQ(modals[0].style, MB_OK | MB_ICONSTOP | MB_FILENAMES);
  EXPECT_NE(modals[0].text.find("people.dbf"), std::string::npos);
  EXPECT_EQ(modals[1].style, MB_OK | MB_ICONSTOP | MB_FILENAMES | MB_SYSTEMMODAL);
}

TEST_F(ShellTest, FatalErrorShowsItsTextAndEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(vx::fatal_error(-950, "internal"), ::testing::ExitedWithCode(3), "");
}

}  // namespace
