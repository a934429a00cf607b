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

// 10^k for k = 0..22: every one is a double exactly, which the quick reading relies on.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int exact_power_max = 22;
// Decimal digits that always fit in 64 bits.
constexpr int max_gathered_digits = 19;

// "00" to "99": two digits for one division.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t powers_of_five[] = {1ull,         5ull,          25ull,         125ull,
                                       625ull,       3125ull,       15625ull,      78125ull,
                                       390625ull,    1953125ull,    9765625ull,    48828125ull,
                                       244140625ull, 1220703125ull, 6103515625ull, 30517578125ull};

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

// Reads a fixed-point text without its point, digits [first, end) of which [first, point) are
// the integer part, at least one digit: the integer digits and the fraction as they stand,
// or for a value below 1 (a single integer 0) the fraction's significant digits alone.
bool read_fixed_text(const char* first, const char* point, const char* end, DecimalDigits& out) {
  if (!(point - first == 1 && *first == '0')) {
    out.digits = std::string_view(first, static_cast<std::size_t>(end - first));
    out.point = static_cast<int>(point - first);
    return true;
  }
  const char* significant = point;
  while (significant < end && *significant == '0') ++significant;
  if (significant == end) {
    out.digits = {};
    out.point = 0;
  } else {
    out.digits = std::string_view(significant, static_cast<std::size_t>(end - significant));
    out.point = -static_cast<int>(significant - point);
  }
  return true;
}

// Writes the decimal digits of value so that they end at end; gives the first. A value that
// fits in 32 bits goes faster as one.
template <typename Unsigned>
char* write_digits(Unsigned value, char* end) {
  char* first = end;
  for (; value >= 100; value /= 100) {
    first -= 2;
    std::memcpy(first, digit_pairs + 2 * (value % 100), 2);
  }
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, digit_pairs + 2 * value, 2);
  } else {
    *--first = static_cast<char>('0' + value);
  }
  return first;
}

// The exact expansion: the binary value written out in full and rounded to nearest, an exact
// tie to the even digit. Slow, but right for every double.
bool exact_digits(double magnitude, int decimals, DecimalDigits& out) {
  const auto [end, error] =
      std::to_chars(out.text, out.text + sizeof out.text, magnitude, std::chars_format::fixed, decimals);
  if (error != std::errc()) return false;
  char* dot = std::find(out.text, end, '.');
  if (dot == end) return read_fixed_text(out.text, end, end, out);
  std::memmove(dot, dot + 1, static_cast<std::size_t>(end - dot - 1));  // drop the point
  return read_fixed_text(out.text, dot, end - 1, out);
}

// The same digits by integer arithmetic, for the values whose rounded magnitude × 10^decimals
// fits in 64 bits. A finite double is m × 2^e exactly (m below 2^53), so |x| × 10^decimals is
// m × 5^decimals × 2^(e + decimals): a product below 2^88 and a shift, whose dropped bits say
// whether to round up, with an exact tie going to the even integer as the expansion does.
// False when the value is out of this path's reach.
bool integer_digits(double magnitude, int decimals, DecimalDigits& out) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased_exponent = static_cast<int>(bits >> 52) & 0x7ff;
  if (biased_exponent == 0x7ff) return false;
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased_exponent != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * powers_of_five[decimals];
  const int shift = exponent + decimals;
  uint64_t scaled;
  if (shift >= 0) {
    // Only whole numbers reach here; beyond 2^63 the expansion takes over.
    if (shift > 10 || (product >> (63 - shift)) != 0) return false;
    scaled = static_cast<uint64_t>(product) << shift;
  } else if (-shift >= 90) {
    scaled = 0;  // below 2^88 × 2^-90 = 1/4: rounds to 0
  } else {
    const int dropped = -shift;
    const unsigned __int128 quotient = product >> dropped;
    if ((quotient >> 63) != 0) return false;
    const unsigned __int128 remainder = product - (quotient << dropped);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (dropped - 1);
    scaled = static_cast<uint64_t>(quotient);
    if (remainder > half || (remainder == half && (scaled & 1) != 0)) ++scaled;
  }

  // scaled is the number with its `decimals` fraction digits. Written out with at least one
  // digit before them, as the expansion writes it, then read the same way.
  char* const text_end = out.text + 20;
  char* first = scaled <= UINT32_MAX ? write_digits(static_cast<uint32_t>(scaled), text_end)
                                     : write_digits(scaled, text_end);
  char* const point = text_end - decimals;
  while (first >= point) *--first = '0';
  return read_fixed_text(first, point, text_end, out);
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

