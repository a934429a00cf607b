// The string family and number layouts on the paths that run once per record
// or per key: growing and freeing pooled strings, comparing keys, laying out
// and reading numbers.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/base/db_context.h"
#include "engine/base/str.h"

namespace {

void BM_StrAllocGrowAndFree(benchmark::State& state) {
  vx::DbContext context;
  const auto length = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    vx::StrAlloc text(&context);
    text.set_len(length);
    benchmark::DoNotOptimize(text.ptr());
  }
}
BENCHMARK(BM_StrAllocGrowAndFree)->Arg(10)->Arg(100)->Arg(1000);

void BM_CompareKeys(benchmark::State& state) {
  char a[64], b[64];
  std::memset(a, 'K', sizeof a);
  std::memset(b, 'K', sizeof b);
  b[63] = 'L';
  const vx::StrLen left(a, 64), right(b, 64);
  for (auto _ : state) benchmark::DoNotOptimize(left < right);
}
BENCHMARK(BM_CompareKeys);

void BM_DoubleToText(benchmark::State& state) {
  char buffer[12];
  double x = 12345.678;
  for (auto _ : state) {
    vx::double_to_text(x, buffer, 12, 2);
    benchmark::DoNotOptimize(buffer);
    x += 0.01;
  }
}
BENCHMARK(BM_DoubleToText);

void BM_TextToDouble(benchmark::State& state) {
  const char text[] = "   12345.678";
  for (auto _ : state) benchmark::DoNotOptimize(vx::text_to_double(text, sizeof text - 1));
}
BENCHMARK(BM_TextToDouble);

void BM_FormatLong(benchmark::State& state) {
  char buffer[10];
  int32_t value = 1;
  for (auto _ : state) {
    vx::format_long(value++, buffer, 10);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FormatLong);

// A name key of 40 mixed-case characters, put back before each pass.
void BM_Upper(benchmark::State& state) {
  static const char name[] = "McAllister-Smythe  Jean-Baptiste  o'Neil";
  char buffer[sizeof name];
  vx::StrLen text(buffer, sizeof name - 1);
  for (auto _ : state) {
    std::memcpy(buffer, name, sizeof name);
    benchmark::DoNotOptimize(buffer);
    text.upper();
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_Upper);

}  // namespace

BENCHMARK_MAIN();
