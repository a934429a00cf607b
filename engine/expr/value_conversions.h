// Conversions of computed values that must never fail or overflow: a double turned into an
// integer argument, and a day number turned into its CCYYMMDD text.
#pragma once

#include <cstdint>

namespace vx {

// x truncated toward zero; values beyond the range become its nearest end, and a value that
// is not a number becomes 0.
int16_t to_int16(double x);
int32_t to_int32(double x);

// The 8 characters CCYYMMDD of a day number: blanks for 0 or less, and the "*" fill when the
// number is not finite.
void day_to_text(double day, char* text);

}  // namespace vx
