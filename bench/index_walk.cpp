// Key-order movement on a table of one million records indexed on a 30-character key: a walk
// of the whole index that reads every record, the walk alone, the same entries listed from runs
// of leaves, random seeks, and the blocks a seek reads.
//
// The table and its index are made once per run in a temporary directory with the test writers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/str.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"
#include "engine/index/leaf_runs.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int32_t record_count = 1000000;
constexpr uint16_t key_size = 30;
constexpr int seeks_per_round = 100000;
constexpr int seek_rounds = 10;  // each round seeks other keys

std::string random_key(std::mt19937& random) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string key(key_size, ' ');
  // Names of varying length, blank-padded, as a NAME column holds them.
  const size_t length = 8 + random() % (key_size - 8);
  for (size_t i = 0; i < length; ++i) key[i] = letters[random() % 26];
  return key;
}

// The files of the benchmark: made at first use, removed at exit.
class BenchFiles {
 public:
  BenchFiles() {
    table = directory.path("names.dbf");
    index = directory.path("names.ntx");

    std::mt19937 random(20261222);
    std::vector<vx::test::NtxEntry> entries;
    entries.reserve(record_count);
    vx::test::DbfStreamWriter writer(table, {{"NAME", 'C', key_size, 0}, {"ID", 'N', 7, 0}});
    for (int32_t record = 1; record <= record_count; ++record) {
      std::string key = random_key(random);
      writer.add({{key, std::to_string(record)}, false});
      entries.push_back({std::move(key), record});
    }
    writer.finish();
    for (int i = 0; i < seeks_per_round * seek_rounds; ++i) {
      sought.push_back(entries[random() % entries.size()].key);
    }
    vx::test::NtxLayout layout;
    layout.expression = "NAME";
    layout.key_size = key_size;
    vx::test::write_bytes(index, vx::test::ntx_image(layout, std::move(entries)));
  }
  vx::test::TempDir directory{"BENCH-INDEX"};
  std::string table;
  std::string index;
  std::vector<std::string> sought;  // existing keys in random order, seek_rounds rounds of them

  // The keys of one round of seeks; the rounds take turns.
  const std::string* round(int64_t number) const {
    return sought.data() + (number % seek_rounds) * seeks_per_round;
  }
};

BenchFiles& files() {
  static BenchFiles made;
  return made;
}

// An open table with the index selected, as the viewer holds it.
struct OpenTable {
  OpenTable() {
    context.lock_before_read = 0;
    context.auto_open_index = 0;
    if (table.open(files().table.c_str()) != 0 || index.open(files().index.c_str()) != 0) {
      std::abort();
    }
  }
  vx::DbContext context;
  vx::IndexedDataFile table{&context};
  vx::Index index{table};
};

void BM_WalkWholeIndexReadingEachRecord(benchmark::State& state) {
  OpenTable open;
  int64_t visited = 0;
  for (auto _ : state) {
    int32_t in_round = 0;
    for (int16_t r = open.table.top(); r == 0; r = open.table.skip(1)) ++in_round;
    if (in_round != record_count) state.SkipWithError("the walk missed records");
    visited += in_round;
    benchmark::DoNotOptimize(open.table.record.ptr());
  }
  state.counters["records"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkWholeIndexReadingEachRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The walk alone: the record numbers of every entry in key order, a run of 8,192 at a time, as
// the dump hands them to the threads that read the records.
void BM_WalkWholeIndexInRunsOfRecordNumbers(benchmark::State& state) {
  OpenTable open;
  std::vector<int32_t> run(8192);
  int64_t visited = 0;
  for (auto _ : state) {
    if (open.index.top_entry() != 0) state.SkipWithError("the walk could not start");
    int64_t in_round = 1;
    for (;;) {
      const int32_t got =
          open.index.next_records(1, record_count, run.data(), static_cast<int32_t>(run.size()));
      in_round += got;
      if (got < static_cast<int32_t>(run.size())) break;
    }
    if (in_round != record_count) state.SkipWithError("the walk missed records");
    visited += in_round;
    benchmark::DoNotOptimize(run.data());
  }
  state.counters["records"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkWholeIndexInRunsOfRecordNumbers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same entries listed from runs of whole leaves, as the dump's workers list them: planned
// from the branches and listed with every check of the walk, here all on one thread.
void BM_ListWholeIndexInLeafRuns(benchmark::State& state) {
  OpenTable open;
  vx::LeafRun run;
  std::vector<int32_t> listed;
  int64_t visited = 0;
  for (auto _ : state) {
    if (open.index.top_entry() != 0) state.SkipWithError("the walk could not start");
    vx::LeafRunPlanner planner(open.index, 1, 2048);
    int64_t in_round = 0;
    while (planner.next_run(run) == vx::LeafRunPlanner::Planned::run) {
      if (!planner.list_records(run, record_count, listed)) state.SkipWithError("a run was not vouched for");
      in_round += static_cast<int64_t>(listed.size());
    }
    if (in_round != record_count) state.SkipWithError("the runs missed records");
    visited += in_round;
    benchmark::DoNotOptimize(listed.data());
  }
  state.counters["records"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListWholeIndexInLeafRuns)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RandomSeeks(benchmark::State& state) {
  OpenTable open;
  int64_t rounds = 0;
  for (auto _ : state) {
    const std::string* keys = files().round(rounds++);
    for (int i = 0; i < seeks_per_round; ++i) {
      if (open.table.seek(vx::StrLen(keys[i].data(), key_size)) != 0) {
        state.SkipWithError("a present key was not found");
      }
    }
  }
  state.counters["seeks"] = benchmark::Counter(static_cast<double>(state.iterations()) * seeks_per_round,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RandomSeeks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Blocks read per seek: never more than one per level, and the blocks that a seek shares with
// the path of the one before it are not read again.
void BM_BlocksReadPerSeek(benchmark::State& state) {
  OpenTable open;
  open.index.top_entry();
  const uint64_t depth = open.index.block_reads();
  uint64_t seeks = 0;
  uint64_t most = 0;
  const uint64_t before = open.index.block_reads();
  int64_t rounds = 0;
  for (auto _ : state) {
    const std::string* keys = files().round(rounds++);
    for (int i = 0; i < seeks_per_round; ++i) {
      const uint64_t reads = open.index.block_reads();
      open.index.seek_key(vx::StrLen(keys[i].data(), key_size));
      most = std::max(most, open.index.block_reads() - reads);
      ++seeks;
    }
  }
  if (most > depth) state.SkipWithError("a seek read more than one block per level");
  state.counters["levels"] = static_cast<double>(depth);
  state.counters["most_reads"] = static_cast<double>(most);
  state.counters["reads_per_seek"] =
      static_cast<double>(open.index.block_reads() - before) / static_cast<double>(seeks);
  state.counters["cached_mb"] =
      static_cast<double>(open.index.cached_blocks()) * sizeof(vx::BlockBuffer) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BlocksReadPerSeek)->Unit(benchmark::kMillisecond)->Iterations(seek_rounds);

}  // namespace

BENCHMARK_MAIN();
