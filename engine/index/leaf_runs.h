// Runs of an index's leaves, so that a walk of the whole index can list its entries on several
// threads at once.
//
// The tree walk (tree_walk.h) steps from entry to entry on one thread, and most of its work is in
// the leaves: every step checks that the entry it comes to follows the one it left. A planner
// walks only the branches, in key order, and cuts the walk into runs. A run is a number of whole
// leaves and the branch keys between them, in walk order; it ends on a branch key, except the
// last run, which ends on the tree's last leaf. Any thread can then list a run's entries, each
// checked against the entry before it as the walk checks it; the entry before a run is the
// branch key that the run before it ended on.
//
// The planner and the lister vouch only for what is plainly sound: they make the tree walk's
// checks, the very ones (walk_checks.h: every block inside the file and passing
// `check_ntx_block`, the descent's path, the leaves' depth, the entries' order, the record
// numbers), and one more: the branches on the way to a leaf hold keys and the leaves hold keys.
// What they vouch for, the walk would step over without a word. At anything else the planner
// answers `unsure` and the lister false, and neither reports anything; damage is for the tree
// walk to find and report, and a caller may let it go on after the last entry vouched for.
//
// The planner belongs to the thread that walks; its lister is const and shared by the threads
// that list (run_plans.h). Blocks are read from a map of the index file of the lister's own,
// made when it is made; a file cut short under it makes the planner and the lister unsure,
// never a signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/file_mapping.h"
#include "engine/data/run_plans.h"
#include "engine/index/ntx_format.h"
#include "engine/index/tree_walk.h"
#include "engine/index/walk_checks.h"

namespace vx {

// The leaves and branch keys of one run, in walk order.
struct LeafRun final : PlannedRun {
  struct Item {
    int64_t leaf;     // the leaf's file offset; 0 for a branch key
    int32_t record;   // a branch key's record number
    uint32_t key_at;  // where a branch key's bytes start in `keys`
  };
  std::vector<Item> items;
  std::string keys;
  // The entry before the run, which its first entry must follow (none before the first run):
  // its key is the first of `keys`.
  bool has_left = false;
  int32_t left_record = 0;
  // Where the run ends, when it ends on a branch key: the item a walk standing on that key has
  // current in each block from the root down, the key's own in the last. Empty for the run that
  // ends on the tree's last leaf.
  std::vector<int16_t> end_items;

  void clear() {
    items.clear();
    keys.clear();
    has_left = false;
    end_items.clear();
  }
};

// Lists runs on any thread: const alone. It reads blocks from a map of the index file of its
// own, made when it is made.
class LeafRunLister final : public RunLister {
 public:
  LeafRunLister(const TreeWalk& tree, int32_t direction, int32_t highest_record);
  LeafRunLister(const LeafRunLister&) = delete;
  LeafRunLister& operator=(const LeafRunLister&) = delete;

  // Writes the record numbers of the run's entries in walk order (records is resized to them).
  // False, with nothing vouched for, when any check fails or any record number lies outside
  // 1 .. highest_record.
  bool list_records(const LeafRun& run, int32_t highest_record, std::vector<int32_t>& records) const;
  // The same up to the highest record given when the lister was made, for a run of its planner.
  bool list_records(const PlannedRun& run, std::vector<int32_t>& records) const override;
  // The map's FileMapping::map_in_share and let_go_share.
  void map_in_share(int share, int shares) const override { map_.map_in_share(share, shares); }
  void let_go_share(int share, int shares) const override { map_.let_go_share(share, shares); }

  // Reads and checks a block into `image`: false when it cannot be read whole or fails the
  // block's checks.
  bool read_block(int64_t offset, uint8_t* image) const;
  // The map could not be made: nothing can be read.
  bool unmapped() const { return !map_.mapped(); }

 private:
  FileMapping map_;
  NtxHeader header_;
  int64_t file_length_;
  int32_t direction_;
  int32_t highest_record_;
  int handle_;  // of the index file, for a block the map cannot vouch for
};

// Plans runs on the walking thread alone.
class LeafRunPlanner final : public RunPlanner {
 public:
  // Plans a walk of the whole tree in `direction` (1 from the first entry, -1 from the last) as
  // it stands: the tree must have been brought up to date (the walk positioned) first. A run
  // holds at most `entries_per_run` entries, or one leaf and a key when a leaf may hold more.
  // Its lister vouches for records 1 .. highest_record.
  LeafRunPlanner(TreeWalk& tree, int32_t direction, int32_t entries_per_run,
                 int32_t highest_record = INT32_MAX);
  LeafRunPlanner(const LeafRunPlanner&) = delete;
  LeafRunPlanner& operator=(const LeafRunPlanner&) = delete;

  Planned next_run(LeafRun& run);
  Planned next_run(std::unique_ptr<PlannedRun>& run) override;
  const LeafRunLister& lister() const override { return lister_; }
  // Stands the tree walk on the run's end: on its last branch key, or on the tree's last entry
  // in the walk's direction.
  int16_t stand_on_last_entry(const PlannedRun& run) override;

  // The lister's, for runs this planner made.
  bool list_records(const LeafRun& run, int32_t highest_record, std::vector<int32_t>& records) const {
    return lister_.list_records(run, highest_record, records);
  }
  void map_in_share(int share, int shares) const { lister_.map_in_share(share, shares); }
  void let_go_share(int share, int shares) const { lister_.let_go_share(share, shares); }

 private:
  // A branch on the way down from the root, and the child being visited or visited next.
  struct Frame {
    uint8_t image[ntx_block_size];
    int32_t child;
    bool in_child;  // the walk is below `child`; its key comes when the walk is back
  };
  // Goes down from the root to the first leaf in the walk's direction, setting the leaves' depth.
  Planned start();
  // Pushes the branch at `offset`, entered at its first child in the walk's direction.
  bool enter_branch(int64_t offset);
  void leave_branch();
  void add_branch_key(LeafRun& run, const NtxBlock& block, int32_t item);
  // The run ends on the branch key at `item` of the last branch of the path.
  void end_on_branch_key(LeafRun& run, int32_t item) const;

  TreeWalk& tree_;
  LeafRunLister lister_;
  uint16_t key_size_;
  int64_t file_length_;
  int64_t root_;
  int32_t direction_;
  int32_t leaves_per_run_ = 1;
  LeafDepth leaf_depth_;
  DescentPath descent_;  // the block numbers of `path_`
  bool started_ = false;
  Planned state_ = Planned::run;
  std::vector<Frame> path_;  // root first
  // The last branch key planned: the entry before the next run.
  std::string left_key_;
  int32_t left_record_ = 0;
  bool has_left_ = false;
};

}  // namespace vx
