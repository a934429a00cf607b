// The comparisons behind the filter's predicates, on bytes alone.
#include "app/filter_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

struct TextCase {
  std::string field;
  std::string value;
  int exact;
  int partial;
};

TEST(FilterCompare, ExactAndPartialText) {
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
    EXPECT_EQ(sign(compareExact(c.field, c.value)), c.exact);
    EXPECT_EQ(sign(comparePartial(c.field, c.value)), c.partial);
  }
}

TEST(FilterCompare, NumbersReadLikeAtof) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"   100", 100}, {"100   ", 100}, {"  -12.50", -12.5}, {"+7", 7},  {"1e3", 1000},
      {"12abc", 12},   {"", 0},         {"   ", 0},          {"abc", 0}, {"--5", 0},
      {".5", 0.5},     {"1e-400", 0},   {"  3.", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(readNumber(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(readNumber("1e400")));
}

TEST(FilterCompare, UpperCaseTouchesOnlyAsciiLetters) {
  std::string text = "smith-Jones \x81z";
  upperInPlace(text.data(), text.size());
  EXPECT_EQ(text, "SMITH-JONES \x81Z");
}

TEST(FilterCompare, OperatorsAcceptTheirOutcomes) {
  // Rows: EQ, NE, GT, LT, LE, GE; columns: less, equal, greater.
  const bool accepts[6][3] = {
      {false, true, false}, {true, false, true}, {false, false, true},
      {true, false, false}, {true, true, false}, {false, true, true},
  };
  for (int16_t op = 0; op < 6; ++op) {
    for (int outcome = -1; outcome <= 1; ++outcome) {
      EXPECT_EQ(operatorAccepts(op, outcome), accepts[op][outcome + 1]) << op << " " << outcome;
    }
  }
  EXPECT_FALSE(operatorAccepts(6, 0));
}

}  // namespace
