// Walks a table of one million records from the top with skip(1) to end of file, reading every
// field of every record as the grid does (its characters copied out).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/record_filter.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int32_t record_total = 1000000;

// The table is made once, in a temporary directory that goes when the program ends.
class MillionRecordTable {
 public:
  MillionRecordTable() {
    path_ = dir_.path("million.dbf");
    vx::test::DbfStreamWriter writer(path_, {{"ID", 'N', 7, 0},
                                             {"NAME", 'C', 20, 0},
                                             {"CITY", 'C', 15, 0},
                                             {"AMOUNT", 'N', 10, 2},
                                             {"DUE", 'D', 8, 0},
                                             {"PAID", 'L', 1, 0}});
    static const char* const cities[] = {"Aachen", "Bergen", "Dresden", "Lyon", "Porto"};
    char amount[16];
    char due[16];
    for (int32_t n = 1; n <= record_total; ++n) {
      std::snprintf(amount, sizeof amount, "%.2f", (n % 100000) / 7.0 - 5000);
      std::snprintf(due, sizeof due, "%04d%02d%02d", 1950 + n % 70, 1 + n % 12, 1 + n % 28);
      writer.add({{std::to_string(n), "Name " + std::to_string(int64_t{n} * 7919 % 1000003), cities[n % 5],
                   amount, n % 50 == 0 ? "" : due, n % 3 == 0 ? "T" : "F"},
                  n % 97 == 0});
    }
    if (!writer.finish()) std::abort();
  }
  const std::string& path() const { return path_; }

 private:
  vx::test::TempDir dir_{"BENCH"};
  std::string path_;
};

const MillionRecordTable& table() {
  static const MillionRecordTable made;
  return made;
}

long max_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void WalkMillionRecords(benchmark::State& state) {
  const std::string& path = table().path();
  vx::DbContext context;
  context.lock_before_read = 0;  // as the viewer runs
  vx::IndexedDataFile data_file(&context, path.c_str());
  if (!data_file.is_open()) {
    state.SkipWithError("cannot open the table");
    return;
  }
  const int16_t field_count = data_file.field_count();
  char column[256];
  const long resident_before = max_resident_kib();
  int64_t records = 0;
  for (auto _ : state) {
    int64_t characters = 0;
    int16_t moved = data_file.top();
    while (moved == 0) {
      for (int16_t i = 1; i <= field_count; ++i) {
        const vx::Field* field = data_file.field(i);
        const uint16_t width = field->len();
        std::memcpy(column, field->ptr(), width);
        characters += width;
      }
      benchmark::DoNotOptimize(column);
      ++records;
      moved = data_file.skip(1);
    }
    if (moved != vx::res_eof || context.error_code != 0)
      state.SkipWithError("the walk did not end at end of file");
    benchmark::DoNotOptimize(characters);
  }
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
  state.counters["resident_growth_kib"] = static_cast<double>(max_resident_kib() - resident_before);
}
BENCHMARK(WalkMillionRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Accepts the records whose PAID field holds "T" (every third one).
int16_t paid_only(void* arg) {
  const vx::Field* paid = static_cast<vx::IndexedDataFile*>(arg)->field(6);
  return paid->ptr()[0] == 'T' ? vx::res_keep_record : vx::res_skip_record;
}

// The same walk through a filter that passes over two records of every three.
void WalkMillionRecordsFiltered(benchmark::State& state) {
  vx::DbContext context;
  context.lock_before_read = 0;
  vx::IndexedDataFile data_file(&context, table().path().c_str());
  if (!data_file.is_open()) {
    state.SkipWithError("cannot open the table");
    return;
  }
  vx::RecordFilter filter;
  filter.data_file = &data_file;
  filter.context = &context;
  filter.predicate = paid_only;
  filter.predicate_arg = &data_file;
  int64_t accepted = 0;
  for (auto _ : state) {
    for (int16_t moved = filter.top(); moved == 0; moved = filter.skip(1)) ++accepted;
    if (context.error_code != 0) state.SkipWithError("the walk failed");
  }
  state.counters["accepted"] =
      benchmark::Counter(static_cast<double>(accepted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WalkMillionRecordsFiltered)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
