/*
 * Keeps buffers in slots chosen by block number, with `size_` counting the filled ones.
 */
#include "engine/index/block_cache.h"

namespace vx {

BlockBuffer* BlockCache::take(int32_t block_number) {
  if (slots_.empty()) return nullptr;
  Slot& slot = slots_[slot_of(block_number)];
  if (slot.buffer == nullptr || slot.block_number != block_number) return nullptr;
  BlockBuffer* buffer = slot.buffer;
  slot = Slot{};
  --size_;
  return buffer;
}

BlockBuffer* BlockCache::put(BlockBuffer* buffer) {
  // Without capacity the buffer itself comes back, as if evicted at once.
  if (capacity_ <= 0) return buffer;
  if (slots_.empty()) slots_.assign(static_cast<size_t>(capacity_), Slot{});
  Slot& slot = slots_[slot_of(buffer->block_number)];
  BlockBuffer* evicted = slot.buffer;
  slot = Slot{buffer->block_number, buffer};
  if (evicted == nullptr) ++size_;
  return evicted;
}

BlockBuffer* BlockCache::take_any() {
  // A positive size means some slot is filled, so the scan ends and the modulo never divides by
  // zero.
  while (size_ > 0) {
    Slot& slot = slots_[scan_];
    scan_ = (scan_ + 1) % slots_.size();
    if (slot.buffer != nullptr) {
      BlockBuffer* buffer = slot.buffer;
      slot = Slot{};
      --size_;
      return buffer;
    }
  }
  return nullptr;
}

}  // namespace vx
