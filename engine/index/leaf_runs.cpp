#include "engine/index/leaf_runs.h"

#include <algorithm>

#include "engine/base/disk_file.h"
#include "engine/index/block_buffer.h"

namespace vx {

LeafRunLister::LeafRunLister(const TreeWalk& tree, int32_t direction, int32_t highest_record)
    : header_(tree.header()),
      file_length_(tree.file_length()),
      direction_(direction),
      highest_record_(highest_record),
      handle_(tree.file().handle) {
  map_.map(handle_);
}

bool LeafRunLister::read_block(int64_t offset, uint8_t* image) const {
  auto* target = reinterpret_cast<char*>(image);
  if (!map_.covers(offset, ntx_block_size)) return false;
  switch (map_.copy_out(offset, target, ntx_block_size)) {
    case FileMapping::Copy::done:
      break;
    case FileMapping::Copy::needs_read_call:
      // The block ends in zero bytes near the end of the file: only a read call tells that the
      // file still holds it.
      if (read_up_to(handle_, target, ntx_block_size, offset) != ntx_block_size) return false;
      break;
    case FileMapping::Copy::cut_short:
      return false;
  }
  return check_ntx_block(image, header_, file_length_);
}

LeafRunPlanner::LeafRunPlanner(TreeWalk& tree, int32_t direction, int32_t entries_per_run,
                               int32_t highest_record)
    : tree_(tree),
      lister_(tree, direction, highest_record),
      key_size_(tree.header().key_size),
      file_length_(tree.file_length()),
      root_(tree.header().root),
      direction_(direction) {
  // As many whole leaves as keep the run within the entries wanted when they are full, with a
  // branch key after each (a leaf holds at most max_items keys).
  leaves_per_run_ = std::max(1, entries_per_run / (int32_t{tree.header().max_items} + 1));
  path_.reserve(ntx_max_depth);
  if (lister_.unmapped()) state_ = Planned::unsure;
}

bool LeafRunPlanner::enter_branch(int64_t offset) {
  const int32_t block_number = block_number_of(offset);
  if (!descent_.may_enter(block_number)) return false;
  Frame& frame = path_.emplace_back();
  descent_.enter(block_number);
  if (!lister_.read_block(offset, frame.image)) return false;
  const NtxBlock block(frame.image);
  if (!leaf_depth_.fits(descent_.depth(), block.is_leaf()) || block.count() == 0) return false;
  frame.child = direction_ > 0 ? 0 : block.count();
  frame.in_child = false;
  return true;
}

void LeafRunPlanner::leave_branch() {
  path_.pop_back();
  descent_.leave();
}

LeafRunPlanner::Planned LeafRunPlanner::start() {
  started_ = true;
  if (!block_inside_file(root_, file_length_)) return Planned::unsure;
  uint8_t image[ntx_block_size];
  if (!lister_.read_block(root_, image)) return Planned::unsure;
  if (NtxBlock(image).is_leaf()) {
    leaf_depth_.fits(1, true);
    return Planned::run;
  }
  // Down the first children in the walk's direction: the first leaf tells the leaves' depth.
  // The branches above the leaf's parent stand below their first child, whose key comes after it.
  int64_t offset = root_;
  for (;;) {
    if (!path_.empty()) path_.back().in_child = true;
    if (!enter_branch(offset)) return Planned::unsure;
    const Frame& frame = path_.back();
    offset = NtxBlock(frame.image).child(frame.child);
    if (!descent_.may_enter(block_number_of(offset)) || !lister_.read_block(offset, image)) {
      return Planned::unsure;
    }
    if (NtxBlock(image).is_leaf()) break;
  }
  leaf_depth_.fits(descent_.depth() + 1, true);
  return Planned::run;
}

void LeafRunPlanner::add_branch_key(LeafRun& run, const NtxBlock& block, int32_t item) {
  const auto at = static_cast<uint32_t>(run.keys.size());
  const auto* key = reinterpret_cast<const char*>(block.key(item));
  run.keys.append(key, key_size_);
  run.items.push_back({0, block.record(item), at});
  left_key_.assign(key, key_size_);
  left_record_ = block.record(item);
  has_left_ = true;
}

LeafRunPlanner::Planned LeafRunPlanner::next_run(LeafRun& run) {
  run.clear();
  if (state_ == Planned::run && !started_) state_ = start();
  if (state_ != Planned::run) return state_;
  if (has_left_) {
    run.has_left = true;
    run.left_record = left_record_;
    run.keys = left_key_;
  }
  if (path_.empty()) {
    // The root is the only leaf.
    run.items.push_back({root_, 0, 0});
    state_ = Planned::end;
    return Planned::run;
  }
  int32_t leaves = 0;
  for (;;) {
    Frame& frame = path_.back();
    const NtxBlock block(frame.image);
    const int32_t count = block.count();
    if (frame.in_child) {
      // Back from a child: the branch key after it in the walk's direction comes next.
      frame.in_child = false;
      const int32_t key = direction_ > 0 ? frame.child : frame.child - 1;
      frame.child += direction_;
      if (key >= 0 && key < count) {
        add_branch_key(run, block, key);
        if (leaves >= leaves_per_run_) {
          end_on_branch_key(run, key);
          return Planned::run;
        }
      }
      continue;
    }
    if (frame.child < 0 || frame.child > count) {
      leave_branch();
      if (!path_.empty()) continue;
      state_ = Planned::end;
      return run.items.empty() ? Planned::end : Planned::run;
    }
    const int64_t offset = block.child(frame.child);
    frame.in_child = true;
    if (!descent_.may_enter(block_number_of(offset))) return state_ = Planned::unsure;
    if (descent_.depth() + 1 == leaf_depth_.depth()) {
      run.items.push_back({offset, 0, 0});
      ++leaves;
    } else if (!enter_branch(offset)) {
      return state_ = Planned::unsure;
    }
  }
}

void LeafRunPlanner::end_on_branch_key(LeafRun& run, int32_t item) const {
  // The branches above stand below the child being visited.
  for (size_t level = 0; level + 1 < path_.size(); ++level) {
    run.end_items.push_back(static_cast<int16_t>(path_[level].child));
  }
  run.end_items.push_back(static_cast<int16_t>(item));
}

int16_t LeafRunPlanner::stand_on_last_entry(const PlannedRun& run) {
  // A planner is only ever given its own runs.
  const auto& leaves = static_cast<const LeafRun&>(run);
  if (leaves.end_items.empty()) return direction_ > 0 ? tree_.bottom_entry() : tree_.top_entry();
  return tree_.stand_on_items(leaves.end_items);
}

LeafRunPlanner::Planned LeafRunPlanner::next_run(std::unique_ptr<PlannedRun>& run) {
  auto leaves = std::make_unique<LeafRun>();
  const Planned planned = next_run(*leaves);
  run = planned == Planned::run ? std::move(leaves) : nullptr;
  return planned;
}

bool LeafRunLister::list_records(const PlannedRun& run, std::vector<int32_t>& records) const {
  // A lister is only ever given the runs of its own planner.
  return list_records(static_cast<const LeafRun&>(run), highest_record_, records);
}

bool LeafRunLister::list_records(const LeafRun& run, int32_t highest_record,
                                 std::vector<int32_t>& records) const {
  records.clear();
  const uint16_t key_size = header_.key_size;
  const int32_t direction = direction_;
  const auto* keys = reinterpret_cast<const uint8_t*>(run.keys.data());
  const uint8_t* left_key = run.has_left ? keys : nullptr;
  int32_t left_record = run.left_record;
  // Each entry must follow the one before it and name a record of the table.
  const auto may_follow = [&](const uint8_t* key, int32_t record) {
    return (left_key == nullptr ||
            ntx_entries_in_order(left_key, left_record, key, record, key_size, direction)) &&
           names_table_record(record, highest_record);
  };
  // Two images in turn: the entry before a leaf's first key may lie in the leaf before it.
  uint8_t images[2][ntx_block_size];
  int turn = 0;
  for (const LeafRun::Item& item : run.items) {
    if (item.leaf == 0) {
      const uint8_t* key = keys + item.key_at;
      if (!may_follow(key, item.record)) return false;
      records.push_back(item.record);
      left_key = key;
      left_record = item.record;
      continue;
    }
    uint8_t* image = images[turn];
    turn ^= 1;
    if (!read_block(item.leaf, image)) return false;
    const NtxBlock leaf(image);
    const int32_t count = leaf.count();
    // The planner put the block at the leaves' depth (LeafDepth): it must be a leaf, and hold keys.
    if (!leaf.is_leaf() || count == 0) return false;
    // A whole leaf at once: its records go straight into their places.
    const size_t listed = records.size();
    records.resize(listed + static_cast<size_t>(count));
    int32_t* const out = records.data() + listed;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t at = direction > 0 ? i : count - 1 - i;
      const uint8_t* key = leaf.key(at);
      const int32_t record = leaf.record(at);
      if (!may_follow(key, record)) return false;
      out[i] = record;
      left_key = key;
      left_record = record;
    }
  }
  return true;
}

}  // namespace vx
