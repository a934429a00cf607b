#include "engine/base/mem_pool.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>

#include "engine/base/global_block.h"

namespace vx {

namespace {

constexpr int pool_records_per_chunk = 10;
constexpr std::size_t unit_alignment = alignof(std::max_align_t);

// A block of pool records: its link (in the list of chunks) and ten records.
struct PoolChunk : ListLink {
  MemPool records[pool_records_per_chunk];
};

// Pool bookkeeping is shared by every context, on every thread, under its lock.
// Never destroyed, so that objects with static lifetime can release their pools
// at exit.
struct PoolRegistry {
  std::mutex lock;
  List<MemPool> live;
  List<MemPool> spare;
  List<PoolChunk> chunks;  // kept until the program ends
};

PoolRegistry& registry() {
  static auto* pools = new PoolRegistry;
  return *pools;
}

// Bytes between two units of a block: room for the free-list link, aligned
// for any object.
std::size_t unit_stride(uint16_t unit_size) {
  const std::size_t bytes = std::max<std::size_t>(unit_size, sizeof(ListLink));
  return (bytes + unit_alignment - 1) / unit_alignment * unit_alignment;
}

// Offset of the first unit behind the block's own link.
constexpr std::size_t block_header =
    (sizeof(ListLink) + unit_alignment - 1) / unit_alignment * unit_alignment;

bool add_spare_chunk(PoolRegistry& pools) {
  void* memory = global_alloc_block(sizeof(PoolChunk));
  if (memory == nullptr) return false;
  auto* chunk = new (memory) PoolChunk;
  pools.chunks.add(chunk);
  for (MemPool& record : chunk->records) pools.spare.add(&record);
  return true;
}

}  // namespace

MemPool* acquire_pool(int16_t initial_count, uint16_t unit_size, int16_t growth_count, bool exclusive) {
  PoolRegistry& pools = registry();
  const std::thread::id thread = std::this_thread::get_id();
  const std::lock_guard<std::mutex> locked(pools.lock);
  if (!exclusive) {
    for (MemPool* pool = pools.live.first(); pool != nullptr; pool = pools.live.next(pool)) {
      if (pool->unit_size != unit_size || pool->owner != thread) continue;
      pool->initial_count = std::max(pool->initial_count, initial_count);
      pool->growth_count = std::max(pool->growth_count, growth_count);
      ++pool->references;
      return pool;
    }
  }
  if (pools.spare.empty() && !add_spare_chunk(pools)) return nullptr;
  MemPool* pool = pools.spare.remove_last();
  pools.live.add(pool);
  pool->initial_count = initial_count;
  pool->unit_size = unit_size;
  pool->growth_count = growth_count;
  pool->references = 1;
  pool->owner = thread;
  return pool;
}

void* take_unit(MemPool* pool) {
  if (pool->free_units.empty()) {
    const int16_t wanted = pool->blocks.empty() ? pool->initial_count : pool->growth_count;
    const std::size_t count = static_cast<std::size_t>(std::max<int16_t>(wanted, 1));
    const std::size_t stride = unit_stride(pool->unit_size);
    const std::size_t bytes = block_header + count * stride;
    if (bytes > UINT16_MAX) return nullptr;
    char* block = static_cast<char*>(global_alloc_block(static_cast<uint32_t>(bytes)));
    if (block == nullptr) return nullptr;
    pool->blocks.add(new (block) ListLink);
    // In address order, so the last one added (the highest) goes out first.
    for (std::size_t i = 0; i < count; ++i)
      pool->free_units.add(new (block + block_header + i * stride) ListLink);
  }
  return pool->free_units.remove_last();
}

void* take_slot_unit(MemPool*& slot, int16_t per_block, uint16_t unit_size) {
  if (slot == nullptr) slot = acquire_pool(per_block, unit_size, per_block, false);
  return slot != nullptr ? take_unit(slot) : nullptr;
}

void give_unit(MemPool* pool, void* unit) { pool->free_units.add(new (unit) ListLink); }

void release_pool(MemPool* pool) {
  if (pool == nullptr || pool->references <= 0) return;  // absent, or already back on the spare list
  if (--pool->references > 0) return;
  // The free units live inside the blocks: unlink them before the blocks go.
  while (pool->free_units.remove_last() != nullptr) {
  }
  while (ListLink* block = pool->blocks.remove_last()) global_free_block(block);
  PoolRegistry& pools = registry();
  const std::lock_guard<std::mutex> locked(pools.lock);
  pools.live.remove(pool);
  pools.spare.add(pool);
}

}  // namespace vx
