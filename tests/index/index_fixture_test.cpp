// The real index files of the fixtures: each opens, walks in key order both ways through the
// data file, and seeks as a user's seek would; the test writer builds the same order from the
// same table and expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

// Checks an index against values written down for each index file: header, key expression, entry
// count, tree depth and the record numbers at both ends of the order. One row of the table is one
// parameter, and every test runs once per row. SetUp opens the table and then its index, after
// which the tests move the data file and read record numbers, so the index is mostly exercised
// through the data file. The rebuild and seek tests also work out an order from the table's own
// records, so they do not rest on the stored numbers alone.
struct FixtureIndex {
  const char* file;
  const char* table;
  const char* expression;
  uint16_t key_size;
  uint16_t key_decimals;
  // Falls as the key grows: 84 for the 2-byte key of tage, 18 for the 40-byte key of tname.
  uint16_t max_items;
  int32_t entries;
  // Blocks read to reach the top entry, one per level; the empty index still has depth 1.
  uint64_t depth;
  // Compared exactly, so case matters: the character expressions have 'C', while AGE, SALARY and
  // AMOUNT have 'c' and the dates 'd'.
  char key_type;
  // Record numbers, not positions, in key order; at most three, and none for the empty index.
  std::vector<int32_t> first;
  std::vector<int32_t> last;
};

// ctest and gtest name a case by its index file rather than by the bytes of the struct.
void PrintTo(const FixtureIndex& fixture, std::ostream* out) { *out << fixture.file; }

const std::vector<FixtureIndex>& fixture_indexes() {
  // Key sizes of joined expressions are sums: STATE+DTOS(HIREDATE) is 10, of which the date takes
  // 8. Records 109 and 158 change places between tlast and tname, so the two rows tell a LAST
  // order from an UPPER(LAST+FIRST) order.
  static const std::vector<FixtureIndex> fixtures = {
      {"tlast.ntx", "test.dbf", "LAST", 20, 0, 32, 500, 2, 'C', {183, 199, 366}, {106, 109, 158}},
      {"tname.ntx",
       "test.dbf",
       "UPPER(LAST+FIRST)",
       40,
       0,
       18,
       500,
       3,
       'C',
       {183, 199, 366},
       {106, 158, 109}},
      {"tage.ntx", "test.dbf", "AGE", 2, 0, 84, 500, 2, 'c', {1, 24, 224}, {464, 469, 491}},
      {"tsalary.ntx", "test.dbf", "SALARY", 6, 0, 62, 500, 2, 'c', {12, 75, 304}, {468, 273, 463}},
      {"thired.ntx", "test.dbf", "HIREDATE", 8, 0, 54, 500, 2, 'd', {396, 319, 116}, {246, 120, 380}},
      {"tstate.ntx",
       "test.dbf",
       "STATE+DTOS(HIREDATE)",
       10,
       0,
       50,
       500,
       2,
       'C',
       {104, 356, 300},
       {3, 293, 128}},
      {"bname.ntx", "big.dbf", "NAME", 30, 0, 24, 20000, 4, 'C', {3190, 18334, 14338}, {11585, 7589, 3593}},
      {"bamount.ntx",
       "big.dbf",
       "AMOUNT",
       12,
       2,
       44,
       20000,
       3,
       'c',
       {16748, 12413, 8078},
       {13005, 8670, 4335}},
      {"bdue.ntx", "big.dbf", "DUE", 8, 0, 54, 20000, 3, 'd', {50, 100, 150}, {19473, 7982, 11491}},
      {"bcity.ntx",
       "big.dbf",
       "UPPER(CITY)+STR(ID,6)",
       26,
       0,
       26,
       20000,
       4,
       'C',
       {10, 20, 30},
       {19973, 19983, 19993}},
      {"ecode.ntx", "empty.dbf", "CODE", 8, 0, 54, 0, 1, 'C', {}, {}},
  };
  return fixtures;
}

