#include "app/column_sort.h"

#include <memory>
#include <string>

#include "app/background_job.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/find_record.h"
#include "app/index_menu.h"
#include "app/index_slots.h"
#include "app/status_line.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/memory_order.h"

namespace {

// One sort: its thread reads the table through engine objects of its own (its context, its
// data file), so the window's own data file goes on browsing meanwhile.
struct SortRun {
  std::string table;
  int16_t field = 0;
  bool descending = false;
  std::string fieldName;
  int64_t total = 0;  // reading and merging: twice the records
  int16_t result = 0;
  std::unique_ptr<vx::MemoryOrder> order = std::make_unique<vx::MemoryOrder>();
};

std::unique_ptr<SortRun> run;
BackgroundJob sortJob;

// On the sorting thread.
void sortOnThread(SortRun* sort, BackgroundJob::Progress& progress) {
  vx::DbContext context;
  context.auto_open_index = 0;
  context.lock_before_read = 0;
  vx::IndexedDataFile data(&context);
  if (data.open(sort->table.c_str()) != 0) {
    sort->result = -1;
    return;
  }
  sort->result = sort->order->build(data, sort->field, sort->descending, &progress.stop, &progress.done);
  data.close();
}

std::string orderName(const SortRun& sort) {
  return "(sorted by " + sort.fieldName + (sort.descending ? ", descending)" : ")");
}

void endRun() {
  sortJob.stop();
  run.reset();
  setStatusNote(&sortJob, "");
}

void sortProgress() {
  const int64_t done = sortJob.done();
  const int64_t percent = run->total > 0 ? done * 100 / run->total : 0;
  setStatusNote(&sortJob, "Sorting by " + run->fieldName + ": " + std::to_string(percent) + "%, Esc stops");
}

void sortDone(HWND window) {
  std::unique_ptr<SortRun> sort = std::move(run);
  setStatusNote(&sortJob, "");
  // The table that was sorted must still be the one open.
  if (sort->result != 0 || state.fileOpen == 0 || std::string(dataFile().file.view()) != sort->table) {
    if (sort->result < 0) {
      MessageBox(window, ("The records could not be sorted by " + sort->fieldName + ": the table could not be read.")
                             .c_str(),
                 "Sort", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  // A find walks the order this one replaces.
  cancelFind();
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

bool sortRunning() { return sortJob.running(); }

void cancelSort() { endRun(); }

void commandSortByColumn(HWND window, int16_t field) {
  // A find walks the order as it is until it ends or is stopped.
  if (state.fileOpen == 0 || field < 1 || field > state.fieldCount || findRunning()) return;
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
  run->table = std::string(dataFile().file.view());
  run->field = field;
  run->fieldName = name;
  run->descending = current != nullptr && current->field_number() == field && !current->descending();
  run->total = int64_t{state.recordCount} * 2;
  setStatusNote(&sortJob, "Sorting by " + name + "..., Esc stops");
  SortRun* sort = run.get();
  sortJob.start(
      window, [sort](BackgroundJob::Progress& progress) { sortOnThread(sort, progress); }, sortProgress,
      [window] { sortDone(window); });
}
