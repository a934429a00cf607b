#include "engine/base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vx {
namespace {

std::string formatted_long(int32_t value, int16_t width) {
  std::string buffer(static_cast<std::size_t>(std::abs(width)) + 1, '#');
  format_long(value, buffer.data(), width);
  EXPECT_EQ(buffer.back(), '#') << "wrote past the width";
  buffer.pop_back();
  return buffer;
}

struct LongCase {
  int32_t value;
  int16_t width;
  const char* text;
};

TEST(FormatLong, LaysOutTheNumberInExactlyTheWidth) {
  const LongCase cases[] = {
      {42, 4, "  42"},        {-42, 4, " -42"},     {0, 4, "   0"},      {-10, 4, " -10"},
      {-920, 4, "-920"},      {-1000, 4, "****"},   {12345, 4, "****"},   {9999, 4, "9999"},
      {-999, 4, "-999"},      {42, -4, "0042"},     {7, -2, "07"},        {-7, -2, "**"},
      {0, -3, "000"},         {1, 1, "1"},          {-1, 1, "*"},         {-1, 2, "-1"},
      {INT32_MAX, 10, "2147483647"},                {INT32_MIN, 11, "-2147483648"},
      {INT32_MIN, 10, "**********"},                {123, 0, ""},
  };
  for (const LongCase& c : cases)
    EXPECT_EQ(formatted_long(c.value, c.width), c.text) << c.value << " in width " << c.width;
}

std::string formatted_double(double x, int16_t width, int16_t decimals) {
  std::string buffer(static_cast<std::size_t>(width) + 1, '#');
  double_to_text(x, buffer.data(), width, decimals);
  EXPECT_EQ(buffer.back(), '#') << "wrote past the width";
  buffer.pop_back();
  return buffer;
}

struct DoubleCase {
  double x;
  int16_t width;
  int16_t decimals;
  const char* text;
};

TEST(DoubleToText, LaysOutTheNumberInExactlyTheWidth) {
  const DoubleCase cases[] = {
      {3.14159, 8, 2, "    3.14"},
      {-3.14159, 8, 2, "   -3.14"},
      {123.456, 6, 2, "123.46"},
      {-12.5, 6, 2, "-12.50"},
      {-123.4, 6, 2, "******"},
      {123.5, 5, 2, "*****"},
      {0.05, 6, 2, "  0.05"},
      {0.5, 4, 2, "0.50"},
      {-0.5, 4, 2, "-.50"},
      {0.5, 2, 1, ".5"},
      {42, 5, 0, "   42"},
      {0.4, 5, 0, "    0"},
      {0.6, 5, 0, "    1"},
      {99.999, 6, 2, "100.00"},
      // beyond the examples: more decimals than fit, many decimals, zero
      {1.5, 3, 5, "***"},
      {0.25, 3, 5, ".25"},
      {0.001, 6, 2, "  0.00"},
      {0, 4, 0, "   0"},
      {1e20, 10, 0, "**********"},
      {-5, 2, 0, "-5"},
      {-5, 1, 0, "*"},
      {0.123456789012345678, 18, 16, " 0.123456789012346"},
      {INFINITY, 6, 2, "******"},
      {NAN, 6, 2, "******"},
  };
  for (const DoubleCase& c : cases)
    EXPECT_EQ(formatted_double(c.x, c.width, c.decimals), c.text)
        << c.x << " in width " << c.width << " with " << c.decimals << " decimals";
}

TEST(DoubleToText, WritesNothingForNoWidth) {
  char buffer[2] = {'#', '#'};
  double_to_text(1.0, buffer, 0, 2);
  EXPECT_EQ(buffer[0], '#');
}

struct LongReadCase {
  std::string text;
  int32_t value;
};

TEST(TextToLong, ReadsLikeDBase) {
  const LongReadCase cases[] = {
      {"  12ab", 12},   {"", 0},         {"abc", 0},       {"\t-42", -42},        {"+7", 7},
      {"- 5", 0},       {"007", 7},      {"12 34", 12},    {"2147483648", INT32_MIN},  // wraps
      {std::string(126, ' ') + "9", 9},  {std::string(127, ' ') + "9", 0},       // only 127 read
      {std::string("1\0" "2", 3), 1},
  };
  for (const LongReadCase& c : cases)
    EXPECT_EQ(text_to_long(c.text.data(), static_cast<uint16_t>(c.text.size())), c.value) << '"' << c.text << '"';
}

TEST(TextToLong, ReadsNoMoreThanTheCount) {
  EXPECT_EQ(text_to_long("12345", 3), 123);
  EXPECT_EQ(text_to_long("12345", 0), 0);
}

struct DoubleReadCase {
  std::string text;
  double value;
};

TEST(TextToDouble, ReadsLikeDBase) {
  const DoubleReadCase cases[] = {
      {"3.25", 3.25},    {"  -1.5x", -1.5},  {"\t+2", 2},          {".5", 0.5},         {"5.", 5},
      {"1e3", 1000},     {"1E-2", 0.01},     {"2e", 2},            {"2e+", 2},          {"", 0},
      {".", 0},          {"-", 0},           {"inf", 0},           {"nan", 0},          {"0x10", 0},
      {"1e999", HUGE_VAL}, {"1e-999", 0},    {"12 5", 12},
      {std::string(48, ' ') + "7", 7},       {std::string(49, ' ') + "7", 0},  // only 49 read
  };
  for (const DoubleReadCase& c : cases)
    EXPECT_DOUBLE_EQ(text_to_double(c.text.data(), static_cast<uint16_t>(c.text.size())), c.value)
        << '"' << c.text << '"';
}

TEST(TextToDouble, ReadsNoMoreThanTheCount) { EXPECT_DOUBLE_EQ(text_to_double("1.2345", 4), 1.23); }

}  // namespace
}  // namespace vx
