#include "engine/expr/expr_parser.h"

#include <cstring>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/data_file.h"
#include "engine/data/field.h"
#include "engine/expr/compiled_code.h"
#include "engine/expr/expr.h"
#include "engine/expr/op_table.h"

namespace vx {

namespace {

// The code string holds 16-bit lengths; one byte stays free for its NUL.
constexpr uint32_t max_code_length = 65534;
constexpr int16_t max_lookup_word = 19;
constexpr int16_t max_field_name = 10;
constexpr int16_t type_entries = 20;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '.' || c == ':' ||
         c == '\\' || c == '_';
}

// The operand row that a field is read through, or -1 for a field that no row reads. The binary
// numbers of the FoxPro and dBase 7 tables are read as the numbers they hold.
int16_t field_operand_row(const Field& field) {
  switch (field.codec) {
    case FieldCodec::int32_le:
    case FieldCodec::int32_flipped:
    case FieldCodec::double_le:
    case FieldCodec::double_flipped:
    case FieldCodec::currency:
      return row_num_field_double;
    default:
      break;
  }
  switch (field.type) {
    case 'C':
    case 'M':
      return row_char_field;
    case 'D':
      return row_date_field_text;
    case 'F':
    case 'N':
      return row_num_field_text;
    case 'L':
      return row_logical_field;
    default:
      return -1;
  }
}

}  // namespace

ExprParser::ExprParser(Expr& expr)
    : text_(expr.source_.ptr()),
      length_(expr.source_.len()),
      operators_(expr.context_),
      code_(expr.code_),
      data_file_(*expr.data_file_),
      context_(*expr.context_) {}

char ExprParser::peek(uint32_t ahead) const {
  const uint32_t at = position_ + ahead;
  return at < length_ ? text_[at] : '\0';
}

void ExprParser::skip_blanks() {
  while (position_ < length_ && text_[position_] == ' ') ++position_;
}

void ExprParser::skip_controls_and_blanks() {
  while (position_ < length_ && text_[position_] >= 1 && text_[position_] <= 32) ++position_;
}

int16_t ExprParser::fail(int16_t code) { return fail_at(position_, code); }

int16_t ExprParser::fail_at(uint32_t position, int16_t code) {
  failure_position_ = position;
  report_error(&context_, code, text_);
  return -1;
}

int16_t ExprParser::append_operator(int16_t row, uint32_t source_position) {
  item_positions_.emplace_back(code_.len(), source_position);
  return append_opcode(row);
}

int16_t ExprParser::append(const void* bytes, uint32_t count) {
  const uint32_t old_length = code_.len();
  if (old_length + count > max_code_length) return fail(err_expr_overflow);
  if (code_.set_len(static_cast<uint16_t>(old_length + count)) != 0) return -1;
  std::memcpy(code_.ptr() + old_length, bytes, count);
  return 0;
}

int16_t ExprParser::append_opcode(int16_t opcode) { return append(&opcode, sizeof opcode); }

int16_t ExprParser::push(int16_t item, uint32_t source_position) {
  const uint32_t old_length = operators_.len();
  if (old_length + sizeof item > max_code_length) return fail(err_expr_overflow);
  if (operators_.set_len(static_cast<uint16_t>(old_length + sizeof item)) != 0) return -1;
  write_code(operators_.ptr() + old_length, item);
  operator_positions_.push_back(source_position);
  return 0;
}

int16_t ExprParser::stack_top() {
  const uint16_t length = operators_.len();
  if (length < sizeof(int16_t)) return stack_empty;
  return read_code<int16_t>(operators_.ptr() + length - sizeof(int16_t));
}

void ExprParser::pop() {
  const uint16_t length = operators_.len();
  if (length >= sizeof(int16_t)) operators_.set_len(static_cast<uint16_t>(length - sizeof(int16_t)));
  if (!operator_positions_.empty()) operator_positions_.pop_back();
}

bool ExprParser::operators_pending() { return operators_.len() > 0; }

int16_t ExprParser::move_operators_to_code() {
  for (int16_t row = stack_top(); row >= 0; row = stack_top()) {
    if (append_operator(row, operator_positions_.back()) != 0) return -1;
    pop();
  }
  return 0;
}

int16_t ExprParser::parse_expression() {
  struct NestingLevel {
    int16_t& depth;
    explicit NestingLevel(int16_t& d) : depth(d) { ++depth; }
    ~NestingLevel() { --depth; }
  } level(nesting_);
  if (nesting_ > max_nesting) return fail(err_expr_overflow);

  for (;;) {
    if (parse_operand() != 0) return -1;
    int16_t row = -1;
    if (parse_operator(row) != 0) return -1;
    if (row < 0) return move_operators_to_code();
    // Equal precedence moves too: every binary operator is left-associative.
    for (int16_t top = stack_top(); top >= 0 && op_table[top].precedence >= op_table[row].precedence;
         top = stack_top()) {
      if (append_operator(top, operator_positions_.back()) != 0) return -1;
      pop();
    }
    if (push(row, operator_at_) != 0) return -1;
  }
}

