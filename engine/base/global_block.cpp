#include "engine/base/global_block.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "engine/base/error.h"

namespace vx {

namespace {

// The header in front of each block: its handle, one more than its index in
// the table of live blocks.
struct BlockHeader {
  uint32_t handle;
};
static_assert(sizeof(BlockHeader) <= global_block_header);

// Live blocks by handle - 1; freed handles are reused first. Shared by every
// thread, under table_lock. Never destroyed, so that objects with static
// lifetime can free their blocks at exit.
std::vector<void*>& live_blocks() {
  static auto* blocks = new std::vector<void*>;
  return *blocks;
}
std::vector<uint32_t>& free_handles() {
  static auto* handles = new std::vector<uint32_t>;
  return *handles;
}
int32_t blocks_in_use = 0;
std::mutex& table_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace

void* global_alloc_block(uint32_t size) {
  if ((size >> 16) != 0) return nullptr;
  void* base = std::calloc(1, global_block_header + size);
  if (base == nullptr) return nullptr;
  uint32_t handle;
  const std::lock_guard<std::mutex> locked(table_lock());
  std::vector<void*>& blocks = live_blocks();
  std::vector<uint32_t>& handles = free_handles();
  if (handles.empty()) {
    // Room for one more live block, and a free handle for each, so that
    // freeing never allocates.
    try {
      if (blocks.size() == blocks.capacity()) blocks.reserve(blocks.size() * 2 + 16);
      handles.reserve(blocks.capacity());
    } catch (const std::bad_alloc&) {
      std::free(base);
      return nullptr;
    }
    blocks.push_back(base);
    handle = static_cast<uint32_t>(blocks.size());
  } else {
    handle = handles.back();
    handles.pop_back();
    blocks[handle - 1] = base;
  }
  static_cast<BlockHeader*>(base)->handle = handle;
  ++blocks_in_use;
  return static_cast<char*>(base) + global_block_header;
}

void global_free_block(void* block) {
  if (block == nullptr) return;
  void* base = static_cast<char*>(block) - global_block_header;
  uint32_t handle;
  std::memcpy(&handle, base, sizeof handle);
  std::unique_lock<std::mutex> locked(table_lock());
  if (handle == 0 || handle > live_blocks().size() || live_blocks()[handle - 1] != base) {
    locked.unlock();
    fatal_error(err_out_of_memory, "memory error");
  }
  live_blocks()[handle - 1] = nullptr;
  free_handles().push_back(handle);
  --blocks_in_use;
  std::free(base);
}

int32_t global_blocks_in_use() {
  const std::lock_guard<std::mutex> locked(table_lock());
  return blocks_in_use;
}

}  // namespace vx
