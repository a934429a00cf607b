// Values typed the way people write them, read into their stored forms.
#include "engine/base/blanks.h"
#include "engine/data/typed_value.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

TEST(TypedValue, DatesInEveryShapePeopleTypeThem) {
  const struct {
    const char* typed;
    const char* stored;  // "" for none
  } cases[] = {
      {"12/08/90", "19901208"},  // as the grid shows it: a two-digit year is 19YY
      {"12/08/1990", "19901208"},
      {"1990-12-08", "19901208"},
      {"19901208", "19901208"},
      {" 12/8/90 ", "19901208"},  // one digit and blanks around
      {"1/1/2024", "20240101"},
      {"01/01/00", "19000101"},
      {"2000-02-29", "20000229"},
      {"02/29/1900", ""},  // 1900 was no leap year
      {"02/30/90", ""},
      {"13/01/90", ""},
      {"12/00/90", ""},
      {"12/08/990", ""},  // a year of three digits is no shape
      {"12-08-90", ""},
      {"1990/12/08", ""},
      {"1990-12", ""},
      {"19901308", ""},
      {"1990120", ""},
      {"", ""},
      {"        ", ""},
      {"12/08/9O", ""},
      {"12//90", ""},
      {"12/08/90/1", ""},
      {"+12/08/90", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> date = typed_date(c.typed);
    EXPECT_EQ(date.value_or(""), c.stored) << '"' << c.typed << '"';
  }
}

TEST(TypedValue, NumbersInTheKeyFormOfTheirIndex) {
  const struct {
    const char* typed;
    int width;
    int decimals;
    const char* key;  // "" for none
  } cases[] = {
      {"7", 2, 0, "07"},
      {" 42 ", 10, 0, "0000000042"},
      {"12.5", 8, 2, "00012.50"},
      {"12.499", 8, 2, "00012.50"},  // rounded as the index's numbers are
      {"+3", 3, 0, "003"},
      {".25", 5, 2, "00.25"},
      {"-5", 3, 0, ",,'"},        // 005 mirrored: 92 - c
      {"-0.001", 5, 2, "00.00"},  // rounds to zero: no sign
      {"100", 2, 0, ""},          // does not fit the key
      {"7a", 2, 0, ""},
      {"1.2.3", 5, 0, ""},
      {"", 2, 0, ""},
      {"-", 2, 0, ""},
      {"1e3", 6, 0, ""},  // an exponent is no number a person types as a key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numeric_key_text(c.typed, c.width, c.decimals).value_or(""), c.key)
        << '"' << c.typed << "\" width " << c.width << " decimals " << c.decimals;
  }
}

TEST(TypedValue, SeekKeysTakeTheFormOfTheIndexAndTheStoredFormStays) {
  const struct {
    const char* typed;
    char key_type;
    int width;
    const char* sought;
  } cases[] = {
      {"12/08/90", 'd', 8, "19901208"},
      {"19901208", 'd', 8, "19901208"},
      {"1990", 'd', 8, "1990"},  // the start of a stored date: sought as typed
      {"7", 'c', 2, "07"},
      {"07", 'c', 2, "07"},  // as wide as the key: the key's own form
      {"0000000042", 'c', 10, "0000000042"},
      {"abc", 'c', 2, "abc"},             // no number: as typed
      {"12/08/90", 'C', 20, "12/08/90"},  // a character key takes the text as it is
      {"7", 'C', 2, "7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seek_key_text(c.typed, c.key_type, c.width, 0), c.sought) << c.typed << " " << c.key_type;
  }
}

TEST(TypedValue, TrailingBlanksGo) {
  EXPECT_EQ(without_trailing_blanks("Springfield         "), "Springfield");
  EXPECT_EQ(without_trailing_blanks("  a b  "), "  a b");
  EXPECT_EQ(without_trailing_blanks("    "), "");
  EXPECT_EQ(without_trailing_blanks(""), "");
}

}  // namespace
}  // namespace vx
