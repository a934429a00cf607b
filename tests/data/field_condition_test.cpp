// The comparisons behind the filter's field condition, on bytes alone.
#include "engine/data/field_condition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vx {
namespace {

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

struct TextCase {
  std::string field;
  std::string value;
  int exact;
  int partial;
};

TEST(FieldCondition, ExactAndPartialText) {
  const TextCase cases[] = {
      {"SMITH     ", "SMITH", 1, 0},       // trailing blanks make the field longer
      {"SMITH     ", "SMITH     ", 0, 0},  // typed with its blanks: equal
      {"SMIT      ", "SMI", 1, 0},
      {"SMITH     ", "SMZ", -1, -1},
      {"ADAMS     ", "SMI", -1, -1},
      {"ZED       ", "SMI", 1, 1},
      {"AB", "ABC", -1, 0},  // a field shorter than the value: partial is equal
      {"", "", 0, 0},
      {std::string("\x81X", 2), "A", 1, 1},  // bytes above 127 compare as unsigned
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.field + "|" + c.value);
    EXPECT_EQ(sign(compare_exact(c.field, c.value)), c.exact);
    EXPECT_EQ(sign(compare_partial(c.field, c.value)), c.partial);
  }
}

TEST(FieldCondition, NumbersReadLikeAtof) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"   100", 100},
      {"100   ", 100},
      {"  -12.50", -12.5},
      {"+7", 7},
      {"1e3", 1000},
      {"12abc", 12},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"--5", 0},
      {".5", 0.5},
      {"1e-400", 0},
      {"  3.", 3},
      // Words are no digits: a damaged field reading "inf" or "NaN" is 0, not a value that
      // meets every comparison (NaN) or exceeds every number.
      {"   inf", 0},
      {"  -INF", 0},
      {"   NaN", 0},
      {"infinity", 0},
      {"nan(1)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(read_number(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(read_number("1e400")));
}

TEST(FieldCondition, UpperCaseTouchesOnlyAsciiLetters) {
  std::string text = "smith-Jones \x81z";
  upper_in_place(text.data(), text.size());
  EXPECT_EQ(text, "SMITH-JONES \x81Z");
}

TEST(FieldCondition, OperatorsAcceptTheirOutcomes) {
  // Rows: EQ, NE, GT, LT, LE, GE; columns: less, equal, greater.
  const bool accepts[6][3] = {
      {false, true, false}, {true, false, true}, {false, false, true},
      {true, false, false}, {true, true, false}, {false, true, true},
  };
  for (int16_t op = 0; op < 6; ++op) {
    for (int outcome = -1; outcome <= 1; ++outcome) {
      EXPECT_EQ(operator_accepts(static_cast<CompareOp>(op), outcome), accepts[op][outcome + 1])
          << op << " " << outcome;
    }
  }
  EXPECT_FALSE(operator_accepts(static_cast<CompareOp>(6), 0));
}

}  // namespace
}  // namespace vx
