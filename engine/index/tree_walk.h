// The walk of an NTX B-tree: it positions on the first or last entry, on the first entry at
// or after a search key, or on the entry of a key and record number, moves n entries in key
// order, and tells the record number of the current entry.
//
// The walk keeps the blocks from the root to its current block (`path`, root first) and the
// blocks it has let go of (`free_blocks`, most recently released last). The current entry is
// the item at `current` in the last block of the path: a key of a leaf, or a key of a branch
// (branch keys are entries too). The walk stands past its last entry when that `current`
// equals the block's count; an empty path means it has not been positioned.
//
// Re-use: a reset releases the path from the bottom up, so the root is the first buffer that
// the next descent takes back. A descent re-uses that buffer without reading when it holds the
// very block wanted; at the first block that differs, the released buffers that are left go to
// the block cache, where a later descent finds them again (a block that must make room there
// goes back to the pool). So a search reads at most one block per level and none that the
// previous path shares with it from the root down; moving within a leaf reads nothing. The
// steps of a walk (`skip_entries`) give the blocks they leave behind straight back to the pool:
// a walk seldom comes back to them, and keeping every leaf it passes would fill the cache with
// blocks that no search asked for, each in fresh memory. Everything cached is dropped whenever
// the file may have changed (a new version, a close).
//
// Damage: the walk's checks are those of walk_checks.h. A block is checked once, when it is read
// (`check_ntx_block`), and so is the root offset. A descent that would go deeper than any valid
// tree, or into a block already on the path, is damage too, and so is a leaf at another depth
// than the first leaf reached (or a branch at or below it), and a step of a walk onto a key
// below the one it left (or an equal key without a higher record number). A leaf without keys below the root
// holds no entry: the walk steps over it. Damage is reported as an unusable block (-70 with the file name)
// and the operation returns -1; the path then holds only the checked blocks above the damaged one.
//
// Before it touches a block every operation (except `past_last` and `entry_record`) refuses
// while the context holds an error and asks its owner to bring the tree up to date
// (`lock_index`), which may drop every cached block.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/disk_file.h"
#include "engine/base/engine_list.h"
#include "engine/base/error.h"
#include "engine/base/mem_pool.h"
#include "engine/base/str.h"
#include "engine/index/block_buffer.h"
#include "engine/index/block_cache.h"
#include "engine/index/ntx_format.h"
#include "engine/index/walk_checks.h"

namespace vx {

// Blocks an index keeps in memory besides its path: at most 16 MB, which holds every branch
// block of an index of a million entries with 30-character keys and much of its leaves.
inline constexpr int32_t block_cache_capacity = 16384;

// What seek_key found. The values are those the index interface gives (`res_after` is 2).
enum class KeySought : int16_t { failed = -1, equal = 0, after = res_after };

// What seek_entry found, with the values the index interface gives: note that 2 here is "the
// key is not there", not res_after.
enum class EntrySought : int16_t { failed = -1, found = 0, no_such_record = 1, no_such_key = 2 };

// What skip_entries did. The index interface gives one number for it (`code`): the entries
// moved (negative going back), -1 when the walk failed without moving on (a block could not be
// released, the context holds an error), or -n when it could not be positioned again after a
// skip of n, so that a failed skip back reads as a count forward. Callers here ask failed().
class Skipped {
 public:
  static Skipped moved(int32_t count) { return Skipped(count, false); }
  static Skipped failed_in_place() { return Skipped(-1, true); }
  static Skipped not_repositioned(int32_t asked) {
    return Skipped(asked == INT32_MIN ? INT32_MAX : -asked, true);
  }

  bool failed() const { return failed_; }
  // The entries moved, negative going back; 0 after a failure.
  int32_t count() const { return failed_ ? 0 : code_; }
  int32_t code() const { return code_; }
  bool operator==(const Skipped&) const = default;

 private:
  Skipped(int32_t code, bool failed) : code_(code), failed_(failed) {}
  int32_t code_;
  bool failed_;
};

class TreeWalk {
 public:
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // The index file, under the name it was opened by.
  const DiskFile& file() const { return file_; }

