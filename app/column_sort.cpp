#include "app/column_sort.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/index_menu.h"
#include "app/index_slots.h"
#include "app/platform/modeless.h"
#include "app/status_line.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/memory_order.h"

namespace {

// One sort: its thread reads the table through engine objects of its own (its context, its
// data file), so the window's own data file goes on browsing meanwhile.
struct SortRun {
  WPARAM number = 0;
  std::string table;
  int16_t field = 0;
  bool descending = false;
  std::string fieldName;
  int64_t total = 0;  // reading and merging: twice the records
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  std::atomic<int64_t> done{0};
  int16_t result = 0;
  std::unique_ptr<vx::MemoryOrder> order = std::make_unique<vx::MemoryOrder>();
  std::thread thread;
};

std::unique_ptr<SortRun> run;
WPARAM lastRunNumber = 0;
constexpr auto progressEvery = std::chrono::milliseconds(100);

// On the sorting thread.
void sortOnThread(SortRun* sort, HWND window) {
  {
    vx::DbContext context;
    context.auto_open_index = 0;
    context.lock_before_read = 0;
    vx::IndexedDataFile data(&context);
    if (data.open(sort->table.c_str()) != 0) {
      sort->result = -1;
    } else {
      std::thread builder([&] {
        sort->result = sort->order->build(data, sort->field, sort->descending, &sort->cancel, &sort->done);
        sort->finished = true;
      });
      while (!sort->finished.load()) {
        std::this_thread::sleep_for(progressEvery);
        if (!sort->finished.load()) PostMessageFromThread(window, sortProgressMessage, sort->number, 0);
      }
      builder.join();
      data.close();
    }
  }
  PostMessageFromThread(window, sortDoneMessage, sort->number, 0);
}

std::string orderName(const SortRun& sort) {
  return "(sorted by " + sort.fieldName + (sort.descending ? ", descending)" : ")");
}

void endRun() {
  if (run == nullptr) return;
  run->cancel = true;
  if (run->thread.joinable()) run->thread.join();
  run.reset();
  setStatusNote("");
}

}  // namespace

int16_t headingAt(int32_t x, int32_t y) {
  if (state.fileOpen == 0 || y < 0 || y >= state.yFirstRow) return 0;
  const ColumnTable& table = columns();
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    const Column& column = table[i];
    if (column.hidden != 0 || column.screenX <= 0) continue;
    if (x >= column.screenX && x < column.screenX + table.span(i)) return i;
  }
  return 0;
}

bool sortRunning() { return run != nullptr; }

void cancelSort() { endRun(); }

void commandSortByColumn(HWND window, int16_t field) {
  if (state.fileOpen == 0 || field < 1 || field > state.fieldCount) return;
  endRun();
  const vx::Field* engineField = dataFile().field(field);
  const std::string name = columns()[field].name;
  if (engineField == nullptr || !vx::MemoryOrder::orders_type(*engineField)) {
    const std::string text = "The records cannot be sorted by " + name + ": a field of type " +
                             std::string(1, columns()[field].type) + " has no order.";
    MessageBox(window, text.c_str(), "Sort", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const vx::MemoryOrder* current = state.currentIndex == sortedSlot() ? sortedOrder() : nullptr;
  run = std::make_unique<SortRun>();
  run->number = ++lastRunNumber;
  run->table = std::string(dataFile().file.view());
  run->field = field;
  run->fieldName = name;
  run->descending = current != nullptr && current->field_number() == field && !current->descending();
  run->total = int64_t{state.recordCount} * 2;
  setStatusNote("Sorting by " + name + "..., Esc stops");
  run->thread = std::thread(sortOnThread, run.get(), window);
}

void sortProgress(HWND, WPARAM number) {
  if (run == nullptr || number != run->number) return;
  const int64_t done = run->done.load();
  const int64_t percent = run->total > 0 ? done * 100 / run->total : 0;
  setStatusNote("Sorting by " + run->fieldName + ": " + std::to_string(percent) + "%, Esc stops");
}

void sortDone(HWND window, WPARAM number) {
  if (run == nullptr || number != run->number) return;
  run->thread.join();
  std::unique_ptr<SortRun> sort = std::move(run);
  setStatusNote("");
  // The table that was sorted must still be the one open.
  if (sort->result != 0 || state.fileOpen == 0 || std::string(dataFile().file.view()) != sort->table) {
    if (sort->result < 0) {
      MessageBox(window, ("The records could not be sorted by " + sort->fieldName + ": the table could not be read.")
                             .c_str(),
                 "Sort", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  const int16_t before = state.indexCount;
  const std::string name = orderName(*sort);
  const int16_t slot = putSortedOrder(std::move(sort->order), name.c_str());
  if (slot == indexSlotsFull) {
    MessageBox(window, "All ten index slots are in use: close one to sort by a column.", "Sort",
               MB_OK | MB_ICONINFORMATION);
    return;
  }
  showSortedSlot(window, slot, before);
}
