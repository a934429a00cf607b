#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/global_block.h"
#include "engine/base/mem_pool.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

using test::MessageRecorder;
using test::ProgramEnded;

int32_t block_count(const MemPool* pool) {
  int32_t count = 0;
  for (ListLink* block = pool->blocks.first(); block != nullptr; block = pool->blocks.next(block)) ++count;
  return count;
}

TEST(GlobalBlock, IsZeroFilledAlignedAndFreedAgain) {
  const int32_t before = global_blocks_in_use();
  auto* block = static_cast<unsigned char*>(global_alloc_block(1000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(global_blocks_in_use(), before + 1);
  global_free_block(block);
  EXPECT_EQ(global_blocks_in_use(), before);
  global_free_block(nullptr);
  EXPECT_EQ(global_blocks_in_use(), before);
}

TEST(GlobalBlock, RefusesSizesBeyondSixteenBits) {
  void* largest = global_alloc_block(65535);
  EXPECT_NE(largest, nullptr);
  global_free_block(largest);
  EXPECT_EQ(global_alloc_block(65536), nullptr);
  EXPECT_EQ(global_alloc_block(0x7fffffff), nullptr);
}

TEST(GlobalBlock, FreeingAnAddressItDidNotHandOutEndsTheProgram) {
  MessageRecorder recorder;
  alignas(std::max_align_t) unsigned char not_a_block[64] = {};
  std::memset(not_a_block, 0xab, 32);
  EXPECT_THROW(global_free_block(not_a_block + global_block_header), ProgramEnded);
  EXPECT_EQ(recorder.end_text(), "Error #-920, Out of Memory, memory error ");
}

TEST(MemPool, SharesPoolsByUnitSizeUnlessExclusive) {
  MemPool* first = acquire_pool(4, 200, 2, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->references, 1);
  MemPool* second = acquire_pool(6, 200, 1, false);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(first->initial_count, 6);  // raised to the larger request
  EXPECT_EQ(first->growth_count, 2);   // kept: the earlier request was larger
  MemPool* own = acquire_pool(4, 200, 2, true);
  EXPECT_NE(own, first);
  EXPECT_EQ(own->references, 1);
  MemPool* other_size = acquire_pool(4, 208, 2, false);
  EXPECT_NE(other_size, first);
  release_pool(other_size);
  release_pool(own);
  release_pool(first);
  release_pool(first);
}

// A pool's free list has no lock: objects on another thread must never take units of it.
TEST(MemPool, SharesNoPoolWithAnotherThread) {
  MemPool* here = acquire_pool(4, 200, 2, false);
  MemPool* there = nullptr;
  MemPool* there_again = nullptr;
  std::thread([&] {
    there = acquire_pool(4, 200, 2, false);
    there_again = acquire_pool(4, 200, 2, false);
    release_pool(there_again);
    release_pool(there);
  }).join();
  EXPECT_NE(there, here);
  EXPECT_EQ(there_again, there);
  EXPECT_EQ(here->references, 1);
  release_pool(here);
}

// Blocks taken and freed on several threads at once leave the table of blocks as it was.
TEST(GlobalBlock, TakesAndFreesBlocksOnSeveralThreadsAtOnce) {
  const int32_t before = global_blocks_in_use();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      std::vector<void*> blocks;
      for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 20; ++i) blocks.push_back(global_alloc_block(64));
        for (void* block : blocks) global_free_block(block);
        blocks.clear();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(global_blocks_in_use(), before);
}

TEST(MemPool, ASlotGetsItsPoolOnTheFirstUnitTakenFromIt) {
  MemPool* slot = nullptr;
  void* first = take_slot_unit(slot, 3, 56);
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(slot->unit_size, 56);
  EXPECT_EQ(slot->initial_count, 3);
  EXPECT_EQ(slot->growth_count, 3);
  MemPool* const pool = slot;
  void* second = take_slot_unit(slot, 3, 56);  // the slot's pool serves again
  EXPECT_EQ(slot, pool);
  EXPECT_EQ(pool->references, 1);
  EXPECT_NE(second, first);
  give_unit(pool, second);
  give_unit(pool, first);
  release_pool(pool);
}

TEST(MemPool, KeepsItsMemoryUntilTheLastReferenceIsReleased) {
  const int32_t before = global_blocks_in_use();
  MemPool* pool = acquire_pool(3, 48, 3, false);
  ASSERT_EQ(acquire_pool(3, 48, 3, false), pool);
  void* unit = take_unit(pool);
  ASSERT_NE(unit, nullptr);
  give_unit(pool, unit);
  const int32_t with_block = global_blocks_in_use();
  EXPECT_GT(with_block, before);
  release_pool(pool);
  EXPECT_EQ(pool->references, 1);
  EXPECT_EQ(global_blocks_in_use(), with_block);
  release_pool(pool);
  EXPECT_EQ(global_blocks_in_use(), with_block - 1);  // the pool's block; its record stays
  release_pool(pool);                                 // already released: ignored
  release_pool(nullptr);
}

TEST(MemPool, GrowsByTheGrowthCountOnlyWhenNoUnitIsFree) {
  MemPool* pool = acquire_pool(40, 96, 40, true);
  std::vector<void*> units;
  for (int i = 0; i < 40; ++i) units.push_back(take_unit(pool));
  EXPECT_EQ(block_count(pool), 1);
  give_unit(pool, units.back());
  units.back() = take_unit(pool);  // the given-back unit serves the 40th again
  EXPECT_EQ(block_count(pool), 1);
  units.push_back(take_unit(pool));  // the 41st
  EXPECT_EQ(block_count(pool), 2);
  for (int i = 0; i < 39; ++i) units.push_back(take_unit(pool));
  EXPECT_EQ(block_count(pool), 2);
  units.push_back(take_unit(pool));
  EXPECT_EQ(block_count(pool), 3);
  EXPECT_EQ(std::set<void*>(units.begin(), units.end()).size(), units.size())
      << "a unit was handed out twice";
  release_pool(pool);
}

TEST(MemPool, HandsOutUnitsFromTheHighestAddressDownAndReusesTheLastGivenBack) {
  MemPool* pool = acquire_pool(4, 32, 4, true);
  std::vector<char*> units;
  for (int i = 0; i < 4; ++i) units.push_back(static_cast<char*>(take_unit(pool)));
  for (int i = 1; i < 4; ++i) EXPECT_LT(units[i], units[i - 1]);
  for (int i = 1; i < 4; ++i) EXPECT_GE(units[i - 1] - units[i], 32);  // units do not overlap
  give_unit(pool, units[2]);
  give_unit(pool, units[0]);
  EXPECT_EQ(take_unit(pool), units[0]);
  EXPECT_EQ(take_unit(pool), units[2]);
  release_pool(pool);
}

TEST(MemPool, UnitsAreAlignedAndAtLeastALinkLong) {
  MemPool* pool = acquire_pool(3, 1, 3, true);
  char* a = static_cast<char*>(take_unit(pool));
  char* b = static_cast<char*>(take_unit(pool));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(std::max_align_t), 0u);
  EXPECT_GE(a - b, static_cast<std::ptrdiff_t>(sizeof(ListLink)));
  release_pool(pool);
}

TEST(MemPool, RefusesABlockBeyondSixteenBits) {
  MemPool* pool = acquire_pool(3, 30000, 1, true);
  EXPECT_EQ(take_unit(pool), nullptr);  // three units do not fit one block
  release_pool(pool);
}

TEST(MemPool, CarvesPoolRecordsTenAtATime) {
  const int32_t before = global_blocks_in_use();
  std::vector<MemPool*> pools;
  for (int i = 0; i < 25; ++i) pools.push_back(acquire_pool(1, 16, 1, true));
  // Spare records left by earlier tests may serve some; never more than one
  // chunk for each ten new records.
  EXPECT_LE(global_blocks_in_use() - before, 3);
  EXPECT_EQ(std::set<MemPool*>(pools.begin(), pools.end()).size(), pools.size());
  for (MemPool* pool : pools) release_pool(pool);
  const int32_t after = global_blocks_in_use();
  for (int i = 0; i < 25; ++i) pools[static_cast<std::size_t>(i)] = acquire_pool(1, 16, 1, true);
  EXPECT_EQ(global_blocks_in_use(), after) << "released records are reused";
  for (MemPool* pool : pools) release_pool(pool);
}

}  // namespace
}  // namespace vx
