// Find, the in-memory sort and the count of an expression filter on tables of one and ten
// million records, as the viewer runs them: each on its thread beside the message loop, timed
// from the command to the result on the loop.
//
// The table: ID N 8, NAME C 30 (scattered names with many repeats), CITY C 16, AMOUNT N 12,2,
// DUE D 8, PAID L 1; record 95 % of the way holds the only "Beale" in NAME.
// Find: a text that no record holds, looked for in every field from the top (the whole table
// walked and every field compared), and "beale", found near the end.
// Sort: the records ordered by NAME, on every usable processor, with the bytes the order holds
// per record beyond its keys as a counter.
// Filter count: the records AMOUNT > 5000 .AND. CITY = "Lyon" keeps, as the status line
// counts them once the filter is on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/expr_filter.h"
#include "app/file_pick.h"
#include "app/find_record.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/status_line.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/memory_order.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"

namespace {

struct BenchTable {
  std::string path;
  explicit BenchTable(int count) {
    path = "/tmp/vantorix-bench-find-sort-" + std::to_string(count) + ".dbf";
    vx::test::DbfStreamWriter writer(path, {{"ID", 'N', 8},
                                            {"NAME", 'C', 30},
                                            {"CITY", 'C', 16},
                                            {"AMOUNT", 'N', 12, 2},
                                            {"DUE", 'D', 8},
                                            {"PAID", 'L', 1}});
    static const char* const cities[] = {"Dresden", "Aachen", "Lyon", "Porto", "Gent", "Brno"};
    const int beale = count / 20 * 19;
    uint64_t seed = 88172645463325252ULL;
    char amount[16];
    char due[16];
    for (int i = 1; i <= count; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      std::string name =
          i == beale ? std::string("Beale, Martha")
                     : "Customer " + std::to_string(seed % 5'000'000) + " of " + std::to_string(seed % 97);
      std::snprintf(amount, sizeof amount, "%.2f", static_cast<double>(seed % 1'000'000) / 100.0);
      std::snprintf(due, sizeof due, "%04d%02d%02d", 1980 + i % 40, 1 + i % 12, 1 + i % 28);
      writer.add({{std::to_string(i), name, cities[seed % 6], amount, due, i % 3 == 0 ? "T" : "F"}});
    }
    writer.finish();
  }
  ~BenchTable() { std::remove(path.c_str()); }
};

// One table of each size for the whole run, made when first asked for.
const BenchTable& table(int count) {
  static std::map<int, std::unique_ptr<BenchTable>> tables;
  auto& made = tables[count];
  if (made == nullptr) made = std::make_unique<BenchTable>(count);
  return *made;
}

bool openInViewer(benchmark::State& run) {
  const BenchTable& bench = table(static_cast<int>(run.range(0)));
  browser_harness::startBrowser(800, 600);
  if (openDataFile(bench.path.c_str()) != 1) {
    run.SkipWithError("the table did not open");
    return false;
  }
  browser_harness::showOpenedFile(bench.path.c_str());
  return true;
}

void closeViewer() {
  closeDataFile();
  browser_harness::stopBrowser();
}

// The main window's messages until `busy` says the work is done.
template <typename Busy>
void waitWhile(Busy busy) {
  while (busy()) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    platform_test::pumpEvents();
  }
}

void findFromTheTop(benchmark::State& run, const char* text) {
  if (!openInViewer(run)) return;
  copyText(findRequest().text, text, sizeof findRequest().text);
  int32_t found = 0;
  for (auto _ : run) {
    run.PauseTiming();
    refreshAfterOpen(state.mainWindow);  // the grid at the top, no mark
    platform_test::pumpEvents();
    platform_test::clearShownModals();
    run.ResumeTiming();
    startFind(state.mainWindow, 1, true);
    waitWhile([] { return findRunning(); });
    found = state.markedRecord;
  }
  run.counters["found_record"] = found;
  closeViewer();
}

void BM_FindAbsentTextInEveryField(benchmark::State& run) { findFromTheTop(run, "no such text"); }
BENCHMARK(BM_FindAbsentTextInEveryField)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_FindTextNearTheEnd(benchmark::State& run) { findFromTheTop(run, "beale"); }
BENCHMARK(BM_FindTextNearTheEnd)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SortByTextField(benchmark::State& run) {
  const BenchTable& bench = table(static_cast<int>(run.range(0)));
  vx::DbContext context;
  context.auto_open_index = 0;
  context.lock_before_read = 0;
  vx::IndexedDataFile data(&context);
  if (data.open(bench.path.c_str()) != 0) {
    run.SkipWithError("the table did not open");
    return;
  }
  vx::MemoryOrder order;
  for (auto _ : run) {
    if (order.build(data, 2, false) != 0) run.SkipWithError("the sort failed");
  }
  // The order's own bytes a record beyond the keys: the record numbers it keeps.
  run.counters["kept_bytes_per_record"] =
      static_cast<double>(order.records().capacity() * sizeof(uint32_t)) / static_cast<double>(run.range(0));
  data.close();
}
BENCHMARK(BM_SortByTextField)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CountExpressionFilter(benchmark::State& run) {
  if (!openInViewer(run)) return;
  std::string shown;
  for (auto _ : run) {
    run.PauseTiming();
    SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOff, 0);
    platform_test::answerNextModal([](const platform_test::ModalInfo& info) {
      platform_test::typeText(info.window, idExprFilterText, "AMOUNT > 5000 .AND. CITY = \"Lyon\"");
      platform_test::clickButton(info.window, idExprFilterOk);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdFilterExpression, 0);
    run.ResumeTiming();
    waitWhile([&shown] {
      shown = whereText();
      return shown.find("counting") != std::string::npos;
    });
  }

  std::string digits;
  const size_t filter = shown.find("Filter: ");
  for (size_t at = filter == std::string::npos ? shown.size() : filter + 8; at < shown.size(); ++at) {
    if (shown[at] >= '0' && shown[at] <= '9') digits += shown[at];
    if (shown[at] == 'r') break;  // "records"
  }
  run.counters["records_kept"] = digits.empty() ? -1 : std::stod(digits);
  closeViewer();
}
BENCHMARK(BM_CountExpressionFilter)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
