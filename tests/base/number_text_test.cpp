/*
 * Checks the conversions between numbers and fixed-width text in both directions, mostly with
 * tables of inputs and expected results. Output goes through helpers that prefill the buffer with
 * '#', so a place left unwritten shows up in the comparison. double_to_text and text_to_double
 * each have an _exact counterpart that serves as the reference for large sets of edge cases and
 * random values: those tests prove agreement, while the tables fix what the right answer is. The
 * random generators have fixed seeds, so a failure comes back when the tests are run again.
 */
#include "engine/base/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

std::string formatted_long(int32_t value, int16_t width) {
  // A negative width asks for zero filling, so its absolute value is the field size. One guard
  // byte is added behind the field: width -4 gives a buffer of 5, of which the last byte must
  // still be '#' afterwards.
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
  // The sign takes a place of the width, so -920 fits in 4 and -1000 does not; a number that does
  // not fit turns the whole field into stars. With zero filling a negative number gives stars even
  // where it would fit, as -7 does in width -2. INT32_MIN needs 11 places and has no positive
  // counterpart in 32 bits. Width 0 leaves only the guard byte, so the expected text is empty.
  const LongCase cases[] = {
      {42, 4, "  42"},
      {-42, 4, " -42"},
      {0, 4, "   0"},
      {-10, 4, " -10"},
      {-920, 4, "-920"},
      {-1000, 4, "****"},
      {12345, 4, "****"},
      {9999, 4, "9999"},
      {-999, 4, "-999"},
      {42, -4, "0042"},
      {7, -2, "07"},
      {-7, -2, "**"},
      {0, -3, "000"},
      {1, 1, "1"},
      {-1, 1, "*"},
      {-1, 2, "-1"},
      {INT32_MAX, 10, "2147483647"},
      {INT32_MIN, 11, "-2147483648"},
      {INT32_MIN, 10, "**********"},
      {123, 0, ""},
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
  // The zero before the point is given up when the room is short: -0.5 would be -0.50 with five
  // characters and becomes -.50 in width 4. Decimals are limited by the width: 0.25 with 5
  // decimals in width 3 gets two, while 1.5 gives stars and is not shortened further to 1.5, which
  // would fit. More than 15 decimals count as 15, so 16 requested places leave a leading blank in
  // width 18. Infinity and NaN give stars.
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

// Numbers are rounded as xBase systems store them, which their index keys show: a value that
// lies a hair below a halfway point (0.285 is 0.28499999999999998) rounds up as if it stood on
// it, unless the run of 9s ends within the 16 significant digits that count (8200.255 is
// 8200.2549999999992); halfway rounds away from zero; a result of only zeros has no sign.
TEST(DoubleToText, RoundsAsXBaseSystemsStoreNumbers) {
  // Two roundings follow each other, first to 16 significant digits and then to the decimals asked
  // for. 0.285 becomes 0.2850000000000000 and then 0.29; 8200.255 becomes 8200.254999999999 and
  // then 8200.25. A carry can add a place and so decide whether the number fits: 9.996 becomes
  // 10.00 and fills width 5, but -9.996 needs six characters and gives stars.
  const DoubleCase cases[] = {
      {0.285, 10, 2, "      0.29"},
      {-0.285, 10, 2, "     -0.29"},
      {70.475, 10, 2, "     70.48"},
      {8200.255, 10, 2, "   8200.25"},
      {2.675 * 3, 12, 2, "        8.02"},
      {2.945 * 3, 12, 2, "        8.83"},
      {2.675, 5, 2, " 2.68"},
      {1.005, 6, 2, "  1.01"},
      {0.015, 6, 2, "  0.02"},
      {0.125, 5, 2, " 0.13"},
      {0.375, 5, 2, " 0.38"},
      {9.995, 5, 2, "10.00"},
      {99.995, 10, 2, "    100.00"},
      {-99.995, 10, 2, "   -100.00"},
      {9.996, 5, 2, "10.00"},
      {-9.996, 5, 2, "*****"},
      {0.5, 6, 0, "     1"},
      {1.5, 3, 0, "  2"},
      {2.5, 3, 0, "  3"},
      {-2.5, 6, 0, "    -3"},
      {0.4999999999999999, 3, 0, "  0"},
      {0.0005, 6, 3, " 0.001"},
      {0.0625, 5, 3, "0.063"},
      // all zeros: no sign
      {-0.125, 6, 0, "     0"},
      {-0.4, 2, 0, " 0"},
      {-0.001, 6, 2, "  0.00"},
      {-0.001, 4, 2, "0.00"},
      // 16 significant digits, the places beyond them 0
      {1e15, 20, 2, " 1000000000000000.00"},
      {1e15 + 0.5, 18, 0, "  1000000000000001"},
      {123456789012345678.0, 20, 0, "  123456789012345700"},
      {1234567.891, 24, 15, " 1234567.891000000000000"},
      {99999999999999996.0, 20, 0, "  100000000000000000"},
  };
  // The sign has to be settled after rounding. -0.001 with 2 decimals is all zeros, so without a
  // sign it fits width 4 as 0.00, where a sign would have cost it the leading zero.
  for (const DoubleCase& c : cases)
    EXPECT_EQ(formatted_double(c.x, c.width, c.decimals), c.text)
        << c.x << " in width " << c.width << " with " << c.decimals << " decimals";
}

std::string exactly_formatted_double(double x, int16_t width, int16_t decimals) {
  // No guard byte here; the buffer is the field alone, and its whole content is compared with the
  // result of formatted_double.
  std::string buffer(static_cast<std::size_t>(width), '#');
  double_to_text_exact(x, buffer.data(), width, decimals);
  return buffer;
}

// double_to_text takes its digits by integer arithmetic for most values; it must give the
// bytes of the full expansion for every value, width and count of decimals.
TEST(DoubleToText, IntegerDigitsGiveTheBytesOfTheFullExpansion) {
  // Besides everyday values the list holds the limits where integer digits could go wrong:
  // 9007199254740992 is 2 to the 53rd, beyond which a double skips whole numbers, and the literals
  // 9223372036854775807.0 and 18446744073709551615.0 round to 2 to the 63rd and 64th. The smallest
  // and largest doubles are in it too.
  std::vector<double> values = {0,
                                0.001,
                                0.005,
                                0.015,
                                0.05,
                                0.125,
                                0.375,
                                0.4,
                                0.5,
                                0.6,
                                1,
                                1.005,
                                1.5,
                                2.5,
                                2.675,
                                3.14159,
                                9.5,
                                9.995,
                                9.996,
                                99.995,
                                99.999,
                                123.456,
                                999999.995,
                                12345.678,
                                1e15,
                                1e15 + 0.5,
                                1e16,
                                1e17,
                                1e19,
                                1.8e19,
                                1e20,
                                4503599627370496.0,
                                9007199254740991.0,
                                9007199254740992.0,
                                9223372036854775807.0,
                                18446744073709551615.0,
                                0.1 + 0.2,
                                1.0 / 3,
                                2.0 / 3,
                                5e-16,
                                4.9999999999999996e-16,
                                1e-300,
                                DBL_MIN,
                                DBL_TRUE_MIN,
                                DBL_MAX,
                                DBL_EPSILON,
                                0.49999999999999994,
                                0.5000000000000001};
  // Ties and their neighbours at every count of decimals.
  for (int d = 0; d <= 15; ++d) {
    for (double whole : {0.0, 1.0, 7.0, 42.0, 99999.0}) {
      // For d = 2 and whole = 7 this is 7.005, halfway between 7.00 and 7.01. Most such ties have
      // no exact double, so the next double on either side is tested as well.
      const double tie = whole + 0.5 / std::pow(10.0, d);
      values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)});
    }
  }
  std::mt19937_64 random(20261222);
  for (int n = 0; n < 1000; ++n) {
    // Random bits read as a double reach the whole range of exponents, which random decimal
    // numbers would not. Some patterns are infinities or NaN; those are left out.
    uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
    // Prices, amounts and the like: few digits, some decimals.
    values.push_back(static_cast<double>(random() % 100000000) /
                     std::pow(10.0, static_cast<int>(random() % 9)));
    // Shifting by 11 leaves 53 bits, as many as a double holds exactly, and the exponent runs from
    // -100 to 19. The values thus have full-length digits at sizes from tiny fractions to above 2
    // to the 64th.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 100));
  }
  const int16_t widths[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24};
  // -1 and 16 lie outside the range of 0 to 15 decimals, so both routes must also agree on how
  // they limit the count.
  const int16_t decimal_counts[] = {-1, 0, 1, 2, 3, 4, 5, 7, 10, 14, 15, 16};
  int differences = 0;
  for (const double magnitude : values) {
    // Negating also turns the 0 in the list into -0.0, which has to come out without a sign.
    for (const double x : {magnitude, -magnitude}) {
      for (const int16_t width : widths) {
        for (const int16_t decimals : decimal_counts) {
          const std::string fast = formatted_double(x, width, decimals);
          const std::string exact = exactly_formatted_double(x, width, decimals);
          // The count goes up only on a difference, and just the first ten are reported. One
          // report is enough to fail the test, and a broken shortcut does not flood the log.
          if (fast != exact && ++differences <= 10) {
            ADD_FAILURE() << x << " in width " << width << " with " << decimals << " decimals: \"" << fast
                          << "\", the expansion gives \"" << exact << '"';
          }
        }
      }
    }
  }
}

