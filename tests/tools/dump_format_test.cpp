// The four output formats, on a small table made for them and on the fixtures, and the code
// page conversion of stored text to UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

// Values that need quoting, escaping, normalising or null.
class FormatTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using vx::test::DbfField;
    using vx::test::DbfRecord;
    const std::vector<DbfField> fields = {{"NAME", 'C', 12, 0},
                                          {"QTY", 'N', 6, 2},
                                          {"WHEN", 'D', 8, 0},
                                          {"OK", 'L', 1, 0},
                                          {"MEMO", 'M', 10, 0}};
    const std::vector<DbfRecord> records = {
        {{"say \"hi\", ok", "1.50", "19910315", "T", "12"}, false},
        {{"a\tb\\c", "", "", "?", ""}, false},
        {{"line\r\nnext", ".5", "19910230", "f", ""}, true},
        {{"  lead", "-3", "20000229", "n", "007"}, false},
    };
    path = scratch_path("formats.dbf");
    ASSERT_TRUE(vx::test::write_bytes(path, vx::test::dbf_image(fields, records)));
  }
  static void TearDownTestSuite() { std::remove(path.c_str()); }

  static DumpRun dump(const char* format, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--format", format};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    return run_dump(args);
  }

  static inline std::string path;
};

TEST_F(FormatTable, CsvQuotesAsRfc4180WithCrLf) {
  DumpRun run = dump("csv", {"--deleted", "--no-memo"});  // memo fields as their block numbers
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "deleted,NAME,QTY,WHEN,OK,MEMO\r\n"
            ",\"say \"\"hi\"\", ok\",1.50,19910315,T,12\r\n"
            ",a\tb\\c,,,,\r\n"  // a logical of "?" is null: an empty cell
            "*,\"line\r\nnext\",.5,19910230,f,\r\n"
            ",lead,-3,20000229,n,007\r\n");
}

TEST_F(FormatTable, TsvEscapesTabsBreaksAndBackslashes) {
  DumpRun run = dump("tsv", {"--no-memo"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "NAME\tQTY\tWHEN\tOK\tMEMO\n"
            "say \"hi\", ok\t1.50\t19910315\tT\t12\n"
            "a\\tb\\\\c\t\t\t\t\n"
            "line\\r\\nnext\t.5\t19910230\tf\t\n"
            "lead\t-3\t20000229\tn\t007\n");
}

TEST_F(FormatTable, JsonLinesWithTypedValues) {
  DumpRun run = dump("json", {"--recno", "--deleted", "--no-memo"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"recno\":1,\"deleted\":false,\"NAME\":\"say \\\"hi\\\", "
            "ok\",\"QTY\":1.50,\"WHEN\":\"1991-03-15\",\"OK\":true,\"MEMO\":12}\n"
            "{\"recno\":2,\"deleted\":false,\"NAME\":\"a\\tb\\\\c\",\"QTY\":null,\"WHEN\":null,\"OK\":null,"
            "\"MEMO\":null}\n"
            // 30 February is no date: shown as it stands.
            "{\"recno\":3,\"deleted\":true,\"NAME\":\"line\\r\\nnext\",\"QTY\":0.5,\"WHEN\":\"19910230\","
            "\"OK\":false,\"MEMO\":null}\n"
            "{\"recno\":4,\"deleted\":false,\"NAME\":\"  "
            "lead\",\"QTY\":-3,\"WHEN\":\"2000-02-29\",\"OK\":false,\"MEMO\":7}\n");
}

// Two fields of one name, an empty name, and a number no double holds: JSON keys and header
// columns are unique, and the number is null, as no JSON reader takes 1E9999.
TEST(Formats, NamesAreMadeUniqueAndOnlyFiniteNumbersWritten) {
  using vx::test::DbfField;
  const std::vector<DbfField> fields = {
      {"A", 'C', 2, 0}, {"A", 'C', 2, 0}, {"", 'N', 3, 0}, {"A_2", 'C', 2, 0}, {"X", 'N', 8, 0}};
  const std::string path = scratch_path("samename.dbf");
  ASSERT_TRUE(vx::test::write_bytes(path, vx::test::dbf_image(fields, {{{"p", "q", "7", "r", "1E9999"}}})));
  DumpRun json = run_dump({"--format", "json", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\"A\":\"p\",\"A_3\":\"q\",\"FIELD_3\":7,\"A_2\":\"r\",\"X\":null}\n");
  DumpRun csv = run_dump({"--format", "csv", path});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\r')), "A,A_3,FIELD_3,A_2,X");
  std::remove(path.c_str());
}

TEST_F(FormatTable, TableAlignsColumnsAsTheGridShowsThem) {
  DumpRun run = dump("table", {"--recno"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{
                                   "recno  NAME             QTY  WHEN      OK  MEMO",
                                   "-----  ------------  ------  --------  --  ----",
                                   "    1  say \"hi\", ok    1.50  03/15/91  T   memo",
                                   // Control characters are written out, as in names.
                                   "    2  a\\x09b\\c                   /  /    ?   memo",  // a blank date
                                   "    3  line\\x0d\\x0anext        .5  02/30/91  f   memo",
                                   "    4    lead            -3  02/29/00  n   memo",
                               }));
}

// --csv-safe: a text cell a spreadsheet would take for a formula gets a ' before it, also when
// only the dropped outer blanks stood before the formula; a number stays a number, and without
// the option every value is written as stored.
TEST(Formats, CsvSafeKeepsFormulasFromSpreadsheets) {
  using vx::test::DbfField;
  ScratchDir dir("csv-safe");
  const std::string path = dir.write(
      "CELLS.DBF", vx::test::dbf_image({{"TEXT", 'C', 10, 0}, {"QTY", 'N', 6, 1}},
                                       {{{"=1+1", "-3.0"}},
                                        {{"   =1+1", "2.5"}},
                                        {{"@SUM(A1)", "+1.5"}},
                                        {{"+x, y", "0"}},
                                        {{"-2", "-0.5"}},
                                        {{"\tlead", "1"}},
                                        {{"safe =1", "***"}}}));  // asterisks: a null number, an empty cell
  const struct {
    const char* format;
    bool safe;
    std::string out;
  } cases[] = {
      {"csv", true,
       "TEXT,QTY\r\n'=1+1,-3.0\r\n'=1+1,2.5\r\n'@SUM(A1),+1.5\r\n\"'+x, y\",0\r\n'-2,-0.5\r\n'\tlead,1\r\n"
       "safe =1,\r\n"},
      {"tsv", true, "TEXT\tQTY\n'=1+1\t-3.0\n'=1+1\t2.5\n'@SUM(A1)\t+1.5\n'+x, y\t0\n'-2\t-0.5\n'\\tlead\t1\nsafe =1\t\n"},
      {"csv", false,
       "TEXT,QTY\r\n=1+1,-3.0\r\n=1+1,2.5\r\n@SUM(A1),+1.5\r\n\"+x, y\",0\r\n-2,-0.5\r\n\tlead,1\r\nsafe =1,\r\n"},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"1", "4"}) {
      std::vector<std::string> args{"--format", c.format, "--threads", threads, path};
      if (c.safe) args.insert(args.begin(), "--csv-safe");
      const DumpRun run = run_dump(args);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.out, c.out) << c.format << (c.safe ? " safe" : "") << " on " << threads;
    }
  }
}

