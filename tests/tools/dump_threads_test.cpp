// Formatting on several threads writes exactly what one thread writes, for every format and
// for both the walk that reads whole records in runs and the one that goes through the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

struct ThreadCase {
  const char* label;
  std::vector<std::string> args;
};

class ThreadsTest : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadsTest, OutputIsTheSameForEveryThreadCount) {
  std::vector<std::string> one{"--threads", "1"};
  one.insert(one.end(), GetParam().args.begin(), GetParam().args.end());
  const DumpRun single = run_dump(one);
  ASSERT_EQ(single.exit_code, 0) << single.err;
  ASSERT_GT(single.out.size(), 1000u);
  for (const char* threads : {"2", "3", "8"}) {
    std::vector<std::string> many{"--threads", threads};
    many.insert(many.end(), GetParam().args.begin(), GetParam().args.end());
    const DumpRun threaded = run_dump(many);
    EXPECT_EQ(threaded.exit_code, 0) << threaded.err;
    EXPECT_TRUE(threaded.out == single.out) << GetParam().label << " on " << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ThreadsTest,
    ::testing::Values(
        // Whole records in runs.
        ThreadCase{"csv_runs", {"--format", "csv", "--no-memo", "big.dbf"}},
        ThreadCase{"tsv_runs", {"--format", "tsv", "--no-memo", "--recno", "--deleted", "big.dbf"}},
        ThreadCase{"json_runs", {"--format", "json", "--no-memo", "big.dbf"}},
        ThreadCase{"limit_inside_a_block", {"--format", "csv", "--no-memo", "-n", "9000", "big.dbf"}},
        ThreadCase{"some_fields", {"--format", "json", "--fields", "HIREDATE,LAST", "test.dbf"}},
        // Through the engine: memo texts, an index, a filter, reversed.
        ThreadCase{"csv_memo_texts", {"--format", "csv", "big.dbf"}},
        ThreadCase{"json_memo_texts", {"--format", "json", "big.dbf"}},
        ThreadCase{"index_with_key", {"--format", "tsv", "-i", "bname", "--key", "--recno", "big.dbf"}},
        ThreadCase{"filter", {"--format", "csv", "-w", "AMOUNT > 500", "big.dbf"}},
        ThreadCase{"reversed", {"--format", "json", "-r", "--no-memo", "big.dbf"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vx::dump_test
