// The in-memory copy of one index block.
//
// A buffer is a unit of its index's block pool and is, at any time, in exactly one of three
// places: the tag's path, the tag's free blocks, or the pool. A buffer on the path or among
// the free blocks always holds an image that has passed `check_ntx_block` for the block whose
// number it carries; a buffer whose image could not be read or checked goes straight back to
// the pool, so no walk ever steps through an unchecked block.
#pragma once

#include <cstdint>

#include "engine/base/engine_list.h"
#include "engine/index/ntx_format.h"

namespace vx {

// Block numbers count the file in 512-byte units rather than in blocks, so an NTX block (1024
// bytes, always at a multiple of 1024) has an even number; the block cache is keyed by them.
inline constexpr int32_t block_number_unit = 512;

// The number of the block at a file offset.
inline int32_t block_number_of(int64_t offset) { return static_cast<int32_t>(offset / block_number_unit); }

struct BlockBuffer : ListLink {
  int32_t block_number = -1;  // block_number_of(the block's file offset)
  int16_t current = 0;        // the current item slot in this block
  uint8_t image[ntx_block_size];
};

}  // namespace vx
