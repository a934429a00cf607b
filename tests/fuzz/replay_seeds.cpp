// Runs a fuzz target over its seeds without libFuzzer, so that every build (any compiler, with
// or without sanitizers) replays them as a ctest test: a seed that crashes, hangs or trips a
// sanitizer fails the normal test run.
//
//   fuzz_replay_<name> SEED_FILE_OR_DIRECTORY...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> seedsIn(const std::filesystem::path& place) {
  std::vector<std::filesystem::path> seeds;
  if (std::filesystem::is_directory(place)) {
    for (const auto& entry : std::filesystem::directory_iterator(place)) {
      if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
  } else {
    seeds.push_back(place);
  }
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& seed : seedsIn(argv[i])) {
      std::ifstream in(seed, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read the seed %s\n", seed.c_str());
        return 1;
      }
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::printf("%s\n", seed.c_str());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "no seeds found\n");
    return 1;
  }
  std::printf("%d seeds replayed\n", replayed);
  return 0;
}
