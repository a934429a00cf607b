#include "engine/data/field_condition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/blanks.h"
#include "engine/base/error.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/data/field.h"
#include "engine/data/field_value.h"
#include "engine/data/typed_value.h"

namespace vx {

namespace {

int compare_bytes(std::string_view a, std::string_view b, size_t n) {
  const int r = std::memcmp(a.data(), b.data(), n);  // memcmp compares as unsigned char
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

RecordValues values_of(const Field& field) {
  Field* const fields[] = {const_cast<Field*>(&field)};  // only the field's place is taken
  return RecordValues(*field.data_file, fields);
}

}  // namespace

FieldCondition::FieldCondition(const Field& field, char type, CompareOp op, std::string value,
                               MatchStyle style, bool case_sensitive)
    : field_(field),
      field_value_(values_of(field)),
      kind_(type == 'N' || (type != 'F' && kind_of(field.codec) == ValueKind::number) ? Kind::number
            : type == 'D'                                                              ? Kind::date
            : kind_of(field.codec) == ValueKind::datetime                             ? Kind::datetime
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
      if (const auto typed = typed_date(value_)) {
        date_value_ = Date(typed->c_str());
        break;
      }
      // A typed text longer than an engine text (65535) cannot be a date anyway.
      date_value_.parse(
          StrLen(value_.data(), static_cast<uint16_t>(std::min<size_t>(value_.size(), UINT16_MAX))),
          StrPtr("MM/DD/YY"));
      break;
    case Kind::datetime:
    case Kind::text:
      if (!case_sensitive_) upper_in_place(value_.data(), value_.size());
      break;
  }
}

int FieldCondition::compare(std::string_view stored, std::string& scratch) const {
  switch (kind_) {
    case Kind::number: {
      double number = 0;
      if (field_.codec == FieldCodec::decimal) {
        number = read_number(stored);
      } else {
        scratch.clear();
        append_number_text(field_.codec, stored, scratch);
        number = read_number(scratch);
      }
      return number < number_value_ ? -1 : number > number_value_ ? 1 : 0;
    }
    case Kind::datetime:
      scratch.clear();
      append_iso_datetime(field_.codec, stored, scratch);
      stored = scratch;
      break;
    case Kind::date: {
      Date field_date;
      field_date.parse(StrLen(stored.data(), date_length), StrPtr("CCYYMMDD"));
      return compare_exact(field_date.view(), date_value_.view());
    }
    case Kind::text:
      break;
  }
  if (!case_sensitive_ && kind_ != Kind::datetime) {
    scratch.assign(stored);
    upper_in_place(scratch.data(), scratch.size());
    stored = scratch;
  }
  switch (style_) {
    case MatchStyle::exact:
      return compare_exact(stored, value_);
    case MatchStyle::exact_less_trailing_blanks:
      return compare_exact(without_trailing_blanks(stored), without_trailing_blanks(value_));
    case MatchStyle::partial:
      break;
  }
  return compare_partial(stored, value_);
}

std::string FieldCondition::compared_value() const {
  switch (kind_) {
    case Kind::number: {
      // Shortest form, whatever the process locale says about the decimal point.
      char text[64];
      const auto written = std::to_chars(text, text + sizeof text, number_value_);
      return std::string(text, written.ptr);
    }
    case Kind::date:
      return std::string(date_value_.view());
    case Kind::datetime:  // compared as the text typed
    case Kind::text:
      break;
  }
  if (style_ == MatchStyle::exact_less_trailing_blanks) return std::string(without_trailing_blanks(value_));
  return value_;
}

bool FieldCondition::accepts() const { return accepts_record(field_.data_file->record.ptr(), scratch_); }

bool FieldCondition::accepts_record(const char* record, std::string& scratch) const {
  // Text is never null here: a blank text is compared as it stands, its whole width.
  if (field_.codec == FieldCodec::text)
    return operator_accepts(op_, compare(std::string_view(record + field_.offset, field_.len()), scratch));
  // Null (field_value.h) is neither less, equal nor greater than any value: it meets only NE;
  // so is a narrow date, which holds none.
  const std::string_view stored = field_value_.value(0, record);
  if (stored.data() == nullptr) return op_ == CompareOp::ne;
  // A stored date that is no day of the calendar is neither before, at nor after a date.
  if (kind_ == Kind::date) {
    const Date date(StrLen(stored.data(), date_length));
    if (!date.is_stored_day()) return op_ == CompareOp::ne;
  }
  return operator_accepts(op_, compare(stored, scratch));
}

int16_t FieldCondition::predicate(void* arg) {
  return static_cast<const FieldCondition*>(arg)->accepts() ? res_keep_record : res_skip_record;
}

namespace {

class FieldConditionAsker final : public RecordCondition::Asker {
 public:
  explicit FieldConditionAsker(const FieldCondition& condition) : condition_(condition) {}
  RecordCondition::Answer ask(const char* record, int32_t) override {
    return condition_.accepts_record(record, scratch_) ? RecordCondition::Answer::accepted
                                                       : RecordCondition::Answer::rejected;
  }

 private:
  const FieldCondition& condition_;
  std::string scratch_;
};

}  // namespace

std::unique_ptr<RecordCondition::Asker> FieldCondition::make_asker() const {
  return std::make_unique<FieldConditionAsker>(*this);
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
