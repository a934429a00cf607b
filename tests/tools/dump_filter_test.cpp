// --filter: a logical dBase expression keeps the records it is true for, in the order walked;
// a text the engine cannot read is refused before any record is written, naming the place
// and what was wanted there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

struct FilterCase {
  const char* expression;
  // The record's stored values by field name, against the condition.
  std::function<bool(const std::function<std::string(const char*)>& value)> keeps;
};

const std::vector<FilterCase> filter_cases = {
    {"SALARY > 50000 .AND. STATE = \"CA\"",
     [](const auto& value) { return std::atoi(value("SALARY").c_str()) > 50000 && value("STATE") == "CA"; }},
    {"\"SI\" $ UPPER(LAST)",
     [](const auto& value) { return upper(value("LAST")).find("SI") != std::string::npos; }},
    {"YEAR(HIREDATE) < 1985", [](const auto& value) { return value("HIREDATE").substr(0, 4) < "1985"; }},
    {"MARRIED .AND. AGE <= 30 .OR. STATE = 'NY'",
     [](const auto& value) {
       return (value("MARRIED") == "T" && std::atoi(value("AGE").c_str()) <= 30) || value("STATE") == "NY";
     }},
    {".NOT. (AGE > 20)", [](const auto& value) { return std::atoi(value("AGE").c_str()) <= 20; }},
};

TEST(Filter, KeepsTheRecordsTheDirectComputationKeeps) {
  const DbfBytes dbf = read_dbf(fixture("test.dbf"));
  for (const FilterCase& c : filter_cases) {
    std::vector<std::string> expected;
    for (int32_t n = 1; n <= dbf.record_count; ++n) {
      const auto value = [&](const char* field) { return trimmed(dbf.value(n, field)); };
      if (c.keeps(value)) expected.push_back(std::to_string(n));
    }
    ASSERT_FALSE(expected.empty()) << c.expression << ": a case that finds nothing shows little";
    ASSERT_LT(expected.size(), static_cast<size_t>(dbf.record_count)) << c.expression;
    DumpRun run =
        run_dump({"--no-group", "--filter", c.expression, "--format", "tsv", "--recno", "test.dbf"});
    ASSERT_EQ(run.exit_code, 0) << c.expression << ": " << run.err;
    EXPECT_EQ(record_numbers(run), expected) << c.expression;

    // In an index's order: the order's records, less those the condition rejects.
    {
      std::vector<std::string> args = {"--no-group", "-i",      "tage.ntx", "--format",
                                       "tsv",        "--recno", "test.dbf"};
      std::vector<std::string> ordered = record_numbers(run_dump(args));
      std::erase_if(ordered, [&](const std::string& n) {
        return !std::binary_search(
            expected.begin(), expected.end(), n,
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
      });
      args.insert(args.begin(), {"--filter", c.expression});
      DumpRun indexed = run_dump(args);
      ASSERT_EQ(indexed.exit_code, 0) << c.expression << ": " << indexed.err;
      EXPECT_EQ(record_numbers(indexed), ordered) << c.expression;
    }
  }
}

TEST(Filter, TakesTheLimitAndTheSeekOfTheWalk) {
  DumpRun all = run_dump({"--no-group", "--filter", "AGE > 60", "--format", "tsv", "--recno", "test.dbf"});
  DumpRun three =
      run_dump({"--no-group", "--filter", "AGE > 60", "-n", "3", "--format", "tsv", "--recno", "test.dbf"});
  ASSERT_EQ(three.exit_code, 0) << three.err;
  std::vector<std::string> first = record_numbers(all);
  first.resize(3);
  EXPECT_EQ(record_numbers(three), first);
}

struct RefusedCase {
  const char* expression;
  const char* told;  // a part of the message on standard error
};

TEST(Filter, RefusesWhatTheEngineCannotReadBeforeWritingAnything) {
  const std::vector<RefusedCase> cases = {
      {"AGE > \"30\"",
       "at character 5: Sub-expression Type is Wrong; expected a text and a text; a number and a number"},
      {"AGE >", "at character 6: Unrecognized Value; expected a value"},
      {"NOSUCH = 1", "at character 1: Unrecognized Field Name"},
      {"STATE = \"CA", "at character 9: Unterminated String"},
      {"AGE + 1", "at character 1: The expression's value is a number, not a logical"},
      {"AGE > 30)", "at character 9: A bracket or comma closes nothing"},
  };
  for (const RefusedCase& c : cases) {
    DumpRun run = run_dump({"--no-group", "--filter", c.expression, "test.dbf"});
    EXPECT_EQ(run.exit_code, 2) << c.expression;
    EXPECT_TRUE(run.out.empty()) << c.expression;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << c.expression << ": " << run.err;
  }
  DumpRun both = run_dump({"--no-group", "--filter", "AGE > 1", "-w", "AGE > 1", "test.dbf"});
  EXPECT_EQ(both.exit_code, 2);
  EXPECT_NE(both.err.find("--filter is the whole condition"), std::string::npos) << both.err;
}

}  // namespace
}  // namespace vx::dump_test
