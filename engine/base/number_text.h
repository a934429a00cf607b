// Numbers as fixed-width text, and text read as numbers.
//
// The layouts never fail: a number that does not fit its width is written as
// a run of "*" of the full width. The readers accept what dBase accepts and
// stop at the first character that does not fit; they never read more than
// the count given.
#pragma once

#include <cstdint>

namespace vx {

// Writes exactly |width| characters, no terminator: right-aligned and
// blank-filled for a positive width, zero-filled for a negative one (where a
// negative value does not fit).
void format_long(int32_t value, char* buffer, int16_t width);

// Reads the first min(count, 127) characters as a decimal integer: leading
// blanks and tabs skipped, an optional sign, digits; wraps in 32 bits.
int32_t text_to_long(const char* chars, uint16_t count);

// Reads the first min(count, 49) characters as a decimal number: leading
// blanks and tabs, optional sign, digits, optional point and fraction,
// optional exponent. No number gives 0.
double text_to_double(const char* chars, uint16_t count);

// text_to_double through the full decimal conversion alone, without the shortcut that
// text_to_double takes for numbers of few digits: the reference the shortcut is tested against.
double text_to_double_exact(const char* chars, uint16_t count);

// Writes exactly width characters, no terminator: x rounded to `decimals`
// places (at most 15 and at most width - 1), right-aligned, blank-filled. The rounding is that
// of the numbers xBase systems store: at most 16 significant digits, and a value a hair below
// the halfway point goes up as if it stood on it (0.285 gives 0.29); a result of only zeros has
// no sign.
void double_to_text(double x, char* buffer, int16_t width, int16_t decimals);

// double_to_text with the digits taken from the full decimal expansion of x alone, without the
// integer arithmetic that double_to_text uses for most values: the reference that arithmetic is
// tested against.
void double_to_text_exact(double x, char* buffer, int16_t width, int16_t decimals);

}  // namespace vx
