// File > Export... answered by script through the main window's command: the file written holds
// the bytes vantorix-dump writes for the same order, filter and fields (record order, an index,
// a column sorted in memory, a field filter, an expression filter, hidden fields; CSV, TSV,
// JSON, a psql script, and a SQLite database read back through libsqlite3); a progress window
// is up while an export runs and gone before the user is told how it ended; its Cancel, Esc in
// it, its close box and Esc on the main window stop an export and leave no file; a directory that takes no file is told and leaves none; a file the viewer
// reads is refused. Every table is a copy in a directory of the test's own.
#include "app/export_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_sort.h"
#include "app/column_table.h"
#include "app/count_text.h"
#include "app/expr_filter.h"
#include "app/index_slots.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "app/view_dialogs.h"
#include "tests/support/browser_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/dump_runner.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ModalInfo;

const std::string fixtures = VANTORIX_FIXTURES_DIR;

// The places of the formats in the dialog's list.
constexpr int csv = 0;
constexpr int tsv = 1;
constexpr int json = 2;
constexpr int sqliteDatabase = 3;
constexpr int postgresScript = 4;
const char* const formatOption[] = {"csv", "tsv", "json", "sqlite", "postgres"};

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

int16_t fieldNumber(const char* name) {
  for (int16_t i = 1; i <= state.fieldCount; ++i)
    if (std::string(columns()[i].name) == name) return i;
  return 0;
}

// A command with its dialog answered by `work`, which runs with the dialog open.
void runCommand(WORD command, const std::function<void(HWND)>& work) {
  platform_test::answerNextModal([work](const ModalInfo& info) {
    work(info.window);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, command, 0);
  platform_test::pumpEvents();
}

// The rows of a SQLite table in rowid order, each value with its type, and the schema's SQL.
std::vector<std::string> databaseRows(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"cannot open " + path};
  }
  for (const char* query : {"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name",
                            "SELECT * FROM test ORDER BY rowid", "SELECT * FROM big ORDER BY rowid"}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        row += std::to_string(sqlite3_column_type(statement, column)) + ":" + (text ? text : "") + "|";
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser(1200, 480);
    for (const char* name : {"test.dbf", "tlast.ntx", "tage.ntx", "big.dbf", "big.dbt", "bname.ntx"})
      fs::copy_file(fixtures + "/" + name, directory_.path(name));
  }
  void TearDown() override {
    abandonExport();
    browser_harness::stopBrowser();
  }

  void open(const std::string& name) {
    ASSERT_TRUE(browser_harness::openByDialog(directory_.path(name)));
    platform_test::clearShownModals();
  }

  void orderBy(const std::string& index) {
    ASSERT_EQ(openIndexSlot(directory_.path(index).c_str()), indexOpened);
    refreshAfterOpen(state.mainWindow);
  }

  // A click on the field's heading, then the sort's messages until it is done.
  void sortBy(const char* name, bool descending) {
    const int16_t field = fieldNumber(name);
    ASSERT_GT(field, 0);
    for (int click = 0; click < (descending ? 2 : 1); ++click) {
      SendMessage(state.mainWindow, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(field, 0));
      const Column& column = columns()[field];
      ASSERT_GT(column.screenX, 0);
      SendMessage(state.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(column.screenX + 3, state.yHeader + 2));
      for (int i = 0; i < 2000 && sortRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform_test::pumpEvents();
      }
    }
    ASSERT_EQ(state.currentIndex, sortedSlot());
  }

  // Set Filter On with the field, the operator's place in its list and the value typed;
  // partial match, case ignored.
  void filterOn(const char* field, int op, const char* value) {
    runCommand(cmdFilterOn, [&](HWND dialog) {
      const auto names = platform_test::listItems(dialog, idLocateField);
      const auto at = std::find(names.begin(), names.end(), field);
      platform_test::selectListItem(dialog, idLocateField, static_cast<int>(at - names.begin()));
      platform_test::selectListItem(dialog, idLocateOperator, op);
      platform_test::typeText(dialog, idLocateValue, value);
      platform_test::clickButton(dialog, idLocateOk);
    });
    ASSERT_EQ(state.filterOn, 1);
  }

  void filterByExpression(const char* text) {
    runCommand(cmdFilterExpression, [&](HWND dialog) {
      platform_test::typeText(dialog, idExprFilterText, text);
      platform_test::clickButton(dialog, idExprFilterOk);
    });
    ASSERT_EQ(state.filterOn, 1);
  }

  // The Hide dialog with the named fields toggled.
  void hide(const std::vector<std::string>& names) {
    runCommand(cmdHide, [&](HWND dialog) {
      const auto items = platform_test::listItems(dialog, idHideList);
      for (const std::string& name : names) {
        const auto at = std::find(items.begin(), items.end(), name);
        ASSERT_NE(at, items.end()) << name;
        platform_test::toggleListItem(dialog, idHideList, static_cast<int>(at - items.begin()));
      }
      platform_test::clickButton(dialog, idHideOk);
    });
  }

  // Export... with the format chosen and the name typed, and the answers given to the message
  // boxes the dialog asks; then the export's messages until it is done. The modals shown.
  std::vector<ModalInfo> exportTo(int format, const std::string& name, std::vector<int> answers = {}) {
    platform_test::clearShownModals();
    platform_test::answerNextModal([&](const ModalInfo& info) {
      for (int answer : answers) platform_test::answerNextModal([answer](const ModalInfo&) { return answer; });
      platform_test::selectListItem(info.window, idExportFormat, format);
      platform_test::typeText(info.window, idExportName, name);
      platform_test::clickButton(info.window, idExportOk);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdExport, 0);
    waitForExport();
    return platform_test::shownModals();
  }

  // Export... with the format chosen and the name typed, the export left running.
  void beginExport(int format, const std::string& output) {
    platform_test::clearShownModals();
    platform_test::answerNextModal([format, output](const ModalInfo& info) {
      platform_test::selectListItem(info.window, idExportFormat, format);
      platform_test::typeText(info.window, idExportName, output);
      platform_test::clickButton(info.window, idExportOk);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdExport, 0);
  }

  // The table of 200,000 records whose export runs long enough to be stopped.
  void openLargeTable() {
    fs::rename(browser_harness::writeMillionTable(200000), directory_.path("million.dbf"));
    open("million.dbf");
  }

  void waitForExport() {
    for (int i = 0; i < 6000 && exportRunning(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      platform_test::pumpEvents();
    }
    EXPECT_FALSE(exportRunning());
    platform_test::pumpEvents();
  }

  // The files of the test's directory whose names begin with a dot: an export's temporary
  // files.
  std::vector<std::string> hiddenFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory_.root()))
      if (entry.path().filename().string().front() == '.') found.push_back(entry.path().filename().string());
    return found;
  }

  vx::test::TempDir directory_{"export"};
};

