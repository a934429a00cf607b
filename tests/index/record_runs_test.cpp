// The walk of record numbers in an index's key order: its planned runs, listed on several
// threads and taken up to the first one not vouched for, and then its own steps give the records,
// the end and the message of the same walk taking no plan at all, on sound and damaged trees,
// either way.
#include "engine/data/record_runs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/ntx_file_walk.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

using test::bytes_of;
using test::slot_offset;

constexpr int table_records = 40;

// Record r's key: the records in key order are not in record order.
std::string key_of(int record) {
  char key[8];
  std::snprintf(key, sizeof key, "K%03d", (record * 17) % 41);
  return key;
}

// What a walk handed out, and how it ended.
struct Walked {
  std::vector<int32_t> records;
  bool failed = false;
  bool reached_end = false;
  bool met_every_record = false;
  int16_t ended = 0;  // what the end of the walk reports
  std::vector<std::string> messages;

  bool operator==(const Walked&) const = default;
};

class RecordRunsTest : public ::testing::Test {
 protected:
  RecordRunsTest() {
    context.auto_open_index = 0;
    context.lock_before_read = 0;
    std::vector<test::DbfRecord> rows;
    for (int record = 1; record <= table_records; ++record) rows.push_back({{key_of(record)}});
    table = files.write("keys.dbf", test::dbf_image({{"KEY", 'C', 4, 0}}, rows));
    test::NtxLayout layout = test::four_item_blocks();
    layout.expression = "KEY";
    std::vector<test::NtxEntry> entries;
    for (int record = 1; record <= table_records; ++record) entries.push_back({key_of(record), record});
    sound = test::ntx_image(layout, entries);
  }

  // A walk of the whole index in `direction`; with `take_plans`, its runs listed two at a time
  // on threads of their own first, each taken until one is not vouched for.
  Walked walk(const std::string& index_image, int32_t direction, bool take_plans) {
    const std::string index_path = files.write("keys.ntx", index_image);
    swap_error_code(&context, 0);
    recorder.clear();
    Walked walked;
    IndexedDataFile data(&context);
    EXPECT_EQ(data.open(table.c_str()), 0);
    Index index(data);
    EXPECT_EQ(index.open(index_path.c_str()), 0);
    if ((direction > 0 ? data.top() : data.bottom()) == 0 && data.at_eof() == 0) {
      const RecordPlace place = RecordPlace::of(data);
      KeyOrderRuns runs(data, place, direction, KeyOrderRuns::Start::first_entry, INT64_MAX, 8);
      if (take_plans) take_planned_runs(runs, walked.records);
      planned_records = take_plans ? static_cast<int64_t>(walked.records.size()) : 0;
      std::vector<int32_t> next(16);
      for (int64_t got = 16; got == 16;) {
        got = runs.next_records(next.data(), 16);
        walked.records.insert(walked.records.end(), next.begin(), next.begin() + got);
      }
      walked.failed = runs.failed();
      walked.reached_end = runs.reached_end();
      walked.met_every_record = runs.met_every_record();
      walked.ended = runs.end_walk(0);
    }
    for (const test::RecordedMessage& message : recorder.messages()) walked.messages.push_back(message.text);
    index.close();
    data.close();
    return walked;
  }

  static void take_planned_runs(KeyOrderRuns& runs, std::vector<int32_t>& taken) {
    for (;;) {
      std::vector<std::unique_ptr<PlannedRun>> planned;
      for (int i = 0; i < 2; ++i) {
        if (std::unique_ptr<PlannedRun> run = runs.plan_run()) planned.push_back(std::move(run));
      }
      if (planned.empty()) return;
      const RunLister& lister = *runs.lister();
      std::vector<std::vector<int32_t>> listed(planned.size());
      std::vector<std::future<bool>> vouched;
      for (size_t i = 0; i < planned.size(); ++i) {
        vouched.push_back(std::async(std::launch::async, [&lister, &planned, &listed, i] {
          return lister.list_records(*planned[i], listed[i]);
        }));
      }
      bool all_vouched = true;
      for (size_t i = 0; i < planned.size(); ++i) {
        if (!vouched[i].get()) all_vouched = false;
        if (!all_vouched) continue;
        runs.planned_run_taken(std::move(planned[i]), listed[i].data(),
                               static_cast<int64_t>(listed[i].size()));
        taken.insert(taken.end(), listed[i].begin(), listed[i].end());
      }
      if (!all_vouched) return;
    }
  }

  test::MessageRecorder recorder;
  DbContext context;
  test::TempDir files{"record-runs"};
  std::string table;
  std::string sound;
  int64_t planned_records = 0;  // of the last walk, the records its planned runs gave
};

TEST_F(RecordRunsTest, PlannedRunsAndTheEnginesStepsWalkAsTheStepsAlone) {
  const auto root_of = [](const std::string& image) {
    return static_cast<size_t>(decode_ntx_header(bytes_of(image)).root);
  };
  const auto child_of = [](const std::string& image, size_t block, int item) {
    return static_cast<size_t>(NtxBlock(bytes_of(image) + block).child(item));
  };
  // A leaf in the middle of the walk: the second child's second child.
  const auto middle_leaf = [&](const std::string& image) {
    return child_of(image, child_of(image, root_of(image), 1), 1);
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    bool sound = false;
  };
  const std::vector<Case> cases = {
      {"a sound index", [](std::string&) {}, true},
      {"a key above the next one in its leaf",
       [&](std::string& image) { image.replace(slot_offset(image, middle_leaf(image), 1) + 8, 4, "K999"); }},
      {"a leaf without keys", [&](std::string& image) { test::put_u16(image, middle_leaf(image), 0); }},
      {"a leaf that cannot be used",
       [&](std::string& image) { test::put_u16(image, middle_leaf(image), 9); }},
      {"an entry past the last record",
       [&](std::string& image) {
         test::put_u32(image, slot_offset(image, middle_leaf(image), 1) + 4, table_records + 1);
       }},
      {"an entry of another entry's record",
       [&](std::string& image) { test::put_u32(image, slot_offset(image, middle_leaf(image), 1) + 4, 1); }},
      {"a child pointing back at the root",
       [&](std::string& image) {
         test::put_u32(image, slot_offset(image, child_of(image, root_of(image), 1), 2),
                       static_cast<uint32_t>(root_of(image)));
       }},
  };
  for (const Case& c : cases) {
    std::string image = sound;
    c.damage(image);
    for (const int32_t direction : {1, -1}) {
      const std::string label = std::string(c.what) + (direction > 0 ? "" : ", back");
      const Walked stepped = walk(image, direction, false);
      const Walked planned = walk(image, direction, true);
      EXPECT_EQ(planned, stepped) << label;
      // Every damage is reported once, by the walk or at its end.
      EXPECT_EQ(stepped.messages.size(), c.sound ? 0u : 1u) << label;
      EXPECT_EQ(stepped.ended != 0, !c.sound) << label;
      if (c.sound) {
        EXPECT_EQ(planned_records, table_records) << label;
        EXPECT_EQ(stepped.records.size(), static_cast<size_t>(table_records)) << label;
        EXPECT_TRUE(stepped.reached_end && stepped.met_every_record) << label;
      } else {
        EXPECT_FALSE(stepped.met_every_record) << label;
      }
    }
  }
}

}  // namespace
}  // namespace vx
