// The viewer reads each table's text in the code page found for it, and File Info names it.
#include "app/table_code_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/code_page_menu.h"
#include "app/command_line.h"
#include "app/expr_filter.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "engine/data/record_filter.h"
#include "engine/expr/expr_condition.h"

namespace {

namespace fs = std::filesystem;

// Each test writes its own tables and sidecars under a temporary directory, opens them through the
// open dialog, then compares the last line of the File Info box and the window's text with what
// the table's code page should give. A chosen code page stays in force from one opened table to
// the next, so tests set it before opening and TearDown resets it.
class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir);
    browser_harness::startBrowser();
  }
  void TearDown() override {
    browser_harness::stopBrowser();
    chooseCodePage("");
    // With an error code passed, a failed removal does not throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir / name).string();
    vx::test::write_bytes(path, bytes);
    return path;
  }
  void open(const std::string& path) {
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(browser_harness::openByDialog(path));
    browser_harness::showOpenedFile(path.c_str());
    platform_test::pumpEvents();
  }
  std::string fileInfoCodePage() {
    SendMessage(state.mainWindow, WM_COMMAND, cmdFileInfo, 0);
    // The newest box is the one the command has just shown. The code page is its last line;
    // without a newline, rfind gives npos, and adding 1 wraps to 0, so the whole text is returned.
    const std::string text = platform_test::shownModals().back().text;
    return text.substr(text.rfind('\n') + 1);
  }
  std::vector<std::string> lines() { return platform_test::shownTextLines(state.mainWindow); }

  // The process id keeps test processes running side by side out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("vantorix-codepage-" + std::to_string(getpid()));
};

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// The popup's items as shown: their texts, "-" for the separator, and which one is checked.
struct ShownCodePages {
  std::vector<std::string> names;
  std::string checked;
};
ShownCodePages shownCodePages() {
  ShownCodePages shown;
  for (const auto& item : platform_test::shownMenu(GetSubMenu(GetSubMenu(state.mainMenu, 2), 2))) {
    shown.names.push_back(item.separator ? "-" : item.text);
    if (item.checked) shown.checked = item.text;
  }
  return shown;
}

// The Code Page menu lists the likely code pages first; choosing another reads the table in it
// at once (the grid is drawn anew, File Info and the title say so), and the file keeps it when
// it opens again; without a table the menu holds one grayed item.
TEST_F(CodePageTest, TheCodePageMenuSwitchesTheTableAtOnceAndKeepsTheChoice) {
  const std::string big = (dir / "big.dbf").string();
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf", big);
  open(big);
  ShownCodePages shown = shownCodePages();
  ASSERT_GE(shown.names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(shown.names.begin(), shown.names.begin() + 3),
            (std::vector<std::string>{"CP850", "CP437", "-"}));
  EXPECT_EQ(shown.checked, "CP850");
  const platform_test::Bitmap inDos = platform_test::grabClient(state.mainWindow);

  const auto at = std::find(shown.names.begin(), shown.names.end(), "CP1252");
  ASSERT_NE(at, shown.names.end());
  SendMessage(state.mainWindow, WM_COMMAND, firstCodePageCommand + (at - shown.names.begin()), 0);
  platform_test::pumpEvents();
  EXPECT_EQ(tableConverter().name(), "CP1252");
  EXPECT_EQ(fileInfoCodePage(), "        Code Page:\tCP1252 (chosen by the Code Page menu)");
  EXPECT_EQ(platform_test::shownTitle(state.mainWindow), "Vantorix Ver. 1.0 - " + big + ", read in CP1252");
  shown = shownCodePages();
  EXPECT_EQ(shown.checked, "CP1252");
  EXPECT_EQ(std::vector<std::string>(shown.names.begin(), shown.names.begin() + 4),
            (std::vector<std::string>{"CP1252", "CP850", "CP437", "-"}));
  EXPECT_NE(platform_test::grabClient(state.mainWindow).pixels, inDos.pixels);

  SendMessage(state.mainWindow, WM_COMMAND, cmdOpenFile, 0);  // closes, then the dialog is cancelled
  open(big);
  EXPECT_EQ(tableCodePage().name, "CP1252");
  shown = shownCodePages();
  const auto dos = std::find(shown.names.begin(), shown.names.end(), "CP850");
  ASSERT_NE(dos, shown.names.end());
  SendMessage(state.mainWindow, WM_COMMAND, firstCodePageCommand + (dos - shown.names.begin()), 0);
  platform_test::pumpEvents();
  EXPECT_EQ(platform_test::grabClient(state.mainWindow).pixels, inDos.pixels);

  closeDataFile();
  shown = shownCodePages();
  EXPECT_EQ(shown.names, std::vector<std::string>{"(no table open)"});
}

