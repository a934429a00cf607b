#include "engine/index/block_cache.h"

namespace vx {

BlockBuffer* BlockCache::take(int32_t block_number) {
    if (slots_.empty()) return nullptr;
    BlockBuffer*& slot = slots_[slot_of(block_number)];
    BlockBuffer* buffer = slot;
    if (buffer == nullptr || buffer->block_number != block_number) return nullptr;
    slot = nullptr;
    --size_;
    return buffer;
}

BlockBuffer* BlockCache::put(BlockBuffer* buffer) {
    if (capacity_ <= 0) return buffer;
    if (slots_.empty()) slots_.assign(static_cast<size_t>(capacity_), nullptr);
    BlockBuffer*& slot = slots_[slot_of(buffer->block_number)];
    BlockBuffer* evicted = slot;
    slot = buffer;
    if (evicted == nullptr) ++size_;
    return evicted;
}

BlockBuffer* BlockCache::take_any() {
    while (size_ > 0) {
        BlockBuffer*& slot = slots_[scan_];
        scan_ = (scan_ + 1) % slots_.size();
        if (slot != nullptr) {
            BlockBuffer* buffer = slot;
            slot = nullptr;
            --size_;
            return buffer;
        }
    }
    return nullptr;
}

}  // namespace vx
