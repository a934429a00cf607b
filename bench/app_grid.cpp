// The grid on a table of a million records: opening it and painting its first screen, and
// one-line scrolls at its end. Counters split the time between the engine (opening the file
// and finding the ends of its order) and the paint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "tests/support/browser_harness.h"

namespace {

constexpr int32_t recordCount = 1'000'000;

// Written at first use, removed when the benchmarks end.
struct MillionTable {
  std::string path = browser_harness::writeMillionTable(recordCount);
  ~MillionTable() { std::remove(path.c_str()); }
};

const std::string& millionTable() {
  static const MillionTable table;
  return table.path;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_OpenAndPaintFirstScreen(benchmark::State& run) {
  const std::string& path = millionTable();
  browser_harness::startBrowser(800, 600);
  double engineMs = 0;
  double paintMs = 0;
  for (auto _ : run) {
    const auto start = Clock::now();
    if (openDataFile(path.c_str()) != 1) {
      run.SkipWithError("the table did not open");
      break;
    }
    engineMs += millisecondsSince(start);
    const auto painted = Clock::now();
    browser_harness::showOpenedFile(path.c_str());
    paintMs += millisecondsSince(painted);
    benchmark::DoNotOptimize(state.bottomRecord);
  }
  run.counters["engine_ms"] = engineMs / static_cast<double>(run.iterations());
  run.counters["paint_ms"] = paintMs / static_cast<double>(run.iterations());
  closeDataFile();
  browser_harness::stopBrowser();
}
BENCHMARK(BM_OpenAndPaintFirstScreen)->Unit(benchmark::kMillisecond);

// Down and up by one record alternately, with the last record on the bottom row after every
// down: each step reads one record and paints one row.
void BM_LineScrollAtEnd(benchmark::State& run) {
  const std::string& path = millionTable();
  browser_harness::startBrowser(800, 600);
  if (!browser_harness::openByDialog(path.c_str())) {
    run.SkipWithError("the table did not open");
    return;
  }
  HWND window = state.mainWindow;
  SendMessage(window, WM_VSCROLL, SB_BOTTOM, 0);
  for (int i = 1; i < state.linesPerPage; ++i) SendMessage(window, WM_VSCROLL, SB_LINEUP, 0);
  bool up = true;
  for (auto _ : run) {
    SendMessage(window, WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
    up = !up;
  }
  if (state.bottomRecord < recordCount - 1) run.SkipWithError("the grid left the end");
  closeDataFile();
  browser_harness::stopBrowser();
}
BENCHMARK(BM_LineScrollAtEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
