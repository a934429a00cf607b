#include "engine/data/typed_value.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/blanks.h"
#include "engine/base/number_text.h"
#include "engine/base/str.h"
#include "engine/data/date.h"

namespace vx {

namespace {

// Splits the text at each separator into runs of 1 to 4 digits; none when anything else is in
// it or a run is empty or longer.
std::optional<std::vector<std::string_view>> digit_runs(std::string_view text, char separator) {
  std::vector<std::string_view> runs;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && ascii_digit(text[i])) continue;
    if (i < text.size() && text[i] != separator) return std::nullopt;
    const size_t length = i - start;
    if (length == 0 || length > 4) return std::nullopt;
    runs.push_back(text.substr(start, length));
    start = i + 1;
  }
  return runs;
}

int value_of(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::optional<std::string> calendar_day(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::string stored(date_length, '0');
  format_long(year, stored.data(), -4);
  format_long(month, stored.data() + 4, -2);
  format_long(day, stored.data() + 6, -2);
  if (!is_valid_date(stored)) return std::nullopt;  // 02/30, 04/31, 02/29 of a common year
  return stored;
}

}  // namespace

std::optional<std::string> typed_date(std::string_view text) {
  text = without_blanks(text);
  if (text.size() == date_length && text.find_first_not_of("0123456789") == std::string_view::npos) {
    return calendar_day(value_of(text.substr(0, 4)), value_of(text.substr(4, 2)),
                        value_of(text.substr(6, 2)));
  }
  if (const auto runs = digit_runs(text, '/'); runs && runs->size() == 3) {
    const std::string_view year = (*runs)[2];
    if ((*runs)[0].size() > 2 || (*runs)[1].size() > 2 || (year.size() != 2 && year.size() != 4))
      return std::nullopt;
    const int full_year = year.size() == 2 ? 1900 + value_of(year) : value_of(year);
    return calendar_day(full_year, value_of((*runs)[0]), value_of((*runs)[1]));
  }
  if (const auto runs = digit_runs(text, '-'); runs && runs->size() == 3) {
    if ((*runs)[0].size() != 4 || (*runs)[1].size() > 2 || (*runs)[2].size() > 2) return std::nullopt;
    return calendar_day(value_of((*runs)[0]), value_of((*runs)[1]), value_of((*runs)[2]));
  }
  return std::nullopt;
}

std::optional<double> typed_number(std::string_view text) {
  text = without_blanks(text);
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (ascii_digit(text[at])) {
      ++digits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Beyond this many digits a number is no key a person types; text_to_double reads 49.
  if (digits == 0 || text.size() > 40) return std::nullopt;
  return text_to_double(text.data(), static_cast<uint16_t>(text.size()));
}

std::optional<std::string> numeric_key_text(std::string_view text, int width, int decimals) {
  const std::optional<double> number = typed_number(text);
  if (!number || width < 1 || width > 64 || decimals < 0 || (decimals > 0 && decimals >= width - 1))
    return std::nullopt;
  std::string key(static_cast<size_t>(width), ' ');
  double_to_text(std::fabs(*number), key.data(), static_cast<int16_t>(width), static_cast<int16_t>(decimals));
  if (key[0] == '*') return std::nullopt;  // does not fit the key's width
  bool nonzero = false;
  for (char& c : key) {
    if (c == ' ') c = '0';
    nonzero = nonzero || (c > '0' && c <= '9');
  }
  // A number that rounds to zero has no sign.
  if (*number < 0 && nonzero) {
    for (char& c : key) c = static_cast<char>(92 - static_cast<unsigned char>(c));
  }
  return key;
}

std::string seek_key_text(std::string_view typed, char key_type, int key_width, int key_decimals) {
  switch (key_type) {
    case 'd':
      if (const auto date = typed_date(typed)) return *date;
      break;
    case 'c':
      // As wide as the key, the text is the key's own form (0000000042, or a mirrored negative).
      if (typed.size() == static_cast<size_t>(key_width)) break;
      if (const auto key = numeric_key_text(typed, key_width, key_decimals)) return *key;
      break;
    default:
      break;
  }
  return std::string(typed);
}

}  // namespace vx
