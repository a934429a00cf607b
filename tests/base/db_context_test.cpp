/*
 * Checks a DbContext from construction to destruction: its default settings, the cut of an
 * overlong date picture, the closing of its open files, the release of its pools, and how a
 * pending error blocks later calls. A fake data file adds itself to the context's open list and
 * records its id when closed, so the tests can compare the order of closing. Errors stay in the
 * context until swap_error_code resets them.
 */
#include "engine/base/db_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/global_block.h"
#include "engine/base/str.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

TEST(DbContext, StartsWithTheDefaultSettings) {
  DbContext context;
  EXPECT_EQ(context.block_pool_growth, 5);
  EXPECT_EQ(context.block_pool_initial, 10);
  EXPECT_EQ(context.default_decimals, 0);
  EXPECT_EQ(context.number_width, 10);
  EXPECT_EQ(context.owner_window, nullptr);
  EXPECT_EQ(context.app_instance, nullptr);
  EXPECT_TRUE(context.open_files.empty());
  EXPECT_STREQ(context.date_picture, "MM/DD/YY");
  EXPECT_EQ(context.err_on_field_name, 1);
  EXPECT_EQ(context.err_on_go_past_end, 1);
  EXPECT_EQ(context.err_on_open, 1);
  EXPECT_EQ(context.lock_before_read, 1);
  EXPECT_EQ(context.err_on_tag_entry, 1);
  EXPECT_EQ(context.err_on_tag_name, 1);
  EXPECT_EQ(context.auto_open_index, 1);
  for (MemPool* slot : context.pool_slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(context.error_code, 0);
}

TEST(DbContext, DatePictureKeepsAtMostEighteenCharacters) {
  DbContext context;
  context.set_date_picture("CCYY.MM.DD-CCYY.MM.DD-XYZ");  // 25 characters
  EXPECT_STREQ(context.date_picture, "CCYY.MM.DD-CCYY.MM");
  // A shorter picture after a longer one must leave nothing of the old text behind its end.
  context.set_date_picture("DD/MM/YY");
  EXPECT_STREQ(context.date_picture, "DD/MM/YY");
}

// Stands in for a data file: leaves the list when closed, with a given result.
class FakeDataFile : public OpenDataFile {
 public:
  FakeDataFile(DbContext* context, std::vector<int>* closed, int id, int16_t result)
      : context_(context), closed_(closed), id_(id), result_(result) {
    context->open_files.add(this);
  }
  int16_t close() override {
    closed_->push_back(id_);
    // The file leaves the list before a failure is reported, so the list ends up empty even when a
    // close fails.
    context_->open_files.remove(this);
    if (result_ < 0) return report_error(context_, result_);
    return result_;
  }

 private:
  DbContext* context_;
  std::vector<int>* closed_;
  int id_;
  int16_t result_;
};

TEST(DbContext, ClosesEveryOpenFileInOrder) {
  struct Case {
    int16_t results[3];
    int16_t total;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0},
      {{0, res_no_open, 0}, res_no_open},  // the last positive result
      {{res_eof, res_bof, 0}, res_bof},
      {{0, err_closing_file, 0}, -1},  // an error is pending afterwards
  };
  // Declared before the context, the recorder outlives it and is still there for messages during
  // its destruction.
  for (const Case& c : cases) {
    test::MessageRecorder recorder;
    DbContext context;
    std::vector<int> closed;
    FakeDataFile a(&context, &closed, 1, c.results[0]);
    FakeDataFile b(&context, &closed, 2, c.results[1]);
    FakeDataFile d(&context, &closed, 3, c.results[2]);
    // With results 0, err_closing_file, 0 the second close fails, yet the third file is still
    // closed and the total is -1, not the error's own code.
    EXPECT_EQ(context.close_all(), c.total);
    EXPECT_EQ(closed, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(context.open_files.empty());
    swap_error_code(&context, 0);
  }
}

TEST(DbContext, ClosesItsFilesAndReleasesItsPoolsWhenDestroyed) {
  // Pool records are carved ten at a time and kept: have two spare ones first.
  MemPool* spare_one = acquire_pool(1, 16, 1, true);
  // The first pool is still held here, so this one needs a record of its own; releasing both
  // leaves two spares.
  release_pool(acquire_pool(1, 16, 1, true));
  release_pool(spare_one);
  // Counted after the spares exist, so that carving pool records does not show up as a difference
  // at the end.
  const int32_t blocks_before = global_blocks_in_use();
  std::vector<int> closed;
  {
    DbContext context;
    FakeDataFile file(&context, &closed, 7, 0);
    context.pool_slots[pool_slot_char_field] = acquire_pool(40, 112, 40, false);
    // The unit is never given back, so the pool still has one in use when the context goes.
    ASSERT_NE(take_unit(context.pool_slots[pool_slot_char_field]), nullptr);
    StrAlloc text(&context);
    text.set_len(100);
    // the string goes before the context, giving its block back
  }
  EXPECT_EQ(closed, (std::vector<int>{7}));
  EXPECT_EQ(global_blocks_in_use(), blocks_before);
}

TEST(DbContext, AnErrorStopsEveryEngineCallUntilCleared) {
  test::MessageRecorder recorder;
  DbContext context;
  StrAlloc text(&context);
  report_error(&context, err_reading_file);
  EXPECT_EQ(text.set_len(50), -1);
  EXPECT_EQ(text.set_len(50), -1);
  // The one message comes from report_error; the two refused calls add none.
  EXPECT_EQ(recorder.count(), 1u);
  EXPECT_EQ(swap_error_code(&context, 0), err_reading_file);
  EXPECT_EQ(text.set_len(50), 0);
}

}  // namespace
}  // namespace vx
