// Checked blocks kept after the walk has let go of them, so that a later search that comes
// back to one of them finds it in memory instead of reading it again.
//
// The cache is direct-mapped: a block can only live in the slot that its number selects, so
// finding, keeping and dropping a block are single steps, with no allocation after the first.
// Keeping a block whose slot is taken hands back the block that was there, for the caller to
// return to its pool. Every buffer in the cache holds the checked image of the block whose
// number it carries, and no block is in the cache twice (a buffer leaves the cache when the walk
// takes it back onto its path). The cache never decides whether its blocks are still current:
// the walk empties it whenever the file may have changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/index/block_buffer.h"

namespace vx {

class BlockCache {
 public:
  explicit BlockCache(int32_t capacity) : capacity_(capacity) {}
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // The buffer that holds the block, taken out of the cache; none when it is not there.
  BlockBuffer* take(int32_t block_number);
  // Keeps the buffer; returns the buffer that had to make room for it, or none.
  BlockBuffer* put(BlockBuffer* buffer);
  // Takes out any one buffer; none when the cache is empty.
  BlockBuffer* take_any();

  int32_t size() const { return size_; }

 private:
  // Block numbers of NTX blocks are even (block_number_unit is half a block): halve them first.
  static constexpr uint32_t units_per_block = ntx_block_size / block_number_unit;
  size_t slot_of(int32_t block_number) const {
    return static_cast<size_t>(static_cast<uint32_t>(block_number) / units_per_block) % slots_.size();
  }

  // The block number is kept beside the buffer, so that a miss does not touch the buffer.
  struct Slot {
    int32_t block_number = -1;
    BlockBuffer* buffer = nullptr;
  };

  int32_t capacity_;
  std::vector<Slot> slots_;  // made at the first put
  int32_t size_ = 0;
  size_t scan_ = 0;  // where take_any looks next
};

}  // namespace vx
