// Checked blocks kept after the walk has let go of them, so that a later search that comes
// back to one of them finds it in memory instead of reading it again.
//
// The cache holds at most `capacity` buffers; putting one more in hands back the one used
// least recently, for the caller to return to its pool. Every buffer in the cache holds the
// checked image of the block whose number it carries, and no block is in the cache twice (a
// buffer leaves the cache when the walk takes it back onto its path). The cache never decides
// whether its blocks are still current: the walk empties it whenever the file may have changed.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/base/engine_list.h"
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
    // Takes out any one buffer (the least recently used); none when the cache is empty.
    BlockBuffer* take_oldest();

    int32_t size() const { return static_cast<int32_t>(by_block_.size()); }

private:
    int32_t capacity_;
    List<BlockBuffer> recency_;  // least recently used first
    std::unordered_map<int32_t, BlockBuffer*> by_block_;
};

}  // namespace vx
