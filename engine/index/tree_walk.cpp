#include "engine/index/tree_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem_pool.h"

namespace vx {

namespace {}  // namespace

TreeWalk::TreeWalk(DbContext* context) : context_(context), file_(context) {}

TreeWalk::~TreeWalk() {
  release_blocks();
  release_pool(block_pool_);
}

int TreeWalk::compare_keys(const uint8_t* stored, const char* search, uint16_t length) const {
  const uint16_t common = std::min(length, header_.key_size);
  const int order = compare_ntx_keys(stored, reinterpret_cast<const uint8_t*>(search), common);
  if (order != 0) return order;
  return length > header_.key_size ? -1 : 0;
}

const uint8_t* TreeWalk::entry_key() const {
  const BlockBuffer* last = path_.last();
  return NtxBlock(last->image).key(last->current);
}

int16_t TreeWalk::begin_operation() {
  if (context_->error_code != 0) return -1;
  return lock_index();
}

int16_t TreeWalk::report_damage() {
  file_.report_read_failure();
  return -1;
}

BlockBuffer* TreeWalk::take_buffer() {
  void* unit = block_pool_ ? take_unit(block_pool_) : nullptr;
  if (unit == nullptr) {
    report_error(context_, err_out_of_memory);
    return nullptr;
  }
  return new (unit) BlockBuffer;
}

void TreeWalk::give_back(BlockBuffer* buffer) {
  buffer->~BlockBuffer();
  give_unit(block_pool_, buffer);
}

void TreeWalk::leave(BlockBuffer* buffer, Left left) {
  if (left == Left::released) {
    give_back(buffer);
  } else if (BlockBuffer* evicted = cache_.put(buffer)) {
    give_back(evicted);
  }
}

void TreeWalk::release_blocks() {
  leaf_depth_.forget();  // the file may have changed
  descent_.clear();
  while (BlockBuffer* buffer = path_.remove_last()) free_blocks_.add(buffer);
  while (BlockBuffer* buffer = free_blocks_.remove_last()) give_back(buffer);
  while (BlockBuffer* buffer = cache_.take_any()) give_back(buffer);
}

int16_t TreeWalk::root_offset(int64_t& offset) {
  if (header_.root <= 0) {
    uint8_t bytes[4] = {};
    StrLen target(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (file_.read_at(header_position_ + 4, target) != 0) return -1;
    header_.root = read_u32_le(bytes);
  }
  offset = header_.root;
  return block_inside_file(offset, file_length_) ? 0 : report_damage();
}

int16_t TreeWalk::arrive(BlockBuffer* buffer) {
  buffer->current = 0;
  path_.add(buffer);
  descent_.enter(buffer->block_number);
  return leaf_depth_.fits(descent_.depth(), NtxBlock(buffer->image).is_leaf()) ? 0 : report_damage();
}

int16_t TreeWalk::descend(Left left) {
  int64_t offset = 0;
  if (path_.empty()) {
    if (root_offset(offset) != 0) return -1;
  } else {
    const BlockBuffer* last = path_.last();
    const NtxBlock block(last->image);
    if (block.is_leaf()) return 1;
    // A checked branch has every child inside the file; only the shape can be wrong.
    offset = block.child(last->current);
  }
  const int32_t block_number = block_number_of(offset);
  if (!descent_.may_enter(block_number)) return report_damage();

  BlockBuffer* buffer = free_blocks_.remove_last();
  if (buffer != nullptr && buffer->block_number == block_number) return arrive(buffer);
  // The path no longer follows the old one: what is left of it may be wanted by a later search.
  if (buffer != nullptr) leave(buffer, left);
  while (BlockBuffer* behind = free_blocks_.remove_last()) leave(behind, left);
  buffer = cache_.take(block_number);
  if (buffer != nullptr) {
    // A cached block has usually left the processor's caches: asking for all of its lines
    // at once costs one wait instead of one per key that the search looks at.
    // The image need not start on a line, so its last byte may lie on one more.
    for (size_t line = 0; line < sizeof buffer->image; line += 64) {
      __builtin_prefetch(buffer->image + line);
    }
    __builtin_prefetch(buffer->image + sizeof buffer->image - 1);
    return arrive(buffer);
  }
  buffer = take_buffer();
  if (buffer == nullptr) return -1;

  StrLen target(reinterpret_cast<char*>(buffer->image), ntx_block_size);
  ++block_reads_;
  if (file_.read_at(offset, target) != 0) {
    give_back(buffer);
    return -1;
  }
  if (!check_ntx_block(buffer->image, header_, file_length_)) {
    give_back(buffer);
    return report_damage();
  }
  buffer->block_number = block_number;
  return arrive(buffer);
}

int16_t TreeWalk::pop() {
  BlockBuffer* buffer = path_.remove_last();
  if (buffer == nullptr) return 1;
  descent_.leave();
  free_blocks_.add(buffer);
  return 0;
}

int16_t TreeWalk::reset() {
  while (pop() == 0) {
  }
  return descend(Left::cached) < 0 ? -1 : 0;
}

int16_t TreeWalk::search_block(BlockBuffer& buffer, const char* search, uint16_t length) {
  const NtxBlock block(buffer.image);
  const int32_t count = block.count();
  if (count == 0) {
    buffer.current = 0;
    return res_after;
  }
  int32_t low = -1;
  int32_t high = count;
  int last = 1;
  while (low < high - 1) {
    const int32_t middle = (low + high) / 2;
    const int order = compare_keys(block.key(middle), search, length);
    if (order >= 0) {
      high = middle;
      last = order;
    } else {
      low = middle;
    }
  }
  buffer.current = static_cast<int16_t>(high);
  return last == 0 ? 0 : res_after;
}

int32_t TreeWalk::move_within(BlockBuffer& buffer, int32_t m) {
  const NtxBlock block(buffer.image);
  const int32_t count = block.count();
  const int32_t current = buffer.current;
  const int32_t most_back = -current;
  const int32_t most_forward = block.is_leaf() && current < count ? count - current - 1 : count - current;
  const int32_t moved = std::clamp(m, most_back, most_forward);
  buffer.current = static_cast<int16_t>(current + moved);
  return moved;
}

int16_t TreeWalk::leave_empty_leaf(int32_t direction) {
  for (;;) {
    if (path_.first() == path_.last()) return 1;
    if (pop() != 0) return -1;
    BlockBuffer* last = path_.last();
    if (direction > 0) {
      if (last->current < NtxBlock(last->image).count()) return 0;
    } else if (last->current != 0) {
      --last->current;
      return 0;
    }
  }
}

bool TreeWalk::in_empty_leaf() const {
  const BlockBuffer* last = path_.last();
  return path_.first() != last && NtxBlock(last->image).count() == 0;
}

int16_t TreeWalk::descend_to_first_leaf() {
  if (reset() != 0) return -1;
  path_.last()->current = 0;
  int16_t result;
  while ((result = descend(Left::cached)) == 0) {
  }
  return result < 0 ? -1 : 0;
}

int16_t TreeWalk::top_entry() {
  if (begin_operation() != 0) return -1;
  if (descend_to_first_leaf() != 0) return -1;
  // An empty leaf below the root holds no entry: the first one comes after it. When none does,
  // the walk goes back into the first leaf, past its end as an empty index stands.
  if (in_empty_leaf() && leave_empty_leaf(1) != 0) return descend_to_first_leaf();
  return 0;
}

int16_t TreeWalk::bottom_entry() {
  if (begin_operation() != 0) return -1;
  if (reset() != 0) return -1;
  BlockBuffer* last = path_.last();
  last->current = NtxBlock(last->image).count();
  int16_t result;
  while ((result = descend(Left::cached)) == 0) {
    last = path_.last();
    last->current = NtxBlock(last->image).count();
  }
  if (result < 0) return -1;
  // An empty leaf keeps current = 0 = count: past the last entry. Below the root it holds no
  // entry, and the last one comes before it.
  if (last->current > 0) --last->current;
  if (in_empty_leaf() && leave_empty_leaf(-1) != 0) return descend_to_first_leaf();
  return 0;
}

KeySought TreeWalk::seek_key(const Str& key) {
  if (begin_operation() != 0) return KeySought::failed;
  if (reset() != 0) return KeySought::failed;
  // Levels below the deepest branch whose current key matched, and below the branch that
  // holds the nearest greater key.
  int32_t equal_depth = 0;
  int32_t after_depth = 0;
  for (;;) {
    BlockBuffer& last = *path_.last();
    const int16_t result = search_block(last, key.ptr(), key.len());
    const NtxBlock block(last.image);
    if (block.is_leaf()) {
      if (result == res_after && after_depth != 0 && last.current == block.count()) {
        for (int32_t i = 1; i < after_depth; ++i) pop();
      }
      if (result == 0 || equal_depth == 0) return result == 0 ? KeySought::equal : KeySought::after;
      for (int32_t i = 1; i < equal_depth; ++i) pop();
      return KeySought::equal;
    }
    if (result == 0) {
      equal_depth = 1;
      after_depth = 0;
    } else if (equal_depth == 0 && last.current < block.count()) {
      after_depth = 1;
    }
    // An equal key may also stand before the branch key, in the subtree of its child.
    if (descend(Left::cached) < 0) return KeySought::failed;
    if (equal_depth != 0) ++equal_depth;
    if (after_depth != 0) ++after_depth;
  }
}

EntrySought TreeWalk::seek_entry(const Str& key, int32_t record) {
  const KeySought found = seek_key(key);
  if (found == KeySought::failed) return EntrySought::failed;
  if (found == KeySought::after) return EntrySought::no_such_key;
  // Equal keys are in ascending record order, so the first greater record ends the search (a
  // step onto a record that does not rise is damage, which the step reports).
  for (;;) {
    const int32_t here = entry_record();
    if (here == record) return EntrySought::found;
    if (here > record) return EntrySought::no_such_record;
    const Skipped skipped = skip_entries(1);
    if (skipped.failed()) return EntrySought::failed;
    if (skipped.count() == 0) {
      BlockBuffer* last = path_.last();
      last->current = NtxBlock(last->image).count();
      return EntrySought::no_such_record;
    }
    if (compare_keys(entry_key(), key.ptr(), header_.key_size) != 0) return EntrySought::no_such_record;
  }
}

int16_t TreeWalk::stand_on_items(const std::vector<int16_t>& items) {
  if (begin_operation() != 0) return -1;
  if (items.empty()) return report_damage();  // a path to no entry
  if (reset() != 0) return -1;
  for (size_t level = 0;; ++level) {
    BlockBuffer* last = path_.last();
    const NtxBlock block(last->image);
    const bool on_key = level + 1 == items.size();
    // A child item may name the last child; a key must be one of the block's keys.
    const int32_t most = on_key ? block.count() - 1 : block.count();
    if (block.is_leaf() || items[level] < 0 || items[level] > most) return report_damage();
    last->current = items[level];
    if (on_key) return 0;
    if (descend(Left::cached) != 0) return -1;
  }
}

Skipped TreeWalk::skip_entries(int32_t n) {
  if (begin_operation() != 0) return Skipped::failed_in_place();
  const int32_t direction = n >= 0 ? 1 : -1;
  if (path_.empty() && top_entry() != 0) return Skipped::not_repositioned(n);
  int32_t remaining = n;
  while (remaining != 0) {
    BlockBuffer* last = path_.last();
    // The entry this step leaves: its block stays in memory through the step (on the path, or
    // released to the free blocks, which only a later descent takes back).
    const bool on_entry = last->current < NtxBlock(last->image).count();
    const uint8_t* left_key = on_entry ? entry_key() : nullptr;
    const int32_t left_record = on_entry ? entry_record() : 0;
    if (NtxBlock(last->image).is_leaf()) {
      if (move_within(*last, direction) == 0) {
        // Climb to the branch key that comes next in this direction.
        for (;;) {
          if (path_.first() == path_.last()) {
            const int16_t ends = n > 0 ? bottom_entry() : top_entry();
            return ends != 0 ? Skipped::not_repositioned(n) : Skipped::moved(n - remaining);
          }
          if (pop() != 0) return Skipped::failed_in_place();
          last = path_.last();
          if (direction > 0) {
            if (last->current < NtxBlock(last->image).count()) break;
          } else if (last->current != 0) {
            --last->current;
            break;
          }
        }
      }
    } else if (direction > 0) {
      // From a branch key to the first key of the subtree after it.
      ++last->current;
      int16_t result;
      while ((result = descend(Left::released)) == 0) {
      }
      if (result < 0) return Skipped::not_repositioned(n);
      if (in_empty_leaf()) {
        const int16_t left = leave_empty_leaf(direction);
        if (left < 0) return Skipped::failed_in_place();
        if (left > 0)
          return bottom_entry() != 0 ? Skipped::not_repositioned(n) : Skipped::moved(n - remaining);
      }
      ask_for_next_leaf(direction);
    } else {
      // From a branch key to the last key of the subtree before it.
      int16_t result;
      while ((result = descend(Left::released)) == 0) {
        last = path_.last();
        last->current = NtxBlock(last->image).count();
      }
      if (result < 0) return Skipped::not_repositioned(n);
      if (last->current > 0) --last->current;
      if (in_empty_leaf()) {
        const int16_t left = leave_empty_leaf(direction);
        if (left < 0) return Skipped::failed_in_place();
        if (left > 0) return top_entry() != 0 ? Skipped::not_repositioned(n) : Skipped::moved(n - remaining);
      }
      ask_for_next_leaf(direction);
    }
    // Keys come in order: each one at or above the one before it (at or below going back), and
    // equal keys in rising record numbers. Anything else is a damaged tree.
    if (left_key != nullptr && !in_order(left_key, left_record, direction)) {
      report_damage();
      return Skipped::not_repositioned(n);
    }
    remaining -= direction;
  }
  return Skipped::moved(n);
}

int32_t TreeWalk::next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) {
  if (most <= 0 || begin_operation() != 0) return 0;
  int32_t written = 0;
  while (written < most) {
    BlockBuffer* last = path_.last();
    if (last != nullptr && NtxBlock(last->image).is_leaf()) {
      // The step of skip_entries within a leaf: onto the neighbouring key, which must follow
      // the key left in order.
      const NtxBlock leaf(last->image);
      const int32_t count = leaf.count();
      while (written < most && last->current < count &&
             (direction > 0 ? last->current + 1 < count : last->current > 0)) {
        const uint8_t* left_key = leaf.key(last->current);
        const int32_t left_record = leaf.record(last->current);
        last->current = static_cast<int16_t>(last->current + direction);
        if (!in_order(left_key, left_record, direction)) {
          report_damage();
          return written;
        }
        const int32_t record = leaf.record(last->current);
        records[written++] = record;
        if (!names_table_record(record, highest_record)) return written;
      }
      if (written == most) break;
    }
    // Out of a leaf, or from a branch key: the climbs and descents are skip_entries' own.
    if (skip_entries(direction) != Skipped::moved(direction) || context_->error_code != 0) break;
    const int32_t record = entry_record();
    records[written++] = record;
    if (!names_table_record(record, highest_record)) break;
  }
  return written;
}

bool TreeWalk::in_order(const uint8_t* left_key, int32_t left_record, int32_t direction) const {
  return ntx_entries_in_order(left_key, left_record, entry_key(), entry_record(), header_.key_size,
                              direction);
}

void TreeWalk::ask_for_next_leaf(int32_t direction) const {
  const BlockBuffer* leaf = path_.last();
  const BlockBuffer* parent = path_.prev(leaf);
  if (parent == nullptr) return;
  const NtxBlock branch(parent->image);
  const int32_t item = parent->current + direction;
  if (item >= 0 && item <= branch.count()) file_.prefetch(branch.child(item), ntx_block_size);
}

int32_t TreeWalk::records_ahead(int32_t direction, int32_t* records, int32_t most) const {
  const BlockBuffer* last = path_.last();
  if (last == nullptr) return 0;
  const NtxBlock block(last->image);
  const int32_t count = block.count();
  const int32_t current = last->current;
  if (!block.is_leaf() || current >= count) return 0;
  const bool just_entered = direction > 0 ? current == 0 : current == count - 1;
  int32_t told = 0;
  for (int32_t step = just_entered ? 1 : most; step <= most; ++step) {
    const int32_t item = current + direction * step;
    if (item < 0 || item >= count) {
      // Right after the leaf comes the branch key above it, when there is one.
      const BlockBuffer* parent = path_.prev(last);
      if (parent == nullptr || (item != count && item != -1)) break;
      const NtxBlock branch(parent->image);
      const int32_t key_item = direction > 0 ? parent->current : parent->current - 1;
      if (key_item >= 0 && key_item < branch.count()) records[told++] = branch.record(key_item);
      break;
    }
    records[told++] = block.record(item);
  }
  return told;
}

int16_t TreeWalk::past_last() const {
  const BlockBuffer* last = path_.last();
  if (last == nullptr) return 1;
  return last->current >= NtxBlock(last->image).count() ? 1 : 0;
}

int32_t TreeWalk::entry_record() const {
  const BlockBuffer* last = path_.last();
  if (last == nullptr) return -2;
  return NtxBlock(last->image).record(last->current);
}

}  // namespace vx
