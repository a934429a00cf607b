// Runs of leaves: listed one after the other they are the tree walk's entries, in either
// direction and for every shape; on a damaged tree they never vouch for an entry the walk would
// not step over without a word, and they report nothing.
#include "engine/index/leaf_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
using test::numbered_entries;
using test::records_of;
using test::slot_offset;

// What a planner and its lister vouch for, run after run, up to the first they cannot.
struct Vouched {
  std::vector<int32_t> records;
  bool whole = false;  // the planner came to the tree's end
  int runs = 0;
};

Vouched vouch_for(TreeWalk& tree, int32_t direction, int32_t entries_per_run,
                  int32_t highest_record = INT32_MAX) {
  LeafRunPlanner planner(tree, direction, entries_per_run);
  Vouched vouched;
  LeafRun run;
  std::vector<int32_t> listed;
  for (;;) {
    switch (planner.next_run(run)) {
      case LeafRunPlanner::Planned::end:
        vouched.whole = true;
        return vouched;
      case LeafRunPlanner::Planned::unsure:
        return vouched;
      case LeafRunPlanner::Planned::run:
        if (!planner.list_records(run, highest_record, listed)) return vouched;
        vouched.records.insert(vouched.records.end(), listed.begin(), listed.end());
        ++vouched.runs;
    }
  }
}

class LeafRunsTest : public ::testing::Test {
 protected:
  std::string write(const std::string& image) { return files.write("runs.ntx", image); }

  test::MessageRecorder recorder;
  DbContext context;
  test::TempDir files{"leaf-runs"};
};

TEST_F(LeafRunsTest, RunsOfEveryShapeListTheWalksEntriesInEitherDirection) {
  for (const test::TreeShape& shape : test::tree_shapes) {
    // An empty index has no entry to list: its root is an empty leaf, which no run vouches for.
    const test::NtxLayout layout = shape.layout();
    const std::vector<test::NtxEntry> entries = numbered_entries(shape.entries);
    FileWalk walk(context, write(test::ntx_image(layout, entries)));
    const std::vector<int32_t> forward = records_of(entries);
    const std::vector<int32_t> back(forward.rbegin(), forward.rend());
    // A leaf a run, a few, and the whole tree in one.
    for (const int32_t entries_per_run : {1, 12, 4096}) {
      for (const int32_t direction : {1, -1}) {
        const Vouched vouched = vouch_for(walk, direction, entries_per_run);
        const std::string label = std::to_string(shape.entries) + " entries, runs of " +
                                  std::to_string(entries_per_run) + (direction > 0 ? "" : ", back");
        EXPECT_EQ(vouched.whole, shape.entries > 0) << label;
        EXPECT_EQ(vouched.records, direction > 0 ? forward : back) << label;
        if (entries_per_run == 1 && shape.entries > 24) {
          EXPECT_GT(vouched.runs, 4) << label;
        }
      }
    }
  }
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_EQ(context.error_code, 0);
}