std::string lastMessage(const std::vector<ModalInfo>& modals) {
  for (auto at = modals.rbegin(); at != modals.rend(); ++at)
    if (at->messageBox) return at->text;
  return "";
}

// ---- The file is the dump's ------------------------------------------------------------------

struct Case {
  const char* name;
  const char* table;
  const char* index;         // the order, or nullptr for record order
  const char* sortedBy;      // a column sort instead, or nullptr
  bool descending;
  const char* fieldFilter;   // "FIELD,op,value" through Set Filter On, or nullptr
  const char* expression;    // through Filter by Expression, or nullptr
  std::vector<std::string> hidden;
  int format;
  std::vector<std::string> dumpOptions;  // what the dump is given for the same records
};

const Case cases[] = {
    {"RecordOrderCsv", "test.dbf", nullptr, nullptr, false, nullptr, nullptr, {}, csv, {}},
    {"IndexJson", "test.dbf", "tlast.ntx", nullptr, false, nullptr, nullptr, {}, json, {"-i", "tlast.ntx"}},
    {"DescendingColumnSortCsv", "test.dbf", nullptr, "AGE", true, nullptr, nullptr, {}, csv, {}},
    {"ColumnSortUnderAnExpressionTsv", "test.dbf", nullptr, "LAST", false, nullptr, "AGE < 30", {}, tsv,
     {"--filter", "AGE < 30"}},
    {"FieldFilterInAnIndexTsv", "test.dbf", "tage.ntx", nullptr, false, "LAST,0,s", nullptr, {}, tsv,
     {"-i", "tage.ntx", "--where", "LAST = s"}},
    {"ExpressionFilterCsv", "test.dbf", "tlast.ntx", nullptr, false, nullptr, "SALARY > 50000 .AND. MARRIED",
     {}, csv, {"-i", "tlast.ntx", "--filter", "SALARY > 50000 .AND. MARRIED"}},
    {"HiddenFieldsJson", "test.dbf", nullptr, nullptr, false, nullptr, nullptr, {"STREET", "ZIP", "NOTES"}, json,
     {"-f", "FIRST,LAST,CITY,STATE,HIREDATE,MARRIED,AGE,SALARY"}},
    {"MemoTextsInCp850Json", "big.dbf", "bname.ntx", nullptr, false, nullptr, "AMOUNT > 500", {"CITY"}, json,
     {"-i", "bname.ntx", "--filter", "AMOUNT > 500", "-f", "ID,NAME,AMOUNT,DUE,PAID,NOTE"}},
    {"PostgresScript", "test.dbf", "tlast.ntx", nullptr, false, nullptr, "AGE > 40", {"NOTES"}, postgresScript,
     {"-i", "tlast.ntx", "--filter", "AGE > 40", "-f", "FIRST,LAST,STREET,CITY,STATE,ZIP,HIREDATE,MARRIED,AGE,SALARY"}},
};