  // Positions on the first entry (past the last entry when the index is empty): 0 or -1.
  int16_t top_entry();
  // Positions on the last entry (past the last entry when the index is empty): 0 or -1.
  int16_t bottom_entry();
  // Positions on the first entry whose first key.len() bytes are at or above the key: equal,
  // or after when the entry is greater or there is none (then past_last() tells).
  KeySought seek_key(const Str& key);
  // Positions on the entry with this key (compared over the key size) and record number; when
  // the key is there but not that record, the walk stands among or after the key's entries.
  EntrySought seek_entry(const Str& key, int32_t record);
  // Moves n entries (back for n < 0).
  Skipped skip_entries(int32_t n);
  // Moves up to `most` entries in `direction` as that many skip_entries(direction) would, with
  // the same checks, writing the record number of each entry it comes to; stops early at either
  // end, on damage (reported), and after writing a record outside 1 .. highest_record. The
  // number written. Steps within a leaf take no call each.
  int32_t next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most);
  // The records of the next entries in `direction` within the current leaf and of the branch
  // key that follows it, for reading ahead: all within `most` steps when the walk has just
  // come into the leaf, else only the one `most` steps ahead, which the last step brought
  // within reach. None in a branch (the next step goes down into a leaf not yet read).
  // Writes at most `most`; returns how many.
  int32_t records_ahead(int32_t direction, int32_t* records, int32_t most) const;
  // Positions on the entry that a path of items names: from the root down, the item current in
  // each branch, the last one a key of the last branch. The walk then stands as one that had
  // stepped onto that key, its blocks read and checked as every descent's. 0, or -1 on damage
  // (reported: a path through a leaf, or an item the block does not hold) or a failure.
  int16_t stand_on_items(const std::vector<int16_t>& items);
  // 1 when the position is after the last entry (or the walk is not positioned), else 0.
  int16_t past_last() const;
  // The record number of the current entry; -2 when the walk has not been positioned.
  int32_t entry_record() const;

  // Compares a stored key with the first `length` search bytes, as unsigned bytes. A search
  // key longer than the key size never reads past the stored key: when the stored key's
  // bytes equal the search key's first key-size bytes, the longer search key is the greater.
  int compare_keys(const uint8_t* stored, const char* search, uint16_t length) const;
  // The key of the current entry (key size bytes); the walk must stand on an entry.
  const uint8_t* entry_key() const;

  const NtxHeader& header() const { return header_; }
  // The index file's length when the tree was last brought up to date: children lie inside it.
  int64_t file_length() const { return file_length_; }
  // Blocks read from the file so far, and blocks held in memory besides the path: show what
  // a walk costs.
  uint64_t block_reads() const { return block_reads_; }
  int32_t cached_blocks() const { return cache_.size(); }

  // Makes the tree current before a walk touches it: 0, or nonzero to stop the walk.
  virtual int16_t lock_index() = 0;

 protected:
  explicit TreeWalk(DbContext* context);
  virtual ~TreeWalk();

  // Moves the whole path to the free blocks and gives every free block back to the pool;
  // the walk is unpositioned afterwards.
  void release_blocks();

  DbContext* context_;
  List<BlockBuffer> path_;
  List<BlockBuffer> free_blocks_;
  int16_t header_position_ = 0;
  NtxHeader header_;
  DiskFile file_;
  int64_t file_length_ = 0;  // children must lie inside the file
  MemPool* block_pool_ = nullptr;
  BlockCache cache_{block_cache_capacity};

 private:
  int16_t begin_operation();
  // Searches the block for the first `length` bytes of `search`: 0 or res_after.
  int16_t search_block(BlockBuffer& block, const char* search, uint16_t length);
  // Moves `current` by up to m within the block; the amount moved.
  static int32_t move_within(BlockBuffer& block, int32_t m);
  // What becomes of the released blocks that a descent does not take back.
  enum class Left { cached, released };
  // Appends the block below the current item (the root when the path is empty): 0, 1 when
  // the last block is a leaf, -1 on failure.
  int16_t descend(Left left);
  // Puts a block read or taken back at the end of the path: 0, or -1 when its depth does not
  // fit its kind.
  int16_t arrive(BlockBuffer* buffer);
  // The last block of the path is a leaf below the root with no key.
  bool in_empty_leaf() const;
  // From such a leaf to the branch key next in `direction`: 0 on it, 1 when none is left (the
  // path then holds the root alone), -1 on failure.
  int16_t leave_empty_leaf(int32_t direction);
  // Releases the path and goes down to the first leaf, at its first item: 0 or -1.
  int16_t descend_to_first_leaf();
  // Whether the current entry may follow, in `direction`, the entry of that key and record.
  bool in_order(const uint8_t* left_key, int32_t left_record, int32_t direction) const;
  int16_t root_offset(int64_t& offset);
  BlockBuffer* take_buffer();
  void give_back(BlockBuffer* buffer);
  // Keeps a released buffer in the cache (the one that makes room goes back to the pool), or
  // gives it back to the pool.
  void leave(BlockBuffer* buffer, Left left);
  // A walk that has just come into a leaf will soon want the leaf after it in `direction`:
  // its bytes start loading from the file's map (a hint; nothing is read or checked).
  void ask_for_next_leaf(int32_t direction) const;
  // Moves the last block of the path to the free blocks: 1 when the path was empty, else 0.
  int16_t pop();
  // Releases the path and loads the root: 0 or -1.
  int16_t reset();
  int16_t report_damage();
  uint64_t block_reads_ = 0;
  DescentPath descent_;  // the block numbers of `path_`
  LeafDepth leaf_depth_;
};

}  // namespace vx
