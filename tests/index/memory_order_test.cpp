// The order built in memory by one field: the records it lists, checked against a stable sort
// of the values the test wrote, for text, a number, a date and a logical, ascending and
// descending, on one thread and on several; the data file's walk and seek through it; a memo
// field refused; a build cancelled.
#include "engine/index/memory_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

const std::vector<test::DbfField> fields = {
    {"NAME", 'C', 12}, {"AMOUNT", 'N', 9, 2}, {"DUE", 'D', 8}, {"PAID", 'L', 1}, {"NOTES", 'M', 10}};
constexpr int16_t nameField = 1, amountField = 2, dueField = 3, paidField = 4, notesField = 5;

// Enough records for several sorted parts, with many equal values (the order among them is the
// record order), blanks, negative numbers and blank dates.
std::vector<test::DbfRecord> makeRecords(int count) {
  std::vector<test::DbfRecord> records;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  const char* names[] = {"Smith", "smith", "Adams", "", "Zu", "Adamsson", "\xE9t\xE9", "Smith Jr"};
  for (int i = 0; i < count; ++i) {
    const uint32_t a = next(), b = next(), c = next();
    std::string amount = a % 13 == 0 ? "" : std::to_string(static_cast<int>(a % 2000) - 1000) + "." +
                                                std::to_string(10 + b % 90);
    std::string due = c % 11 == 0 ? "" : std::to_string(1980 + c % 40) + "0" + std::to_string(1 + b % 9) + "15";
    records.push_back({{names[a % 8], amount, due, b % 3 == 0 ? "T" : (b % 3 == 1 ? "F" : "?"), ""}});
  }
  return records;
}

struct SortCase {
  int16_t field;
  bool descending;
  int threads;
};

class MemoryOrderTest : public ::testing::TestWithParam<SortCase> {
 protected:
  static constexpr int count = 70000;
  MemoryOrderTest() {
    context.auto_open_index = 0;
    context.lock_before_read = 0;
    records = makeRecords(count);
    path = dir.write("order.dbf", test::dbf_image(fields, records, 0x83));
    data.open(path.c_str());
  }

  // The value as the test wrote it, in a form that sorts as the order must.
  static bool lessInType(int16_t field, const std::string& a, const std::string& b) {
    if (field == amountField) {
      if (a.empty() || b.empty()) return a.empty() && !b.empty();
      return std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr);
    }
    const size_t width = static_cast<size_t>(fields[static_cast<size_t>(field - 1)].width);
    std::string x = a, y = b;
    x.resize(width, ' ');
    y.resize(width, ' ');
    return std::memcmp(x.data(), y.data(), width) < 0;  // unsigned bytes
  }

  std::vector<uint32_t> expected(const SortCase& c) const {
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 1u);
    const auto value = [&](uint32_t r) -> const std::string& {
      return records[r - 1].values[static_cast<size_t>(c.field - 1)];
    };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
      return c.descending ? lessInType(c.field, value(y), value(x)) : lessInType(c.field, value(x), value(y));
    });
    return order;
  }

  test::TempDir dir{"ORDER"};
  std::vector<test::DbfRecord> records;
  std::string path;
  DbContext context;
  IndexedDataFile data{&context};
  MemoryOrder order;
};

TEST_P(MemoryOrderTest, ListsTheRecordsAsAStableSortOfTheirValues) {
  const SortCase c = GetParam();
  ASSERT_EQ(order.build(data, c.field, c.descending, nullptr, nullptr, c.threads), 0);
  EXPECT_EQ(order.records(), expected(c));

  // The data file walks the same order through it, both ways.
  order.attach(data);
  std::vector<uint32_t> walked;
  for (int16_t r = data.top(); r == 0 && data.at_eof() == 0; r = data.skip(1))
    walked.push_back(static_cast<uint32_t>(data.record_number()));
  EXPECT_EQ(walked, order.records());
  std::vector<uint32_t> back;
  for (int16_t r = data.bottom(); r == 0 && data.at_bof() == 0; r = data.skip(-1))
    back.push_back(static_cast<uint32_t>(data.record_number()));
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, order.records());
  order.close();
  EXPECT_EQ(data.selected_index(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FieldsAndDirections, MemoryOrderTest,
                         ::testing::Values(SortCase{nameField, false, 1}, SortCase{nameField, false, 4},
                                           SortCase{nameField, true, 4}, SortCase{amountField, false, 4},
                                           SortCase{amountField, true, 3}, SortCase{dueField, false, 4},
                                           SortCase{dueField, true, 1}, SortCase{paidField, false, 4}));

TEST_F(MemoryOrderTest, SeeksAKeyAsTypedForEachType) {
  const struct {
    int16_t field;
    bool descending;
    const char* typed;
    int16_t result;
  } cases[] = {
      {nameField, false, "Smith", 0},          {nameField, false, "Adams", 0},  {nameField, false, "B", res_after},
      {nameField, true, "Smith", 0},           {amountField, false, "-1000", res_after},
      {amountField, false, "12.5", res_after}, {dueField, false, "1990", 0},   {dueField, false, "01/15/1990", 0},
      {nameField, false, "\xFF", res_eof},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " field " + std::to_string(c.field));
    ASSERT_EQ(order.build(data, c.field, c.descending), 0);
    order.attach(data);
    const int16_t found = data.seek(StrPtr(c.typed));
    EXPECT_EQ(found, c.result);
    if (found != res_eof) {
      // The record reached is the first of the order at or after the key.
      const std::vector<uint32_t>& all = order.records();
      const auto at = std::find(all.begin(), all.end(), static_cast<uint32_t>(data.record_number()));
      ASSERT_NE(at, all.end());
      if (c.field == nameField && !c.descending) {
        // Its name's first bytes are at or after the key; the entry before it is below.
        const size_t length = std::strlen(c.typed);
        const auto prefix = [&](uint32_t r) {
          std::string name = records[r - 1].values[0];
          name.resize(12, ' ');
          return name.substr(0, length);
        };
        EXPECT_GE(prefix(*at), c.typed);
        if (at != all.begin()) {
          EXPECT_LT(prefix(*(at - 1)), c.typed);
        }
      }
    }
    order.close();
  }
}

TEST_F(MemoryOrderTest, RefusesAMemoFieldAndStopsWhenCancelled) {
  EXPECT_EQ(order.build(data, notesField, false), MemoryOrder::refused_type);
  EXPECT_EQ(order.build(data, 0, false), MemoryOrder::refused_type);
  const std::atomic<bool> cancel{true};
  std::atomic<int64_t> done{0};
  EXPECT_EQ(order.build(data, nameField, false, &cancel, &done), MemoryOrder::cancelled);
  EXPECT_FALSE(order.is_open());
  EXPECT_EQ(data.selected_index(), nullptr);
  // Built in full, the progress ends at twice the record count.
  EXPECT_EQ(order.build(data, nameField, false, nullptr, &done), 0);
  EXPECT_EQ(done.load(), 2 * count);
}

}  // namespace
}  // namespace vx
