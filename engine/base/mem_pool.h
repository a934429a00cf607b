// Pools of equal-sized units, carved from global blocks.
//
// Pools are shared: unless a caller asks for an exclusive pool, acquiring a
// pool of a unit size that a live pool of the same thread already has returns
// that pool with one more reference. A pool is used on the thread that acquired
// it and released there, so a context and its objects may live on a thread of
// their own beside another thread's: only the registry of pools is shared, under
// a lock, never a pool. A pool grows block by block: its first block holds
// initial_count units, each later one growth_count. Units go back to the pool's
// free list (most recent first out); memory goes back to the system only when
// the last reference is released. Units of a fresh block are handed out from
// the highest address down.
//
// Invariants: references >= 1 while the pool is live; every unit of the pool
// is either handed out or on free_units; a free unit begins with the ListLink
// that keeps it on free_units. Pool records are carved ten at a time from one
// global block and are never given back to the system; released records wait
// on a spare list.
#pragma once

#include <cstdint>
#include <thread>

#include "engine/base/engine_list.h"

namespace vx {

struct MemPool : ListLink {   // the link chains the live (or spare) pools
  List<ListLink> blocks;      // global blocks owned by the pool
  List<ListLink> free_units;  // units not handed out
  int16_t initial_count = 0;  // units in the first block
  uint16_t unit_size = 0;     // bytes asked for per unit
  int16_t growth_count = 0;   // units in each later block
  int16_t references = 0;
  std::thread::id owner{};    // the thread that acquired it
};

// A pool of units of unit_size bytes, or nullptr when memory runs out.
MemPool* acquire_pool(int16_t initial_count, uint16_t unit_size, int16_t growth_count, bool exclusive);

// A unit (aligned for any object, not cleared), or nullptr when a new block
// cannot be had; the caller reports -920.
void* take_unit(MemPool* pool);

// A unit of the pool that `slot` holds, for owners that keep their pool in a slot: a slot that
// holds none yet gets a shared pool of per_block units a block first. nullptr when memory runs
// out; the caller reports -920.
void* take_slot_unit(MemPool*& slot, int16_t per_block, uint16_t unit_size);

// Gives a unit of this pool back.
void give_unit(MemPool* pool, void* unit);

// Drops one reference; the last one frees the pool's memory. nullptr is ignored.
void release_pool(MemPool* pool);

}  // namespace vx
