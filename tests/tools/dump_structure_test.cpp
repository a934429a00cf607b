// --structure: one line per field, then the totals, for every fixture table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixture_tables.h"
#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

// The table as the command line names it, its layout, and the lines of its code page.
struct StructureCase {
  const char* table;
  const test::FixtureTable* layout;
  std::vector<std::string> code_page;
};

std::string field_line(int number, const test::FixtureField& field) {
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
  const test::FixtureTable& layout = *c.layout;
  for (size_t i = 0; i < layout.fields.size(); ++i)
    expected.push_back(field_line(static_cast<int>(i + 1), layout.fields[i]));
  expected.push_back("");
  expected.push_back("# Records in File: " + std::to_string(layout.record_count));
  expected.push_back("# Fields  in File: " + std::to_string(layout.fields.size()));
  expected.push_back("    Record Length: " + std::to_string(layout.record_length) + " bytes");
  expected.insert(expected.end(), c.code_page.begin(), c.code_page.end());
  EXPECT_EQ(lines_of(run.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StructureTest,
    ::testing::Values(
        StructureCase{"test.dbf",
                      &test::test_dbf_layout,
                      {"          Version: dBase III (0x03)", "        Code Page: CP1252 (the default)"}},
        // The extension is optional; the DOS text of big.dbf reads the same in 850 and 437.
        StructureCase{
            "big",
            &test::big_dbf_layout,
            {"          Version: dBase III with memo (0x83)", "        Code Page: CP850 (found in the text)",
             "                   also likely: CP437"}},
        StructureCase{"empty.dbf",
                      &test::empty_dbf_layout,
                      {"          Version: dBase III (0x03)", "        Code Page: CP1252 (the default)"}}));

}  // namespace
}  // namespace vx::dump_test
