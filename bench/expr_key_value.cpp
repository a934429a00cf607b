// Index keys of fixture records through key_value: UPPER(LAST+FIRST) and
// STR(SALARY,10,2)+DTOS(HIREDATE) over test.dbf, STR(PRICE,10,2) over tprice.dbf. Each
// iteration lays the next record (read once from the file beforehand) into the data file's
// record buffer and builds its key.
//
// Every heap allocation of the process is counted (malloc and friends are wrapped, and
// operator new goes through malloc), so the "allocations_per_key" counter shows that building
// a key allocates nothing once the result string has grown on the first key.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/expr/expr.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

uint64_t allocations = 0;

}  // namespace

extern "C" {
void* malloc(size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  ++allocations;
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

namespace {

void key_value_benchmark(benchmark::State& state, const char* table, const char* expression) {
  vx::DbContext context;
  vx::DataFile data(&context);
  const std::string path = std::string(VANTORIX_FIXTURES_DIR) + "/" + table;
  if (data.open(path.c_str()) != 0) {
    state.SkipWithError("cannot open the table");
    return;
  }
  const int32_t count = data.record_count();
  const uint16_t record_length = data.record.len();
  std::vector<std::string> records;
  for (int32_t n = 1; n <= count; ++n) {
    data.read_record(n);
    records.emplace_back(data.record.ptr(), record_length);
  }

  vx::Expr expr(data);
  expr.set_source(vx::StrPtr(expression));
  vx::StrAlloc key(&context);
  if (expr.key_value(key) < 0) {
    state.SkipWithError("the expression does not evaluate");
    return;
  }

  size_t next = 0;
  const uint64_t allocations_before = allocations;
  for (auto _ : state) {
    std::memcpy(data.record.ptr(), records[next].data(), record_length);
    if (++next == records.size()) next = 0;
    benchmark::DoNotOptimize(expr.key_value(key));
    benchmark::DoNotOptimize(key.ptr());
  }
  const uint64_t allocated = allocations - allocations_before;
  state.counters["keys_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocations_per_key"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations());
  if (context.error_code != 0) state.SkipWithError("an evaluation failed");
}

void BM_KeyValueUpperLastFirst(benchmark::State& state) {
  key_value_benchmark(state, "test.dbf", "UPPER(LAST+FIRST)");
}
BENCHMARK(BM_KeyValueUpperLastFirst);

void BM_KeyValueStrSalaryDtosHired(benchmark::State& state) {
  key_value_benchmark(state, "test.dbf", "STR(SALARY,10,2)+DTOS(HIREDATE)");
}
BENCHMARK(BM_KeyValueStrSalaryDtosHired);

// Prices with three decimals, many of them near a halfway point at two.
void BM_KeyValueStrPrice(benchmark::State& state) {
  key_value_benchmark(state, "tprice.dbf", "STR(PRICE,10,2)");
}
BENCHMARK(BM_KeyValueStrPrice);

}  // namespace

BENCHMARK_MAIN();
