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

// 5^k for k = 0..27, the powers that fit in 64 bits.
constexpr uint64_t powers_of_five[] = {1ull,
                                       5ull,
                                       25ull,
                                       125ull,
                                       625ull,
                                       3125ull,
                                       15625ull,
                                       78125ull,
                                       390625ull,
                                       1953125ull,
                                       9765625ull,
                                       48828125ull,
                                       244140625ull,
                                       1220703125ull,
                                       6103515625ull,
                                       30517578125ull,
                                       152587890625ull,
                                       762939453125ull,
                                       3814697265625ull,
                                       19073486328125ull,
                                       95367431640625ull,
                                       476837158203125ull,
                                       2384185791015625ull,
                                       11920928955078125ull,
                                       59604644775390625ull,
                                       298023223876953125ull,
                                       1490116119384765625ull,
                                       7450580596923828125ull};
constexpr int power_of_five_max = 27;
// Every whole number below it is a double, and has at most 16 digits.
constexpr double two_to_the_53 = 9007199254740992.0;

// Skips leading blanks and tabs.
const char* skip_blanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

// The digits of a number laid out by double_to_text: the digit string without leading zeros
// and the position of the decimal point within it (<= 0 for values below 1, the digits then
// being the significant fraction digits). No digits is zero.
struct DecimalDigits {
  char text[400];  // the integer digits of the largest double fit
  std::string_view digits;
  int point = 0;
};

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

char* write_whole_digits(uint64_t value, char* end) {
  return value <= UINT32_MAX ? write_digits(static_cast<uint32_t>(value), end) : write_digits(value, end);
}

// The first 17 significant digits of a magnitude, cut (not rounded) from its exact decimal
// expansion: magnitude = 0.d1 d2 ... d17 ... × 10^point, and `digits` is d1 ... d17 as one
// integer (10^16 to 10^17 - 1), or 0 for zero.
struct SignificantDigits {
  uint64_t digits = 0;
  int point = 0;
};

constexpr int significant_count = 17;
constexpr uint64_t powers_of_ten[] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull};

// From the full expansion: slow, but right for every double (767 significant digits are the
// most that any double has, so the expansion below is exact and its digits can be cut).
SignificantDigits exact_significant_digits(double magnitude) {
  SignificantDigits out;
  if (magnitude == 0) return out;
  char text[800];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 770);
  if (error != std::errc()) return out;
  // d.ddd...e±x
  out.digits = static_cast<uint64_t>(text[0] - '0');
  for (int k = 2; k <= significant_count; ++k)
    out.digits = out.digits * 10 + static_cast<uint64_t>(text[k] - '0');
  const char* exponent = std::find(text, end, 'e') + 1;
  int value = 0;
  std::from_chars(exponent + (*exponent == '+' ? 1 : 0), end, value);
  out.point = value + 1;
  return out;
}

// The same digits by integer arithmetic for the magnitudes from about 10^-11 to 10^17. A
// finite double is m × 2^e exactly (m below 2^53), so magnitude × 10^q is m × 5^q × 2^(e + q):
// a product below 2^116 for q up to 27 and a shift, exact. q is picked so that the result has 17
// digits, or 18 when the estimate of the decimal exponent is one too low.
SignificantDigits significant_digits(double magnitude) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased_exponent = static_cast<int>(bits >> 52) & 0x7ff;
  if (biased_exponent == 0) return exact_significant_digits(magnitude);  // zero and subnormals
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = biased_exponent - 1075;
  // floor(log2(magnitude) × log10(2)): the decimal exponent, or one below it.
  const int decimal_exponent = ((exponent + 52) * 78913) >> 18;
  int q = significant_count - 1 - decimal_exponent;
  if (q < 0 || q > power_of_five_max) return exact_significant_digits(magnitude);
  unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * powers_of_five[q];
  const int shift = exponent + q;
  scaled = shift >= 0 ? scaled << shift : scaled >> -shift;
  uint64_t digits = static_cast<uint64_t>(scaled);
  if (digits >= powers_of_ten[significant_count]) {
    digits /= 10;  // cutting a cut value by one more digit cuts the exact one
    --q;
  }
  return {digits, significant_count - q};
}

// Rounds the 17 digits at `decimals` places after the point the way xBase systems store
// numbers: the value goes up when what follows the last kept place is at least half of it less
// 8 units in the 17th significant digit, so that 0.285 (0.28499999999999998) gives 0.29 but
// 8200.255 (8200.2549999999992) gives 8200.25. Only 16 significant digits are ever kept: places
// beyond them are 0, and the 17th digit rounds the 16th half up. A result of no digits but 0
// is zero, without a sign.
void round_significant(SignificantDigits number, int decimals, DecimalDigits& out) {
  out.digits = {};
  out.point = 0;
  const int kept = number.point + decimals;
  if (number.digits == 0 || kept < 0) return;
  const int kept_digits = std::min(kept, significant_count - 1);
  const uint64_t unit = powers_of_ten[significant_count - kept_digits];
  uint64_t value = number.digits / unit;
  const uint64_t rest = number.digits % unit;
  const uint64_t half = unit / 2;
  if (rest >= (kept < significant_count - 1 ? half - 8 : half)) ++value;
  if (value == 0) return;
  int point = number.point;
  if (value == powers_of_ten[kept_digits]) ++point;  // carried into a new first digit
  char* const text_end = out.text + 20;
  char* first = write_whole_digits(value, text_end);
  char* last = text_end;
  while (last - first < point) *last++ = '0';  // integer places beyond the 16 digits
  out.digits = std::string_view(first, static_cast<std::size_t>(last - first));
  out.point = point;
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

// The layout of double_to_text over the rounded digits of one of the two conversions; the
// integer one is tried first unless only the full expansion is wanted.
void lay_out_double(double x, char* buffer, int16_t width, int16_t decimals, bool exact_only) {
  if (width <= 0) return;
  if (!std::isfinite(x)) {
    std::memset(buffer, '*', static_cast<std::size_t>(width));
    return;
  }
  std::memset(buffer, '0', static_cast<std::size_t>(width));
  int d = 0;
  int i = width;  // positions of the integer part
  if (decimals > 0) {
    d = std::min({static_cast<int>(decimals), static_cast<int>(double_decimals_max), width - 1});
    i = width - d - 1;
    buffer[i] = '.';
  }

  const double magnitude = std::fabs(x);
  DecimalDigits number;
  const auto whole = static_cast<uint64_t>(std::min(magnitude, two_to_the_53));
  if (!exact_only && magnitude < two_to_the_53 && static_cast<double>(whole) == magnitude) {
    // A whole number of at most 16 digits: its digits as they stand, nothing to round.
    if (whole != 0) {
      const char* first = write_whole_digits(whole, number.text + 20);
      number.digits = std::string_view(first, static_cast<std::size_t>(number.text + 20 - first));
      number.point = static_cast<int>(number.digits.size());
    }
  } else {
    round_significant(exact_only ? exact_significant_digits(magnitude) : significant_digits(magnitude), d,
                      number);
  }
  const bool negative = x < 0 && !number.digits.empty();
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
