// Modal dialogs from templates with their controls, message boxes, directory lists, menus
// and accelerators.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform/resource_types.h"
#include "tests/platform/layer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the platform layer's Windows-style dialogs, menus, accelerators, window properties,
// memory blocks and profile strings, and checks what callers get back. In the dialog tests a
// callback is queued first, then DialogBox runs sampleProcedure, which fills the controls and logs
// its commands in the shared dialogLog. The callback plays the user while the dialog is up, and
// the log and result are checked afterwards. The menu tests choose items or press keys, run the
// queued messages, and then read the messages the fixture's window received.
UINT buttonCheck(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// The ids of each radio pair must stay adjacent and in order, because CheckRadioButton works on a
// range from first to last. idCancel is deliberately not the system's IDCANCEL: a click on Cancel
// and the Escape key then arrive as different commands.
constexpr int idName = 102;
constexpr int idFiles = 107;
constexpr int idPicks = 108;
constexpr int idOperator = 109;
constexpr int idIgnoreCase = 110;
constexpr int idCaseSensitive = 111;
constexpr int idExact = 112;
constexpr int idPartial = 113;
constexpr int idOk = 120;
constexpr int idCancel = 121;
constexpr int idPath = 122;

// The last four numbers are x, y, width and height in dialog units, not pixels. WS_GROUP opens a
// radio group, so "Ignore case " and "Case Sensitive" form one group and "Exact Match" starts the
// next. Losing that flag on "Exact Match" would join the four buttons into one group. SS_NOPREFIX
// on the path label keeps an ampersand in a directory name from being taken as a mnemonic mark.
constexpr DialogItemTemplate sampleItems[] = {
    {ControlKind::staticText, "&Name:", -1, WS_VISIBLE, 4, 4, 30, 10},
    {ControlKind::edit, "", idName, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 40, 4, 80, 12},
    {ControlKind::staticText, "", idPath, WS_VISIBLE | SS_NOPREFIX, 40, 18, 120, 10},
    {ControlKind::listBox, nullptr, idFiles, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_SORT, 4, 30, 60, 50},
    {ControlKind::listBox, nullptr, idPicks, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL, 70, 30,
     60, 50},
    {ControlKind::comboBox, nullptr, idOperator, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 140, 4, 57, 60},
    {ControlKind::button, "Case ", -1, WS_VISIBLE | BS_GROUPBOX, 140, 20, 60, 30},
    {ControlKind::button, "Ignore case ", idIgnoreCase,
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 144, 28, 54, 10},
    {ControlKind::button, "Case Sensitive", idCaseSensitive, WS_VISIBLE | BS_AUTORADIOBUTTON, 144, 38, 54,
     10},
    {ControlKind::button, "Exact Match", idExact, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON,
     144, 54, 54, 10},
    {ControlKind::button, "Partial Match", idPartial, WS_VISIBLE | BS_AUTORADIOBUTTON, 144, 64, 54, 10},
    {ControlKind::button, "OK", idOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 90, 35, 12},
    {ControlKind::button, "Cancel", idCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 44, 90, 35, 12},
};
constexpr DialogTemplate sampleDialog{
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 40, 32, 210, 110, "Sample", sampleItems};

// The separator takes up a position, so Exit is at position 3. Structure starts grayed, which the
// enabling, highlighting and accelerator tests rely on.
constexpr MenuItemTemplate fileItems[] = {
    {"&Open...\tCtrl+F12", 11, MF_STRING},
    {"&Structure...\tF4", 12, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"&Exit", 99, MF_STRING},
};
constexpr MenuItemTemplate viewItems[] = {
    {"&Hide", 71, MF_STRING},
};
// The popups carry command 0 and are reached by position: File is 0 and View is 1.
constexpr MenuItemTemplate barItems[] = {
    {"&File", 0, MF_POPUP, menuOf(fileItems)},
    {"&View", 0, MF_POPUP, menuOf(viewItems)},
};
constexpr MenuTemplate sampleMenu = menuOf(barItems);
// The first two keys share their commands with File menu items, so the state of the item matters:
// F4 maps to 12, which is grayed. Alt+F competes with the mnemonic of "&File" on purpose.
constexpr AcceleratorEntry sampleKeys[] = {
    {FVIRTKEY | FCONTROL, VK_F12, 11},
    {FVIRTKEY, VK_F4, 12},
    {FVIRTKEY | FALT, 'F', 82},  // no menu item: always sent
};
constexpr AcceleratorTable sampleAccelerators{sampleKeys};

// The names are in upper case here while the tests ask for "Sample", "sample" and "keys", so each
// lookup also checks that case is ignored.
constexpr NamedResource<MenuTemplate> menus[] = {{"SAMPLE", &sampleMenu}};
constexpr NamedResource<AcceleratorTable> accelerators[] = {{"KEYS", &sampleAccelerators}};
constexpr NamedResource<DialogTemplate> dialogs[] = {{"SAMPLE", &sampleDialog}};
constexpr ResourceSet sampleResources{menus, accelerators, dialogs, {}};

// What the sample dialog's procedure saw, and how it ends.
struct DialogLog {
  // Control id and notification code in order of arrival. The messages use the 16-bit layout:
  // wParam is the id alone and the code is in the high word of lParam.
  std::vector<std::pair<int, WORD>> commands;
  bool initialized = false;
};
// Global because a dialog procedure is a plain function with no way to reach the test object. It
// outlives a test, so DialogTest::SetUp must reset it.
DialogLog dialogLog;

// Ends the dialog with 1 for OK or a double click on a file, and with 0 for Cancel or Escape.
// DialogBox hands that number back to the test.
BOOL sampleProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      dialogLog.initialized = true;
      // The starting text "*.dbf" has 5 characters and fits the limit of 8; the edit test later
      // types 10 to reach it.
      SendDlgItemMessage(dialog, idName, EM_LIMITTEXT, 8, 0);
      SetDlgItemText(dialog, idName, "*.dbf");
      // Added out of order, so that the sorting done by LBS_SORT shows.
      for (const char* name : {"people.dbf", "ACCOUNTS.DBF", "orders.dbf"}) {
        SendDlgItemMessage(dialog, idFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      }
      // This list has no LBS_SORT and must keep the order of insertion, which is not alphabetical.
      for (const char* name : {"NAME", "CITY", "AMOUNT"}) {
        SendDlgItemMessage(dialog, idPicks, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      }
      for (const char* text : {"EQ =", "NE <>", "GT >"}) {
        SendDlgItemMessage(dialog, idOperator, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      }
      SendDlgItemMessage(dialog, idOperator, CB_SETCURSEL, 0, 0);
      // Checks the one button named last and clears the others in the id range, one call for each
      // group.
      CheckRadioButton(dialog, idIgnoreCase, idCaseSensitive, idIgnoreCase);
      CheckRadioButton(dialog, idExact, idPartial, idPartial);
      return 1;
    case WM_COMMAND:
      // Logged before the command is acted on, so the command that closes the dialog is in the log
      // too.
      dialogLog.commands.emplace_back(static_cast<int>(wParam), HIWORD(lParam));
      // OK follows the edit: an empty name disables it, and the next character typed enables it
      // again.
      if (wParam == idName && HIWORD(lParam) == EN_CHANGE) {
        EnableWindow(GetDlgItem(dialog, idOk), GetWindowTextLength(GetDlgItem(dialog, idName)) > 0);
      }
      if (wParam == idOk || (wParam == idFiles && HIWORD(lParam) == LBN_DBLCLK)) EndDialog(dialog, 1);
      // idCancel comes from the button, IDCANCEL from Escape, although no control in the template
      // has that id.
      if (wParam == idCancel || wParam == IDCANCEL) EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// Returns copies in order of arrival, so the result stays valid after the log is cleared.
std::vector<std::pair<int, WORD>> commandsOf(int id) {
  std::vector<std::pair<int, WORD>> found;
  for (const auto& entry : dialogLog.commands) {
    if (entry.first == id) found.push_back(entry);
  }
  return found;
}

class DialogTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    dialogLog = DialogLog{};
    instance = createInstance(sampleResources);
    owner = createShown();
  }
  // The answer has to be queued before DialogBox, which does not return until the dialog has
  // ended. The callbacks return 0 even where a test expects 1, because the result of a dialog
  // comes from the procedure's EndDialog call.
  int run(platform_test::ModalAnswer answer) {
    platform_test::answerNextModal(std::move(answer));
    return DialogBox(instance, "sample", owner, sampleProcedure);
  }
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
};

// The value -1 keeps a missing template apart from a cancelled dialog, which gives 0. The
// procedure must not have seen WM_INITDIALOG either.
TEST_F(DialogTest, MissingTemplateGivesMinusOne) {
  EXPECT_EQ(DialogBox(instance, "NOSUCH", owner, sampleProcedure), -1);
  EXPECT_FALSE(dialogLog.initialized);
}

TEST_F(DialogTest, EditNotifiesChangesAndKeepsItsLimit) {
  const int result = run([](const platform_test::ModalInfo& info) {
    // The name is reported as the caller spelled it, not as the resource table does.
    EXPECT_EQ(info.templateName, "sample");
    EXPECT_EQ(info.caption, "Sample");
    char text[32];
    GetDlgItemText(info.window, idName, text, sizeof text);
    EXPECT_STREQ(text, "*.dbf");
    // Emptying the edit sends EN_CHANGE, and the procedure then finds length 0 and disables OK.
    platform_test::typeText(info.window, idName, "");
    EXPECT_FALSE(platform_test::controlEnabled(info.window, idOk));
    platform_test::clickButton(info.window, idOk);  // grayed: nothing happens
    platform_test::typeText(info.window, idName, "people.dbf");
    EXPECT_TRUE(platform_test::controlEnabled(info.window, idOk));
    GetDlgItemText(info.window, idName, text, sizeof text);
    EXPECT_STREQ(text, "people.d");  // limited to 8 characters
    platform_test::typeText(info.window, idName, "\xBB");
    GetDlgItemText(info.window, idName, text, sizeof text);
    EXPECT_STREQ(text, "\xBB");  // typed text comes back through the code page
    // ... or as UTF-8, cut only where a character starts: "»»" is C2 BB C2 BB.
    platform_test::typeText(info.window, idName, "\xBB\xBB");
    EXPECT_EQ(GetDlgItemTextUtf8(info.window, idName, text, sizeof text), 4);
    EXPECT_STREQ(text, "\xC2\xBB\xC2\xBB");
    // A size of 4 leaves 3 bytes before the NUL. The first character takes 2, and the second would
    // need bytes 3 and 4, so it is dropped whole and 2 is returned.
    EXPECT_EQ(GetDlgItemTextUtf8(info.window, idName, text, 4), 2);
    EXPECT_STREQ(text, "\xC2\xBB");
    EXPECT_EQ(GetDlgItemTextUtf8(info.window, idOk, text, sizeof text), 0);  // no edit
    // The buffer still held one character from the call before, so this shows that a failed read
    // empties it.
    EXPECT_STREQ(text, "");
    platform_test::clickButton(info.window, idOk);
    return 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(dialogLog.initialized);
  EXPECT_FALSE(commandsOf(idName).empty());
  // A single entry proves that the earlier click on the disabled button sent no command.
  EXPECT_EQ(commandsOf(idOk).size(), 1u);
  EXPECT_EQ(commandsOf(idOk)[0].second, BN_CLICKED);
}

TEST_F(DialogTest, ListBoxesSortSelectAndNotify) {
  const int result = run([](const platform_test::ModalInfo& info) {
    HWND dialog = info.window;
    EXPECT_EQ(
        platform_test::listItems(dialog, idFiles),
        (std::vector<std::string>{"ACCOUNTS.DBF", "orders.dbf", "people.dbf"}));  // sorted, ignoring case
    EXPECT_EQ(platform_test::listItems(dialog, idPicks),
              (std::vector<std::string>{"NAME", "CITY", "AMOUNT"}));
    // A fresh list box has no selection, which is reported as LB_ERR and not as row 0.
    EXPECT_EQ(SendDlgItemMessage(dialog, idFiles, LB_GETCURSEL, 0, 0), LB_ERR);
    // Drops what was logged while the dialog was set up, so the comparisons below can be exact.
    dialogLog.commands.clear();
    SendDlgItemMessage(dialog, idFiles, LB_SETCURSEL, 1, 0);  // the program's own choice: no notification
    EXPECT_TRUE(commandsOf(idFiles).empty());
    // A choice by the user does notify, unlike LB_SETCURSEL above. Row 2 is counted after sorting,
    // so it is "people.dbf", the first name added.
    platform_test::selectListItem(dialog, idFiles, 2);
    EXPECT_EQ(commandsOf(idFiles), (std::vector<std::pair<int, WORD>>{{idFiles, LBN_SELCHANGE}}));
    EXPECT_EQ(SendDlgItemMessage(dialog, idFiles, LB_GETCURSEL, 0, 0), 2);
    char text[32];
    // The result is the length without the NUL: "people.dbf" has 10 characters. Row 7 below is
    // past the three rows and gives LB_ERR.
    EXPECT_EQ(SendDlgItemMessage(dialog, idFiles, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 10);
    EXPECT_STREQ(text, "people.dbf");
    EXPECT_EQ(SendDlgItemMessage(dialog, idFiles, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);

    platform_test::toggleListItem(dialog, idPicks, 0);
    platform_test::toggleListItem(dialog, idPicks, 2);
    EXPECT_EQ(SendDlgItemMessage(dialog, idPicks, LB_GETSELCOUNT, 0, 0), 2);
    int selected[8] = {};
    // The 8 is the capacity of the array in items, and the result is the number of indexes stored.
    EXPECT_EQ(SendDlgItemMessage(dialog, idPicks, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 0);
    EXPECT_EQ(selected[1], 2);
    // Two rows are still selected, but a capacity of 1 limits the copy to one index.
    EXPECT_EQ(SendDlgItemMessage(dialog, idPicks, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(selected)), 1);
    // The result is the number of rows left: three less "CITY" is 2.
    EXPECT_EQ(SendDlgItemMessage(dialog, idPicks, LB_DELETESTRING, 1, 0), 2);
    SendDlgItemMessage(dialog, idPicks, LB_RESETCONTENT, 0, 0);
    const int stop = 120;
    EXPECT_EQ(SendDlgItemMessage(dialog, idPicks, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), 1);
    SendDlgItemMessage(dialog, idPicks, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>("HP on LPT1:\tHP=HPPCL,LPT1:"));
    // LB_GETTEXT is given no buffer size, so the buffer must be large enough beforehand: this line
    // takes 26 characters and a NUL of the 32 bytes.
    SendDlgItemMessage(dialog, idPicks, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "HP on LPT1:\tHP=HPPCL,LPT1:");  // the whole line, the part after the tab too
    SendDlgItemMessage(dialog, idPicks, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, idPicks, LB_GETCOUNT, 0, 0), 0);

    // The procedure treats LBN_DBLCLK from this list like OK, hence the result 1 without a click
    // on the button.
    platform_test::doubleClickListItem(dialog, idFiles, 0);  // ends the dialog
    return 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(commandsOf(idFiles).back().second, LBN_DBLCLK);
}

TEST_F(DialogTest, ComboBoxAndRadioGroups) {
  run([](const platform_test::ModalInfo& info) {
    HWND dialog = info.window;
    EXPECT_EQ(SendDlgItemMessage(dialog, idOperator, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(platform_test::listItems(dialog, idOperator),
              (std::vector<std::string>{"EQ =", "NE <>", "GT >"}));
    platform_test::selectListItem(dialog, idOperator, 2);
    EXPECT_EQ(SendDlgItemMessage(dialog, idOperator, CB_GETCURSEL, 0, 0), 2);
    char text[16];
    SendDlgItemMessage(dialog, idOperator, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "GT >");

    EXPECT_EQ(buttonCheck(dialog, idIgnoreCase), BST_CHECKED);
    EXPECT_EQ(buttonCheck(dialog, idPartial), BST_CHECKED);
    // One click in each group. If the groups were not kept apart, the second click would also
    // clear idCaseSensitive.
    platform_test::clickButton(dialog, idCaseSensitive);
    platform_test::clickButton(dialog, idExact);
    // Each group keeps one button checked.
    EXPECT_EQ(buttonCheck(dialog, idIgnoreCase), BST_UNCHECKED);
    EXPECT_EQ(buttonCheck(dialog, idCaseSensitive), BST_CHECKED);
    EXPECT_EQ(buttonCheck(dialog, idExact), BST_CHECKED);
    EXPECT_EQ(buttonCheck(dialog, idPartial), BST_UNCHECKED);
    return 0;
  });
  // Read after the dialog has closed, which works because the log does not belong to the window.
  EXPECT_EQ(commandsOf(idOperator).back().second, CBN_SELCHANGE);
  EXPECT_EQ(commandsOf(idCaseSensitive).back().second, BN_CLICKED);
}

TEST_F(DialogTest, TheDefaultButtonCanMove) {
  run([](const platform_test::ModalInfo& info) {
    // The id is in the low word of the answer and the high word carries a flag, so the whole value
    // must not be compared. The first default comes from BS_DEFPUSHBUTTON in the template.
    EXPECT_EQ(LOWORD(SendMessage(info.window, DM_GETDEFID, 0, 0)), idOk);
    SendMessage(info.window, DM_SETDEFID, idCancel, 0);
    EXPECT_EQ(LOWORD(SendMessage(info.window, DM_GETDEFID, 0, 0)), idCancel);
    platform_test::pressDialogKey(info.window, VK_RETURN);  // now Cancel
    return 0;
  });
  // Enter acts as a click on the new default button, so the command is idCancel and not IDCANCEL.
  EXPECT_EQ(commandsOf(idCancel).size(), 1u);
  EXPECT_TRUE(commandsOf(idOk).empty());
}

// Both dialogs run within one test and share a log that is not cleared between them. The counts
// stay clear because Enter logs idOk and Escape logs IDCANCEL.
TEST_F(DialogTest, EnterClicksTheDefaultButtonAndEscapeCancels) {
  EXPECT_EQ(run([](const platform_test::ModalInfo& info) {
              platform_test::pressDialogKey(info.window, VK_RETURN);
              return 0;
            }),
            1);
  EXPECT_EQ(commandsOf(idOk).size(), 1u);
  EXPECT_EQ(run([](const platform_test::ModalInfo& info) {
              platform_test::pressDialogKey(info.window, VK_ESCAPE);
              return 0;
            }),
            0);
  EXPECT_EQ(commandsOf(IDCANCEL).size(), 1u);
  EXPECT_EQ(platform_test::shownModals().size(), 2u);
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnits) {
  run([this](const platform_test::ModalInfo& info) {
    // Across, the average width of the 52 letters; down, the font's height.
    HDC dc = GetDC(owner);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    // The total width of the 52 letters is kept unrounded, since the horizontal positions are
    // worked out from it and not from the rounded average.
    const int letters = GetTextExtent(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52).cx;
    ReleaseDC(owner, dc);
    const LONG units = GetDialogBaseUnits();
    // Adding half the divisor rounds to the nearest pixel: a total of 370 gives 396 / 52 = 7.
    EXPECT_EQ(LOWORD(units), (letters + 26) / 52);
    EXPECT_EQ(HIWORD(units), metrics.tmHeight);
    // A horizontal unit is a quarter of the average letter width, so the divisor is 4 * 52 = 208,
    // and 104 rounds. With a total of 370, 40 units give 14904 / 208 = 71, while the rounded
    // average of 7 would give 70.
    const auto across = [letters](int dialogUnits) { return (dialogUnits * letters + 104) / 208; };
    const RECT edit = platform_test::controlRect(info.window, idName);
    EXPECT_EQ(edit.left, across(40));
    // A vertical unit is an eighth of the font height, rounded by adding 4: with a height of 16, 4
    // units give 68 / 8 = 8.
    EXPECT_EQ(edit.top, (4 * metrics.tmHeight + 4) / 8);
    EXPECT_EQ(edit.right - edit.left, across(80));
    return 0;
  });
}

// Calls DialogBox directly, with no answer queued. The dialog must still end, with the same 0 as a
// cancelled one, and be recorded as a dialog and not as a message box.
TEST_F(DialogTest, DialogWithoutAnAnswerEndsWithZero) {
  EXPECT_EQ(DialogBox(instance, "SAMPLE", owner, sampleProcedure), 0);
  ASSERT_EQ(platform_test::shownModals().size(), 1u);
  EXPECT_FALSE(platform_test::shownModals()[0].messageBox);
}

TEST_F(DialogTest, DirectoryListsChangeDirectoryAndPick) {
  // DlgDirList changes the current directory of the whole process, so it is saved here and put
  // back at the end for the tests that follow.
  const std::filesystem::path saved = std::filesystem::current_path();
  const vx::test::TempDir temp("DIRLIST");
  const std::filesystem::path& root = temp.root();
  std::filesystem::create_directories(root / "data" / "old");
  // The names mix upper and lower case and include another extension, to test both the matching of
  // "*.dbf" and the order of the list.
  for (const char* name : {"PEOPLE.DBF", "orders.dbf", "notes.txt"})
    std::ofstream(root / "data" / name) << "x";
  // Matches the pattern but is hidden, so no list below may contain it.
  std::ofstream(root / "data" / ".hidden.dbf") << "x";
  run([&root](const platform_test::ModalInfo& info) {
    HWND dialog = info.window;
    char spec[128];
    // The spec is both input and output: on success the directory part becomes the current
    // directory and just the pattern is left in the buffer.
    std::snprintf(spec, sizeof spec, "%s/data/*.dbf", root.string().c_str());
    EXPECT_EQ(DlgDirList(dialog, spec, idFiles, idPath, 0), 1);
    EXPECT_STREQ(spec, "*.dbf");
    EXPECT_EQ(std::filesystem::current_path(), root / "data");
    EXPECT_EQ(platform_test::listItems(dialog, idFiles),
              (std::vector<std::string>{"orders.dbf", "PEOPLE.DBF"}));
    char shown[512];
    GetDlgItemText(dialog, idPath, shown, sizeof shown);
    EXPECT_EQ(std::string(shown), (root / "data").string());

    std::snprintf(spec, sizeof spec, "%s", "*.dbf");
    // DDL_EXCLUSIVE leaves the matching files out, so the list holds directories alone, shown in
    // brackets.
    EXPECT_EQ(DlgDirList(dialog, spec, idFiles, idPath, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE), 1);
    EXPECT_EQ(platform_test::listItems(dialog, idFiles), (std::vector<std::string>{"[..]", "[old]"}));
    // DlgDirSelect takes no buffer size, so the buffer has room for the longest path.
    char picked[PATH_MAX];
    platform_test::selectListItem(dialog, idFiles, 1);
    // The result 1 marks a directory. The brackets are removed and a slash is added, so that a
    // pattern can be appended directly.
    EXPECT_EQ(DlgDirSelect(dialog, picked, idFiles), 1);
    EXPECT_STREQ(picked, "old/");
    std::snprintf(spec, sizeof spec, "%.100s*.dbf", picked);
    // The relative path starts from the directory set by the calls before. A directory without
    // matches still counts as success, with an empty list.
    EXPECT_EQ(DlgDirList(dialog, spec, idFiles, idPath, 0), 1);
    EXPECT_EQ(std::filesystem::current_path(), root / "data" / "old");
    EXPECT_TRUE(platform_test::listItems(dialog, idFiles).empty());

    // A directory that cannot be entered gives 0 and must leave both the spec and the current
    // directory as they were.
    std::snprintf(spec, sizeof spec, "%s", "/no/such/place/*.dbf");
    EXPECT_EQ(DlgDirList(dialog, spec, idFiles, idPath, 0), 0);
    EXPECT_STREQ(spec, "/no/such/place/*.dbf");  // unchanged
    EXPECT_EQ(std::filesystem::current_path(), root / "data" / "old");

    std::snprintf(spec, sizeof spec, "%s/data/*.*", root.string().c_str());
    DlgDirList(dialog, spec, idFiles, idPath, DDL_DIRECTORY);  // files and directories
    // Three visible files, "[..]" and "[old]" make 5; the hidden file is not counted.
    EXPECT_EQ(platform_test::listItems(dialog, idFiles).size(), 5u);
    // Searches by prefix, with -1 to start from the top, so the test does not depend on where the
    // mixed list puts files and directories.
    platform_test::selectListItem(dialog, idFiles,
                                  static_cast<int>(SendDlgItemMessage(dialog, idFiles, LB_FINDSTRING, -1,
                                                                      reinterpret_cast<LPARAM>("notes"))));
    // The result 0 marks a file, and its name comes back without a slash.
    EXPECT_EQ(DlgDirSelect(dialog, picked, idFiles), 0);
    EXPECT_STREQ(picked, "notes.txt");
    const int old = static_cast<int>(
        SendDlgItemMessage(dialog, idFiles, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("[old]")));
    platform_test::selectListItem(dialog, idFiles, old);
    EXPECT_EQ(DlgDirSelect(dialog, picked, idFiles), 1);
    EXPECT_STREQ(picked, "old/");
    return 0;
  });
  // Must come before temp goes out of scope, because the process is still inside that tree. The
  // EXPECT checks above do not leave the test early, so a failed one does not skip this line.
  std::filesystem::current_path(saved);
}

TEST_F(LayerTest, MessageBoxesAreAnsweredByScriptAndRecorded) {
  HWND window = createShown();
  // For a message box the callback's return value is the button reported to the caller, unlike for
  // a dialog.
  platform_test::answerNextModal([](const platform_test::ModalInfo& info) {
    EXPECT_EQ(info.caption, "Seek Error");
    return IDNO;
  });
  EXPECT_EQ(MessageBox(window, "The key value of:\n\nX\n\nwas not found in the file.", "Seek Error",
                       MB_YESNO | MB_ICONEXCLAMATION),
            IDNO);
  EXPECT_EQ(MessageBox(nullptr, "text", nullptr, MB_OK), IDOK);  // unanswered: the first button
  const auto modals = platform_test::shownModals();
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_EQ(modals[0].owner, window);
  EXPECT_EQ(modals[0].style, MB_YESNO | MB_ICONEXCLAMATION);
  // The second box was given a null caption, which is shown as "Error".
  EXPECT_EQ(modals[1].caption, "Error");
  // The first box used up the one queued answer, so none is left for a later test.
  EXPECT_EQ(platform_test::pendingModalAnswers(), 0);
}

class MenuTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    instance = createInstance(sampleResources);
    menu = LoadMenu(instance, "Sample");
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // the menu without checking it again.
    ASSERT_NE(menu, nullptr);
    window = createShown(400, 300, menu);
  }
  HMENU file() const { return GetSubMenu(menu, 0); }
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  HWND window = nullptr;
};

TEST_F(MenuTest, ItemsChangeByCommandAndByPosition) {
  // The separator counts as an item.
  EXPECT_EQ(GetMenuItemCount(file()), 4);
  EXPECT_EQ(platform_test::shownMenu(file())[3].command, 99u);
  EXPECT_EQ(platform_test::shownMenu(menu)[0].command, 0u);                   // a popup
  // The result is the state before the call, so MF_GRAYED here means the item was grayed until
  // now. A command that is not found gives -1.
  EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);  // found in its popup
  EXPECT_EQ(EnableMenuItem(menu, 4242, MF_BYCOMMAND | MF_ENABLED), -1);
  // View starts with Hide at position 0. The three calls below add the separator at 1,
  // "people.ntx" (100, checked) at 2 and "names.ntx" (101) at 3.
  HMENU view = GetSubMenu(menu, 1);
  AppendMenu(view, MF_SEPARATOR, 788, nullptr);
  AppendMenu(view, MF_STRING | MF_CHECKED, 100, "people.ntx");
  AppendMenu(view, MF_STRING, 101, "names.ntx");
  // Clears item 100 by its command, then checks position 3. Next, position 2 is renamed to
  // "names.ntx" but keeps command 100, and position 3 is deleted with its check mark. Three items
  // remain, and the last one is unchecked.
  CheckMenuItem(view, 100, MF_BYCOMMAND | MF_UNCHECKED);
  CheckMenuItem(view, 3, MF_BYPOSITION | MF_CHECKED);
  ModifyMenu(view, 2, MF_BYPOSITION | MF_STRING, 100, "names.ntx");
  DeleteMenu(view, 3, MF_BYPOSITION);
  const auto shown = platform_test::shownMenu(view);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "&Hide");
  EXPECT_TRUE(shown[1].separator);
  EXPECT_EQ(shown[2].text, "names.ntx");
  EXPECT_FALSE(shown[2].checked);
  EXPECT_EQ(shown[2].command, 100u);
  const auto fileShown = platform_test::shownMenu(file());
  EXPECT_TRUE(fileShown[1].enabled);
  EXPECT_EQ(fileShown[0].text, "&Open...\tCtrl+F12");
}

// An item that names a file shows it as the file system spells it (UTF-8 here), whatever the
// code page the table's text is shown in; any other item's text is text of the code page.
TEST_F(MenuTest, AnItemThatNamesAFileShowsItInTheFileSystemsEncoding) {
  ASSERT_EQ(setCodePage("IBM850"), 1);
  const std::string name = "&1 /daten/M\xC3\xBCller & S\xC3\xB6hne/kunden.dbf";
  // The two items have the same bytes as text and differ in MF_FILENAMES, so a difference on
  // reading back is due to that flag.
  AppendMenu(file(), MF_STRING | MF_FILENAMES, 630, name.c_str());
  AppendMenu(file(), MF_STRING, 631, name.c_str());
  // Read back through another code page: the file name is the same bytes, the text of the
  // code page it was shown in is not.
  ASSERT_EQ(setCodePage("windows-1252"), 1);
  EXPECT_EQ(platform_test::shownMenuCommand(file(), 630).text, name);
  EXPECT_NE(platform_test::shownMenuCommand(file(), 631).text, name);
}

TEST_F(MenuTest, MenuSelectReportsPopupsItemsAndTheClose) {
  platform_test::openMenuBarItem(window, 0);
  auto selects = receivedOf(WM_MENUSELECT);
  ASSERT_FALSE(selects.empty());
  // For a popup, wParam carries the handle of the submenu, and MF_POPUP in the low word of lParam
  // says so; for a plain item it carries the command. The last message is used because others may
  // come before it.
  EXPECT_EQ(selects.back().wParam, reinterpret_cast<WPARAM>(file()));
  EXPECT_NE(LOWORD(selects.back().lParam) & MF_POPUP, 0);
  received().clear();
  platform_test::highlightMenuItem(file(), 1);  // grayed items highlight too
  selects = receivedOf(WM_MENUSELECT);
  ASSERT_FALSE(selects.empty());
  EXPECT_EQ(selects.back().wParam, 12u);
  EXPECT_EQ(LOWORD(selects.back().lParam) & MF_POPUP, 0);
  received().clear();
  platform_test::chooseMenuItem(file(), 3);
  platform_test::pumpEvents();
  selects = receivedOf(WM_MENUSELECT);
  ASSERT_FALSE(selects.empty());
  // Flags of 0xFFFF report that the menu has closed.
  EXPECT_EQ(LOWORD(selects.back().lParam), 0xFFFF);
  EXPECT_EQ(platform_test::runQueuedMessages(nullptr, nullptr), 0);
  const auto commands = receivedOf(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 99u);
  // A high word of 0 marks a command from a menu; an accelerator would set 1.
  EXPECT_EQ(HIWORD(commands[0].lParam), 0);
}

TEST_F(MenuTest, AcceleratorsComeFirstAndSkipGrayedItems) {
  HACCEL keys = LoadAccelerators(instance, "keys");
  ASSERT_NE(keys, nullptr);
  const struct {
    WPARAM key;
    platform_test::Keys modifiers;
    std::vector<WPARAM> commands;
  } cases[] = {
      {VK_F12, {.control = true}, {11}},
      {VK_F12, {}, {}},            // without Ctrl it is no accelerator
      {VK_F4, {}, {}},             // Structure is grayed
      {'F', {.alt = true}, {82}},  // the accelerator, not the File menu's mnemonic
  };
  for (const auto& entry : cases) {
    received().clear();
    platform_test::pressKey(window, entry.key, entry.modifiers);
    platform_test::runQueuedMessages(window, keys);
    std::vector<WPARAM> commands;
    for (const Received& command : receivedOf(WM_COMMAND)) commands.push_back(command.wParam);
    EXPECT_EQ(commands, entry.commands) << entry.key;
    // An accelerator must not open or highlight a menu on its way, which matters most for Alt+F.
    EXPECT_TRUE(receivedOf(WM_MENUSELECT).empty()) << entry.key;
  }
  received().clear();
  // A key outside the table must reach the window as a normal key message, once.
  platform_test::pressKey(window, VK_DOWN);
  platform_test::runQueuedMessages(window, keys);
  const auto keysDown = receivedOf(WM_KEYDOWN);
  ASSERT_EQ(keysDown.size(), 1u);
  EXPECT_EQ(keysDown[0].wParam, VK_DOWN);
}

// The default window procedure opens the menu bar on F10 and on Alt pressed and released
// alone; Alt with another key is that key's, and the accelerators stay first.
TEST_F(MenuTest, F10AndALoneAltOpenTheMenuBar) {
  HACCEL keys = LoadAccelerators(instance, "keys");
  const struct {
    WPARAM key;
    platform_test::Keys modifiers;
    bool opens;
  } cases[] = {
      {VK_F10, {}, true},          {VK_MENU, {}, true}, {'F', {.alt = true}, false},  // the accelerator
      {'X', {.alt = true}, false},                                                    // Alt went down with X
      {VK_F9, {}, false},
  };
  for (const auto& entry : cases) {
    // The first two cases leave a menu open, which would take the next key if it were not closed
    // here. Clearing the messages afterwards also drops those sent by the closing.
    platform_test::closeMenus(window);
    received().clear();
    platform_test::pressKey(window, entry.key, entry.modifiers);
    platform_test::runQueuedMessages(window, keys);
    platform_test::pumpEvents();
    const auto selects = receivedOf(WM_MENUSELECT);
    // The first selection is compared with the File popup, since opening the bar starts there; no
    // selection at all means that nothing opened.
    const bool fileOpened = !selects.empty() && selects.front().wParam == reinterpret_cast<WPARAM>(file());
    EXPECT_EQ(fileOpened, entry.opens) << entry.key;
  }
  platform_test::closeMenus(window);
}

}  // namespace

namespace {

TEST_F(LayerTest, PropertiesStayWithTheirWindowUntilRemoved) {
  HWND window = createShown();
  int block = 0;
  EXPECT_EQ(GetProp(window, "PSSTRUCT"), nullptr);
  EXPECT_TRUE(SetProp(window, "PSSTRUCT", &block));
  // A property holds a plain value: here the number 1 travels as a handle and is never used as a
  // pointer.
  EXPECT_TRUE(SetProp(window, "PSMode", reinterpret_cast<HANDLE>(1)));
  EXPECT_EQ(GetProp(window, "PSSTRUCT"), &block);
  // Removing returns the stored value, so the caller gets its pointer back and can release what it
  // points to.
  EXPECT_EQ(RemoveProp(window, "PSSTRUCT"), &block);
  EXPECT_EQ(GetProp(window, "PSSTRUCT"), nullptr);
  EXPECT_EQ(GetProp(window, "PSMode"), reinterpret_cast<HANDLE>(1));
  // PSMode was not removed, so this checks that the properties go away with the window.
  DestroyWindow(window);
  EXPECT_EQ(GetProp(window, "PSMode"), nullptr);
}

TEST(MemoryBlocks, AreZeroFilledAndLocked) {
  // GHND asks for a movable, zero-filled block, so its bytes are reached through GlobalLock and
  // not through the handle.
  HGLOBAL block = GlobalAlloc(GHND, 143);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 143u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (DWORD i = 0; i < 143; ++i) ASSERT_EQ(bytes[i], 0);
  bytes[0] = 'X';
  EXPECT_EQ(GlobalUnlock(block), 0);  // no lock left
  EXPECT_EQ(GlobalUnlock(block), 0);  // not locked: nothing to undo
  // Locked again to get a pointer: the contents must survive the time without a lock.
  EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(block))[0], 'X');
  GlobalUnlock(block);
  // A null result means success; on failure the handle itself would come back.
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(LayerTest, ProfileStringsListThePrintersInTheOldLayout) {
  char buffer[545];
  // A null key asks for the names of the section's entries instead of one value.
  const int length = GetProfileString("devices", nullptr, "", buffer, sizeof buffer);
  // Each name ends with a NUL and the list with a second one.
  int names = 0;
  // Steps from name to name over each NUL. For "A", NUL, "BC", NUL the length is 5 and i goes 0,
  // 2, 5, which counts two names; buffer[5] is then the closing NUL.
  for (int i = 0; i < length; i += static_cast<int>(std::strlen(buffer + i)) + 1) ++names;
  EXPECT_EQ(buffer[length], '\0');
  // A machine may have no printers, so an empty list is accepted and the layout is checked when
  // there is one.
  if (names > 0) {
    char value[110];
    // The buffer serves as the key because, read as a string, it ends at the first NUL and so is
    // the first name.
    GetProfileString("devices", buffer, "", value, sizeof value);
    EXPECT_NE(std::strchr(value, ','), nullptr);  // driver, then the port
  }
  EXPECT_EQ(GetProfileString("windows", "NullPort", "", buffer, 26), 4);
  EXPECT_STREQ(buffer, "None");
  // The default is copied and its length returned when the section is missing. An empty default,
  // as below, gives 0.
  EXPECT_EQ(GetProfileString("nosuch", "key", "fallback", buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "fallback");
  EXPECT_EQ(GetProfileString("devices", "No Such Printer", "", buffer, sizeof buffer), 0);
}

}  // namespace
