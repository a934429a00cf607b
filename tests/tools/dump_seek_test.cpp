// --seek: the walk starts at the first entry whose key is at or after the key sought (compared
// over the sought key's length); --exact refuses to print anything unless that key is equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

struct SeekCase {
  const char* label;
  const char* table;
  const char* index;
  std::string typed;   // UTF-8, as on the command line
  std::string sought;  // the same key in the table's bytes
  const char* code_page;
  bool found;  // an entry starts with the key
};

class SeekTest : public ::testing::TestWithParam<SeekCase> {
 protected:
  // Position of the first entry at or after the key over its length, as the index stores it.
  static size_t first_at_or_after(const std::vector<StoredKey>& keys, const std::string& sought) {
    size_t i = 0;
    while (i < keys.size() && keys[i].key.substr(0, sought.size()) < sought) ++i;
    return i;
  }

  DumpRun seek(const SeekCase& c, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--no-group", "-i",       c.index, "-k",      c.typed, "--codepage",
                                     c.code_page,  "--format", "tsv",   "--recno", "-n",    "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(c.table);
    return run_dump(args);
  }
};

TEST_P(SeekTest, StartsAtTheFirstKeyAtOrAfterIt) {
  const SeekCase& c = GetParam();
  const std::vector<StoredKey> keys = read_ntx_keys(fixture(c.index));
  const size_t start = first_at_or_after(keys, c.sought);
  ASSERT_EQ(start < keys.size() && keys[start].key.compare(0, c.sought.size(), c.sought) == 0, c.found)
      << "the case does not fit the fixture";

  std::vector<std::string> forward, backward;
  for (size_t i = start; i < keys.size() && forward.size() < 4; ++i)
    forward.push_back(std::to_string(keys[i].record));
  for (size_t i = start + 1; i-- > 0 && backward.size() < 4;) {
    if (i < keys.size()) backward.push_back(std::to_string(keys[i].record));
  }

  DumpRun run = seek(c, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(record_numbers(run), forward);

  DumpRun reverse = seek(c, {"-r"});
  ASSERT_EQ(reverse.exit_code, 0) << reverse.err;
  if (start < keys.size()) {
    EXPECT_EQ(record_numbers(reverse), backward);
  }

  DumpRun exact = seek(c, {"--exact"});
  if (c.found) {
    EXPECT_EQ(exact.exit_code, 0) << exact.err;
    EXPECT_EQ(record_numbers(exact), forward);
  } else {
    EXPECT_EQ(exact.exit_code, 1);
    EXPECT_EQ(exact.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SeekTest,
    ::testing::Values(
        SeekCase{"text_found", "test.dbf", "tlast.ntx", "Acker", "Acker", "1252", true},
        SeekCase{"text_prefix", "test.dbf", "tlast.ntx", "Ack", "Ack", "1252", true},
        SeekCase{"text_between_keys", "test.dbf", "tlast.ntx", "Abf", "Abf", "1252", false},
        SeekCase{"text_after_every_key", "test.dbf", "tlast.ntx", "Zzz", "Zzz", "1252", false},
        // Longer than any key: greater than every key that starts with its first bytes.
        SeekCase{"text_longer_than_any_key", "test.dbf", "tlast.ntx", "Acker" + std::string(400, ' '),
                 "Acker" + std::string(400, ' '), "1252", false},
        SeekCase{"text_upper_key", "test.dbf", "tname.ntx", "SIMPSON", "SIMPSON", "1252", true},
        SeekCase{"number_key", "test.dbf", "tage.ntx", "30", "30", "1252", true},
        SeekCase{"number_not_zero_filled", "test.dbf", "tsalary.ntx", "5900", "5900", "1252", false},
        SeekCase{"number_zero_filled", "test.dbf", "tsalary.ntx", "005900", "005900", "1252", true},
        SeekCase{"date_key", "test.dbf", "thired.ntx", "1985", "1985", "1252", true},
        SeekCase{"date_after_every_key", "test.dbf", "thired.ntx", "2100", "2100", "1252", false},
        SeekCase{"key_in_code_page_850", "big.dbf", "bname.ntx", "Nguyen, M\xC3\xBC", "Nguyen, M\x81", "850",
                 true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vx::dump_test
