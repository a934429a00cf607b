// The checks every walk of an NTX tree makes on its way down and along, written once: the tree
// walk that steps from entry to entry (tree_walk.h) and the planner and lister of runs of leaves
// (leaf_runs.h) ask these and nothing else, so what one of them finds sound the other does too.
//
//   a block's place   `block_inside_file` (ntx_format.h), for the root and for every child
//   a block's image   `check_ntx_block` (ntx_format.h), once, when the block is read
//   the descent       `DescentPath`: no deeper than any valid tree, never into its own path
//   the leaves' depth `LeafDepth`: every leaf at the depth of the first leaf reached
//   the entries' order `ntx_entries_in_order` (ntx_format.h), each entry against the one before
//   the records       `names_table_record`: an entry names a record of the table
#pragma once

#include <cstdint>

#include "engine/index/ntx_format.h"

namespace vx {

// The block numbers of a descent's path, root first: a descent may go on only while it stays
// within the deepest valid tree and does not come back to a block of its own path (a cycle).
class DescentPath {
 public:
  // Whether the descent may go from the path's last block into this one.
  bool may_enter(int32_t block_number) const {
    if (depth_ >= ntx_max_depth) return false;
    for (int32_t level = 0; level < depth_; ++level) {
      if (blocks_[level] == block_number) return false;
    }
    return true;
  }
  // Only after may_enter said yes.
  void enter(int32_t block_number) { blocks_[depth_++] = block_number; }
  void leave() { --depth_; }
  void clear() { depth_ = 0; }
  // Blocks on the path; the root lies at depth 1.
  int32_t depth() const { return depth_; }

 private:
  int32_t blocks_[ntx_max_depth] = {};
  int32_t depth_ = 0;
};

// Every leaf of a tree lies at one depth, and every branch above it: the first leaf a walk
// reaches tells that depth, and a block at a depth its kind may not have is damage.
class LeafDepth {
 public:
  // Whether a block at `depth` (the root is 1) fits the tree's shape; the first leaf sets it.
  bool fits(int32_t depth, bool is_leaf) {
    if (is_leaf && depth_ == 0) depth_ = depth;
    return known_fit(depth, is_leaf);
  }
  // The same once the depth is known, for a reader that learns nothing.
  bool fits(int32_t depth, bool is_leaf) const { return known_fit(depth, is_leaf); }
  // 0 until a leaf has been reached.
  int32_t depth() const { return depth_; }
  // The tree may have changed: the next leaf tells the depth again.
  void forget() { depth_ = 0; }

 private:
  bool known_fit(int32_t depth, bool is_leaf) const {
    return is_leaf ? depth == depth_ : depth_ == 0 || depth < depth_;
  }

  int32_t depth_ = 0;
};

// Whether an entry's record number names a record of a table whose highest is `highest_record`
// (1 .. highest_record): asked of every entry, so in one unsigned comparison.
inline bool names_table_record(int32_t record, int32_t highest_record) {
  return highest_record > 0 && static_cast<uint32_t>(record) - 1u < static_cast<uint32_t>(highest_record);
}

}  // namespace vx