TEST(DoubleToText, WritesNothingForNoWidth) {
  char buffer[2] = {'#', '#'};
  double_to_text(1.0, buffer, 0, 2);
  EXPECT_EQ(buffer[0], '#');
}

struct LongReadCase {
  // A std::string and not a plain pointer, because some cases contain a NUL and need their true
  // length.
  std::string text;
  int32_t value;
};

TEST(TextToLong, ReadsLikeDBase) {
  // The sign must stand directly before the digits, so "- 5" reads as 0. With 126 blanks the 9 is
  // character 127 and still counts; with one more blank it is past the limit. The NUL case is
  // written as two literals because "\02" would be a single octal escape; reading stops at the NUL
  // and gives 1.
  const LongReadCase cases[] = {
      {"  12ab", 12},
      {"", 0},
      {"abc", 0},
      {"\t-42", -42},
      {"+7", 7},
      {"- 5", 0},
      {"007", 7},
      {"12 34", 12},
      {"2147483648", INT32_MIN},  // wraps
      {std::string(126, ' ') + "9", 9},
      {std::string(127, ' ') + "9", 0},  // only 127 read
      {std::string("1\0"
                   "2",
                   3),
       1},
  };
  for (const LongReadCase& c : cases)
    EXPECT_EQ(text_to_long(c.text.data(), static_cast<uint16_t>(c.text.size())), c.value)
        << '"' << c.text << '"';
}

