#include "app/filter_compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

int compareBytes(std::string_view a, std::string_view b, size_t n) {
  const int r = std::memcmp(a.data(), b.data(), n);  // memcmp compares as unsigned char
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int compareExact(std::string_view field, std::string_view value) {
  const size_t shorter = std::min(field.size(), value.size());
  if (const int r = compareBytes(field, value, shorter); r != 0) return r;
  if (field.size() == value.size()) return 0;
  return field.size() < value.size() ? -1 : 1;
}

int comparePartial(std::string_view field, std::string_view value) {
  return compareBytes(field, value, std::min(field.size(), value.size()));
}

double readNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // from_chars takes no sign of its own here (a second sign is not a number) and never
  // looks at the locale.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
  double value = 0.0;
  const char* first = text.data() + at;
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  if (result.ec != std::errc()) {
    if (result.ec != std::errc::result_out_of_range) return 0.0;  // nothing readable
    // Out of range: an overflow reads as infinity and an underflow as 0, as strtod gives.
    const std::string_view read(first, static_cast<size_t>(result.ptr - first));
    const size_t exponent = read.find_first_of("eE");
    const bool underflow =
        exponent != std::string_view::npos && exponent + 1 < read.size() && read[exponent + 1] == '-';
    value = underflow ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

void upperInPlace(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

bool operatorAccepts(int16_t op, int outcome) {
  switch (op) {
    case 0:
      return outcome == 0;
    case 1:
      return outcome != 0;
    case 2:
      return outcome > 0;
    case 3:
      return outcome < 0;
    case 4:
      return outcome <= 0;
    case 5:
      return outcome >= 0;
    default:
      return false;
  }
}
