// The records of a table in record order and in the key order of every fixture index, with the
// key column computed for each record equal to the key the index file stores for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

// ISO-8859-1 turns each stored byte into the character of the same number, so stored bytes can
// be compared with the output whatever they hold.
const char latin1[] = "ISO-8859-1";

TEST(RecordOrder, EveryRecordWithEveryFieldAsStored) {
  const DbfBytes dbf = read_dbf(fixture("test.dbf"));
  DumpRun run =
      run_dump({"--no-group", "--format", "tsv", "--recno", "--deleted", "--codepage", latin1, "test.dbf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), static_cast<size_t>(dbf.record_count) + 1);
  std::string header = "recno\tdeleted";
  for (const DbfFieldInfo& field : dbf.fields) header += "\t" + field.name;
  EXPECT_EQ(lines[0], header);
  for (int32_t n = 1; n <= dbf.record_count; ++n) {
    std::string expected = std::to_string(n) + "\t" + (dbf.record(n)[0] == '*' ? "*" : "");
    for (const DbfFieldInfo& field : dbf.fields) {
      expected += '\t';
      expected += latin1_to_utf8(trimmed(dbf.value(n, field.name)));
    }
    ASSERT_EQ(lines[static_cast<size_t>(n)], expected) << "record " << n;
  }
}

struct IndexCase {
  const char* table;
  const char* index;
  const char* field;  // one field to show besides the key
};

class IndexOrderTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexOrderTest, RecordsInKeyOrderWithTheStoredKeys) {
  const IndexCase& c = GetParam();
  const std::vector<StoredKey> keys = read_ntx_keys(fixture(c.index));
  DumpRun run = run_dump({"--no-group", "-i", c.index, "--format", "tsv", "--recno", "--key", "-f", c.field,
                          "--codepage", latin1, c.table});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), keys.size() + 1);
  EXPECT_EQ(lines[0], std::string("recno\tkey\t") + c.field);
  for (size_t i = 0; i < keys.size(); ++i) {
    std::vector<std::string> columns = split(lines[i + 1], '\t');
    ASSERT_EQ(columns.size(), 3u) << lines[i + 1];
    ASSERT_EQ(columns[0], std::to_string(keys[i].record)) << "entry " << i;
    ASSERT_EQ(columns[1], latin1_to_utf8(keys[i].key)) << "entry " << i << ", record " << keys[i].record;
  }
}

TEST_P(IndexOrderTest, ReverseWalkIsTheKeyOrderBackwards) {
  const IndexCase& c = GetParam();
  std::vector<StoredKey> keys = read_ntx_keys(fixture(c.index));
  std::reverse(keys.begin(), keys.end());
  DumpRun run =
      run_dump({"--no-group", "-i", c.index, "-r", "--format", "tsv", "--recno", "-f", c.field, c.table});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), keys.size() + 1);
  for (size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(split(lines[i + 1], '\t')[0], std::to_string(keys[i].record)) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IndexOrderTest,
    ::testing::Values(IndexCase{"test.dbf", "tlast.ntx", "LAST"}, IndexCase{"test.dbf", "tname.ntx", "FIRST"},
                      IndexCase{"test.dbf", "tage.ntx", "AGE"},
                      IndexCase{"test.dbf", "tsalary.ntx", "SALARY"},
                      IndexCase{"test.dbf", "thired.ntx", "HIREDATE"},
                      IndexCase{"test.dbf", "tstate.ntx", "STATE"}, IndexCase{"big.dbf", "bname.ntx", "NAME"},
                      IndexCase{"big.dbf", "bamount.ntx", "AMOUNT"}, IndexCase{"big.dbf", "bdue.ntx", "DUE"},
                      IndexCase{"big.dbf", "bcity.ntx", "CITY"}, IndexCase{"empty.dbf", "ecode.ntx", "CODE"}),
    [](const auto& info) {
      std::string name = info.param.index;
      return name.substr(0, name.find('.'));
    });

std::vector<std::string> numbers_of(const std::vector<StoredKey>& keys) {
  std::vector<std::string> numbers;
  for (const StoredKey& key : keys) numbers.push_back(std::to_string(key.record));
  return numbers;
}

std::vector<std::string> numbers_from(int32_t first, int32_t last, int32_t step) {
  std::vector<std::string> numbers;
  for (int32_t n = first; step > 0 ? n <= last : n >= last; n += step) numbers.push_back(std::to_string(n));
  return numbers;
}

// test.cgp names TLAST.NTX and then TAGE.NTX: both open with the table and the last one orders.
TEST(IndexGroup, OpensWithTheTableAndTheLastOneOrders) {
  DumpRun grouped = run_dump({"--format", "tsv", "--recno", "-f", "AGE", "test.dbf"});
  ASSERT_EQ(grouped.exit_code, 0) << grouped.err;
  EXPECT_EQ(record_numbers(grouped), numbers_of(read_ntx_keys(fixture("tage.ntx"))));

  DumpRun plain = run_dump({"--no-group", "--format", "tsv", "--recno", "-f", "AGE", "test.dbf"});
  EXPECT_EQ(record_numbers(plain), numbers_from(1, 500, 1));

  // An index given on the command line opens after the group's and orders the records.
  DumpRun given = run_dump({"-i", "tsalary", "--format", "tsv", "--recno", "-f", "AGE", "test.dbf"});
  EXPECT_EQ(record_numbers(given), numbers_of(read_ntx_keys(fixture("tsalary.ntx"))));
}

TEST(Walk, ReverseLimitAndFieldChoice) {
  EXPECT_EQ(record_numbers(run_dump({"--no-group", "-r", "--format", "tsv", "--recno", "test.dbf"})),
            numbers_from(500, 1, -1));
  EXPECT_EQ(record_numbers(run_dump({"--no-group", "-n", "3", "--format", "tsv", "--recno", "test.dbf"})),
            numbers_from(1, 3, 1));
  EXPECT_EQ(
      record_numbers(run_dump({"--no-group", "-r", "-n", "2", "--format", "tsv", "--recno", "test.dbf"})),
      numbers_from(500, 499, -1));

  DumpRun none = run_dump({"--no-group", "-n", "0", "--format", "csv", "test.dbf"});
  EXPECT_EQ(lines_of(none.out).size(), 1u);  // the header alone

  const DbfBytes dbf = read_dbf(fixture("test.dbf"));
  DumpRun chosen =
      run_dump({"--no-group", "-n", "1", "--format", "tsv", "-f", "state, last,Age", "test.dbf"});
  ASSERT_EQ(chosen.exit_code, 0) << chosen.err;
  EXPECT_EQ(lines_of(chosen.out), (std::vector<std::string>{
                                      "STATE\tLAST\tAGE",
                                      trimmed(dbf.value(1, "STATE")) + "\t" + trimmed(dbf.value(1, "LAST")) +
                                          "\t" + trimmed(dbf.value(1, "AGE")),
                                  }));
}

TEST(Walk, EmptyTableGivesTheHeaderOnly) {
  for (const char* direction : {"--recno", "-r"}) {
    DumpRun run = run_dump({"--format", "csv", direction, "empty.dbf"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(lines_of(run.out).size(), 1u) << direction;
  }
}

}  // namespace
}  // namespace vx::dump_test
