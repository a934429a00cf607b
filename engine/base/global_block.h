// Blocks of global memory, the engine's lowest allocator.
//
// Layout of a block: a header of global_block_header bytes, then the bytes
// handed out. The header holds the block's handle (its entry in a table of
// live blocks), so global_free_block can tell a block it handed out from any
// other address. A block is zero-filled when taken and never moves. Requests
// of 65536 bytes or more are refused, as the engine's 16-bit sizes require.
// Blocks may be taken and freed on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// Bytes in front of each address handed out; keeps that address aligned for
// any object.
inline constexpr std::size_t global_block_header = alignof(std::max_align_t);

// A zero-filled block of size bytes, or nullptr when the high 16 bits of the
// size are set or the system refuses.
void* global_alloc_block(uint32_t size);

// Frees a block that global_alloc_block returned (nullptr is ignored). An
// address that is not a live block ends the program: fatal_error -920
// "memory error".
void global_free_block(void* block);

// Number of blocks taken and not yet freed.
int32_t global_blocks_in_use();

}  // namespace vx
