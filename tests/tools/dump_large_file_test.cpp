// Tables and indexes past 2 GiB: a sparse table of 30 million records read at its first, middle
// and last record, through a sparse index whose blocks lie past 3 GiB; an index past 4 GiB is
// refused before anything is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/sparse_file.h"
#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

constexpr int64_t record_count = 30'000'000;
constexpr int64_t middle = 15'000'000;
constexpr int64_t index_blocks_at = int64_t{3} << 30;

std::string name_index_image() {
  test::NtxLayout layout;
  layout.expression = "NAME";
  layout.key_size = 10;
  layout.max_items = 4;
  layout.fill = 2;  // three keys make a branch over two leaves
  return test::ntx_image(layout, {{"FIRST", 1}, {"MIDDLE", middle}, {"LAST", record_count}});
}

class LargeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<test::FilePiece> pieces;
    const int64_t length =
        test::sparse_table(record_count, {{1, "FIRST"}, {middle, "MIDDLE"}, {record_count, "LAST"}}, pieces);
    std::string why;
    if (!test::write_sparse_file(table_, length, pieces, why)) GTEST_SKIP() << "no sparse table: " << why;
    const std::string image = name_index_image();
    if (!test::write_sparse_file(index_, static_cast<int64_t>(image.size()) + index_blocks_at,
                                 test::ntx_blocks_moved(image, index_blocks_at), why))
      GTEST_SKIP() << "no sparse index: " << why;
  }
  void TearDown() override {
    std::remove(table_.c_str());
    std::remove(index_.c_str());
  }

  const std::string table_ = scratch_path("large.dbf");
  const std::string index_ = scratch_path("large.ntx");
};

TEST_F(LargeFileTest, StructureCountsEveryRecord) {
  DumpRun run = run_dump({"-s", table_});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("# Records in File: 30000000\n"), std::string::npos) << run.out;
}

TEST_F(LargeFileTest, ReadsTheFirstMiddleAndLastRecord) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rows;
  } cases[] = {
      {{"-n", "1"}, {"1\tFIRST"}},
      {{"-r", "-n", "1"}, {"30000000\tLAST"}},
      // The index holds three of the records: a walk of the whole order would end with its message.
      {{"-i", index_, "-n", "3"}, {"1\tFIRST", "30000000\tLAST", "15000000\tMIDDLE"}},
      {{"-i", index_, "-r", "-n", "3"}, {"15000000\tMIDDLE", "30000000\tLAST", "1\tFIRST"}},
      {{"-i", index_, "-k", "MIDDLE", "--exact"}, {"15000000\tMIDDLE"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--format", "tsv", "--fields", "ID,NAME"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(table_);
    DumpRun run = run_dump(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> rows = lines_of(run.out);
    ASSERT_FALSE(rows.empty()) << run.err;
    rows.erase(rows.begin());  // the header
    EXPECT_EQ(rows, c.rows) << args[4];
  }
}

TEST_F(LargeFileTest, AnIndexPastFourGibibytesIsRefusedBeforeAnyOutput) {
  const std::string huge = scratch_path("huge.ntx");
  const std::string image = name_index_image();
  std::string why;
  if (!test::write_sparse_file(huge, (int64_t{4} << 30) + 1024, {{0, image}}, why)) GTEST_SKIP() << why;
  DumpRun run = run_dump({"--format", "csv", "-i", huge, table_});
  std::remove(huge.c_str());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Index File"), std::string::npos) << run.err;
}

TEST(TooManyRecordsTest, ATableOfMoreRecordsThanNumbersReachIsRefusedBeforeAnyOutput) {
  // One-byte records: 2^31 of them and some more, past the largest record number.
  const std::vector<test::DbfField> fields{{"F", 'C', 1}};
  const std::string header = test::dbf_header(fields, 0);
  const int64_t length = static_cast<int64_t>(header.size()) + 2 * (int64_t{1} << 31) + 10;
  const std::string table = scratch_path("many.dbf");
  std::string why;
  if (!test::write_sparse_file(table, length, {{0, header}}, why)) GTEST_SKIP() << why;
  for (const char* option : {"-s", "--recno"}) {
    DumpRun run = run_dump({option, table});
    EXPECT_EQ(run.exit_code, 1) << option;
    EXPECT_EQ(run.out, "") << option;
    EXPECT_NE(run.err.find("more than 2147483647 records"), std::string::npos) << run.err;
  }
  std::remove(table.c_str());
}

}  // namespace
}  // namespace vx::dump_test
