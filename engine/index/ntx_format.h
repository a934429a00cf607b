// The Clipper NTX index file as this engine reads it.
//
// All numbers are little-endian. The file is a sequence of 1024-byte blocks; block offsets are
// byte offsets from the start of the file and always multiples of 1024.
//
// Header (block 0):
//   0  u16  signature      6 or 262
//   2  u16  version        change counter, bumped by every program that changes the file
//   4  u32  root           file offset of the root block
//   8  u32  next free      offset of the next block to allocate (only writers use it)
// Block offsets are 32-bit unsigned: an index file is at most 4 GiB (`ntx_max_file_length`).
//  12  u16  item size      key size + 8
//  14  u16  key size       1 to 338
//  16  u16  key decimals   decimals used when a number becomes a key
//  18  u16  maximum items  2 x half: the number of item slots in a block
//  20  u16  half           above 0
//  22  256  key expression the expression text, padded with NULs
//  278 u8   unique flag    not read
//
// Tree block:
//   0                u16  count: keys in the block
//   2 + 2 i          u16  slot offset of item i (i = 0 .. maximum items), in key order
//   at slot offset:  u32  child: file offset of the block holding the keys before key i (0 in a leaf)
//                    u32  record number of key i
//                    key size bytes: key i
//
// A leaf is a block whose item 0 has child 0. A branch with count keys uses count + 1 items:
// item count carries only the child that holds the keys after the last one. Every key is an
// entry, a branch key too: in key order it comes after the subtree of its own child and before
// the subtree of the next item's child. Keys compare as unsigned bytes; equal keys are ordered
// by ascending record number.
//
// Nothing read from a file is trusted: `check_ntx_header` and `check_ntx_block` decide whether
// the header and a block may be used; only after a block has passed do the accessors of
// `NtxBlock` read it, and then every offset they follow is known to lie inside the block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/little_endian.h"

namespace vx {

inline constexpr int32_t ntx_block_size = 1024;
// The two signatures an index file may carry; the layout that follows is the same for both, and
// any other signature is not an index this engine reads.
inline constexpr uint16_t ntx_signature = 6;
inline constexpr uint16_t ntx_signature_later = 262;
inline constexpr uint16_t ntx_max_key_size = 338;
inline constexpr int32_t ntx_header_bytes = 22;       // the fields before the expression
inline constexpr int32_t ntx_expression_bytes = 256;  // the expression text that follows them
inline constexpr int32_t ntx_item_overhead = 8;       // child and record number before each key
// No valid tree is deeper than this: even with the smallest fill a B-tree of 2^31 bytes of
// blocks has fewer than 24 levels. A longer descent can only come from a damaged file.
inline constexpr int32_t ntx_max_depth = 32;
// The longest file whose blocks 32-bit offsets can all reach.
inline constexpr int64_t ntx_max_file_length = int64_t{1} << 32;

// The decoded fixed fields of the header.
struct NtxHeader {
  uint16_t signature = 0;
  int16_t version = 0;
  int64_t root = 0;  // -1 while unknown
  int64_t next_free = 0;
  uint16_t item_size = 0;
  uint16_t key_size = 0;
  uint16_t key_decimals = 0;
  uint16_t max_items = 0;
  uint16_t half = 0;
};

// Decodes the first `ntx_header_bytes` bytes of the file.
NtxHeader decode_ntx_header(const uint8_t* bytes);

// The checks a header must pass before the file is treated as an index: signature 6 or 262,
// key size 1 to 338, item size = key size + 8, maximum items = 2 x half, half above 0.
bool check_ntx_header(const NtxHeader& header);

// Whether a block at `offset` may be read: a multiple of 1024, not the header block, and wholly
// inside a file of `file_length` bytes. Every root and child offset is checked by this alone.
bool block_inside_file(int64_t offset, int64_t file_length);

// Whether a block image may be walked. `file_length` bounds the children of a branch.
// Checked: the count against the maximum items; the slots of items 0 to count (a position past
// the last key of a leaf still names item count) lie inside the block, and so does each whole
// item; in a branch, every child is a multiple of 1024, not the header block,
// and lies wholly inside the file.
bool check_ntx_block(const uint8_t* image, const NtxHeader& header, int64_t file_length);

// Read access to a block image that has passed `check_ntx_block`.
class NtxBlock {
 public:
  explicit NtxBlock(const uint8_t* image) : image_(image) {}

  int16_t count() const { return static_cast<int16_t>(read_u16_le(image_)); }
  bool is_leaf() const { return child(0) == 0; }
  int64_t child(int32_t item) const { return read_u32_le(slot(item)); }
  int32_t record(int32_t item) const { return static_cast<int32_t>(read_u32_le(slot(item) + 4)); }
  const uint8_t* key(int32_t item) const { return slot(item) + ntx_item_overhead; }

 private:
  const uint8_t* slot(int32_t item) const {
    return image_ + read_u16_le(image_ + 2 + 2 * static_cast<size_t>(item));
  }

  const uint8_t* image_;
};

// Compares two keys of n bytes as unsigned bytes: negative, 0 or positive. Most keys that a walk
// or a search compares differ within their first eight bytes: read as big-endian words, those
// bytes compare in one step.
inline int compare_ntx_keys(const uint8_t* left, const uint8_t* right, size_t n) {
  if (n >= 8) {
    uint64_t left_word;
    uint64_t right_word;
    std::memcpy(&left_word, left, 8);
    std::memcpy(&right_word, right, 8);
    if (left_word != right_word) {
      if constexpr (std::endian::native == std::endian::little) {
        left_word = __builtin_bswap64(left_word);
        right_word = __builtin_bswap64(right_word);
      }
      return left_word < right_word ? -1 : 1;
    }
  }
  return std::memcmp(left, right, n);
}

// Whether an entry may follow another in a walk in `direction` (1 forward, -1 back): keys come
// at or above the key before (at or below going back), and equal keys in rising record numbers.
inline bool ntx_entries_in_order(const uint8_t* left_key, int32_t left_record, const uint8_t* key,
                                 int32_t record, uint16_t key_size, int32_t direction) {
  const int order = compare_ntx_keys(key, left_key, key_size);
  if (order != 0) return (order > 0) == (direction > 0);
  return direction > 0 ? record > left_record : record < left_record;
}

}  // namespace vx
