#include "engine/index/block_cache.h"

namespace vx {

BlockBuffer* BlockCache::take(int32_t block_number) {
    const auto found = by_block_.find(block_number);
    if (found == by_block_.end()) return nullptr;
    BlockBuffer* buffer = found->second;
    by_block_.erase(found);
    recency_.remove(buffer);
    return buffer;
}

BlockBuffer* BlockCache::put(BlockBuffer* buffer) {
    if (capacity_ <= 0) return buffer;
    BlockBuffer* evicted = size() >= capacity_ ? take_oldest() : nullptr;
    by_block_.emplace(buffer->block_number, buffer);
    recency_.add(buffer);
    return evicted;
}

BlockBuffer* BlockCache::take_oldest() {
    BlockBuffer* oldest = recency_.first();
    if (oldest == nullptr) return nullptr;
    by_block_.erase(oldest->block_number);
    recency_.remove(oldest);
    return oldest;
}

}  // namespace vx
