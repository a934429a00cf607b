// The grid on a table of a million records: opening it and painting its first screen,
// one-line scrolls at its end, and a filter set through its dialog. Counters split the time between the
// engine (opening the file and finding the ends of its order) and the paint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "app/view_dialogs.h"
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

// Set Filter On with the dialog answered by script, from OK to the first screen of the records
// that meet the condition. Argument 0: CITY EQ Lyon, a sixth of the records, whose first and
// last are found near the two ends; 1: CITY EQ Nowhere, which no record meets, so the search
// for the first walks the whole table (the message box is answered at once).
void BM_FilterOnThroughTheDialog(benchmark::State& run) {
  const std::string& path = millionTable();
  browser_harness::startBrowser(800, 600);
  if (!browser_harness::openByDialog(path.c_str())) {
    run.SkipWithError("the table did not open");
    return;
  }
  const std::string value = run.range(0) == 0 ? "Lyon" : "Nowhere";
  for (auto _ : run) {
    platform_test::answerNextModal([&value](const platform_test::ModalInfo& info) {
      platform_test::selectListItem(info.window, idLocateField, 2);  // CITY
      platform_test::typeText(info.window, idLocateValue, value);
      platform_test::clickButton(info.window, idLocateOk);
      return 0;
    });
    SendMessage(state.mainWindow, WM_COMMAND, cmdFilterOn, 0);
    benchmark::DoNotOptimize(state.lastRecord);
  }
  if (run.range(0) == 0 && state.filterOn != 1) run.SkipWithError("the filter kept nothing");
  closeDataFile();
  browser_harness::stopBrowser();
}
BENCHMARK(BM_FilterOnThroughTheDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
