#include "engine/base/db_context.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/error.h"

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
  context.set_date_picture("DD/MM/YY");
  EXPECT_STREQ(context.date_picture, "DD/MM/YY");
}

}  // namespace
}  // namespace vx
