// Find and the in-memory sort on tables of one and ten million records.
//
// Find: a text that no record holds, looked for in every field of the million-record table
// from the top, as Find Next does (the whole table walked and every field compared).
// Sort: the records ordered by a 30-character text field of 1M and 10M records, on every usable
// processor, with the bytes the order holds per record beyond its keys as a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/file_pick.h"
#include "app/find_record.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/memory_order.h"
#include "tests/support/browser_harness.h"
#include "tests/support/dbf_writer.h"

namespace {

struct MillionTable {
  std::string path = browser_harness::writeMillionTable(1'000'000);
  ~MillionTable() { std::remove(path.c_str()); }
};

// ID N 8 and NAME C 30 holding scattered names with many repeats.
struct NameTable {
  std::string path;
  explicit NameTable(int count) {
    path = "/tmp/vantorix-bench-sort-" + std::to_string(count) + ".dbf";
    vx::test::DbfStreamWriter writer(path, {{"ID", 'N', 8}, {"NAME", 'C', 30}});
    uint64_t seed = 88172645463325252ULL;
    for (int i = 1; i <= count; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      std::string name = "Customer " + std::to_string(seed % 5'000'000) + " of " + std::to_string(seed % 97);
      writer.add({{std::to_string(i), name}});
    }
    writer.finish();
  }
  ~NameTable() { std::remove(path.c_str()); }
};

void BM_FindAbsentTextInEveryField(benchmark::State& run) {
  static const MillionTable table;
  browser_harness::startBrowser(800, 600);
  if (openDataFile(table.path.c_str()) != 1) {
    run.SkipWithError("the table did not open");
    return;
  }
  browser_harness::showOpenedFile(table.path.c_str());
  copyText(findRequest().text, "no such text", sizeof findRequest().text);
  for (auto _ : run) {
    clearFindMark();
    benchmark::DoNotOptimize(findNext(1, true));
  }
  run.counters["records"] = static_cast<double>(state.recordCount);
  closeDataFile();
  browser_harness::stopBrowser();
}
BENCHMARK(BM_FindAbsentTextInEveryField)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByTextField(benchmark::State& run) {
  const auto count = static_cast<int>(run.range(0));
  const NameTable table(count);
  vx::DbContext context;
  context.auto_open_index = 0;
  context.lock_before_read = 0;
  vx::IndexedDataFile data(&context);
  if (data.open(table.path.c_str()) != 0) {
    run.SkipWithError("the table did not open");
    return;
  }
  vx::MemoryOrder order;
  for (auto _ : run) {
    if (order.build(data, 2, false) != 0) run.SkipWithError("the sort failed");
  }
  // The order's own bytes a record beyond the keys: the record numbers it keeps.
  run.counters["kept_bytes_per_record"] =
      static_cast<double>(order.records().capacity() * sizeof(uint32_t)) / count;
  data.close();
}
BENCHMARK(BM_SortByTextField)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
