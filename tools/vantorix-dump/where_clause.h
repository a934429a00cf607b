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
  std::string value;  // as typed (UTF-8): everything after the operator and its blanks, less
                      // the double or single quotes around it
};

// 'FIELD OP VALUE'; the operator may stand without blanks around it when it is a symbol
// (AGE>=30). None, with the reason in error, when the text has no such shape.
std::optional<WhereClause> parse_where(std::string_view text, std::string& error);

// Why a value cannot be compared with a field of the type letter: a number for N and F, a date
// typed MM/DD/YY for D, one of T F Y N ? for L; empty when it can (a blank value always can),
// so that a value is never compared as text where the field's type reads it otherwise.
std::string unreadable_value(std::string_view value, char type);

}  // namespace vx::dump
