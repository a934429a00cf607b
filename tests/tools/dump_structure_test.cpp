// --structure: one line per field, then the totals, for every fixture table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

struct FieldLine {
  const char* name;
  char type;
  int width;
  int decimals;
};

struct StructureCase {
  const char* table;
  std::vector<FieldLine> fields;
  int records;
  int record_length;
};

std::string field_line(int number, const FieldLine& field) {
  char line[80];
  std::snprintf(line, sizeof line, "%03d  %-10s     %c  %04d   %02d", number, field.name, field.type,
                field.width, field.decimals);
  return line;
}

class StructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(StructureTest, ListsEveryFieldAndTheTotals) {
  const StructureCase& c = GetParam();
  DumpRun run = run_dump({"--structure", c.table});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> expected = {"No.  FIELD NAME  TYPE  WIDTH  DEC",
                                       "---  ----------  ----  -----  ---"};
  for (size_t i = 0; i < c.fields.size(); ++i)
    expected.push_back(field_line(static_cast<int>(i + 1), c.fields[i]));
  expected.push_back("");
  expected.push_back("# Records in File: " + std::to_string(c.records));
  expected.push_back("# Fields  in File: " + std::to_string(c.fields.size()));
  expected.push_back("    Record Length: " + std::to_string(c.record_length) + " bytes");
  expected.push_back("        Code Page: CP1252 (the default)");
  EXPECT_EQ(lines_of(run.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StructureTest,
    ::testing::Values(StructureCase{"test.dbf",
                                    {{"FIRST", 'C', 20, 0},
                                     {"LAST", 'C', 20, 0},
                                     {"STREET", 'C', 30, 0},
                                     {"CITY", 'C', 30, 0},
                                     {"STATE", 'C', 2, 0},
                                     {"ZIP", 'C', 10, 0},
                                     {"HIREDATE", 'D', 8, 0},
                                     {"MARRIED", 'L', 1, 0},
                                     {"AGE", 'N', 2, 0},
                                     {"SALARY", 'N', 6, 0},
                                     {"NOTES", 'C', 70, 0}},
                                    500,
                                    200},
                      StructureCase{"big",  // the extension is optional
                                    {{"ID", 'N', 6, 0},
                                     {"NAME", 'C', 30, 0},
                                     {"CITY", 'C', 20, 0},
                                     {"AMOUNT", 'N', 12, 2},
                                     {"DUE", 'D', 8, 0},
                                     {"PAID", 'L', 1, 0},
                                     {"NOTE", 'M', 10, 0}},
                                    20000,
                                    88},
                      StructureCase{"empty.dbf", {{"CODE", 'C', 8, 0}, {"QTY", 'N', 5, 0}}, 0, 14}));

}  // namespace
}  // namespace vx::dump_test
