// Index slots on a table of a million records: opening an index into a slot (the header, the
// key and the two ends of the new order) and closing it again, and switching the order between
// two open indexes from the Index menu, which also repaints the grid from the top.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/browser_engine.h"
#include "app/index_menu.h"
#include "app/browser_state.h"
#include "app/index_slots.h"
#include "app/open_dialog.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"

namespace {

constexpr int32_t recordCount = 1'000'000;

// The table and two indexes on it (NAME, and CITY then ID), written at first use and removed
// when the benchmarks end.
struct MillionFiles {
  std::string table = browser_harness::writeMillionTable(recordCount);
  std::string byName = table + ".name.ntx";
  std::string byCity = table + ".city.ntx";
  MillionFiles() {
    browser_harness::startBrowser(800, 600);
    if (openDataFile(table.c_str()) == 1) {
      vx::test::write_bytes(byName, vx::test::ntx_image(dataFile(), "NAME"));
      vx::test::write_bytes(byCity, vx::test::ntx_image(dataFile(), "CITY+STR(ID,7)"));
      closeDataFile();
    }
    browser_harness::stopBrowser();
  }
  ~MillionFiles() {
    for (const std::string& path : {table, byName, byCity}) std::remove(path.c_str());
  }
};

const MillionFiles& millionFiles() {
  static const MillionFiles files;
  return files;
}

void BM_OpenAndCloseIndexSlot(benchmark::State& run) {
  const MillionFiles& files = millionFiles();
  browser_harness::startBrowser(800, 600);
  if (!browser_harness::openByDialog(files.table)) {
    run.SkipWithError("the table did not open");
    return;
  }
  for (auto _ : run) {
    if (openIndexSlot(files.byName.c_str()) != 1) {
      run.SkipWithError("the index did not open");
      break;
    }
    benchmark::DoNotOptimize(state.lastRecord);
    dataFile().select_index(nullptr);
    closeIndexSlot(0);
    state.indexCount = 0;
    state.currentIndex = -3;
  }
  closeDataFile();
  browser_harness::stopBrowser();
}
BENCHMARK(BM_OpenAndCloseIndexSlot)->Unit(benchmark::kMicrosecond);

// Chooses the two slots' menu items in turn: the order changes, its ends are found and the
// grid is painted afresh from its first record.
void BM_ChooseSlotFromTheMenu(benchmark::State& run) {
  const MillionFiles& files = millionFiles();
  browser_harness::startBrowser(800, 600);
  if (!browser_harness::openByDialog(files.table)) {
    run.SkipWithError("the table did not open");
    return;
  }
  openIndexAtStart(state.mainWindow, files.byName.c_str());
  openIndexAtStart(state.mainWindow, files.byCity.c_str());
  if (state.indexCount != 2) run.SkipWithError("the indexes did not open");
  int16_t slot = 0;
  for (auto _ : run) {
    SendMessage(state.mainWindow, WM_COMMAND, firstIndexCommand + slot, 0);
    benchmark::DoNotOptimize(state.bottomRecord);
    slot = static_cast<int16_t>(1 - slot);
  }
  closeDataFile();
  browser_harness::stopBrowser();
}
BENCHMARK(BM_ChooseSlotFromTheMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
