// Values typed the way people write them, turned into the form a field or an index key stores.
//
// A seek key and a filter value come from a person, who types a date as the grid shows it or as
// it is written elsewhere, and a number as a number. The stored forms are:
//   date    CCYYMMDD, 8 digits of a calendar day;
//   number  an index key's zero-filled text of the key's width and decimals, a negative number
//           with every character c turned into 92 - c (so that it sorts below the positive ones).
// The readers take outside text: they look at no byte past its end and answer "none" for
// anything that is not plainly a value of their kind, so that the caller keeps the text as typed.
//
// Dates are read in these shapes, blanks around them ignored:
//   M/D/YY and M/D/YYYY   month, day and year, one or two digits for month and day (12/08/90)
//   YYYY-M-D              year, month and day (1990-12-08)
//   YYYYMMDD              the stored form itself (19901208)
// A two-digit year is one of the 1900s, as the grid's MM/DD/YY has always been read: 12/08/90
// is 8 December 1990, and a date of another century is typed with its four-digit year.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The rule for two-digit years, in words for a dialog's help line.
inline constexpr const char* two_digit_year_rule = "a two-digit year is 19YY";

// The date as CCYYMMDD, or none when the text is not a calendar day in one of the shapes above.
std::optional<std::string> typed_date(std::string_view text);

// The number in the text, or none when the text, blanks around it ignored, is not one decimal
// number: an optional sign, digits with an optional point (7, -3.5, +12., .25).
std::optional<double> typed_number(std::string_view text);

// The key text of a number in an index of key width `width` with `decimals` decimals, as the
// index stores it; none when the text is no number or the number does not fit the width.
std::optional<std::string> numeric_key_text(std::string_view text, int width, int decimals);

// What a seek hands to the index for a typed key, by the index's key type letter ('C'
// characters, 'd' CCYYMMDD date, 'c' zero-filled number): a date or a number in its stored
// form, anything else as typed. A key already typed in its stored form stays as it is: a date
// of 8 digits, and a number's text as wide as the key.
std::string seek_key_text(std::string_view typed, char key_type, int key_width, int key_decimals);

}  // namespace vx
