// The --where condition: one field compared with one typed value, exactly as the viewer's
// filter compares them (it does not use the expression language).
//
// The comparison gives less, equal or greater, and the operator accepts some of the three:
//   EQ =  equal          NE <>  less or greater    GT >  greater
//   LT <  less           LE <=  less or equal      GE >= greater or equal
// By the field's type letter:
//   N      both sides read as decimal numbers (as the C library's atof reads them) and compared;
//   D      the value read as a date typed MM/DD/YY, the field's CCYYMMDD text as it stands, both
//          compared as eight-character CCYYMMDD texts, that is in calendar order;
//   others text: the field's whole stored width (trailing blanks included) against the value,
//          as unsigned bytes. Partial match compares only the first n characters, n being the
//          shorter length; exact match needs the same length, and otherwise a text that is a
//          prefix of the other is the smaller one. Ignoring case, a to z count as A to Z on both
//          sides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {
class Field;
}

namespace vx::dump {

// In the order of the viewer's operator list, whose positions its comparison takes.
enum class CompareOp { eq = 0, ne = 1, gt = 2, lt = 3, le = 4, ge = 5 };

struct WhereClause {
  std::string field_name;
  CompareOp op;
  std::string value;  // as typed (UTF-8); everything after the operator and its blanks
};

// 'FIELD OP VALUE'; the operator may stand without blanks around it when it is a symbol
// (AGE>=30). None, with the reason in error, when the text has no such shape.
std::optional<WhereClause> parse_where(std::string_view text, std::string& error);

enum class MatchStyle { partial, exact };

class FilterCondition {
 public:
  // value is in the table's code page already.
  FilterCondition(const Field& field, char type, CompareOp op, std::string value, MatchStyle style,
                  bool case_sensitive);

  bool accepts() const;  // on the data file's current record

  // The engine's predicate shape: res_keep_record or res_skip_record for the condition at arg.
  static int16_t predicate(void* arg);

 private:
  enum class Kind { number, date, text };

  int compare() const;  // the field against the value: negative, 0, positive

  const Field& field_;
  Kind kind_;
  CompareOp op_;
  std::string value_;
  MatchStyle style_;
  bool case_sensitive_;
  double number_value_ = 0;  // the value read once, for the number comparison
  mutable std::string scratch_;
};

}  // namespace vx::dump