// On each damaged tree the walk, in runs as the dump walks, steps over some entries and then
// reports the damage or comes to a record outside the table. The runs vouch for no more than a
// beginning of the entries it stepped over, never for the whole tree, and report nothing.
TEST_F(LeafRunsTest, RunsVouchOnlyForEntriesTheWalkStepsOverWithoutAWord) {
  struct Case {
    const char* what;
    int entries;
    std::function<void(std::string&, const NtxHeader&)> damage;
    int32_t highest_record = INT32_MAX;
  };
  const auto root_of = [](const NtxHeader& header) { return static_cast<size_t>(header.root); };
  const auto child_of = [](const std::string& image, size_t block, int item) {
    return static_cast<size_t>(NtxBlock(bytes_of(image) + block).child(item));
  };
  // numbered_entries(40) in four-item blocks: a root over branches over leaves.
  const std::vector<Case> cases = {
      {"a key above the next one in its leaf", 40,
       [&](std::string& image, const NtxHeader& h) {
         const size_t leaf = child_of(image, child_of(image, root_of(h), 1), 1);
         image.replace(slot_offset(image, leaf, 1) + 8, 4, "K999");
       }},
      {"a branch key below the keys before it", 40,
       [&](std::string& image, const NtxHeader& h) {
         image.replace(slot_offset(image, child_of(image, root_of(h), 1), 0) + 8, 4, "K000");
       }},
      {"a leaf where a branch should be", 40,
       [&](std::string& image, const NtxHeader& h) {
         const size_t leaf = child_of(image, child_of(image, root_of(h), 0), 0);
         test::put_u32(image, slot_offset(image, root_of(h), 1), static_cast<uint32_t>(leaf));
       }},
      {"a branch where a leaf should be", 40,
       [&](std::string& image, const NtxHeader& h) {
         const size_t branch = child_of(image, root_of(h), 0);
         test::put_u32(image, slot_offset(image, branch, 1),
                       static_cast<uint32_t>(child_of(image, root_of(h), 1)));
       }},
      {"a child pointing back at the root", 40,
       [&](std::string& image, const NtxHeader& h) {
         test::put_u32(image, slot_offset(image, child_of(image, root_of(h), 1), 2),
                       static_cast<uint32_t>(h.root));
       }},
      {"a leaf that cannot be used", 40,
       [&](std::string& image, const NtxHeader& h) {
         test::put_u16(image, child_of(image, child_of(image, root_of(h), 1), 2), 9);
       }},
      {"a leaf without keys", 40,
       [&](std::string& image, const NtxHeader& h) {
         test::put_u16(image, child_of(image, child_of(image, root_of(h), 1), 2), 0);
       }},
      {"a root that cannot be used", 40,
       [&](std::string& image, const NtxHeader& h) { test::put_u16(image, root_of(h), 200); }},
      {"a root offset past the file", 14,
       [&](std::string& image, const NtxHeader&) { test::put_u32(image, 4, 0x7ffffc00); }},
      // numbered_entries(40) has rising records for its first 13 entries: the 6th is above the 5th.
      {"a record outside the table", 40, [](std::string&, const NtxHeader&) {},
       records_of(numbered_entries(40))[5] - 1},
  };
  for (const Case& c : cases) {
    std::string image = test::ntx_image(four_item_blocks(), numbered_entries(c.entries));
    c.damage(image, decode_ntx_header(bytes_of(image)));
    const std::string path = write(image);
    for (const int32_t direction : {1, -1}) {
      const std::string label = std::string(c.what) + (direction > 0 ? "" : ", back");
      FileWalk walk(context, path);
      std::vector<int32_t> stepped_over = walk.walk_in_runs(direction, 64, c.highest_record);
      if (!stepped_over.empty() && stepped_over.back() > c.highest_record) stepped_over.pop_back();
      swap_error_code(&context, 0);
      for (const int32_t entries_per_run : {1, 12, 4096}) {
        FileWalk planned(context, path);
        planned.top_entry();  // as the dump's walk stands when it plans: the root read
        swap_error_code(&context, 0);
        recorder.clear();
        const Vouched vouched = vouch_for(planned, direction, entries_per_run, c.highest_record);
        EXPECT_FALSE(vouched.whole) << label;
        ASSERT_LE(vouched.records.size(), stepped_over.size()) << label << ", runs of " << entries_per_run;
        EXPECT_TRUE(std::equal(vouched.records.begin(), vouched.records.end(), stepped_over.begin()))
            << label;
        EXPECT_EQ(recorder.count(), 0u) << label;
        EXPECT_EQ(context.error_code, 0) << label;
      }
    }
  }
}

TEST_F(LeafRunsTest, AFileCutShortUnderTheMapMakesTheRunsUnsure) {
  const std::vector<test::NtxEntry> entries = numbered_entries(200);
  const std::string path = write(test::ntx_image(four_item_blocks(), entries));
  FileWalk walk(context, path);
  ASSERT_EQ(walk.top_entry(), 0);
  LeafRunPlanner planner(walk, 1, 8);
  LeafRun first;
  ASSERT_EQ(planner.next_run(first), LeafRunPlanner::Planned::run);
  std::filesystem::resize_file(path, 1024);
  std::vector<int32_t> listed;
  // Every leaf is gone from the map: reading one raises no signal.
  LeafRun run;
  bool vouched_past_the_cut = false;
  while (planner.next_run(run) == LeafRunPlanner::Planned::run) {
    if (planner.list_records(run, INT32_MAX, listed)) vouched_past_the_cut = true;
  }
  EXPECT_FALSE(vouched_past_the_cut);
  EXPECT_EQ(recorder.count(), 0u);
}

}  // namespace
}  // namespace vx