// An expression filter in force stays the one in force when the table is read in another code
// page: its text is read again in the new page, as the field filter's is. "ü" is the same byte
// in CP850 and CP437, so the same records meet it; in CP1252 none does, and the filter goes off
// with every record back in the order.
TEST_F(CodePageTest, AnExpressionFilterIsReadAgainInTheChosenCodePage) {
  const std::string big = (dir / "big.dbf").string();
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf", big);
  open(big);
  platform_test::answerNextModal([](const platform_test::ModalInfo& info) {
    platform_test::typeText(info.window, idExprFilterText, "\"M\x81ller\" $ NAME");
    platform_test::clickButton(info.window, idExprFilterOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdFilterExpression, 0);
  platform_test::pumpEvents();
  auto kept = [] {
    std::vector<int32_t> records;
    for (int16_t r = BrowseCursor::top(); r == 0 && !BrowseCursor::eof(); r = BrowseCursor::skip(1))
      records.push_back(BrowseCursor::recNo());
    return records;
  };
  const std::vector<int32_t> inDos = kept();
  ASSERT_EQ(inDos.size(), 1667u);  // as vantorix-dump --filter counts them
  auto choose = [](const std::string& page) {
    ShownCodePages shown = shownCodePages();
    const auto at = std::find(shown.names.begin(), shown.names.end(), page);
    ASSERT_NE(at, shown.names.end());
    platform_test::clearShownModals();
    SendMessage(state.mainWindow, WM_COMMAND, firstCodePageCommand + (at - shown.names.begin()), 0);
    platform_test::pumpEvents();
  };

  choose("CP437");
  EXPECT_TRUE(platform_test::shownModals().empty());
  EXPECT_EQ(state.filterOn, 1);
  EXPECT_EQ(recordFilter().predicate, &vx::ExprCondition::predicate);
  EXPECT_EQ(kept(), inDos);

  choose("CP1252");
  ASSERT_FALSE(platform_test::shownModals().empty());
  EXPECT_EQ(platform_test::shownModals().back().caption, "Filter Error");
  EXPECT_EQ(state.filterOn, 0);
  EXPECT_EQ(kept().size(), 20000u);
}

// A byte the code page has no character for is drawn as \xNN, so the user sees which byte
// it is; in a code page that has it, as its character.
TEST_F(CodePageTest, TheGridShowsAByteTheCodePageLacksAsItsNumber) {
  const std::string table =
      write("LACKING.DBF", vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"M\x81ller"}}}));
  write("lacking.cpg", "1252");
  open(table);
  EXPECT_TRUE(anyLineHas(lines(), "M\\x81ller")) << lines().front();
  write("lacking.cpg", "850");
  open(table);
  EXPECT_TRUE(anyLineHas(lines(), "M\x81ller"));
  EXPECT_FALSE(anyLineHas(lines(), "\\x81"));
}

