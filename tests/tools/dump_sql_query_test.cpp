// vantorix-dump --sql: a statement over the tables named, its result in the dump's formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"

namespace {

using vx::dump_test::run_dump;

TEST(DumpSqlQueryTest, TheResultComesInEachFormat) {
  const std::string sql =
      "SELECT recno, LAST, AGE, HIREDATE, MARRIED, NULL AS nada, 'a,\"b\"' AS quoted, x'00ff' AS bytes "
      "FROM test WHERE LAST = 'Saylors' ORDER BY recno";
  const struct {
    const char* format;
    std::vector<std::string> lines;
  } cases[] = {
      {"csv",
       {"recno,LAST,AGE,HIREDATE,MARRIED,nada,quoted,bytes\r", "33,Saylors,29,1991-09-07,1,,\"a,\"\"b\"\"\",AP8=\r",
        "466,Saylors,70,1984-09-22,0,,\"a,\"\"b\"\"\",AP8=\r"}},
      {"tsv",
       {"recno\tLAST\tAGE\tHIREDATE\tMARRIED\tnada\tquoted\tbytes", "33\tSaylors\t29\t1991-09-07\t1\t\ta,\"b\"\tAP8=",
        "466\tSaylors\t70\t1984-09-22\t0\t\ta,\"b\"\tAP8="}},
      {"json",
       {R"({"recno":33,"LAST":"Saylors","AGE":29,"HIREDATE":"1991-09-07","MARRIED":1,"nada":null,"quoted":"a,\"b\"","bytes":"AP8="})",
        R"({"recno":466,"LAST":"Saylors","AGE":70,"HIREDATE":"1984-09-22","MARRIED":0,"nada":null,"quoted":"a,\"b\"","bytes":"AP8="})"}},
      {"table",
       {"recno  LAST     AGE  HIREDATE    MARRIED  nada  quoted  bytes",
        "-----  -------  ---  ----------  -------  ----  ------  ---------",
        "   33  Saylors   29  1991-09-07        1        a,\"b\"   <2 bytes>",
        "  466  Saylors   70  1984-09-22        0        a,\"b\"   <2 bytes>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const vx::dump_test::DumpRun run = run_dump({"--format", c.format, "--sql", sql, "test.dbf"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(vx::dump_test::lines_of(run.out), c.lines);
  }
}

TEST(DumpSqlQueryTest, TablesJoinUnderTheNamesOfTheirFiles) {
  const vx::dump_test::DumpRun run =
      run_dump({"--format", "csv", "-n", "2", "--sql",
                "SELECT t.AGE, b.ID, b.CITY FROM test t JOIN big b ON b.recno = t.AGE ORDER BY t.recno", "test.dbf",
                "big.dbf"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(vx::dump_test::lines_of(run.out),
            (std::vector<std::string>{"AGE,ID,CITY\r", "6,6,Izmir\r", "28,28,Essen\r"}));
}

TEST(DumpSqlQueryTest, FailuresSayWhyAndExitNonZero) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* said;
  } cases[] = {
      {{"--sql", "SELEC * FROM test", "test.dbf"}, 1, "syntax error"},
      {{"--sql", "SELECT * FROM nothere", "test.dbf"}, 1, "no such table"},
      {{"--sql", "DELETE FROM test", "test.dbf"}, 1, "read only"},
      {{"--sql", "SELECT 1", "missing.dbf"}, 1, "Error #"},
      {{"--sql", "SELECT 1; SELECT 2", "test.dbf"}, 1, "one statement"},
      {{"--format", "sqlite", "--sql", "SELECT 1", "test.dbf"}, 2, "--sql writes"},
      {{"--sql", "SELECT 1"}, 2, "no data file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const vx::dump_test::DumpRun run = run_dump(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