TEST(TextToLong, ReadsNoMoreThanTheCount) {
  // The text goes on after the third digit, so only the count can end the number here.
  EXPECT_EQ(text_to_long("12345", 3), 123);
  EXPECT_EQ(text_to_long("12345", 0), 0);
}

struct DoubleReadCase {
  std::string text;
  double value;
};

TEST(TextToDouble, ReadsLikeDBase) {
  // An exponent without digits is dropped and the number before it stands, so "2e+" is 2. "inf",
  // "nan" and "0x10" are forms the C library's strtod accepts; here they read as 0. Too large a
  // number becomes HUGE_VAL and too small a one 0. In the last case the NUL cuts off the 3, which
  // must not become the exponent.
  const DoubleReadCase cases[] = {
      {"3.25", 3.25},
      {"  -1.5x", -1.5},
      {"\t+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"2e", 2},
      {"2e+", 2},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"inf", 0},
      {"nan", 0},
      {"0x10", 0},
      {"1e999", HUGE_VAL},
      {"1e-999", 0},
      {"12 5", 12},
      {std::string(48, ' ') + "7", 7},
      {std::string(49, ' ') + "7", 0},  // only 49 read
      {std::string("1.5\0"
                   "7",
                   5),
       1.5},
      {std::string(" \0"
                   "7",
                   3),
       0},
      {std::string("2e\0"
                   "3",
                   4),
       2},
  };
  // This comparison allows a few units in the last place; equality of every bit is tested against
  // text_to_double_exact.
  for (const DoubleReadCase& c : cases)
    EXPECT_DOUBLE_EQ(text_to_double(c.text.data(), static_cast<uint16_t>(c.text.size())), c.value)
        << '"' << c.text << '"';
}

// Comparing bits tells 0.0 from -0.0, which == takes for equal, so a lost sign in "-0" or
// "-1e-400" is noticed.
uint64_t bits_of(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// text_to_double converts short numbers in one operation; it must give the double of the full
// conversion, bit for bit, for every text.
TEST(TextToDouble, ShortcutGivesTheDoubleOfTheFullConversion) {
  // 9007199254740993 is the first whole number a double cannot hold, and 1e22 is the largest power
  // of ten it holds exactly, so the neighbours of both show where a single operation stops being
  // exact.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.1",
                                    "0.3",
                                    "2.675",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "18446744073709551615",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "123456789012345678",
                                    "1234567890123456789",
                                    "12345678901234567890",
                                    "1.50000000000000000000",
                                    "0.000000000000000000001",
                                    "4.9e-324",
                                    "2.2250738585072014e-308",
                                    "1.7976931348623157e308",
                                    "8.98846567431158e307",
                                    "  -12345.678",
                                    "\t+0.5e+3",
                                    "1e",
                                    "1.5e+",
                                    "000000000000000000000000000001.5",
                                    "0.1e-5",
                                    "5e-324",
                                    "1e400",
                                    "-1e-400"};
  std::mt19937_64 random(1222);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    if (random() % 4 == 0) text += ' ';
    if (random() % 3 == 0) text += random() % 2 == 0 ? '-' : '+';
    // Zero digits are possible, so texts such as "-", "." or "e7" come up and both conversions
    // must agree on them too. At most 45 characters arise, counting the blank, the sign, 19 digits
    // on each side of the point and an exponent such as e-30; that stays below the 49 that are
    // read.
    const int integer_digits = static_cast<int>(random() % 20);
    for (int k = 0; k < integer_digits; ++k) text += static_cast<char>('0' + random() % 10);
    if (random() % 2 == 0) {
      text += '.';
      const int fraction_digits = static_cast<int>(random() % 20);
      for (int k = 0; k < fraction_digits; ++k) text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 3 == 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 61) - 30);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const auto count = static_cast<uint16_t>(text.size());
    ASSERT_EQ(bits_of(text_to_double(text.data(), count)), bits_of(text_to_double_exact(text.data(), count)))
        << '"' << text << '"';
  }
}

TEST(TextToDouble, ReadsNoMoreThanTheCount) { EXPECT_DOUBLE_EQ(text_to_double("1.2345", 4), 1.23); }

}  // namespace
}  // namespace vx
