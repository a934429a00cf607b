/*
 * Clamps doubles to an integer type's range before casting them, and builds date text on top of
 * that.
 */
#include "engine/expr/value_conversions.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/data/date.h"

namespace vx {

namespace {

template <typename Int>
Int saturate(double x) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(x)) return 0;
  if (x <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (x >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

}  // namespace

int16_t to_int16(double x) { return saturate<int16_t>(x); }

int32_t to_int32(double x) { return saturate<int32_t>(x); }

void day_to_text(double day, char* text) {
  // Infinity would otherwise be clamped to 2147483647 and formatted as a day.
  if (!std::isfinite(day)) {
    std::memset(text, '*', date_length);
    return;
  }
  std::memcpy(text, Date(to_int32(day)).chars(), date_length);
}

}  // namespace vx
