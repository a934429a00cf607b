// The walk's tally: a whole walk that met each record once is told from one that met a record
// twice, missed one, or both, for tables whose sums need every bit of 64.
#include "engine/data/walk_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vx {
namespace {

bool whole_after(int32_t record_count, const std::vector<int32_t>& met) {
  WalkTally tally(record_count);
  for (const int32_t record : met) tally.meet(record);
  return tally.met_every_record();
}

std::vector<int32_t> one_to(int32_t n) {
  std::vector<int32_t> records;
  for (int32_t r = 1; r <= n; ++r) records.push_back(r);
  return records;
}

TEST(WalkTally, EachRecordOnceInAnyOrderIsWhole) {
  // Every remainder of the count by 6, which the closed forms divide by, and a count whose sum
  // of squares is far beyond 64 bits.
  for (const int32_t n : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 1000, 3000000}) {
    std::vector<int32_t> records = one_to(n);
    EXPECT_TRUE(whole_after(n, records)) << n;
    std::vector<int32_t> backwards(records.rbegin(), records.rend());
    EXPECT_TRUE(whole_after(n, backwards)) << n;
  }
}

TEST(WalkTally, ARecordTwiceOrMissingIsNotWhole) {
  const int32_t n = 3000000;
  struct Case {
    const char* what;
    std::vector<int32_t> met;
  };
  const std::vector<int32_t> sound = one_to(n);
  auto with = [&](std::vector<std::pair<size_t, int32_t>> changes) {
    std::vector<int32_t> records = sound;
    for (const auto& [at, record] : changes) records[at] = record;
    return records;
  };
  std::vector<int32_t> missing_last(sound.begin(), sound.end() - 1);
  std::vector<int32_t> one_more = sound;
  one_more.push_back(17);
  const Case cases[] = {
      {"the last record missing", missing_last},
      {"a record met twice besides every other", one_more},
      {"a record number changed to another's", with({{9, 3}})},
      {"two changed so that the sum stays", with({{0, 2}, {3, 3}})},  // 1,4 -> 2,3
  };
  for (const Case& c : cases) EXPECT_FALSE(whole_after(n, c.met)) << c.what;
  EXPECT_FALSE(whole_after(1, {})) << "an empty walk of a table of one";
}

}  // namespace
}  // namespace vx
