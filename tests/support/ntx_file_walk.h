// A tree walk over an NTX file with no data file behind it, for tests of the walk and of what
// reads its tree: the header is read once, locking does nothing and is counted.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/index/tree_walk.h"
#include "tests/support/ntx_writer.h"

namespace vx::test {

class FileWalk : public TreeWalk {
 public:
  FileWalk(DbContext& context, const std::string& path) : TreeWalk(&context) {
    file_.set_name(path.c_str());
    if (file_.open() != 0) return;
    uint8_t bytes[ntx_header_bytes] = {};
    StrLen target(reinterpret_cast<char*>(bytes), sizeof bytes);
    file_.read_at(0, target);
    header_ = decode_ntx_header(bytes);
    file_length_ = file_.length();
    block_pool_ =
        acquire_pool(context.block_pool_initial, sizeof(BlockBuffer), context.block_pool_growth, false);
  }
  ~FileWalk() override {
    release_blocks();
    swap_error_code(context_, 0);
    file_.close();
  }

  int16_t lock_index() override {
    ++locks;
    return 0;
  }

  bool on_leaf() const { return NtxBlock(path_.last()->image).is_leaf(); }
  std::string key() const {
    return std::string(reinterpret_cast<const char*>(entry_key()), header_.key_size);
  }
  // What seek_key found, as the index interface gives it.
  int16_t seek(const std::string& text) {
    return static_cast<int16_t>(seek_key(StrLen(text.data(), text.size())));
  }
  // The item current in each block of the path, root first.
  std::vector<int16_t> items() const {
    std::vector<int16_t> items;
    for (const BlockBuffer* block = path_.first(); block != nullptr; block = path_.next(block)) {
      items.push_back(block->current);
    }
    return items;
  }

  std::vector<int32_t> walk_forward() {
    std::vector<int32_t> records;
    if (top_entry() != 0) return records;
    while (!past_last()) {
      records.push_back(entry_record());
      if (skip_entries(1).count() != 1) break;
    }
    return records;
  }
  std::vector<int32_t> walk_backward() {
    std::vector<int32_t> records;
    if (bottom_entry() != 0 || past_last()) return records;
    for (;;) {
      records.push_back(entry_record());
      if (skip_entries(-1).count() != -1) break;
    }
    return records;
  }

  // The same walks in runs of `most` entries at a time.
  std::vector<int32_t> walk_in_runs(int32_t direction, int32_t most, int32_t highest_record = INT32_MAX) {
    std::vector<int32_t> records;
    if ((direction > 0 ? top_entry() : bottom_entry()) != 0 || past_last()) return records;
    records.push_back(entry_record());
    std::vector<int32_t> run(static_cast<size_t>(most));
    for (;;) {
      const int32_t got = next_records(direction, highest_record, run.data(), most);
      records.insert(records.end(), run.begin(), run.begin() + got);
      if (got < most || records.back() > highest_record) break;
    }
    return records;
  }

  int locks = 0;
};

// Entries with keys "K000", "K001", ... and record numbers in a scrambled order.
inline std::vector<NtxEntry> numbered_entries(int count) {
  std::vector<NtxEntry> entries;
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%03d", i);
    entries.push_back({key, (i * 7919) % 100003 + 1});
  }
  return entries;
}

// Blocks of four items for numbered_entries' four-byte keys: a few dozen entries make a tree of
// several levels.
inline NtxLayout four_item_blocks() {
  NtxLayout layout;
  layout.key_size = 4;
  layout.max_items = 4;
  return layout;
}

// The shapes of tree every walk is tried on: empty, a single leaf, a full root, one key past it,
// deeper trees of small and larger blocks, half-full blocks, items stored in reverse order, and
// a full tree of three levels (124 entries in four-item blocks). Keys as numbered_entries makes them.
struct TreeShape {
  int entries;
  uint16_t max_items;
  uint16_t fill;
  bool reversed_items;

  NtxLayout layout() const {
    NtxLayout made;
    made.key_size = 4;
    made.max_items = max_items;
    made.fill = fill;
    made.reverse_item_order = reversed_items;
    return made;
  }
};
inline const std::vector<TreeShape> tree_shapes = {
    {0, 0, 0, false},   {1, 0, 0, false},  {4, 4, 4, false},    {5, 4, 4, false},   {24, 4, 4, true},
    {100, 4, 2, false}, {500, 0, 0, true}, {1000, 6, 3, false}, {124, 4, 4, false},
};

inline std::vector<int32_t> records_of(const std::vector<NtxEntry>& entries) {
  std::vector<int32_t> records;
  for (const NtxEntry& entry : entries) records.push_back(entry.record);
  return records;
}

inline const uint8_t* bytes_of(const std::string& image) {
  return reinterpret_cast<const uint8_t*>(image.data());
}

// Where item `item` of the block at `block` lies in an index image.
inline size_t slot_offset(const std::string& image, size_t block, int item) {
  return block + read_u16_le(bytes_of(image) + block + 2 + 2 * static_cast<size_t>(item));
}

}  // namespace vx::test
