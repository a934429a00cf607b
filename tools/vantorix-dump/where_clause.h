// The --where condition as typed: 'FIELD OP VALUE', one field compared with one value exactly
// as the viewer's filter compares them (engine/data/field_condition.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/data/field_condition.h"

namespace vx::dump {

struct WhereClause {
  std::string field_name;
  CompareOp op;
  std::string value;  // as typed (UTF-8); everything after the operator and its blanks
};

// 'FIELD OP VALUE'; the operator may stand without blanks around it when it is a symbol
// (AGE>=30). None, with the reason in error, when the text has no such shape.
std::optional<WhereClause> parse_where(std::string_view text, std::string& error);

}  // namespace vx::dump
