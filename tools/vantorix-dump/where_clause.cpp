#include "tools/vantorix-dump/where_clause.h"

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
  clause.value = std::string(text.substr(i));
  return clause;
}

}  // namespace vx::dump
