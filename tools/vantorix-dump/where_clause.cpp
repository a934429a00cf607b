#include "tools/vantorix-dump/where_clause.h"

#include <algorithm>

#include "engine/base/str.h"
#include "engine/data/date.h"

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

// Blanks, a sign, digits with at most one point, an exponent: a number read wholly.
bool is_decimal_number(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  size_t points = 0;
  for (; at < text.size() && (ascii_digit(text[at]) || text[at] == '.'); ++at) ++(text[at] == '.' ? points : digits);
  if (digits == 0 || points > 1) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t exponent = at;
    while (at < text.size() && ascii_digit(text[at])) ++at;
    if (at == exponent) return false;
  }
  return at == text.size();
}

}  // namespace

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
    std::string word(rest.substr(0, candidate.name.size()));
    upper_in_place(word.data(), word.size());
    if (word != candidate.name) continue;
    // A word operator must stand alone: "EQUAL" is not EQ followed by UAL.
    bool is_word = is_name_char(candidate.name[0]);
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
  std::string_view value = text.substr(i);
  // A string constant as dBase writes one: in double or in single quotes, which are no part of
  // the value.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
    if (value.size() < 2 || value.back() != value.front()) {
      error = "--where: the value " + std::string(value) + " has no closing " + value.front();
      return std::nullopt;
    }
    value = value.substr(1, value.size() - 2);
  }
  clause.value = std::string(value);
  return clause;
}

std::string unreadable_value(std::string_view value, char type) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.empty()) return {};  // a blank value, compared as the field's type has it
  switch (type) {
    case 'N':
    case 'F':
      return is_decimal_number(value) ? std::string() : std::string("is no number");
    case 'D': {
      Date date;
      date.parse(StrLen(value.data(), static_cast<uint16_t>(std::min<size_t>(value.size(), 10))), StrPtr("MM/DD/YY"));
      const bool shaped = value.size() == 8 && value[2] == '/' && value[5] == '/';
      return shaped && date.is_stored_day() ? std::string() : std::string("is no date typed MM/DD/YY");
    }
    case 'L':
      return value.size() == 1 && std::string_view("TtFfYyNn?").find(value[0]) != std::string_view::npos
                 ? std::string()
                 : std::string("is no logical value (T, F, Y, N or ?)");
    default:
      return {};
  }
}

}  // namespace vx::dump
