// The B-tree walk on trees made by the test writer: positions, moves across branch keys,
// searches, block re-use, and damaged trees.
#include "engine/index/tree_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/ntx_file_walk.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

using test::bytes_of;
using test::FileWalk;
using test::four_item_blocks;
using test::NtxEntry;
using test::NtxLayout;
using test::numbered_entries;
using test::records_of;

class TreeWalkTest : public ::testing::Test {
 protected:
  std::string write(const NtxLayout& layout, const std::vector<NtxEntry>& entries) {
    return files.write("walk.ntx", test::ntx_image(layout, entries));
  }

  test::MessageRecorder recorder;
  DbContext context;
  test::TempDir files{"INDEX"};
};

struct SeekCase {
  std::string text;
  int16_t result;
  int32_t record;  // 0: past the last entry
};

// Each seek gives its result and stands on its record (or past the last entry).
void expect_seeks(FileWalk& walk, const std::vector<SeekCase>& cases) {
  for (const SeekCase& c : cases) {
    EXPECT_EQ(walk.seek(c.text), c.result) << c.text;
    if (c.record == 0) {
      EXPECT_EQ(walk.past_last(), 1) << c.text;
    } else {
      EXPECT_EQ(walk.past_last(), 0) << c.text;
      EXPECT_EQ(walk.entry_record(), c.record) << c.text;
    }
  }
}

TEST_F(TreeWalkTest, WalksEveryShapeForwardAndBackInKeyOrder) {
  for (const test::TreeShape& shape : test::tree_shapes) {
    const NtxLayout layout = shape.layout();
    const std::vector<NtxEntry> entries = numbered_entries(shape.entries);
    FileWalk walk(context, write(layout, entries));
    const std::vector<int32_t> expected = records_of(entries);
    EXPECT_EQ(walk.walk_forward(), expected) << shape.entries << " entries";
    std::vector<int32_t> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(walk.walk_backward(), reversed) << shape.entries << " entries";
    // In runs: a run that ends inside a leaf, at its end, or covers several leaves at once.
    for (const int32_t most : {1, 3, 4, 64}) {
      EXPECT_EQ(walk.walk_in_runs(1, most), expected) << shape.entries << " entries, runs of " << most;
      EXPECT_EQ(walk.walk_in_runs(-1, most), reversed) << shape.entries << " entries, runs of " << most;
    }
    EXPECT_EQ(context.error_code, 0);
  }
  EXPECT_EQ(recorder.count(), 0u);
}

// Stood on a branch key by the items of its path, a walk goes on as the walk that stepped
// there; a path that leaves the tree is damage.
TEST_F(TreeWalkTest, StandsOnABranchKeyByItsPathAsAWalkThatSteppedThere) {
  for (const test::TreeShape& shape : test::tree_shapes) {
    const std::string path = write(shape.layout(), numbered_entries(shape.entries));
    for (const int32_t direction : {1, -1}) {
      const std::string label = std::to_string(shape.entries) + " entries" + (direction > 0 ? "" : ", back");
      FileWalk stepped(context, path);
      FileWalk stood(context, path);
      ASSERT_EQ(direction > 0 ? stepped.top_entry() : stepped.bottom_entry(), 0) << label;
      ASSERT_EQ(direction > 0 ? stood.top_entry() : stood.bottom_entry(), 0) << label;
      const bool has_branches = stepped.items().size() > 1;
      int branch_keys = 0;
      while (stepped.past_last() == 0) {
        if (!stepped.on_leaf()) {
          ++branch_keys;
          ASSERT_EQ(stood.stand_on_items(stepped.items()), 0) << label;
          EXPECT_EQ(stood.entry_record(), stepped.entry_record()) << label;
          // The next steps, out of the branch and on, are the same.
          FileWalk copy(context, path);
          ASSERT_EQ(copy.stand_on_items(stepped.items()), 0) << label;
          for (int step = 0; step < 6 && copy.skip_entries(direction).count() == direction; ++step) {
            stood.skip_entries(direction);
            EXPECT_EQ(copy.entry_record(), stood.entry_record()) << label;
          }
        }
        if (stepped.skip_entries(direction).count() != direction) break;
      }
      EXPECT_EQ(branch_keys > 0, has_branches) << label;
    }
  }
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(recorder.count(), 0u);

  const std::string path = write(four_item_blocks(), numbered_entries(40));  // three levels
  const std::vector<std::vector<int16_t>> leaving = {{}, {5}, {0, 5}, {0, 0, 0}, {-1}, {4}};
  for (const std::vector<int16_t>& items : leaving) {
    FileWalk walk(context, path);
    recorder.clear();
    EXPECT_EQ(walk.stand_on_items(items), -1) << items.size() << " items";
    EXPECT_EQ(recorder.count(), 1u) << items.size() << " items";
    swap_error_code(&context, 0);
  }
}

