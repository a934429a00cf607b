#include "engine/expr/expr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/number_text.h"
#include "engine/data/data_file.h"
#include "engine/data/date.h"
#include "engine/data/field.h"
#include "engine/data/field_condition.h"
#include "engine/data/field_value.h"
#include "engine/expr/compiled_code.h"
#include "engine/expr/eval_routines.h"
#include "engine/expr/eval_stack.h"
#include "engine/expr/expr_parser.h"
#include "engine/expr/op_table.h"
#include "engine/expr/value_conversions.h"

namespace vx {

namespace {

// A negative number's key has every character c turned into 92 - c, so that its keys sort
// below the positive ones (and the larger magnitudes first).
void mirror_negative_key(char* text, int32_t length) {
  for (int32_t i = 0; i < length; ++i) text[i] = static_cast<char>(92 - static_cast<unsigned char>(text[i]));
}

// Room for the longest number text and its NUL in a 16-bit length.
constexpr int32_t max_number_text = 65534;

// What a date field narrower than a date reads as (field.h).
constexpr char blank_date[date_length + 1] = "        ";

// A date's 8 stored characters read where they lie, as a date field reads the current record.
class StoredDate final : public DateText {
 public:
  explicit StoredDate(const char* chars) : chars_(chars) {}
  char* chars() const override { return const_cast<char*>(chars_); }

