#include "engine/base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vx {

namespace {

constexpr uint16_t long_text_max = 127;
constexpr uint16_t double_text_max = 49;
constexpr int16_t double_decimals_max = 15;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips leading blanks and tabs.
const char* skip_blanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

// The digits of |x| rounded to `decimals` places, as the classic fixed-point
// conversion gives them: the digit string without leading zeros and the
// position of the decimal point within it (<= 0 for values below 1, the
// digits then being the significant fraction digits).
struct DecimalDigits {
  char text[400];  // the fixed-point text of the largest double with 15 decimals fits
  std::string_view digits;
  int point = 0;
};

bool fixed_digits(double magnitude, int decimals, DecimalDigits& out) {
  const auto [end, error] =
      std::to_chars(out.text, out.text + sizeof out.text, magnitude, std::chars_format::fixed, decimals);
  if (error != std::errc()) return false;
  const std::size_t length = static_cast<std::size_t>(end - out.text);
  char* dot = std::find(out.text, end, '.');
  const std::size_t integer_length = static_cast<std::size_t>(dot - out.text);
  if (dot != end) std::memmove(dot, dot + 1, static_cast<std::size_t>(end - dot - 1));  // drop the point
  const std::string_view all(out.text, dot != end ? length - 1 : length);
  if (!(integer_length == 1 && out.text[0] == '0')) {
    out.digits = all;
    out.point = static_cast<int>(integer_length);
    return true;
  }
  // Below 1: the significant fraction digits, the point before them.
  const std::size_t first_significant = all.find_first_not_of('0', 1);
  if (first_significant == std::string_view::npos) {
    out.digits = {};
    out.point = 0;
  } else {
    out.digits = all.substr(first_significant);
    out.point = -static_cast<int>(first_significant - 1);
  }
  return true;
}

}  // namespace

void format_long(int32_t value, char* buffer, int16_t width) {
  const int n = std::abs(static_cast<int>(width));
  if (n == 0) return;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  for (int pos = n - 1; pos >= 0; --pos) {
    buffer[pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (magnitude != 0) {
    std::memset(buffer, '*', static_cast<std::size_t>(n));
    return;
  }
  int first_digit = 0;
  if (width > 0) {
    while (first_digit < n - 1 && buffer[first_digit] == '0') buffer[first_digit++] = ' ';
  }
  if (value < 0) {
    if (first_digit == 0)  // no blank left for the sign
      std::memset(buffer, '*', static_cast<std::size_t>(n));
    else
      buffer[first_digit - 1] = '-';
  }
}

int32_t text_to_long(const char* chars, uint16_t count) {
  const char* p = chars;
  const char* end = chars + std::min(count, long_text_max);
  end = std::find(p, end, '\0');
  p = skip_blanks(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint32_t value = 0;
  while (p < end && is_digit(*p)) value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

double text_to_double(const char* chars, uint16_t count) {
  const char* p = chars;
  const char* end = chars + std::min(count, double_text_max);
  end = std::find(p, end, '\0');
  p = skip_blanks(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  // Take the longest prefix that is a number, so no other syntax
  // ("inf", "nan", hexadecimal) is ever read.
  const char* number = p;
  int integer_digits = 0;
  bool leading_zeros = true;
  int mantissa_digits = 0;
  while (p < end && is_digit(*p)) {
    if (*p != '0') leading_zeros = false;
    if (!leading_zeros) ++integer_digits;
    ++mantissa_digits;
    ++p;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && is_digit(*p)) {
      ++mantissa_digits;
      ++p;
    }
  }
  if (mantissa_digits == 0) return 0.0;
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool exponent_negative = false;
    if (q < end && (*q == '+' || *q == '-')) exponent_negative = *q++ == '-';
    if (q < end && is_digit(*q)) {
      while (q < end && is_digit(*q)) exponent = std::min(exponent * 10 + (*q++ - '0'), 100000);
      if (exponent_negative) exponent = -exponent;
      p = q;
    }
  }

  double value = 0.0;
  const auto [stop, error] = std::from_chars(number, p, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) value = integer_digits + exponent > 0 ? HUGE_VAL : 0.0;
  else if (error != std::errc()) value = 0.0;
  return negative ? -value : value;
}

void double_to_text(double x, char* buffer, int16_t width, int16_t decimals) {
  if (width <= 0) return;
  std::memset(buffer, '0', static_cast<std::size_t>(width));
  int d = 0;
  int i = width;  // positions of the integer part
  if (decimals > 0) {
    d = std::min({static_cast<int>(decimals), static_cast<int>(double_decimals_max), width - 1});
    i = width - d - 1;
    buffer[i] = '.';
  }

  const bool negative = x < 0;
  DecimalDigits number;
  if (!std::isfinite(x) || !fixed_digits(std::fabs(x), d, number)) {
    std::memset(buffer, '*', static_cast<std::size_t>(width));
    return;
  }
  const int p = number.point;
  const int digit_count = static_cast<int>(number.digits.size());

  int sign_pos;
  if (p > 0) sign_pos = i - p - 1;
  else sign_pos = i == 1 ? 0 : i - 2;
  if (p > i || i < 0 || (negative && sign_pos < 0)) {
    std::memset(buffer, '*', static_cast<std::size_t>(width));
    return;
  }

  if (p > 0) {
    std::memset(buffer, ' ', static_cast<std::size_t>(i - p));
    std::memcpy(buffer + i - p, number.digits.data(), static_cast<std::size_t>(p));
  } else if (i > 0) {
    std::memset(buffer, ' ', static_cast<std::size_t>(i - 1));
  }
  if (negative) buffer[sign_pos] = '-';

  int start = i + 1;
  int from = 0;
  if (p >= 0) {
    from = p;
  } else {
    start -= p;
    d += p;
  }
  const int copy = std::min(d, digit_count - from);
  for (int k = 0; k < copy && start + k < width; ++k) buffer[start + k] = number.digits[static_cast<std::size_t>(from + k)];
}

}  // namespace vx
