// vantorix-dump --check of the million-record table with its NAME index (random keys, so the
// key comparison reads the records in no order of the file), as a user runs it: the program
// itself, timed from start to exit; and the engine's check of the same files in this process,
// as the viewer runs it, without and with a progress callback. The table is made once by
// make_million (tests/support/).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/check/integrity_check.h"

extern char** environ;

namespace {

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& million_dir() {
  static const std::string dir = [] {
    std::string path = std::filesystem::temp_directory_path() / "vantorix-bench-check";
    std::filesystem::create_directories(path);
    if (!std::filesystem::exists(path + "/million.ntx")) run({VANTORIX_MAKE_MILLION_BINARY, path});
    return path;
  }();
  return dir;
}

void BM_CheckMillionWithNameIndex(benchmark::State& state) {
  const std::string dir = million_dir();
  for (auto _ : state) {
    const int status = run(
        {VANTORIX_DUMP_BINARY, "--check", "--no-group", dir + "/million.dbf", "-i", dir + "/million.ntx"});
    if (status != 0) state.SkipWithError("the check did not find the table sound");
  }
}
BENCHMARK(BM_CheckMillionWithNameIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Argument 1: with a callback that counts its calls, as the viewer's shows the progress.
void BM_CheckLibraryMillionWithNameIndex(benchmark::State& state) {
  const std::string dir = million_dir();
  const vx::check::CheckRequest request{
      .table = dir + "/million.dbf", .indexes = {dir + "/million.ntx"}, .open_group = false};
  int64_t calls = 0;
  vx::check::ProgressCallback progress;
  if (state.range(0) != 0) progress = [&calls](const vx::check::CheckProgress&) { return ++calls > 0; };
  for (auto _ : state) {
    if (!vx::check::run_integrity_check(request, progress).sound())
      state.SkipWithError("the check did not find the table sound");
  }
  state.counters["progress_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CheckLibraryMillionWithNameIndex)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