class ExportCaseTest : public ExportTest, public ::testing::WithParamInterface<Case> {
 protected:
  // What the dump writes for the case, in a listed order when the case sorts by a column.
  std::string dumpOutput(const Case& c) {
    std::vector<std::string> args = {directory_.path(c.table), "--no-group", "--codepage", tableCodePage().name,
                                     "--format", formatOption[c.format]};
    for (const std::string& option : c.dumpOptions)
      args.push_back(option.size() > 4 && option.substr(option.size() - 4) == ".ntx" ? directory_.path(option)
                                                                                      : option);
    const vx::dump_test::DumpRun dump = vx::dump_test::run_dump(args);
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    if (c.sortedBy == nullptr) return dump.out;
    // The dump has no order sorted in memory: its lines in record order, each with its record
    // number (a second run with --recno), put in the grid's order.
    args.push_back("--recno");
    args.push_back("-f");
    args.push_back("LAST");
    const vx::dump_test::DumpRun numbered = vx::dump_test::run_dump(args);
    const std::vector<std::string> lines = linesOf(dump.out);
    const std::vector<std::string> numbers = linesOf(numbered.out);
    std::vector<std::string> byRecord(state.recordCount + 1);
    for (size_t line = 1; line < lines.size(); ++line)
      byRecord[std::stoul(numbers.at(line))] = lines[line];
    std::string ordered = lines.at(0);
    for (uint32_t record : sortedOrder()->records()) ordered += byRecord[record];
    return ordered;
  }
};