TEST_F(CodePageTest, BigTableWithASidecarIsReadInItsDosCodePage) {
  const std::string big = (dir / "big.dbf").string();
  fs::copy_file(std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf", big);
  // A bare number with a DOS line end must still be read as CP850.
  write("big.cpg", "850\r\n");
  open(big);
  EXPECT_EQ(tableCodePage().name, "CP850");
  EXPECT_EQ(tableCodePage().source, vx::CodePageSource::sidecar);
  EXPECT_EQ(fileInfoCodePage(), "        Code Page:\tCP850 (from big.cpg)");
  // The grid draws the stored byte; the layer shows it through CP850 as u with diaeresis.
  EXPECT_TRUE(anyLineHas(lines(), "Nguyen, M\x81ller 5865"));
  EXPECT_EQ(tableConverter().to_utf8("M\x81ller"), "M\xC3\xBCller");
}

TEST_F(CodePageTest, EachTableFindsItsOwnAndTheUsersChoiceComesFirst) {
  std::string marked = vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"M\x81ller"}}});
  // Byte 29 of a DBF header holds the language driver, so it is set in the image before the file
  // is written.
  marked[29] = 0x02;
  const std::string dos = write("DOS.DBF", marked);
  const std::string utf8 =
      write("WORDS.DBF", vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"M\xC3\xBCller"}}}));
  // The sidecar's name differs from WORDS.DBF in case, yet must be found on a case-sensitive file
  // system too.
  write("words.cpg", "UTF-8");

  open(dos);
  EXPECT_EQ(fileInfoCodePage(), "        Code Page:\tCP850 (the table's language driver 0x02)");
  open(utf8);
  EXPECT_EQ(fileInfoCodePage(), "        Code Page:\tUTF-8 (from words.cpg)");
  EXPECT_TRUE(anyLineHas(lines(), "M\xC3\xBCller")) << "the grid shows the word whole";
  EXPECT_EQ(tableConverter().from_utf8("M\xC3\xBCller"), "M\xC3\xBCller");

  // DOS.DBF still carries its 0x02 mark, so CP1252 below shows that the choice outranks the
  // header.
  chooseCodePage("1252");
  open(dos);
  EXPECT_EQ(fileInfoCodePage(), "        Code Page:\tCP1252 (chosen by --codepage)");
}

TEST_F(CodePageTest, AnUnknownChoiceIsToldAndTheDefaultServes) {
  const std::string table = write("T.DBF", vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"x"}}}));
  chooseCodePage("NO-SUCH-PAGE");
  open(table);
  // Taken before File Info adds its own box; the whole list is searched because the warning need
  // not be the last one.
  const std::vector<platform_test::ModalInfo> modals = platform_test::shownModals();
  bool told = false;
  for (const auto& modal : modals)
    told |= modal.caption == "Code Page" &&
            modal.text ==
                "The code page NO-SUCH-PAGE (chosen by --codepage) is not known here; the text is shown in "
                "CP1252.";
  EXPECT_TRUE(told);
  EXPECT_EQ(fileInfoCodePage(), "        Code Page:\tCP1252 (the default)");
}

TEST_F(CodePageTest, TheOptionIsTakenOutOfTheCommandLine) {
  const std::string table = write("T.DBF", vx::test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"x"}}}));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> left;
    bool ok;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {{"vantorix", "--codepage", "850", "big.dbf"},
       {"vantorix", "big.dbf"},
       true,
       "CP850 (chosen by --codepage)"},
      {{"vantorix", "big.dbf", "--codepage=UTF-8"},
       {"vantorix", "big.dbf"},
       true,
       "UTF-8 (chosen by --codepage)"},
      {{"vantorix", "big.dbf"}, {"vantorix", "big.dbf"}, true, "CP1252 (the default)"},
      {{"vantorix", "big.dbf", "--codepage"}, {}, false, ""},
  };
  for (const Case& c : cases) {
    // Without this reset the third case, which has no option, would still show the second case's
    // UTF-8.
    chooseCodePage("");
    // The argument pointers lead into these strings, so the copies must outlive argv and stay
    // unresized.
    std::vector<std::string> copies = c.args;
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    ASSERT_EQ(takeCodePageOption(argc, argv.data()), c.ok) << c.args.back();
    // A refused command line ends its case here: its remaining arguments are not compared and no
    // table is opened.
    if (!c.ok) continue;
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), c.left);
    // The list must stay null-terminated after shrinking: in the first case argc falls from 4 to
    // 2, so argv[2] must be null.
    EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
    open(table);
    EXPECT_EQ(fileInfoCodePage(), std::string("        Code Page:\t") + c.shown);
  }
}

}  // namespace
