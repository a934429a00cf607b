// The comparisons behind the filter's predicates. They see only bytes, so they are tested
// without a data file. Every result is the outcome of "field against value": negative when
// the field is less, 0 when equal, positive when greater. Bytes compare as unsigned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Equal only with the same length and bytes; else the first difference within the shorter
// length decides, and without one the shorter text is less.
int compareExact(std::string_view field, std::string_view value);

// Only the first min(length) bytes take part: a field that begins with the value is equal.
int comparePartial(std::string_view field, std::string_view value);

// A decimal number read the way the C library's atof reads it: leading blanks skipped, an
// optional sign, digits with an optional point and exponent; reading stops at the first other
// character and nothing readable gives 0. Independent of the process locale.
double readNumber(std::string_view text);

// Letters a to z become A to Z; every other byte stays.
void upperInPlace(char* text, size_t length);

// Whether the operator at position `op` of the operator list (0 "EQ =" to 5 "GE >=") accepts
// a record whose comparison gave `outcome`.
bool operatorAccepts(int16_t op, int outcome);
