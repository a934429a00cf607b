// Which columns the grid places, and where, with every column 100 pixels wide (its gap
// included), a left margin of 10 and a window 300 pixels wide: three columns fit, the third
// is cut at the right edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browser_state.h"
#include "app/grid.h"

namespace {

constexpr int16_t fieldCount = 8;

class ColumnPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    state = BrowserState{};
    state.fieldCount = fieldCount;
    state.leftMargin = 10;
    state.clientWidth = 300;
    ASSERT_TRUE(columns().allocate(fieldCount));
    for (int16_t i = 1; i <= fieldCount + 1; ++i) columns()[i].xStart = 10 + 100 * (i - 1);
  }
  void TearDown() override {
    columns().free();
    state = BrowserState{};
  }

  // The placed columns as "number@x", left to right.
  std::string shown() const {
    std::string text;
    for (int16_t i = 1; i <= fieldCount; ++i) {
      if (columns()[i].screenX == 0) continue;
      if (!text.empty()) text += ' ';
      text += std::to_string(i);
      text += '@';
      text += std::to_string(columns()[i].screenX);
    }
    return text;
  }
};

struct PlaceCase {
  const char* name;
  std::vector<int16_t> hidden;
  int16_t firstColumn;
  PlaceMode mode;
  int16_t expectFirst;
  int16_t expectLast;
  const char* expectShown;
};

TEST_F(ColumnPlacement, ModesFollowTheHiddenColumns) {
  const PlaceCase cases[] = {
      {"refill from the first", {}, 1, PlaceMode::refill, 1, 3, "1@10 2@110 3@210"},
      {"refill passes hidden columns", {1, 2}, 1, PlaceMode::refill, 3, 5, "3@10 4@110 5@210"},
      {"refill never starts with the last field alone", {}, 8, PlaceMode::refill, 7, 8, "7@10 8@110"},
      {"refill goes back over hidden columns", {6, 7}, 7, PlaceMode::refill, 5, 8, "5@10 8@110"},
      {"hidden columns in between take no room", {3}, 1, PlaceMode::refill, 1, 4, "1@10 2@110 4@210"},
      {"advance drops the first column", {}, 1, PlaceMode::advance, 2, 4, "2@10 3@110 4@210"},
      {"advance passes hidden columns", {2, 3}, 1, PlaceMode::advance, 4, 6, "4@10 5@110 6@210"},
      {"advance with every column to the right hidden", {7, 8}, 6, PlaceMode::advance, 6, 6, "6@10"},
      {"retreat brings one column", {}, 4, PlaceMode::retreat, 3, 5, "3@10 4@110 5@210"},
      {"retreat passes hidden columns", {2, 3}, 4, PlaceMode::retreat, 1, 5, "1@10 4@110 5@210"},
      {"retreat onto a hidden column 1 stays at the decreased value",
       {1},
       2,
       PlaceMode::retreat,
       1,
       4,
       "2@10 3@110 4@210"},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t i = 1; i <= fieldCount; ++i) {
      columns()[i].hidden = 0;
      columns()[i].screenX = 0;
    }
    for (int16_t i : c.hidden) columns()[i].hidden = 1;
    state.firstColumn = c.firstColumn;
    state.lastColumn = fieldCount;
    placeColumns(c.mode);
    EXPECT_EQ(state.firstColumn, c.expectFirst);
    EXPECT_EQ(state.lastColumn, c.expectLast);
    EXPECT_EQ(shown(), c.expectShown);
  }
}

TEST_F(ColumnPlacement, PageLeftTarget) {
  const struct {
    const char* name;
    std::vector<int16_t> hidden;
    int16_t firstColumn;
    int32_t clientWidth;
    int16_t expect;
  } cases[] = {
      {"a screen of columns to the left", {}, 6, 300, 4},
      {"hidden columns take no room", {4}, 6, 300, 3},
      {"stops at column 1", {}, 2, 300, 1},
      {"the first column alone fills the window", {}, 5, 60, 4},
      {"alone, over hidden columns", {3, 4}, 5, 60, 2},
      {"nothing shown to the left", {1, 2}, 3, 60, noColumnToTheLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t i = 1; i <= fieldCount; ++i) columns()[i].hidden = 0;
    for (int16_t i : c.hidden) columns()[i].hidden = 1;
    state.firstColumn = c.firstColumn;
    state.clientWidth = static_cast<int16_t>(c.clientWidth);
    EXPECT_EQ(pageLeftTarget(), c.expect);
  }
}

}  // namespace