std::string fixture(const char* name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

std::vector<int32_t> head(const std::vector<int32_t>& records) {
  // The min keeps the range inside a list shorter than three; an empty walk gives an empty head,
  // which equals the {} of ecode.
  return {records.begin(), records.begin() + std::min<size_t>(3, records.size())};
}
std::vector<int32_t> tail(const std::vector<int32_t>& records) {
  return {records.end() - std::min<size_t>(3, records.size()), records.end()};
}

class IndexFixtureTest : public ::testing::TestWithParam<FixtureIndex> {
 protected:
  void SetUp() override {
    context.auto_open_index = 0;  // the group of test.dbf has its own test
    context.lock_before_read = 0;
    // A failed ASSERT here keeps the test body from running, so the tests can take both files as
    // open.
    ASSERT_EQ(data_file.open(fixture(GetParam().table).c_str()), 0);
    // Opening also makes this the selected index, so top, bottom and skip follow key order without
    // a further call.
    ASSERT_EQ(index.open(fixture(GetParam().file).c_str()), 0) << recorder.last_text();
  }

  std::vector<int32_t> walk_forward() {
    std::vector<int32_t> records;
    // Ends on any non-zero result, an error as well as the end of the file, so a caller has to
    // check the count, at_eof or error_code to tell a full walk from a broken one.
    for (int16_t r = data_file.top(); r == 0; r = data_file.skip(1)) {
      records.push_back(data_file.record_number());
    }
    return records;
  }
  std::vector<int32_t> walk_backward() {
    std::vector<int32_t> records;
    int16_t r = data_file.bottom();
    while (r == 0) {
      records.push_back(data_file.record_number());
      r = data_file.skip(-1);
    }
    return records;
  }

  // Declaration order matters: data_file uses context and index is built from data_file, so
  // destruction in reverse takes the index first and the recorder last.
  test::MessageRecorder recorder;
  DbContext context;
  IndexedDataFile data_file{&context};
  Index index{data_file};
};

TEST_P(IndexFixtureTest, OpensWithTheHeaderAndKeyOfTheFile) {
  const FixtureIndex& f = GetParam();
  EXPECT_EQ(index.header().key_size, f.key_size);
  EXPECT_EQ(index.header().key_decimals, f.key_decimals);
  EXPECT_EQ(index.header().max_items, f.max_items);
  EXPECT_EQ(index.key_type(), f.key_type);
  EXPECT_EQ(std::string(index.expression().source().view()), f.expression);
  EXPECT_EQ(data_file.selected_index(), &index);
  // The index is expected to be named after its file, without extension and in upper case:
  // "tlast.ntx" gives "TLAST".
  std::string bare(f.file);
  bare = bare.substr(0, bare.find('.'));
  std::transform(bare.begin(), bare.end(), bare.begin(), ::toupper);
  EXPECT_EQ(std::string(index.name().view()), bare);
  // Only the difference counts, so blocks read before this point do not disturb the depth check.
  const uint64_t before = index.block_reads();
  ASSERT_EQ(index.top_entry(), 0);
  EXPECT_EQ(index.block_reads() - before, f.depth);  // one block per level
}

TEST_P(IndexFixtureTest, WalksEveryEntryOnceInKeyOrderBothWays) {
  const FixtureIndex& f = GetParam();
  const std::vector<int32_t> forward = walk_forward();
  EXPECT_EQ(data_file.at_eof(), 1);
  ASSERT_EQ(static_cast<int32_t>(forward.size()), f.entries);
  EXPECT_EQ(head(forward), f.first);
  EXPECT_EQ(tail(forward), f.last);
  // Sorting brings any repeated record number side by side; with the count already matched, no
  // repeats means that each entry was met once.
  std::vector<int32_t> sorted = forward;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

  const std::vector<int32_t> backward = walk_backward();
  EXPECT_EQ(std::vector<int32_t>(backward.rbegin(), backward.rend()), forward);
  if (f.entries > 0) {
    EXPECT_EQ(data_file.at_bof(), 1);
  }
  // Both walks would also stop on an error, so this shows that they ended at the ends of the
  // order.
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_P(IndexFixtureTest, TheWriterBuildsTheSameOrderFromTheTable) {
  const FixtureIndex& f = GetParam();
  // Only the key's size and decimals are handed over; the max_items compared below is therefore
  // the writer's own result.
  test::NtxLayout layout;
  layout.key_size = f.key_size;
  layout.key_decimals = f.key_decimals;
  test::TempDir files{"INDEX"};
  const std::string written = files.write("written.ntx", test::ntx_image(data_file, f.expression, layout));
  // Walked before the rebuilt index is opened, so this order can only come from the fixture's
  // index.
  const std::vector<int32_t> real = walk_forward();
  Index rebuilt(data_file);
  ASSERT_EQ(rebuilt.open(written.c_str()), 0) << recorder.last_text();
  EXPECT_EQ(rebuilt.header().key_size, f.key_size);
  EXPECT_EQ(rebuilt.header().max_items, f.max_items);
  EXPECT_EQ(walk_forward(), real);
}

TEST_P(IndexFixtureTest, AfterAMoveByRecordNumberSkipsGoOnInKeyOrder) {
  const FixtureIndex& f = GetParam();
  const std::vector<int32_t> order = walk_forward();
  context.lock_before_read = 1;  // every go lets the index re-check its header
  // Each position needs a neighbour on both sides. For 500 entries they are 1, 166, 250 and 498,
  // so the skips reach as far as entries 0 and 499.
  for (size_t position : {size_t{1}, order.size() / 3, order.size() / 2, order.size() - 2}) {
    // With no entries, size() - 2 wraps round to a huge number; leaving here keeps it from being
    // used as a subscript.
    if (order.size() < 3) break;
    ASSERT_EQ(data_file.go(order[position]), 0);
    ASSERT_EQ(data_file.skip(1), 0);
    EXPECT_EQ(data_file.record_number(), order[position + 1]) << f.file;
    // The skip forward has moved the record, so the go is repeated before the skip back.
    ASSERT_EQ(data_file.go(order[position]), 0);
    ASSERT_EQ(data_file.skip(-1), 0);
    EXPECT_EQ(data_file.record_number(), order[position - 1]) << f.file;
  }
  EXPECT_EQ(context.error_code, 0);
}

// Seeks through the data file, checked against the sorted keys of the table.
TEST_P(IndexFixtureTest, SeeksPresentPrefixAbsentAndPastTheLastKey) {
  const FixtureIndex& f = GetParam();
  std::vector<test::NtxEntry> sorted = test::ntx_entries(data_file, f.expression);
  // Stable, so entries with equal keys keep the order in which ntx_entries lists them, and that
  // decides which record a seek must find first. The memcmp relies on all keys having one length.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.key.data(), b.key.data(), a.key.size()) < 0;
  });
  const auto seek = [&](const std::string& text) {
    return data_file.seek(StrLen(text.data(), static_cast<uint16_t>(text.size())));
  };
  // The first entry at or after the text over its length, as the walk must find it; a text
  // longer than the key is greater than a key that starts with it.
  const auto compare = [](const std::string& key, const std::string& text) {
    // Only the shared length is compared, so a prefix counts as equal: key "SMITH" against "SM"
    // gives 0, but against "SMITHS" gives -1.
    const int order = std::memcmp(key.data(), text.data(), std::min(key.size(), text.size()));
    return order != 0 ? order : text.size() > key.size() ? -1 : 0;
  };
  const auto expected = [&](const std::string& text) -> const test::NtxEntry* {
    for (const auto& entry : sorted) {
      if (compare(entry.key, text) >= 0) return &entry;
    }
    // Every key is below the text, so the seek must report the end of the file.
    return nullptr;
  };
  std::vector<std::string> texts;
  if (!sorted.empty()) {
    const std::string middle = sorted[sorted.size() / 2].key;
    texts.push_back(middle);               // present
    texts.push_back(middle.substr(0, 1));  // a prefix
    texts.push_back(sorted.front().key);   // the first key
    texts.push_back(sorted.back().key);    // the last key
    // Raising the last byte, such as '5' to '6', may hit another real key; the check below
    // therefore works out whether the result is a match instead of assuming a miss.
    std::string absent = middle;
    absent.back() = static_cast<char>(absent.back() + 1);  // between two keys, or a new one
    texts.push_back(absent);
    // Sorts after every entry whose key equals middle, so the seek must land on the next greater
    // key or at the end.
    texts.push_back(middle + std::string(400, ' '));  // longer than any key
  }
  texts.push_back(std::string(f.key_size, '\xff'));  // past the last entry
  texts.push_back("");                               // the empty text matches the first key
  for (const std::string& text : texts) {
    const test::NtxEntry* want = expected(text);
    const int16_t result = seek(text);
    // In the empty index even the empty text comes here, as there is no first key to match.
    if (want == nullptr) {
      EXPECT_EQ(result, res_eof) << text;
      EXPECT_EQ(data_file.at_eof(), 1);
      continue;
    }
    const bool equal = compare(want->key, text) == 0;
    EXPECT_EQ(result, equal ? 0 : res_after) << text;
    // The record is checked as well as the result, so among duplicate keys the seek must stop on
    // the first.
    EXPECT_EQ(data_file.record_number(), want->record) << text;
  }
  // Neither res_after nor res_eof may leave an error pending.
  EXPECT_EQ(context.error_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IndexFixtureTest, ::testing::ValuesIn(fixture_indexes()),
                         [](const auto& info) {
                           // gtest does not accept a dot in a parameter name, so the extension is
                           // cut; what remains must be unique among the rows.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vx
