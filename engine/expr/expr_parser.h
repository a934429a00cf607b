// One compilation of an expression text into the postfix program of an `Expr`.
//
// The language as accepted: operands (brackets, the words .T. .F. .TRUE. .FALSE. .NOT.,
// numbers, quoted texts, field names, ALIAS->FIELD, function calls) joined by the infix
// operators of `op_table`, all left-associative, ordered by precedence through an operator
// stack. The operand of .NOT. is everything up to the end of the enclosing bracket, argument or
// text. Text after a ")" or "," that closes nothing is ignored.
//
// Blanks: before an operand only the blank (32) is skipped; before an operator and before the
// "(" that follows a name, every character from 1 to 32 is.
//
// Invariants: the operator stack holds 16-bit items, row numbers and the markers
// `marker_bracket` and `marker_not`; its top is `stack_empty` when it holds nothing. Nesting of
// brackets, argument lists and .NOT. operands is bounded by `max_nesting`, so no text can
// exhaust the machine's stack. The output only grows and is checked by `type_pass` before it
// is used: at most `max_pending` values are ever pending while it runs.
//
// Failures: `failure_position()` is the offset in the text of what the parser could not take
// (the character where an operand, operator or bracket was wanted, the name of an unknown
// field or function, the operator or function whose arguments have the wrong types), and
// `failure_row()` the row of that operator or function for a type failure (else -1).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/str.h"

namespace vx {

class DataFile;
struct DbContext;
class Expr;

class ExprParser {
 public:
  static constexpr int16_t marker_bracket = -3;
  static constexpr int16_t marker_not = -5;
  static constexpr int16_t stack_empty = -2;
  static constexpr int16_t max_nesting = 100;
  static constexpr int16_t max_pending = 18;

  // Reads the expression's source (which must end with a NUL) and writes to its code.
  explicit ExprParser(Expr& expr);
  ExprParser(const ExprParser&) = delete;
  ExprParser& operator=(const ExprParser&) = delete;

  int16_t parse_expression();
  int16_t parse_operand();
  // Yields the operator row at the position in `row`, or -1 when the level ends there.
  int16_t parse_operator(int16_t& row);
  int16_t parse_function(const char* name, int16_t name_length);
  // Checks the types of the finished program, chooses every overload and yields the type of
  // the whole expression.
  int16_t type_pass(int16_t& result_type);

  bool operators_pending();
  int16_t append_opcode(int16_t opcode);

  uint32_t failure_position() const { return failure_position_; }
  // How far the text has been read: short of its length when a ")" or "," closed nothing.
  uint32_t position() const { return position_; }
  int16_t failure_row() const { return failure_row_; }

 private:
  struct TypeEntry {
    int32_t item;  // offset of the operand item in the code, or -1 for a computed value
    int16_t type;
  };

  int16_t resolve_overload(uint32_t item, const TypeEntry* arguments);
  int16_t parse_field(DataFile& data_file, const char* name, uint32_t name_length);

  char peek(uint32_t ahead = 0) const;
  void skip_blanks();
  void skip_controls_and_blanks();
  int16_t fail(int16_t code);
  int16_t fail_at(uint32_t position, int16_t code);
  // An operator or function item, with the place in the text it came from.
  int16_t append_operator(int16_t row, uint32_t source_position);

  int16_t append(const void* bytes, uint32_t count);
  int16_t push(int16_t item, uint32_t source_position = 0);
  int16_t stack_top();
  void pop();
  int16_t move_operators_to_code();

  const char* text_;
  uint32_t length_;
  uint32_t position_ = 0;
  StrAlloc operators_;
  StrAlloc& code_;
  DataFile& data_file_;
  DbContext& context_;
  int16_t nesting_ = 0;
  // The text position of each item of the operator stack, and of each operator item of the
  // code (by its offset in the code): where a type failure points.
  std::vector<uint32_t> operator_positions_;
  std::vector<std::pair<uint32_t, uint32_t>> item_positions_;
  uint32_t operator_at_ = 0;  // where the operator that parse_operator found begins
  uint32_t failure_position_ = 0;
  int16_t failure_row_ = -1;
};

}  // namespace vx
