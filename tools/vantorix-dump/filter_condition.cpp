/*
 * Turns a typed condition into a test of one field of the current record. parse_where splits the
 * text into name, operator and value; the FilterCondition constructor brings the value into
 * comparable form once. accepts then reads the field anew on each call, gets a sign from compare
 * and lets the operator judge it; predicate wraps accepts as an engine callback.
 */
#include "tools/vantorix-dump/filter_condition.h"

#include <algorithm>

#include "app/filter_compare.h"
#include "engine/base/error.h"
#include "engine/data/field.h"
#include "tools/vantorix-dump/engine_text.h"

namespace vx::dump {

namespace {

struct OperatorName {
  std::string_view name;
  CompareOp op;
};

// Longer symbols first, so that <= is not read as <.
const OperatorName operator_names[] = {
    {"<=", CompareOp::le}, {">=", CompareOp::ge}, {"<>", CompareOp::ne}, {"=", CompareOp::eq},
    {"<", CompareOp::lt},  {">", CompareOp::gt},  {"EQ", CompareOp::eq}, {"NE", CompareOp::ne},
    {"GT", CompareOp::gt}, {"LT", CompareOp::lt}, {"LE", CompareOp::le}, {"GE", CompareOp::ge},
};

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// "age >= 30" gives the name age, the operator ge and the value 30. The value may be empty and
// keeps its trailing blanks, since nothing after the operator is checked.
std::optional<WhereClause> parse_where(std::string_view text, std::string& error) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t name_start = i;
  while (i < text.size() && is_name_char(text[i])) ++i;
  if (i == name_start) {
    error = "--where needs 'FIELD OP VALUE', starting with a field name";
    return std::nullopt;
  }
  WhereClause clause{std::string(text.substr(name_start, i - name_start)), CompareOp::eq, {}};
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);
  const OperatorName* found = nullptr;
  for (const OperatorName& candidate : operator_names) {
    if (rest.size() < candidate.name.size()) continue;
    // Upper-casing a copy lets eq or Eq match EQ, and leaves the symbols as they are.
    std::string word(rest.substr(0, candidate.name.size()));
    upperInPlace(word.data(), word.size());
    if (word != candidate.name) continue;
    // A word operator must stand alone: "EQUAL" is not EQ followed by UAL.
    bool is_word = is_name_char(candidate.name[0]);
    // A word operator that ends the text is accepted too, with an empty value.
    if (is_word && rest.size() > word.size() && rest[word.size()] != ' ') continue;
    found = &candidate;
    break;
  }
  if (!found) {
    error = "--where needs one of the operators EQ NE GT LT LE GE (or = <> > < <= >=) after the field name";
    return std::nullopt;
  }
  clause.op = found->op;
  i += found->name.size();
  while (i < text.size() && text[i] == ' ') ++i;
  clause.value = std::string(text.substr(i));
  return clause;
}

// The field is held by reference and must outlive the condition.
FilterCondition::FilterCondition(const Field& field, char type, CompareOp op, std::string value,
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
      number_value_ = readNumber(value_);
      break;
    case Kind::date:
      // Converted once here, so that compare has both dates as CCYYMMDD.
      value_ = date_from_picture(value_, "MM/DD/YY");
      break;
    case Kind::text:
      if (!case_sensitive_) upperInPlace(value_.data(), value_.size());
      break;
  }
}

int FilterCondition::compare() const {
  std::string_view stored = field_.view();
  switch (kind_) {
    case Kind::number: {
      double field_value = readNumber(stored);
      return field_value < number_value_ ? -1 : field_value > number_value_ ? 1 : 0;
    }
    case Kind::date:
      return compareExact(date_from_picture(stored, "CCYYMMDD"), value_);
    case Kind::text:
      break;
  }
  if (!case_sensitive_) {
    // The upper-casing works on a copy, so the record's own bytes stay as stored; scratch_ can
    // reuse its storage from one record to the next.
    scratch_.assign(stored);
    upperInPlace(scratch_.data(), scratch_.size());
    stored = scratch_;
  }
  return style_ == MatchStyle::exact ? compareExact(stored, value_) : comparePartial(stored, value_);
}

bool FilterCondition::accepts() const { return operatorAccepts(static_cast<int16_t>(op_), compare()); }

// arg must point to a living FilterCondition; the cast cannot check it.
int16_t FilterCondition::predicate(void* arg) {
  return static_cast<const FilterCondition*>(arg)->accepts() ? res_keep_record : res_skip_record;
}

}  // namespace vx::dump