namespace {

// text_to_double, with the quick conversion of short numbers tried first unless only the
// full one is wanted.
double read_double(const char* chars, uint16_t count, bool exact_only) {
  const char* p = chars;
  // A NUL ends the text; it fits none of the parts of a number, so every step stops there.
  const char* const end = chars + std::min(count, double_text_max);
  p = skip_blanks(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  // Take the longest prefix that is a number, so no other syntax
  // ("inf", "nan", hexadecimal) is ever read. Its digits are gathered on the way, while they
  // fit, for the quick conversion below.
  const char* number = p;
  int integer_digits = 0;
  bool leading_zeros = true;
  int mantissa_digits = 0;
  uint64_t mantissa = 0;
  int significant_digits = 0;  // digits from the first one that is not 0
  int fraction_digits = 0;
  const auto gather = [&](char digit) {
    if (digit != '0' || significant_digits > 0) ++significant_digits;
    if (significant_digits <= max_gathered_digits)
      mantissa = mantissa * 10 + static_cast<uint64_t>(digit - '0');
  };
  while (p < end && is_digit(*p)) {
    if (*p != '0') leading_zeros = false;
    if (!leading_zeros) ++integer_digits;
    gather(*p);
    ++mantissa_digits;
    ++p;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && is_digit(*p)) {
      gather(*p);
      ++fraction_digits;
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

  // A whole number of at most 53 bits times or divided by an exact power of ten is one
  // correctly rounded operation on exact operands: the same double as the full conversion.
  double value = 0.0;
  const int scale = exponent - fraction_digits;
  if (!exact_only && significant_digits <= max_gathered_digits && mantissa <= (uint64_t{1} << 53) &&
      scale >= -exact_power_max && scale <= exact_power_max) {
    value = static_cast<double>(mantissa);
    value = scale < 0 ? value / exact_powers_of_ten[-scale] : value * exact_powers_of_ten[scale];
    return negative ? -value : value;
  }
  const auto [stop, error] = std::from_chars(number, p, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range)
    value = integer_digits + exponent > 0 ? HUGE_VAL : 0.0;
  else if (error != std::errc())
    value = 0.0;
  return negative ? -value : value;
}

}  // namespace

double text_to_double(const char* chars, uint16_t count) { return read_double(chars, count, false); }

double text_to_double_exact(const char* chars, uint16_t count) { return read_double(chars, count, true); }

namespace {

// The layout of double_to_text over the digits of one of the two conversions; the integer one
// is tried first unless only the exact expansion is wanted.
void lay_out_double(double x, char* buffer, int16_t width, int16_t decimals, bool exact_only) {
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
  const double magnitude = std::fabs(x);
  if (!std::isfinite(x) ||
      !((!exact_only && integer_digits(magnitude, d, number)) || exact_digits(magnitude, d, number))) {
    std::memset(buffer, '*', static_cast<std::size_t>(width));
    return;
  }
  const int p = number.point;
  const int digit_count = static_cast<int>(number.digits.size());

  int sign_pos;
  if (p > 0)
    sign_pos = i - p - 1;
  else
    sign_pos = i == 1 ? 0 : i - 2;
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
  for (int k = 0; k < copy && start + k < width; ++k)
    buffer[start + k] = number.digits[static_cast<std::size_t>(from + k)];
}

}  // namespace

void double_to_text(double x, char* buffer, int16_t width, int16_t decimals) {
  lay_out_double(x, buffer, width, decimals, false);
}

void double_to_text_exact(double x, char* buffer, int16_t width, int16_t decimals) {
  lay_out_double(x, buffer, width, decimals, true);
}

}  // namespace vx