int16_t ExprParser::parse_operand() {
  if (context_.error_code != 0) return -1;
  skip_blanks();
  const char c = peek();

  if (c == '(') {
    ++position_;
    if (push(marker_bracket) != 0 || parse_expression() != 0) return -1;
    if (peek() != ')') return fail(err_right_bracket);
    ++position_;
    pop();
    return 0;
  }

  if (c == '.') {
    const int16_t row = lookup_name(text_ + position_, 0, row_first_word, row_last_word);
    if (row >= 0) {
      const uint32_t word_at = position_;
      position_ += static_cast<uint32_t>(op_table[row].name_length);
      if (row != row_not) return append_opcode(row);
      if (push(marker_not) != 0 || parse_expression() != 0) return -1;
      pop();
      return append_operator(row_not, word_at);
    }
    // Not a word: a number may begin with a full stop.
  }

  if (is_digit(c) || c == '-' || c == '+' || c == '.') {
    // A full stop that begins a logical operator ends the number: 1.5.AND.X.
    auto starts_logical_word = [this](uint32_t ahead) {
      for (const char* word : {".AND.", ".OR.", ".NOT."}) {
        uint32_t i = 0;
        while (word[i] != '\0' && ascii_upper(peek(ahead + i)) == word[i]) ++i;
        if (word[i] == '\0') return true;
      }
      return false;
    };
    const uint32_t start = position_++;
    while (is_digit(peek()) || (peek() == '.' && !starts_logical_word(0))) ++position_;
    const uint32_t count = position_ - start;
    const double value =
        text_to_double(text_ + start, static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count));
    if (append_opcode(row_num_constant) != 0) return -1;
    return append(&value, sizeof value);
  }

  if (c == '\'' || c == '"') {
    const uint32_t start = position_ + 1;
    uint32_t end = start;
    while (end < length_ && text_[end] != c) ++end;
    if (end >= length_) return fail(err_unterminated_string);  // at the opening quote
    const uint16_t count = static_cast<uint16_t>(end - start);
    position_ = end + 1;
    if (append_opcode(row_char_constant) != 0 || append(&count, sizeof count) != 0) return -1;
    return append(text_ + start, count);
  }

  if (is_name_char(c)) {
    const uint32_t start = position_;
    while (is_name_char(peek())) ++position_;
    const uint32_t count = position_ - start;
    const int16_t name_length = static_cast<int16_t>(count > 0x7FFF ? 0x7FFF : count);
    skip_controls_and_blanks();
    if (peek() == '(') return parse_function(text_ + start, name_length);
    if (peek() == '-' && peek(1) == '>') {
      char alias[max_field_name + 1] = {};
      std::memcpy(alias, text_ + start, count < max_field_name ? count : max_field_name);
      DataFile* qualified = DataFile::find_data_file(&context_, StrPtr(alias));
      if (qualified == nullptr) {
        failure_position_ = start;
        report_error(&context_, err_data_file_name, alias, text_);
        return -1;
      }
      position_ += 2;
      const uint32_t field_start = position_;
      while (is_name_char(peek())) ++position_;
      return parse_field(*qualified, text_ + field_start, position_ - field_start);
    }
    return parse_field(data_file_, text_ + start, count);
  }

  return fail(err_unknown_value);
}

int16_t ExprParser::parse_field(DataFile& data_file, const char* name, uint32_t name_length) {
  const auto name_at = static_cast<uint32_t>(name - text_);
  if (name_length > max_field_name) return fail_at(name_at, err_unknown_value);
  failure_position_ = name_at;  // where an unknown name is reported by the data file
  StrLen field_name(name, static_cast<uint16_t>(name_length));
  Field* field = data_file.field_by_name(field_name);
  if (field == nullptr) return -1;
  const int16_t row = field_operand_row(*field);
  if (row < 0) {
    // A type letter that no operand row reads.
    report_error(&context_, err_expr_type, "Expression:", text_, "", "Field:", field->name);
    return -1;
  }
  if (append_opcode(row) != 0) return -1;
  return append(&field, sizeof field);
}

int16_t ExprParser::parse_operator(int16_t& row) {
  row = -1;
  skip_controls_and_blanks();
  if (position_ >= length_ || peek() == ')' || peek() == ',') return 0;
  operator_at_ = position_;
  row = lookup_name(text_ + position_, 0, row_first_operator, row_last_operator);
  if (row < 0) return fail(err_unknown_operator);
  position_ += static_cast<uint32_t>(op_table[row].name_length);
  return 0;
}