 private:
  const char* chars_;
};

// The logical value of the result of type `type` that an evaluation has left in `result`.
int16_t logical_of(int16_t type, const Str& result, DbContext& context) {
  if (type < 0) return -1;
  if (type != type_logical)
    return report_error(&context, err_unexpected_result, "Expr::true()", "Expecting logical result.");
  int16_t value;
  std::memcpy(&value, result.ptr(), sizeof value);
  // Any logical that is not 0 is true; "<>" leaves the comparison value itself.
  return value != 0 ? 1 : 0;
}

}  // namespace

Expr::Expr(DataFile& data_file)
    : source_(data_file.context),
      data_file_(&data_file),
      context_(data_file.context),
      code_(data_file.context) {}

int16_t Expr::set_source(const Str& text) {
  const int16_t result = source_.assign(text);
  clear_code();
  return result;
}

void Expr::clear_code() {
  code_.set_len(0);
  result_type_ = 0;
  binary_operands_.clear();
}

bool Expr::is_compiled() const { return const_cast<StrAlloc&>(code_).len() > 0; }

int16_t Expr::compile() {
  if (context_->error_code != 0) return -1;
  if (source_.null_ensure() != 0) return -1;
  clear_code();

  ExprParser parser(*this);
  int16_t type = 0;
  int16_t result = parser.parse_expression();
  parsed_length_ = parser.position();
  if (result == 0 && parser.operators_pending()) {
    report_error(context_, err_expr_not_complete, source_.ptr());
    result = -1;
  }
  if (result == 0) result = parser.append_opcode(opcode_end);
  if (result == 0) result = parser.type_pass(type);
  failure_position_ = result == 0 ? 0 : parser.failure_position();
  failure_row_ = result == 0 ? -1 : parser.failure_row();
  if (result != 0) {
    // A partial program is never run: the next evaluation compiles again.
    clear_code();
    return -1;
  }
  result_type_ = type;
  for (const char* item = code_.ptr(); read_code<int16_t>(item) != opcode_end;
       item += sizeof(int16_t) + item_data_size(item)) {
    if (read_code<int16_t>(item) != row_num_field_double) continue;
    Field* field = read_code<Field*>(item + sizeof(int16_t));
    const bool listed = std::any_of(binary_operands_.begin(), binary_operands_.end(),
                                    [field](const BinaryOperand& operand) { return operand.field == field; });
    if (field->codec != FieldCodec::decimal && !listed)
      binary_operands_.push_back({field, RecordValues(*field->data_file, std::span<Field* const>(&field, 1))});
  }
  return 0;
}

bool Expr::reads_only_the_record() const {
  if (!is_compiled()) return false;
  for (const char* item = code_.ptr(); read_code<int16_t>(item) != opcode_end;
       item += sizeof(int16_t) + item_data_size(item)) {
    const int16_t opcode = read_code<int16_t>(item);
    if (is_field_opcode(opcode)) {
      if (read_code<Field*>(item + sizeof opcode)->data_file != data_file_) return false;
    } else if (op_table[opcode].routine == eval_reccount) {
      return false;
    }
  }
  return true;
}

double Expr::field_number(const Field& field, const char* chars, const char* record) const {
  if (field.codec == FieldCodec::decimal) return text_to_double(chars, field.len());
  // Compilation listed every binary operand of the program.
  for (const BinaryOperand& operand : binary_operands_) {
    if (operand.field != &field) continue;
    std::string text;
    if (!append_number_text(field.codec, operand.value.value(0, record), text)) return 0.0;
    return read_number(text);
  }
  return 0.0;
}

int16_t Expr::evaluate(Str& result) {
  if (context_->error_code != 0) return -1;
  if (code_.len() == 0 && compile() != 0) return -1;
  const RecordBuffer& record = data_file_->record;
  return run(EvalRecord{record.ptr(), record.len(), data_file_->record_number()}, *context_, result, decimals_);
}

int16_t Expr::run(const EvalRecord& record, DbContext& context, Str& result, int16_t& decimals) const {
  if (context.error_code != 0) return -1;
  // A field with decimals gives the computed numbers after it two decimals when the context's
  // default has none, for this evaluation only.
  int16_t default_decimals = context.default_decimals;
  EvalStack stack(result, record, *data_file_, context);
  const char* item = code_.ptr();
  for (;;) {
    const int16_t opcode = read_code<int16_t>(item);
    item += sizeof opcode;
    if (opcode == opcode_end) break;
    bool written = true;
    if (is_field_opcode(opcode)) {
      const Field* field = read_code<Field*>(item);
      item += sizeof field;
      const int16_t field_decimals = field->decimals();
      if (field_decimals == 0) {
        decimals = default_decimals;
      } else {
        decimals = field_decimals;
        if (default_decimals == 0) default_decimals = 2;
      }
      // A field of the expression's own data file is read from the record evaluated; one of
      // another data file (ALIAS->FIELD) from that file's current record.
      const char* in_record = field->data_file == data_file_ ? record.bytes : field->data_file->record.ptr();
      const char* chars = is_narrow_date(*field) ? blank_date : in_record + field->offset;
      const uint16_t length = field->len();
      switch (opcode) {
        case row_logical_field:
          written = stack.put_logical(StrLen(chars, length).is_true() ? 1 : 0);
          break;
        case row_date_field_day:
          written = stack.put_double(static_cast<double>(StoredDate(chars).day_number()), type_date);
          break;
        case row_num_field_double:
          written = stack.put_double(field_number(*field, chars, in_record), type_number);
          break;
        default: {
          written = stack.put_text(chars, length, op_table[opcode].result_type);
          // A numeric field's text always shows its decimal point where it belongs.
          if (written && opcode == row_num_field_text && field_decimals > 0 && field_decimals < length)
            stack.bytes(stack.argument(0))[length - field_decimals - 1] = '.';
          break;
        }
      }
    } else if (opcode == row_char_constant) {
      const uint16_t length = read_code<uint16_t>(item);
      item += sizeof length;
      written = stack.put_text(item, length, type_char);
      item += length;
    } else if (opcode == row_num_constant) {
      written = stack.put_double(read_code<double>(item), type_number);
      item += sizeof(double);
    } else {
      const OpEntry& row = op_table[opcode];
      stack.drop(row.argument_count);
      row.routine(stack);
      written = context.error_code == 0;
    }
    if (!written || stack.commit() != 0) return -1;
  }
  if (stack.pop() != 0) return -1;

  // The last value is the only one left, at offset 0; room for a NUL behind it is made first.
  const uint16_t length = stack.entry(stack.top()).length;
  if (result.len_max() <= length && result.set_len(static_cast<uint16_t>(length + 1)) != 0) return -1;
  if (result.set_len(length) != 0) return -1;
  result.ptr()[length] = '\0';
  return stack.entry(stack.top()).type;
}

int16_t Expr::key_value(Str& result) {
  if (context_->error_code != 0) return -1;
  const int16_t type = evaluate(result);
  if (type < 0) return type;
  switch (type) {
    case type_date:
      day_to_text(read_code<double>(result.ptr()), result.ptr());
      return type_date_text;
    case type_number: {
      const int16_t text_type = as_text(type, result);
      if (text_type < 0) return text_type;
      if (text_type == type_num_text) return type_num_key;
      return report_error(context_, err_unexpected_info, "Evaluating Tag Expression");
    }
    case type_num_text: {
      // Leading blanks and the sign become zeros; a negative number then has every
      // character c turned into 92 - c, so that its keys sort below the positive ones.
      char* text = result.ptr();
      const uint16_t length = result.len();
      bool negative = false;
      for (uint16_t i = 0; i < length && (text[i] == ' ' || text[i] == '-'); ++i) {
        negative = negative || text[i] == '-';
        text[i] = '0';
      }
      if (negative) mirror_negative_key(text, length);
      return type_num_key;
    }
    default:
      return type;
  }
}

int16_t Expr::text_value(Str& result) {
  const int16_t type = evaluate(result);
  if (type < 0) return type;
  return as_text(type, result);
}

int16_t Expr::as_text(int16_t type, Str& result) {
  switch (type) {
    case type_number: {
      const double value = read_code<double>(result.ptr());
      const int16_t decimals = decimals_ > 0 ? decimals_ : 0;
      int32_t width = context_->number_width;
      if (decimals > 0) width += decimals + 1;
      if (width < 0) width = 0;
      if (width > max_number_text ||
          (result.len_max() <= width && result.set_len(static_cast<uint16_t>(width + 1)) != 0) ||
          result.set_len(static_cast<uint16_t>(width)) != 0) {
        if (context_->error_code == 0)
          return report_error(context_, err_out_of_memory, "Evaluating Expression");
        return -1;
      }
      char* text = result.ptr();
      text[width] = '\0';
      if (!std::isfinite(value)) {
        std::memset(text, '*', static_cast<size_t>(width));
        return type_num_text;
      }
      // The magnitude, zero-filled on the left; the sign is carried by the 92 - c form.
      double_to_text(std::fabs(value), text, static_cast<int16_t>(width), decimals);
      if (width > 0 && text[0] == '*') return type_num_text;
      for (int32_t i = 0; i < width && text[i] == ' '; ++i) text[i] = '0';
      // A number that rounds to zero is zero, without a sign.
      if (value < 0 && std::any_of(text, text + width, [](char c) { return c > '0' && c <= '9'; }))
        mirror_negative_key(text, width);
      return type_num_text;
    }
    case type_date:
      day_to_text(read_code<double>(result.ptr()), result.ptr());
      return type_date_text;
    case type_logical: {
      int16_t value;
      std::memcpy(&value, result.ptr(), sizeof value);
      result.set_len(1);
      result.ptr()[0] = value != 0 ? 'Y' : 'N';
      result.ptr()[1] = '\0';
      return type_logical;
    }
    default:
      return type;
  }
}

double Expr::number_value() {
  StrAlloc value(context_);
  switch (evaluate(value)) {
    case type_char:
    case type_num_text:
      return value.double_value();
    case type_number:
    case type_date:
      return read_code<double>(value.ptr());
    case type_date_text: {
      return Date(value).day_number();
    }
    default:
      return 0;
  }
}

int16_t Expr::true_value(Str& result) { return logical_of(evaluate(result), result, *context_); }

int16_t Expr::true_value_of(const EvalRecord& record, DbContext& context, Str& room) const {
  int16_t decimals = 0;  // only a number's text needs them
  return logical_of(run(record, context, room, decimals), room, context);
}

}  // namespace vx