TEST(Formats, DefaultIsCsvWhenNotWritingToATerminal) {
  DumpRun run = run_dump({"--no-group", "-n", "1", "-f", "FIRST,LAST", "test.dbf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "FIRST,LAST\r\nHomer,Simpson\r\n");
}

TEST(Formats, DefaultIsTheTableOnATerminal) {
  DumpRun run = run_dump_on_terminal({"--no-group", "-n", "1", "-f", "FIRST,AGE", "test.dbf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "FIRST                 AGE\n--------------------  ---\nHomer                   6\n");
}

TEST(Formats, FixtureValuesInEachFormat) {
  // Record 50 of big.dbf: a comma and a u with diaeresis (129 in 850) in NAME, a blank date.
  const std::vector<std::string> args = {"-w", "ID = 50", "--codepage", "850", "big.dbf"};
  struct Expected {
    const char* format;
    std::string line;
  };
  const std::vector<Expected> expected = {
      {"csv", "50,\"Nguyen, M\xC3\xBCller 7003\",Aachen,2364.48,,F,\r"},
      {"tsv", "50\tNguyen, M\xC3\xBCller 7003\tAachen\t2364.48\t\tF\t"},
      {"json",
       "{\"ID\":50,\"NAME\":\"Nguyen, M\xC3\xBCller 7003\",\"CITY\":\"Aachen\",\"AMOUNT\":2364.48,"
       "\"DUE\":null,\"PAID\":false,\"NOTE\":null}"},
  };
  for (const Expected& e : expected) {
    std::vector<std::string> full = {"--format", e.format};
    full.insert(full.end(), args.begin(), args.end());
    DumpRun run = run_dump(full);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), std::string(e.format) == "json" ? 1u : 2u) << run.out;  // json has no header
    EXPECT_EQ(lines.back(), e.line) << e.format;
  }
}

TEST(Formats, MemoAndDatesInTheTable) {
  DumpRun run = run_dump({"--format", "table", "-n", "1", "-w", "ID = 7", "-f", "ID,DUE,NOTE", "big.dbf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const DbfBytes dbf = read_dbf(fixture("big.dbf"));
  const std::string due = dbf.value(7, "DUE");
  ASSERT_NE(trimmed(dbf.value(7, "NOTE")), "");  // it has a memo block
  EXPECT_EQ(lines_of(run.out),
            (std::vector<std::string>{
                "    ID  DUE       NOTE",
                "------  --------  ----",
                "     7  " + due.substr(4, 2) + "/" + due.substr(6, 2) + "/" + due.substr(2, 2) + "  MEMO",
            }));
  DumpRun csv = run_dump({"--format", "csv", "-w", "ID = 7", "-f", "NOTE", "big.dbf"});
  EXPECT_EQ(lines_of(csv.out).back(), "Note for record 7\r");
  DumpRun stored = run_dump({"--format", "csv", "--no-memo", "-w", "ID = 7", "-f", "NOTE", "big.dbf"});
  EXPECT_EQ(lines_of(stored.out).back(), trimmed(dbf.value(7, "NOTE")) + "\r");
}

TEST(Formats, CodePageOfStoredText) {
  struct Case {
    const char* code_page;
    std::string name;  // record 2's NAME in UTF-8
  };
  const std::vector<Case> cases = {
      {"850", "Nguyen, M\xC3\xBCller 5865"},         // 129 is u with diaeresis in 850
      {"437", "Nguyen, M\xC3\xBCller 5865"},         // and in 437
      {"1252", "Nguyen, M\xEF\xBF\xBDller 5865"},    // 1252 leaves 129 undefined: U+FFFD
      {"ISO-8859-1", "Nguyen, M\xC2\x81ller 5865"},  // a name the converter knows
  };
  for (const Case& c : cases) {
    DumpRun run =
        run_dump({"--format", "tsv", "-w", "ID = 2", "-f", "NAME", "--codepage", c.code_page, "big.dbf"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"NAME", c.name})) << c.code_page;
  }
}

}  // namespace
}  // namespace vx::dump_test