int16_t ExprParser::parse_function(const char* name, int16_t name_length) {
  if (context_.error_code != 0) return -1;
  const int16_t lookup_length = name_length > max_lookup_word ? max_lookup_word : name_length;
  const auto name_at = static_cast<uint32_t>(name - text_);
  const int16_t row = lookup_name(name, lookup_length, row_first_function, row_table_end);
  if (row < 0) return fail_at(name_at, err_unknown_function);
  if (push(marker_bracket) != 0) return -1;
  ++position_;  // the "("

  int32_t arguments = 0;
  for (;;) {
    if (position_ >= length_) return fail(err_right_bracket);
    if (peek() == ')') {
      ++position_;
      break;
    }
    if (parse_expression() != 0) return -1;
    ++arguments;
    if (peek() == ')') {
      ++position_;
      break;
    }
    if (peek() != ',') return fail(err_comma_or_bracket);
    ++position_;  // a ")" may follow: STR(X,) has one argument
  }
  pop();

  const OpEntry& entry = op_table[row];
  auto append_number = [this](double value) {
    if (append_opcode(row_num_constant) != 0) return -1;
    return static_cast<int>(append(&value, sizeof value));
  };
  if (arguments != entry.argument_count) {
    if (std::strcmp(entry.name, "STR") == 0) {
      if (arguments == 1) {
        if (append_number(10) != 0) return -1;
        ++arguments;
      }
      if (arguments == 2) {
        if (append_number(0) != 0) return -1;
        ++arguments;
      }
    } else if (std::strcmp(entry.name, "SUBSTR") == 0 && arguments == 2) {
      if (append_number(32767) != 0) return -1;
      ++arguments;
    }
  }
  if (arguments != entry.argument_count) {
    failure_position_ = name_at;
    failure_row_ = row;
    report_error(&context_, err_parameter_count, text_, "Function", entry.name);
    return -1;
  }
  return append_operator(row, name_at);
}

int16_t ExprParser::type_pass(int16_t& result_type) {
  TypeEntry entries[type_entries];
  int16_t count = 0;
  const char* code = code_.ptr();
  uint32_t position = 0;
  for (;;) {
    const int16_t opcode = read_code<int16_t>(code + position);
    if (opcode == opcode_end) break;
    if (opcode < row_first_word) {
      entries[count++] = TypeEntry{static_cast<int32_t>(position), op_table[opcode].result_type};
    } else {
      count = static_cast<int16_t>(count - op_table[opcode].argument_count);
      if (resolve_overload(position, entries + count) != 0) return -1;
      const int16_t chosen = read_code<int16_t>(code + position);
      entries[count++] = TypeEntry{-1, op_table[chosen].result_type};
    }
    position += sizeof(int16_t) + item_data_size(code + position);
    if (count > max_pending) return fail(err_expr_overflow);
  }
  result_type = entries[0].type;
  return 0;
}

int16_t ExprParser::resolve_overload(uint32_t item, const TypeEntry* arguments) {
  char* code = code_.ptr();
  const int16_t stored = read_code<int16_t>(code + item);
  const int16_t group = op_table[stored].group;
  const int16_t argument_count = op_table[stored].argument_count;

  // Only a field operand converts: its stored text is read as a double or a day number.
  auto field_row = [code](const TypeEntry& argument) -> int16_t {
    return argument.item < 0 ? -1 : read_code<int16_t>(code + argument.item);
  };
  for (int16_t row = stored; row == stored || (group != 0 && op_table[row].group == group); ++row) {
    const OpEntry& candidate = op_table[row];
    bool fits = true;
    for (int16_t i = 0; fits && i < argument_count; ++i) {
      const int16_t wanted = candidate.argument_types[i];
      fits = arguments[i].type == wanted ||
             (wanted == type_number && field_row(arguments[i]) == row_num_field_text) ||
             (wanted == type_date && field_row(arguments[i]) == row_date_field_text);
    }
    if (!fits) continue;
    for (int16_t i = 0; i < argument_count; ++i) {
      const int16_t wanted = candidate.argument_types[i];
      if (arguments[i].type == wanted) continue;
      write_code<int16_t>(code + arguments[i].item,
                          wanted == type_number ? row_num_field_double : row_date_field_day);
    }
    write_code<int16_t>(code + item, row);
    return 0;
  }
  failure_row_ = stored;
  for (const auto& [code_offset, source_position] : item_positions_)
    if (code_offset == item) failure_position_ = source_position;
  report_error(&context_, err_expr_type, "Expression:", text_, "", "Function:", op_table[stored].name);
  return -1;
}

}  // namespace vx