TEST_F(TreeWalkTest, RunsOfEntriesStopAfterARecordOutsideTheTable) {
  const NtxLayout layout = four_item_blocks();
  const std::vector<NtxEntry> entries = numbered_entries(40);  // records rising for the first 13
  FileWalk walk(context, write(layout, entries));
  const std::vector<int32_t> all = records_of(entries);
  // The entry outside is in a leaf, a branch key, the first of a leaf after a branch key.
  for (const size_t foreign : {size_t{2}, size_t{4}, size_t{5}}) {
    const int32_t highest = all[foreign] - 1;
    // Up to that entry, which comes last.
    const std::vector<int32_t> expected(all.begin(), all.begin() + static_cast<long>(foreign) + 1);
    EXPECT_EQ(walk.walk_in_runs(1, 64, highest), expected) << "highest " << highest;
    EXPECT_EQ(walk.entry_record(), all[foreign]);
  }
  int32_t record = 0;
  ASSERT_EQ(walk.top_entry(), 0);
  EXPECT_EQ(walk.next_records(1, INT32_MAX, &record, 0), 0);
  EXPECT_EQ(walk.entry_record(), all[0]);  // a run of none does not move
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(TreeWalkTest, AnEmptyIndexStandsPastItsLastEntry) {
  NtxLayout layout;
  layout.key_size = 8;
  FileWalk walk(context, write(layout, {}));
  EXPECT_EQ(walk.entry_record(), -2);
  EXPECT_EQ(walk.past_last(), 1);
  EXPECT_EQ(walk.top_entry(), 0);
  EXPECT_EQ(walk.past_last(), 1);
  EXPECT_EQ(walk.bottom_entry(), 0);
  EXPECT_EQ(walk.past_last(), 1);
  EXPECT_EQ(walk.seek("A"), res_after);
  EXPECT_EQ(walk.past_last(), 1);
  EXPECT_EQ(walk.skip_entries(1).count(), 0);
  EXPECT_EQ(walk.skip_entries(-1).count(), 0);
}

TEST_F(TreeWalkTest, SeeksPresentPrefixAbsentAndPastTheLastKey) {
  NtxLayout layout;
  layout.key_size = 3;
  FileWalk walk(context, write(layout, {{"AB ", 1}, {"ABC", 2}, {"ABD", 3}}));
  const std::vector<SeekCase> cases = {
      {"AB", 0, 1},           {"ABC", 0, 2}, {"AA", res_after, 1}, {"ZZ", res_after, 0},
      {"ABCD", res_after, 3},  // longer than the key: after the key it starts with
      {"ABDA", res_after, 0}, {"", 0, 1},
  };
  expect_seeks(walk, cases);
}

TEST_F(TreeWalkTest, LongKeysCompareAsUnsignedBytesWhereverTheyDiffer) {
  // Twelve-byte keys that differ in their first byte, in the eighth, in the ninth and in the
  // last, with bytes above 0x7F (which sort after every ASCII letter), in blocks of four.
  NtxLayout layout;
  layout.key_size = 12;
  layout.max_items = 4;
  const std::vector<NtxEntry> entries = {
      {"ABCDEFGHIJKL", 1},
      {"ABCDEFGHIJKM", 2},
      {"ABCDEFGHZJKL", 3},
      {"ABCDEFGZIJKL", 4},
      {"ABCDEFG\xe9IJKL", 5},
      {"Z12345678901", 6},
      {"\xc4"
       "BCDEFGHIJKL",
       7},
      {"\xff"
       "BCDEFGHIJKL",
       8},
  };
  FileWalk walk(context, write(layout, entries));
  ASSERT_EQ(walk.walk_forward(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  const std::vector<SeekCase> cases = {
      {"ABCDEFGHIJKM", 0, 2},
      {"ABCDEFGHIJKK", res_after, 1},
      {"ABCDEFGHIJ", 0, 1},
      {"ABCDEFGHZ", 0, 3},
      {"ABCDEFGI", res_after, 4},
      {"ABCDEFG\x80", res_after, 5},
      {"ABCDEFGHIJKLA", res_after, 2},  // longer than the key: after the key it starts with
      {"\xc4"
       "BCDEFGHIJKL",
       0, 7},
      {"\xc5", res_after, 8},
      {"\xff"
       "BCDEFGHIJKM",
       res_after, 0},
  };
  expect_seeks(walk, cases);
}

TEST_F(TreeWalkTest, ASearchKeyEqualToABranchKeyFindsTheSamePrefixInItsLeftSubtree) {
  // Maximum items 4: leaves of four keys under branch keys. Key 4 (record 5) is the root's
  // first branch key "BB1"; the leaf before it ends with "BB0" and "BB0"; deeper trees put
  // the same prefix two levels down.
  for (const int count : {9, 40}) {
    NtxLayout layout;
    layout.key_size = 3;
    layout.max_items = 4;
    std::vector<NtxEntry> entries;
    for (int i = 0; i < count; ++i) {
      std::string key = i < 2 ? "AA" + std::to_string(i) : "BB" + std::to_string(i % 10);
      if (i >= 10) key = std::string("C").append(std::to_string(i));
      entries.push_back({key, i + 1});
    }
    FileWalk walk(context, write(layout, entries));
    // The sorted order: AA0 AA1, then BB2..BB9, then the C keys.
    EXPECT_EQ(walk.seek("BB"), 0) << count;
    EXPECT_EQ(walk.key(), "BB2") << count;
    EXPECT_EQ(walk.entry_record(), 3) << count;
    EXPECT_EQ(walk.skip_entries(-1).count(), -1);
    EXPECT_EQ(walk.key(), "AA1");
    for (int i = 2; i <= std::min(count - 1, 9); ++i) {
      const std::string key = "BB" + std::to_string(i);
      EXPECT_EQ(walk.seek(key), 0) << key;
      EXPECT_EQ(walk.key(), key);
    }
    EXPECT_EQ(walk.seek("BA"), res_after);
    EXPECT_EQ(walk.key(), "BB2");
    EXPECT_EQ(walk.seek("BB99"), res_after);
    if (count == 9) {
      EXPECT_EQ(walk.past_last(), 1);
    } else {
      EXPECT_EQ(walk.key(), "C10");
    }
  }
}

TEST_F(TreeWalkTest, MovesAcrossBranchKeysInBothDirections) {
  const NtxLayout layout = four_item_blocks();
  const std::vector<NtxEntry> entries = numbered_entries(9);  // leaf 4, branch key, leaf 4
  FileWalk walk(context, write(layout, entries));
  ASSERT_EQ(walk.seek("K003"), 0);  // the last key of the first leaf
  EXPECT_TRUE(walk.on_leaf());
  EXPECT_EQ(walk.skip_entries(1).count(), 1);
  EXPECT_EQ(walk.key(), "K004");
  EXPECT_FALSE(walk.on_leaf());  // the branch key
  EXPECT_EQ(walk.skip_entries(1).count(), 1);
  EXPECT_EQ(walk.key(), "K005");
  EXPECT_TRUE(walk.on_leaf());
  EXPECT_EQ(walk.skip_entries(-1).count(), -1);
  EXPECT_EQ(walk.key(), "K004");
  EXPECT_FALSE(walk.on_leaf());
  EXPECT_EQ(walk.skip_entries(-1).count(), -1);
  EXPECT_EQ(walk.key(), "K003");
  EXPECT_TRUE(walk.on_leaf());
  EXPECT_EQ(walk.skip_entries(3).count(), 3);
  EXPECT_EQ(walk.key(), "K006");
  EXPECT_EQ(walk.skip_entries(-6).count(), -6);
  EXPECT_EQ(walk.key(), "K000");
}

TEST_F(TreeWalkTest, RecordsAheadTellEachComingEntryOfALeafOnceAndInTime) {
  struct Shape {
    int entries;
    uint16_t max_items;
    int32_t most;
  };
  // One leaf, then trees of several levels, with reaches shorter and longer than a leaf.
  const std::vector<Shape> shapes = {{8, 0, 3}, {8, 0, 16}, {40, 4, 2}, {124, 4, 8}, {300, 6, 1}};
  for (const Shape& shape : shapes) {
    NtxLayout layout;
    layout.key_size = 4;
    layout.max_items = shape.max_items;
    FileWalk walk(context, write(layout, numbered_entries(shape.entries)));
    for (const int32_t direction : {1, -1}) {
      const std::string where = std::to_string(shape.entries) + " entries, reach " +
                                std::to_string(shape.most) + ", direction " + std::to_string(direction);
      ASSERT_EQ(direction > 0 ? walk.top_entry() : walk.bottom_entry(), 0) << where;
      std::vector<int32_t> order;   // the records in walk order
      std::vector<size_t> told_at;  // for each told record: the step it was told at
      std::vector<int32_t> told;
      for (;;) {
        order.push_back(walk.entry_record());
        std::vector<int32_t> ahead(static_cast<size_t>(shape.most));
        const int32_t count = walk.records_ahead(direction, ahead.data(), shape.most);
        ASSERT_LE(count, shape.most) << where;
        for (int32_t i = 0; i < count; ++i) {
          told.push_back(ahead[static_cast<size_t>(i)]);
          told_at.push_back(order.size() - 1);
        }
        if (walk.skip_entries(direction).count() != direction || walk.past_last()) break;
      }
      ASSERT_EQ(order.size(), static_cast<size_t>(shape.entries)) << where;
      // Every record told is reached later, within the reach, and none is told twice.
      for (size_t i = 0; i < told.size(); ++i) {
        const auto reached = std::find(order.begin(), order.end(), told[i]);
        ASSERT_NE(reached, order.end()) << where;
        const size_t step = static_cast<size_t>(reached - order.begin());
        EXPECT_GT(step, told_at[i]) << where;
        EXPECT_LE(step, told_at[i] + static_cast<size_t>(shape.most)) << where;
        EXPECT_EQ(std::count(told.begin(), told.end(), told[i]), 1) << where;
      }
      if (shape.max_items == 0) {
        // In a single leaf every entry after the first is told, in walk order.
        EXPECT_EQ(told, std::vector<int32_t>(order.begin() + 1, order.end())) << where;
      } else {
        // The branch key after a leaf is told too: what goes untold is the first
        // entry of each leaf and the keys of higher branches, a third at most here.
        EXPECT_GE(3 * told.size(), 2 * order.size()) << where;
      }
    }
  }
}

TEST_F(TreeWalkTest, SkipsStopAtEitherEnd) {
  const NtxLayout layout = four_item_blocks();
  FileWalk walk(context, write(layout, numbered_entries(30)));
  ASSERT_EQ(walk.seek("K028"), 0);
  EXPECT_EQ(walk.skip_entries(5).count(), 1);  // one more entry, then the end
  EXPECT_EQ(walk.key(), "K029");
  EXPECT_EQ(walk.past_last(), 0);
  ASSERT_EQ(walk.seek("K002"), 0);
  EXPECT_EQ(walk.skip_entries(-5).count(), -2);
  EXPECT_EQ(walk.key(), "K000");
  EXPECT_EQ(walk.skip_entries(0).count(), 0);
  EXPECT_EQ(walk.key(), "K000");
  // Past the last entry, one step back is the last entry.
  EXPECT_EQ(walk.seek("Z"), res_after);
  EXPECT_EQ(walk.past_last(), 1);
  EXPECT_EQ(walk.skip_entries(-1).count(), -1);
  EXPECT_EQ(walk.key(), "K029");
  // An unpositioned walk starts from the top.
  FileWalk fresh(context, write(layout, numbered_entries(30)));
  EXPECT_EQ(fresh.skip_entries(2).count(), 2);
  EXPECT_EQ(fresh.key(), "K002");
}

TEST_F(TreeWalkTest, SeeksAnEntryAmongEqualKeysByRecordNumber) {
  NtxLayout layout;
  layout.key_size = 3;
  layout.max_items = 4;
  std::vector<NtxEntry> entries;
  for (int record : {50, 10, 40, 30, 20, 60, 70, 80, 90, 15}) entries.push_back({"DUP", record});
  entries.push_back({"AAA", 5});
  entries.push_back({"ZZZ", 1});
  FileWalk walk(context, write(layout, entries));
  EXPECT_EQ(walk.seek("DUP"), 0);
  EXPECT_EQ(walk.entry_record(), 10);  // equal keys by ascending record number
  for (int record : {10, 15, 20, 50, 90}) {
    EXPECT_EQ(walk.seek_entry(StrLen("DUP", 3), record), EntrySought::found) << record;
    EXPECT_EQ(walk.entry_record(), record);
    EXPECT_EQ(walk.key(), "DUP");
  }
  EXPECT_EQ(walk.seek_entry(StrLen("DUP", 3), 35), EntrySought::no_such_record);
  EXPECT_EQ(walk.entry_record(), 40);
  EXPECT_EQ(walk.seek_entry(StrLen("DUP", 3), 95), EntrySought::no_such_record);  // runs into the next key
  EXPECT_EQ(walk.key(), "ZZZ");
  EXPECT_EQ(walk.seek_entry(StrLen("ZZZ", 3), 2), EntrySought::no_such_record);  // runs off the end
  EXPECT_EQ(walk.past_last(), 1);
  EXPECT_EQ(walk.seek_entry(StrLen("MMM", 3), 1), EntrySought::no_such_key);
}

TEST_F(TreeWalkTest, SeeksNumericKeysOnlyInKeyForm) {
  NtxLayout layout;
  layout.key_size = 10;
  FileWalk walk(context, write(layout, {{"0000000007", 1}, {"0000000042", 2}, {"0000000420", 3}}));
  EXPECT_EQ(walk.seek("0000000042"), 0);
  EXPECT_EQ(walk.entry_record(), 2);
  EXPECT_EQ(walk.seek("42"), res_after);  // every key starts with a zero
  EXPECT_EQ(walk.past_last(), 1);
}

TEST_F(TreeWalkTest, ASeekReadsAtMostOneBlockPerLevelAndReusesTheSharedPath) {
  const NtxLayout layout = four_item_blocks();
  FileWalk walk(context, write(layout, numbered_entries(124)));  // three full levels
  ASSERT_EQ(walk.top_entry(), 0);
  EXPECT_EQ(walk.block_reads(), 3u);
  ASSERT_EQ(walk.top_entry(), 0);
  EXPECT_EQ(walk.block_reads(), 3u);  // the same path: nothing read
  ASSERT_EQ(walk.seek("K001"), 0);    // same leaf
  EXPECT_EQ(walk.block_reads(), 3u);
  ASSERT_EQ(walk.seek("K006"), 0);  // next leaf, same branch: one read
  EXPECT_EQ(walk.block_reads(), 4u);
  ASSERT_EQ(walk.seek("K120"), 0);  // other branch: two reads below the root
  EXPECT_EQ(walk.block_reads(), 6u);
  const uint64_t before = walk.block_reads();
  for (int i = 0; i < 124; i += 13) {
    char key[16];
    std::snprintf(key, sizeof key, "K%03d", i);
    const uint64_t reads = walk.block_reads();
    ASSERT_EQ(walk.seek(key), 0);
    EXPECT_LE(walk.block_reads() - reads, 2u) << key;  // never the root again
  }
  EXPECT_GT(walk.block_reads(), before);
  // Moving inside a leaf reads nothing.
  ASSERT_EQ(walk.seek("K000"), 0);
  const uint64_t reads = walk.block_reads();
  EXPECT_EQ(walk.skip_entries(1).count(), 1);
  EXPECT_EQ(walk.skip_entries(1).count(), 1);
  EXPECT_EQ(walk.block_reads(), reads);
}

TEST_F(TreeWalkTest, BlocksLeftBehindAreFoundAgainWithoutReading) {
  const NtxLayout layout = four_item_blocks();
  FileWalk walk(context, write(layout, numbered_entries(124)));
  ASSERT_EQ(walk.seek("K000"), 0);
  ASSERT_EQ(walk.seek("K120"), 0);
  const uint64_t reads = walk.block_reads();
  ASSERT_EQ(walk.seek("K001"), 0);  // back in the first leaf, which the path had left
  EXPECT_EQ(walk.block_reads(), reads);
  ASSERT_EQ(walk.bottom_entry(), 0);
  EXPECT_EQ(walk.block_reads(), reads);
  EXPECT_EQ(walk.key(), "K123");
}

TEST_F(TreeWalkTest, AWalkGivesTheBlocksItLeavesBehindBackInsteadOfCachingThem) {
  const NtxLayout layout = four_item_blocks();
  FileWalk walk(context, write(layout, numbered_entries(124)));  // 31 blocks, 3 levels
  ASSERT_EQ(walk.seek("K120"), 0);
  ASSERT_EQ(walk.top_entry(), 0);
  const int32_t cached = walk.cached_blocks();
  int32_t steps = 0;
  while (walk.skip_entries(1).count() == 1) ++steps;
  EXPECT_EQ(steps, 123);
  EXPECT_LE(walk.cached_blocks(), cached);
  // Stepping back into the leaf just left reads it again: one block, nothing more.
  ASSERT_EQ(walk.seek("K003"), 0);
  ASSERT_EQ(walk.skip_entries(2).count(), 2);  // across the branch key into the next leaf
  const uint64_t reads = walk.block_reads();
  ASSERT_EQ(walk.skip_entries(-2).count(), -2);
  EXPECT_EQ(walk.key(), "K003");
  EXPECT_EQ(walk.block_reads(), reads + 1);
  EXPECT_EQ(context.error_code, 0);
}

TEST_F(TreeWalkTest, EveryOperationRefusesWhileAnErrorIsPending) {
  NtxLayout layout;
  layout.key_size = 4;
  FileWalk walk(context, write(layout, numbered_entries(10)));
  ASSERT_EQ(walk.top_entry(), 0);
  context.error_code = -70;
  const uint64_t reads = walk.block_reads();
  const int locks = walk.locks;
  EXPECT_EQ(walk.top_entry(), -1);
  EXPECT_EQ(walk.bottom_entry(), -1);
  EXPECT_EQ(walk.seek("K001"), -1);
  EXPECT_EQ(walk.seek_entry(StrLen("K001", 4), 1), EntrySought::failed);
  EXPECT_TRUE(walk.skip_entries(1).failed());
  EXPECT_EQ(walk.block_reads(), reads);
  EXPECT_EQ(walk.locks, locks);
  EXPECT_EQ(walk.entry_record(), 1);  // the position is still there to read
  context.error_code = 0;
}

// Damage made on a tree of two levels (root branch over leaves of four keys).
TEST_F(TreeWalkTest, DamagedTreesAreReportedAndNeverWalked) {
  using Image = std::string;
  struct Case {
    const char* what;
    std::function<void(Image&, const NtxHeader&)> damage;
  };
  const auto root_block = [](const NtxHeader& h) { return static_cast<size_t>(h.root); };
  const auto first_leaf = [](Image& image, const NtxHeader& h) {
    return static_cast<size_t>(NtxBlock(reinterpret_cast<const uint8_t*>(image.data() + h.root)).child(0));
  };
  const auto slot_of = [](Image& image, size_t block, int item) {
    return block + read_u16_le(reinterpret_cast<const uint8_t*>(image.data() + block + 2 + 2 * item));
  };
  const std::vector<Case> cases = {
      {"leaf count above the maximum",
       [&](Image& image, const NtxHeader& h) { test::put_u16(image, first_leaf(image, h), 9); }},
      {"root count above the maximum",
       [&](Image& image, const NtxHeader& h) { test::put_u16(image, root_block(h), 200); }},
      {"slot offset outside the block",
       [&](Image& image, const NtxHeader& h) { test::put_u16(image, first_leaf(image, h) + 2, 1020); }},
      {"child not a multiple of 1024",
       [&](Image& image, const NtxHeader& h) {
         test::put_u32(image, slot_of(image, root_block(h), 0), 1030);
       }},
      {"child past the end of the file",
       [&](Image& image, const NtxHeader& h) {
         test::put_u32(image, slot_of(image, root_block(h), 0), 1024 * 4096);
       }},
      {"child pointing back at the root",
       [&](Image& image, const NtxHeader& h) {
         test::put_u32(image, slot_of(image, root_block(h), 0), h.root);
       }},
      {"root offset not a block", [&](Image& image, const NtxHeader&) { test::put_u32(image, 4, 1000); }},
      {"root offset is the header", [&](Image& image, const NtxHeader&) { test::put_u32(image, 4, 0); }},
      {"root offset past the file",
       [&](Image& image, const NtxHeader&) { test::put_u32(image, 4, 0x7ffffc00); }},
  };
  const NtxLayout layout = four_item_blocks();
  const Image good = test::ntx_image(layout, numbered_entries(14));
  const NtxHeader header = decode_ntx_header(reinterpret_cast<const uint8_t*>(good.data()));
  for (const Case& c : cases) {
    Image image = good;
    c.damage(image, header);
    const std::string path = files.write("damaged.ntx", image);
    const std::vector<std::function<int32_t(FileWalk&)>> operations = {
        [](FileWalk& walk) { return walk.top_entry(); },
        [](FileWalk& walk) { return walk.seek("K000"); },
        [](FileWalk& walk) { return walk.skip_entries(1).code(); },
    };
    for (const auto& operation : operations) {
      FileWalk walk(context, path);
      recorder.clear();
      EXPECT_LT(operation(walk), 0) << c.what;
      EXPECT_EQ(context.error_code, err_reading_file) << c.what;
      ASSERT_EQ(recorder.count(), 1u) << c.what;
      EXPECT_NE(recorder.last_text().find("Reading File\nFile Name:\n"), std::string::npos)
          << recorder.last_text();
      // Whatever stays on the path was checked: reading the position is safe.
      walk.past_last();
      walk.entry_record();
      swap_error_code(&context, 0);
    }
  }
}

TEST_F(TreeWalkTest, EqualKeysWhoseRecordNumbersDoNotRiseAreDamage) {
  // A leaf of equal keys whose records repeat, as a tree that repeats a subtree shows them.
  NtxLayout layout;
  layout.key_size = 3;
  std::string image = test::ntx_image(layout, {{"DUP", 1}, {"DUP", 2}, {"DUP", 3}});
  const NtxHeader header = decode_ntx_header(reinterpret_cast<const uint8_t*>(image.data()));
  const auto slot = [&](int item) {
    return header.root +
           read_u16_le(reinterpret_cast<const uint8_t*>(image.data() + header.root + 2 + 2 * item));
  };
  test::put_u32(image, slot(1) + 4, 1);
  FileWalk walk(context, files.write("repeat.ntx", image));
  EXPECT_EQ(walk.seek_entry(StrLen("DUP", 3), 3), EntrySought::failed);
  EXPECT_EQ(context.error_code, err_reading_file);
  swap_error_code(&context, 0);
  EXPECT_EQ(walk.seek_entry(StrLen("DUP", 3), 1), EntrySought::found);  // found before the damage
}

TEST_F(TreeWalkTest, BranchesThatRepeatASubtreeAreDamageAsSoonAsAKeyComesBack) {
  // A root with two keys whose three children are one and the same leaf of four keys: after
  // the leaf and the root's first key, the walk would go round that leaf again.
  const NtxLayout layout = four_item_blocks();
  std::string image = test::ntx_image(layout, numbered_entries(14));  // root over 3 leaves
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  const NtxHeader header = decode_ntx_header(bytes);
  const int32_t leaf = NtxBlock(bytes + header.root).child(0);
  // The header, the first leaf, and the root moved to block 2 with every child on that leaf.
  std::string repeated = image.substr(0, 1024) + image.substr(leaf, 1024) + image.substr(header.root, 1024);
  test::put_u32(repeated, 4, 2048);
  for (int item = 0; item <= 2; ++item) {
    const auto* root = reinterpret_cast<const uint8_t*>(repeated.data() + 2048);
    test::put_u32(repeated, 2048 + read_u16_le(root + 2 + 2 * item), 1024);
  }
  FileWalk walk(context, files.write("repeated.ntx", repeated));
  ASSERT_EQ(walk.top_entry(), 0);
  int steps = 0;
  while (walk.skip_entries(1).count() == 1) ++steps;
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(context.error_code, err_reading_file);
  swap_error_code(&context, 0);
  EXPECT_EQ(walk.walk_in_runs(1, 64).size(), 5u);  // the same entries in a run
  EXPECT_EQ(context.error_code, err_reading_file);
  swap_error_code(&context, 0);
  // Back and forth within the leaf and over the root's key is no damage.
  ASSERT_EQ(walk.top_entry(), 0);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(walk.skip_entries(4).count(), 4);
    ASSERT_EQ(walk.skip_entries(-4).count(), -4);
  }
  EXPECT_EQ(context.error_code, 0);
}

// A tree damaged in ways the block checks cannot see still walks, but gives records twice, out
// of order or not at all: a step onto a key below the one it left, or into a leaf at another
// depth than the first leaf, is damage, and the walk stops there.
TEST_F(TreeWalkTest, AWalkStopsAtKeysOutOfOrderAndAtALeafOfAnotherDepth) {
  const NtxLayout layout = four_item_blocks();
  struct Case {
    const char* what;
    int entries;
    std::function<void(std::string&)> damage;
  };
  const auto slot_of = [](const std::string& image, size_t block, int item) {
    return block + read_u16_le(bytes_of(image) + block + 2 + 2 * item);
  };
  const auto root_of = [](const std::string& image) {
    return static_cast<size_t>(decode_ntx_header(bytes_of(image)).root);
  };
  const std::vector<Case> cases = {
      {"a key above the next one in its leaf", 14,
       [&](std::string& image) {
         const size_t leaf = NtxBlock(bytes_of(image) + root_of(image)).child(0);
         image.replace(slot_of(image, leaf, 1) + 8, 4, "K999");
       }},
      {"a leaf where a branch should be", 40,
       [&](std::string& image) {
         const size_t branch = NtxBlock(bytes_of(image) + root_of(image)).child(0);
         const int32_t leaf = NtxBlock(bytes_of(image) + branch).child(0);
         test::put_u32(image, slot_of(image, root_of(image), 0), static_cast<uint32_t>(leaf));
       }},
  };
  for (const Case& c : cases) {
    std::string image = test::ntx_image(layout, numbered_entries(c.entries));
    c.damage(image);
    const std::string path = files.write("disordered.ntx", image);
    for (const bool forward : {true, false}) {
      FileWalk walk(context, path);
      recorder.clear();
      const std::vector<int32_t> records = forward ? walk.walk_forward() : walk.walk_backward();
      EXPECT_LT(records.size(), static_cast<size_t>(c.entries)) << c.what;
      EXPECT_EQ(context.error_code, err_reading_file) << c.what << (forward ? " forward" : " back");
      ASSERT_EQ(recorder.count(), 1u) << c.what;
      EXPECT_NE(recorder.last_text().find("Reading File\nFile Name:\n"), std::string::npos);
      swap_error_code(&context, 0);
      // Runs of entries stop at the same entry, with the same report.
      for (const int32_t most : {1, 3, 64}) {
        FileWalk in_runs(context, path);
        recorder.clear();
        EXPECT_EQ(in_runs.walk_in_runs(forward ? 1 : -1, most), records) << c.what << ", runs of " << most;
        EXPECT_EQ(context.error_code, err_reading_file) << c.what;
        EXPECT_EQ(recorder.count(), 1u) << c.what;
        swap_error_code(&context, 0);
      }
    }
  }
}

// A leaf below the root that has lost its keys holds no entry: the walks, the first and the
// last entry step over it to the entries next to it, without a word.
TEST_F(TreeWalkTest, AnEmptyLeafBelowTheRootIsSteppedOver) {
  const NtxLayout layout = four_item_blocks();
  const std::vector<NtxEntry> entries = numbered_entries(14);  // a root over three leaves
  const std::string good = test::ntx_image(layout, entries);
  const NtxBlock root(bytes_of(good) + decode_ntx_header(bytes_of(good)).root);
  ASSERT_EQ(root.count(), 2);
  for (int child = 0; child <= root.count(); ++child) {
    std::string image = good;
    const int32_t leaf = root.child(child);
    std::vector<int32_t> expected = records_of(entries);
    const NtxBlock emptied(bytes_of(good) + leaf);
    for (int i = 0; i < emptied.count(); ++i)
      expected.erase(std::find(expected.begin(), expected.end(), emptied.record(i)));
    test::put_u16(image, static_cast<size_t>(leaf), 0);
    FileWalk walk(context, files.write("empty_leaf.ntx", image));
    EXPECT_EQ(walk.walk_forward(), expected) << "leaf " << child;
    EXPECT_EQ(walk.walk_in_runs(1, 64), expected) << "leaf " << child;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(walk.walk_backward(), expected) << "leaf " << child;
    EXPECT_EQ(walk.walk_in_runs(-1, 64), expected) << "leaf " << child;
  }
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_EQ(context.error_code, 0);
}

TEST_F(TreeWalkTest, ADescentDeeperThanAnyValidTreeIsDamage) {
  // A chain of branches, each with no key and one child, 40 blocks deep above one leaf.
  const int depth = 40;
  std::string image(1024, '\0');
  const NtxLayout layout = four_item_blocks();
  const std::string leaf_file = test::ntx_image(layout, numbered_entries(2));
  image = leaf_file.substr(0, 1024);
  for (int level = 0; level < depth; ++level) {
    std::string block(1024, '\0');
    test::put_u16(block, 0, 0);
    for (int slot = 0; slot <= 4; ++slot) test::put_u16(block, 2 + 2 * slot, 12 + 12 * slot);
    test::put_u32(block, 12, static_cast<uint32_t>(1024 * (level + 2)));
    image += block;
  }
  image += leaf_file.substr(1024, 1024);
  test::put_u32(image, 4, 1024);
  FileWalk walk(context, files.write("deep.ntx", image));
  EXPECT_EQ(walk.top_entry(), -1);
  EXPECT_EQ(context.error_code, err_reading_file);
  swap_error_code(&context, 0);
}

}  // namespace
}  // namespace vx
