// The filter's condition: one field of the current record compared with one typed value, as the
// viewer's Set Db Filter and vantorix-dump --where both compare them (no expression language).
//
// The comparison gives less, equal or greater ("field against value"), and the operator accepts
// some of the three:
//   EQ =  equal          NE <>  less or greater    GT >  greater
//   LT <  less           LE <=  less or equal      GE >= greater or equal
// A null value (field_value.h: a _NullFlags null, a blank or asterisk number, a blank or zero
// date, a logical of "?" or blank, an empty datetime) meets only NE. By the field's type letter:
//   N      both sides read as decimal numbers (as the C library's atof reads them) and compared;
//          so are the binary numbers (I + B O Y), each read through its decimal text;
//   D      the value read as a date the way people type it (typed_value.h: 12/08/90, 12/08/1990,
//          1990-12-08, 19901208), else under the picture MM/DD/YY; the field's stored CCYYMMDD text
//          as it stands, both compared as eight-character CCYYMMDD texts, that is in calendar order;
//          a stored date that is not blank and not a day of the calendar (abcdefgh, 20231345,
//          20230230) meets only NE;
//   T @    the datetime's ISO 8601 text ("2021-03-04T13:45:30") against the value as text;
//   others text: the field's whole stored width (trailing blanks included) against the value,
//          as unsigned bytes. Partial match compares only the first n characters, n being the
//          shorter length; exact match needs the same length, and otherwise a text that is a
//          prefix of the other is the smaller one; exact match less trailing blanks compares
//          the field and the value each without their trailing blanks, so that SMITH typed
//          meets SMITH stored in a wider field. Ignoring case, a to z count as A to Z on both
//          sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/data/date.h"
#include "engine/data/field_value.h"
#include "engine/data/record_condition.h"

namespace vx {

class Field;

// In the order of the viewer's operator list, whose positions its comparison takes.
enum class CompareOp : int16_t { eq = 0, ne = 1, gt = 2, lt = 3, le = 4, ge = 5 };

enum class MatchStyle { partial, exact, exact_less_trailing_blanks };

class FieldCondition final : public RecordCondition {
 public:
  // type is the field's type letter; value is as typed, in the table's code page.
  FieldCondition(const Field& field, char type, CompareOp op, std::string value, MatchStyle style,
                 bool case_sensitive);

  // On the data file's current record.
  bool accepts() const;
  // On a copy of a whole record of the data file (its record_length bytes), on any thread:
  // scratch is the caller's room for upper-casing, one per thread.
  bool accepts_record(const char* record, std::string& scratch) const;
  // The value as it is compared: a date as CCYYMMDD, text upper-cased when case is ignored
  // and without its trailing blanks for exact match less trailing blanks, a number as read.
  std::string compared_value() const;
  // The engine's predicate shape: res_keep_record or res_skip_record for the condition at arg.
  static int16_t predicate(void* arg);
  // Asks accepts_record, with the asker's own scratch; never fails.
  std::unique_ptr<Asker> make_asker() const override;

 private:
  enum class Kind { number, date, datetime, text };

  // The field's value (never null) against the value: negative, 0, positive.
  int compare(std::string_view stored, std::string& scratch) const;

  const Field& field_;
  RecordValues field_value_;  // cuts the field's value, null or not, out of a record
  Kind kind_;
  CompareOp op_;
  std::string value_;  // the whole typed text, upper-cased when case is ignored
  MatchStyle style_;
  bool case_sensitive_;
  // The value read once, so that a filter over many records does not read it again for each.
  double number_value_ = 0;
  Date date_value_;
  mutable std::string scratch_;  // the field's upper-cased text, allocated once
};

// The comparisons behind the condition, on bytes alone. Every result is the outcome of "field
// against value": negative when the field is less, 0 when equal, positive when greater.

// Equal only with the same length and bytes; else the first difference within the shorter
// length decides, and without one the shorter text is less.
int compare_exact(std::string_view field, std::string_view value);

// Only the first min(length) bytes take part: a field that begins with the value is equal.
int compare_partial(std::string_view field, std::string_view value);

// A decimal number read the way the C library's atof reads it: leading blanks skipped, an
// optional sign, digits with an optional point and exponent; reading stops at the first other
// character and nothing readable gives 0. Independent of the process locale.
double read_number(std::string_view text);

// Letters a to z become A to Z; every other byte stays.
void upper_in_place(char* text, size_t length);

// Whether the operator accepts a record whose comparison gave `outcome`; an operator outside
// the list accepts none.
bool operator_accepts(CompareOp op, int outcome);

}  // namespace vx
