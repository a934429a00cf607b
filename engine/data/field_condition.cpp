#include "engine/data/field_condition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/str.h"
#include "engine/data/field.h"

namespace vx {

namespace {

int compare_bytes(std::string_view a, std::string_view b, size_t n) {
  const int r = std::memcmp(a.data(), b.data(), n);  // memcmp compares as unsigned char
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

FieldCondition::FieldCondition(const Field& field, char type, CompareOp op, std::string value,
                               MatchStyle style, bool case_sensitive)
    : field_(field),
      kind_(type == 'N'   ? Kind::number
            : type == 'D' ? Kind::date
                          : Kind::text),
      op_(op),
      value_(std::move(value)),
      style_(style),
      case_sensitive_(case_sensitive) {
  switch (kind_) {
    case Kind::number:
      number_value_ = read_number(value_);
      break;
    case Kind::date:
      // A typed text longer than an engine text (65535) cannot be a date anyway.
      date_value_.parse(
          StrLen(value_.data(), static_cast<uint16_t>(std::min<size_t>(value_.size(), UINT16_MAX))),
          StrPtr("MM/DD/YY"));
      break;
    case Kind::text:
      if (!case_sensitive_) upper_in_place(value_.data(), value_.size());
      break;
  }
}

int FieldCondition::compare(std::string_view stored, std::string& scratch) const {
  switch (kind_) {
    case Kind::number: {
      const double field_value = read_number(stored);
      return field_value < number_value_ ? -1 : field_value > number_value_ ? 1 : 0;
    }
    case Kind::date: {
      Date field_date;
      field_date.parse(StrLen(stored.data(), date_length), StrPtr("CCYYMMDD"));
      return compare_exact(field_date.view(), date_value_.view());
    }
    case Kind::text:
      break;
  }
  if (!case_sensitive_) {
    scratch.assign(stored);
    upper_in_place(scratch.data(), scratch.size());
    stored = scratch;
  }
  return style_ == MatchStyle::exact ? compare_exact(stored, value_) : compare_partial(stored, value_);
}

bool FieldCondition::accepts() const {
  // A date field's view is its eight stored bytes (a narrow one's a blank date).
  return accepts_stored(field_.view(), scratch_);
}

bool FieldCondition::accepts_record(const char* record, std::string& scratch) const {
  static constexpr char blank_date[] = "        ";
  if (is_narrow_date(field_)) return accepts_stored(std::string_view(blank_date, date_length), scratch);
  return accepts_stored(std::string_view(record + field_.offset, field_.len()), scratch);
}

bool FieldCondition::accepts_stored(std::string_view stored, std::string& scratch) const {
  // A stored date that is no day of the calendar is neither before, at nor after a date; a
  // blank one is the empty date.
  if (kind_ == Kind::date) {
    const Date date(StrLen(stored.data(), date_length));
    if (date.day_number() != 0 && !date.is_stored_day()) return op_ == CompareOp::ne;
  }
  return operator_accepts(op_, compare(stored, scratch));
}

int16_t FieldCondition::predicate(void* arg) {
  return static_cast<const FieldCondition*>(arg)->accepts() ? res_keep_record : res_skip_record;
}

int compare_exact(std::string_view field, std::string_view value) {
  const size_t shorter = std::min(field.size(), value.size());
  if (const int r = compare_bytes(field, value, shorter); r != 0) return r;
  if (field.size() == value.size()) return 0;
  return field.size() < value.size() ? -1 : 1;
}

int compare_partial(std::string_view field, std::string_view value) {
  return compare_bytes(field, value, std::min(field.size(), value.size()));
}

double read_number(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // from_chars takes no sign of its own here (a second sign is not a number) and never
  // looks at the locale.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
  // Nor does it read words: "inf" and "nan" are no digits, and nothing readable gives 0.
  if (at == text.size() || (!ascii_digit(text[at]) && text[at] != '.')) return 0.0;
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

void upper_in_place(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) text[i] = ascii_upper(text[i]);
}

bool operator_accepts(CompareOp op, int outcome) {
  switch (op) {
    case CompareOp::eq:
      return outcome == 0;
    case CompareOp::ne:
      return outcome != 0;
    case CompareOp::gt:
      return outcome > 0;
    case CompareOp::lt:
      return outcome < 0;
    case CompareOp::le:
      return outcome <= 0;
    case CompareOp::ge:
      return outcome >= 0;
  }
  return false;
}

}  // namespace vx