TEST_P(ExportCaseTest, TheFileIsWhatTheDumpWritesForTheSameRecords) {
  const Case& c = GetParam();
  open(c.table);
  if (c.index != nullptr) orderBy(c.index);
  if (c.sortedBy != nullptr) sortBy(c.sortedBy, c.descending);
  if (c.fieldFilter != nullptr) {
    const std::string spec = c.fieldFilter;
    const size_t comma = spec.find(',');
    filterOn(spec.substr(0, comma).c_str(), spec[comma + 1] - '0', spec.substr(comma + 3).c_str());
  }
  if (c.expression != nullptr) filterByExpression(c.expression);
  if (!c.hidden.empty()) hide(c.hidden);

  const std::string output = directory_.path("out");
  const std::vector<ModalInfo> modals = exportTo(c.format, output);
  ASSERT_TRUE(fs::exists(output)) << lastMessage(modals);
  const std::string expected = dumpOutput(c);
  EXPECT_GT(linesOf(expected).size(), 2u);  // records to compare, not a header alone
  EXPECT_EQ(bytesOf(output), expected);
  EXPECT_NE(lastMessage(modals).find("records were written to " + output + "."), std::string::npos)
      << lastMessage(modals);
  EXPECT_TRUE(hiddenFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportCaseTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ExportTest, ASqliteDatabaseHoldsTheDumpsRowsAndIndex) {
  open("test.dbf");
  orderBy("tlast.ntx");
  filterByExpression("STATE = \"CA\" .OR. AGE > 50");
  hide({"NOTES"});
  const std::string output = directory_.path("viewer.db");
  exportTo(sqliteDatabase, output);
  ASSERT_TRUE(fs::exists(output));

  const std::string dumped = directory_.path("dump.db");
  const vx::dump_test::DumpRun dump = vx::dump_test::run_dump(
      {directory_.path("test.dbf"), "--no-group", "-i", directory_.path("tlast.ntx"), "--filter",
       "STATE = \"CA\" .OR. AGE > 50", "-f", "FIRST,LAST,STREET,CITY,STATE,ZIP,HIREDATE,MARRIED,AGE,SALARY",
       "--format", "sqlite", "-o", dumped});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  const std::vector<std::string> rows = databaseRows(dumped);
  EXPECT_GT(rows.size(), 3u);
  EXPECT_EQ(databaseRows(output), rows);
}

TEST_F(ExportTest, ADatabaseLeavesTheDeletedRecordsOutAndSaysSo) {
  open("big.dbf");
  orderBy("bname.ntx");
  const std::string output = directory_.path("viewer.db");
  const std::vector<ModalInfo> modals = exportTo(sqliteDatabase, output);
  ASSERT_TRUE(fs::exists(output));

  const std::string dumped = directory_.path("dump.db");
  const vx::dump_test::DumpRun dump =
      vx::dump_test::run_dump({directory_.path("big.dbf"), "--no-group", "-i", directory_.path("bname.ntx"),
                               "--format", "sqlite", "-o", dumped});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  const std::vector<std::string> rows = databaseRows(dumped);
  EXPECT_EQ(databaseRows(output), rows);
  // The schema's two rows (table and index) come first.
  EXPECT_EQ(lastMessage(modals), grouped(static_cast<int64_t>(rows.size()) - 2) + " records were written to " +
                                     output + " (206 deleted records left out).");
}

std::string controlText(HWND dialog, int id) {
  char text[4096];
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// ---- Stopped, failed, refused ----------------------------------------------------------------

// While the export runs, its window names the file and counts the records read, and the main
// window stays usable beside it; Enter typed there by chance does not stop the export. A
// database is written slowly enough for the window to be told how far the export has come.
TEST_F(ExportTest, AProgressWindowTellsTheFileAndTheRecordsRead) {
  openLargeTable();
  const std::string output = directory_.path("million.db");
  beginExport(sqliteDatabase, output);
  ASSERT_TRUE(exportRunning());
  HWND window = exportProgressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform_test::shownTitle(window), "Export");
  EXPECT_EQ(controlText(window, idExportProgressFile), "Exporting to " + output);
  EXPECT_EQ(controlText(window, idExportProgressCancel), "Cancel");
  EXPECT_TRUE(IsWindowEnabled(state.mainWindow));
  platform_test::pressDialogKey(window, VK_RETURN);
  EXPECT_TRUE(exportRunning());
  EXPECT_EQ(exportProgressWindow(), window);
  // "N of 200,000 records read (P%)" once the first progress call has come.
  const auto counted = [](const std::string& line) {
    const std::string of = " of 200,000 records read (";
    const size_t at = line.find(of);
    return at != std::string::npos && at > 0 && line.find_first_not_of("0123456789,") == at &&
           line.size() > at + of.size() + 2 && line.substr(line.size() - 2) == "%)";
  };
  std::string line;
  for (int i = 0; i < 2000 && exportRunning(); ++i) {
    line = controlText(window, idExportProgressCount);
    if (counted(line)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    platform_test::pumpEvents();
  }
  EXPECT_TRUE(counted(line)) << line;
  stopExport();
}

// Each way of stopping the export: the window and the temporary file are gone by the time the
// user is told, and no file is left.
TEST_F(ExportTest, AnExportStopsAndLeavesNoFile) {
  struct Stop {
    const char* how;
    std::function<void(HWND progress)> stop;
  };
  const Stop stops[] = {
      {"Cancel", [](HWND progress) { platform_test::clickButton(progress, idExportProgressCancel); }},
      {"Esc in the window", [](HWND progress) { platform_test::pressDialogKey(progress, VK_ESCAPE); }},
      {"the close box", [](HWND progress) { platform_test::closeByUser(progress); }},
      {"Esc on the main window", [](HWND) { SendMessage(state.mainWindow, WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  openLargeTable();
  const std::string output = directory_.path("million.csv");
  for (const Stop& way : stops) {
    SCOPED_TRACE(way.how);
    beginExport(csv, output);
    ASSERT_TRUE(exportRunning());
    HWND progress = exportProgressWindow();
    ASSERT_NE(progress, nullptr);
    std::vector<std::string> leftWhileTold = {"not told"};
    bool windowWhileTold = true;
    platform_test::answerNextModal([&](const ModalInfo&) {
      leftWhileTold = hiddenFiles();
      windowWhileTold = platform_test::windowExists(progress);
      return IDOK;
    });
    way.stop(progress);
    waitForExport();
    EXPECT_TRUE(leftWhileTold.empty());
    EXPECT_FALSE(windowWhileTold);
    EXPECT_EQ(exportProgressWindow(), nullptr);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(hiddenFiles().empty());
    EXPECT_EQ(lastMessage(platform_test::shownModals()),
              "The export to " + output + " was stopped: no file was written.");
  }
}

TEST_F(ExportTest, AnExportStoppedWhileItWritesADatabaseLeavesNoFile) {
  openLargeTable();
  const std::string output = directory_.path("million.db");
  beginExport(sqliteDatabase, output);
  ASSERT_TRUE(exportRunning());
  stopExport();
  waitForExport();
  EXPECT_FALSE(fs::exists(output));
  EXPECT_TRUE(hiddenFiles().empty());
}

// The window closes once the export has ended, before the user is told so.
TEST_F(ExportTest, TheProgressWindowIsGoneOnceTheExportEnds) {
  open("test.dbf");
  const std::string output = directory_.path("test.csv");
  beginExport(csv, output);
  HWND progress = exportProgressWindow();
  ASSERT_NE(progress, nullptr);
  bool windowWhileTold = true;
  platform_test::answerNextModal([&](const ModalInfo&) {
    windowWhileTold = platform_test::windowExists(progress);
    return IDOK;
  });
  waitForExport();
  EXPECT_FALSE(windowWhileTold);
  EXPECT_EQ(exportProgressWindow(), nullptr);
  EXPECT_TRUE(fs::exists(output));
  EXPECT_NE(lastMessage(platform_test::shownModals()).find("written to " + output), std::string::npos);
}

TEST_F(ExportTest, ADirectoryThatTakesNoFileIsToldAndLeavesNone) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory; ExportUnwritableDirectoryAsNobody runs this";
  open("test.dbf");
  const std::string locked = directory_.path("locked");
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string output = locked + "/out.csv";
  const std::vector<ModalInfo> modals = exportTo(csv, output);
  EXPECT_EQ(lastMessage(modals), "The records could not be exported to " + output +
                                     ":\n\nCannot make a file in " + locked + "/: Permission denied");
  EXPECT_FALSE(exportRunning());
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(ExportTest, AFullDiskIsToldAndLeavesNoFile) {
  // A file system of a few pages, of this test's own.
  const std::string small = directory_.path("small");
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno);
  open("test.dbf");
  const struct {
    int format;
    const char* name;
    std::string why;  // after the file's name
  } full[] = {
      {csv, "test.csv", "The file cannot be written: No space left on device"},
      {sqliteDatabase, "test.db", "database or disk is full"},
  };
  for (const auto& c : full) {
    SCOPED_TRACE(c.name);
    const std::string output = small + "/" + c.name;
    const std::string told = lastMessage(exportTo(c.format, output));
    EXPECT_EQ(told.rfind("The records could not be exported to " + output + ":\n\n", 0), 0u) << told;
    EXPECT_NE(told.find(c.why), std::string::npos) << told;
    EXPECT_EQ(told.find("/." + std::string(c.name)), std::string::npos) << told;  // no temporary name
    EXPECT_TRUE(fs::is_empty(small));
  }
  umount2(small.c_str(), MNT_DETACH);
}

TEST_F(ExportTest, AFileTheViewerReadsIsRefusedAndStaysAsItWas) {
  open("big.dbf");
  orderBy("bname.ntx");
  for (const char* name : {"big.dbf", "big.dbt", "bname.ntx"}) {
    SCOPED_TRACE(name);
    const std::string path = directory_.path(name);
    const std::string before = bytesOf(path);
    const std::vector<ModalInfo> modals = exportTo(csv, path);
    EXPECT_EQ(lastMessage(modals), path + " is a file the viewer has open. An export is never written over it: "
                                          "choose another name.");
    EXPECT_FALSE(exportRunning());
    EXPECT_EQ(bytesOf(path), before);
  }
  // Another table is written over only after its own question, answered No here.
  const std::string other = directory_.path("test.dbf");
  const std::vector<ModalInfo> modals = exportTo(csv, other, {IDNO});
  EXPECT_EQ(lastMessage(modals),
            other + " holds a dBase table. Writing the export there destroys the table. Write over it?");
  EXPECT_EQ(bytesOf(other), bytesOf(fixtures + "/test.dbf"));
  EXPECT_TRUE(hiddenFiles().empty());
}

TEST_F(ExportTest, AFileThereIsReplacedOnlyWhenTheUserSaysSo) {
  open("test.dbf");
  const std::string output = directory_.path("out.csv");
  std::ofstream(output) << "kept";
  exportTo(csv, output, {IDNO});
  EXPECT_EQ(bytesOf(output), "kept");
  const std::vector<ModalInfo> modals = exportTo(csv, output, {IDYES});
  ASSERT_GE(modals.size(), 2u);
  EXPECT_EQ(modals[1].text, output + " already exists. Replace it?");
  EXPECT_EQ(bytesOf(output).rfind("FIRST,LAST,", 0), 0u);
}

}  // namespace
