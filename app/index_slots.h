// The browser's ten index slots. Slot s is in use while s < indexCount; its Index object is the
// one the slot table refers to, its name the one in indexNames[s]. The ten Index objects live
// for the whole run and never move: closing a slot swaps the table's references so that the
// slots in use stay 0..indexCount-1. After every change of order the record range is computed
// again: the bottom and the top of the new order (the filter honoured) go into lastRecord and
// firstRecord, and the next paint draws everything.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/index/index.h"
#include "engine/index/memory_order.h"

// Makes slot s refer to the s-th Index object again; done at start-up.
void fillIndexSlots();
// The Index object slot s refers to, 0 <= s < indexSlotCount.
vx::Index& slotIndex(int16_t slot);
// Exchanges the Index objects two slots refer to.
void swapIndexSlots(int16_t a, int16_t b);

// What openIndexSlot answers.
constexpr int16_t indexOpened = 1;        // into slot indexCount, made the order and current
constexpr int16_t indexAlreadyOpen = -6;  // that name (compared exactly) is in slot otherIndex
constexpr int16_t indexSlotsFull = -5;    // all ten slots are in use
// The open failed: the engine has shown why and its error stays pending, the order is the one
// before, and no slot more is in use.
constexpr int16_t indexOpenFailed = -1;

// Opens the named index file into slot indexCount and makes it the order and the current slot
// (otherIndex then holds the slot current before).
int16_t openIndexSlot(const char* name);
// Closes the slot's index file and computes the record range: 1, or 0 when the engine reported
// an error. The slot's name and the later slots stay as they are.
int16_t closeIndexSlot(int16_t slot);
// The index file open in the slot, as an absolute path; empty for a slot without one (the
// sorted order's, or one not in use).
std::string slotFilePath(int16_t slot);
// Makes the slot's index the order of the data file and computes the record range. A slot
// that holds no open index changes nothing.
void selectIndexSlot(int16_t slot);

// One slot may hold an order sorted in memory instead of an index file: a click on a column
// heading puts it there, in the slot it had or in slot indexCount, made the order and current
// (otherIndex then holds the slot current before). Its name is the one given ("(sorted by
// NAME)"); it closes, is chosen and is sought in as an index file's slot is. The slot it went
// into, or indexSlotsFull.
int16_t putSortedOrder(std::unique_ptr<vx::MemoryOrder> order, const char* name);
// The slot that holds the sorted order, or -1.
int16_t sortedSlot();
// The sorted order, or none.
vx::MemoryOrder* sortedOrder();
