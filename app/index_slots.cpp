#include "app/index_slots.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/file_pick.h"
#include "app/settings.h"
#include "engine/base/error.h"
#include "engine/index/table_records_check.h"

namespace {

vx::Index* slotTable[indexSlotCount] = {};
// The order sorted in memory and the slot it stands in (it follows the slot when slots swap).
std::unique_ptr<vx::MemoryOrder> sorted;
int16_t sortedAt = -1;
// The file each Index object has open, made absolute when it opened: the name typed may be
// relative to a directory the Open dialogs have left since.
std::map<const vx::Index*, std::string> openedPaths;

bool validSlot(int16_t slot) { return slot >= 0 && slot < indexSlotCount; }

void computeRecordRange() {
  recordOrderEnds();
  paintEverythingNext();
}

// An index whose entries name records the table does not hold is another table's, or this
// one's from before records went. False when it is such an index (foreign then says which
// record it names) or when the check failed (its error pending, foreign empty).
bool belongsToTable(vx::Index& index, std::string& foreign) {
  vx::DbContext& context = dbContext();
  const int32_t records = dataFile().record_count();
  const int32_t past = records < 0 ? -1 : vx::record_past_table_at_ends(context, index, records);
  if (past == 0 && context.error_code == 0) return true;
  if (past > 0 && context.error_code == 0)
    foreign = "The index names record " + std::to_string(past) + "; the table holds " + std::to_string(records) + ".";
  return false;
}

}  // namespace

void fillIndexSlots() {
  for (int16_t s = 0; s < indexSlotCount; ++s) slotTable[s] = &indexObject(s);
}

vx::Index& slotIndex(int16_t slot) {
  if (slotTable[0] == nullptr) fillIndexSlots();
  return *slotTable[slot];
}

void swapIndexSlots(int16_t a, int16_t b) {
  if (slotTable[0] == nullptr) fillIndexSlots();
  std::swap(slotTable[a], slotTable[b]);
  if (sortedAt == a) {
    sortedAt = b;
  } else if (sortedAt == b) {
    sortedAt = a;
  }
}

int16_t sortedSlot() {
  return sorted != nullptr && sorted->is_open() && sortedAt >= 0 && sortedAt < state.indexCount ? sortedAt : -1;
}

vx::MemoryOrder* sortedOrder() { return sortedSlot() >= 0 ? sorted.get() : nullptr; }

int16_t putSortedOrder(std::unique_ptr<vx::MemoryOrder> order, const char* name) {
  int16_t slot = sortedSlot();
  if (slot < 0) {
    if (state.indexCount >= indexSlotCount) return indexSlotsFull;
    slot = state.indexCount++;
  }
  if (sorted != nullptr) sorted->close();
  sorted = std::move(order);
  sortedAt = slot;
  sorted->attach(dataFile());
  computeRecordRange();
  copyText(state.indexNames[slot], name, sizeof state.indexNames[0]);
  state.otherIndex = state.currentIndex;
  state.currentIndex = slot;
  return slot;
}

int16_t openIndexSlot(const char* name) {
  vx::DbContext& context = dbContext();
  vx::swap_error_code(&context, 0);
  for (int16_t s = 0; s < state.indexCount; ++s) {
    if (std::strcmp(state.indexNames[s], name) == 0) {
      state.otherIndex = s;
      return indexAlreadyOpen;
    }
  }
  if (state.indexCount >= indexSlotCount) return indexSlotsFull;

  vx::IndexedDataFile& data = dataFile();
  vx::DataIndex* orderBefore = data.selected_index();
  vx::Index& index = slotIndex(state.indexCount);
  index.open(name);
  if (context.error_code != 0 || !index.is_open()) {
    // A failed open has closed the index again, and the selection moved along; the order goes
    // back to what it was. The record range is that of the order before, so it stays, and the
    // error stays pending for the main window to clear.
    index.close();
    data.select_index(orderBefore);
    return indexOpenFailed;
  }
  if (std::string foreign; !belongsToTable(index, foreign)) {
    index.close();
    data.select_index(orderBefore);
    // Said once the order before is back, so that nothing drawn behind the message reads
    // through the refused index.
    if (!foreign.empty())
      vx::report_error(&context, vx::err_not_index_file, "File Name:", name, foreign,
                       "It does not belong to the table or is out of date with it.");
    return indexOpenFailed;
  }
  data.select_index(&index);
  computeRecordRange();
  openedPaths[&index] = keptPath(std::string(index.file().view()));

  copyText(state.indexNames[state.indexCount], name, sizeof state.indexNames[0]);
  state.otherIndex = state.currentIndex;
  state.currentIndex = state.indexCount;
  ++state.indexCount;
  return indexOpened;
}

int16_t closeIndexSlot(int16_t slot) {
  if (!validSlot(slot)) return 0;
  vx::DbContext& context = dbContext();
  vx::swap_error_code(&context, 0);
  if (slot == sortedSlot()) {
    sorted->close();
  } else {
    slotIndex(slot).close();
  }
  if (context.error_code != 0) return 0;
  computeRecordRange();
  return 1;
}

std::string slotFilePath(int16_t slot) {
  if (!validSlot(slot) || slot >= state.indexCount || slot == sortedSlot() || !slotIndex(slot).is_open()) return {};
  const auto found = openedPaths.find(&slotIndex(slot));
  return found == openedPaths.end() ? std::string() : found->second;
}

void selectIndexSlot(int16_t slot) {
  if (validSlot(slot) && slot == sortedSlot()) {
    dataFile().select_index(sorted.get());
    computeRecordRange();
    return;
  }
  if (!validSlot(slot) || !slotIndex(slot).is_open()) return;
  dataFile().select_index(&slotIndex(slot));
  computeRecordRange();
}
