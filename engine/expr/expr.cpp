#include "engine/expr/expr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/data_file.h"
#include "engine/data/date.h"
#include "engine/data/field.h"
#include "engine/data/field_condition.h"
#include "engine/data/field_value.h"
#include "engine/expr/compiled_code.h"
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

// A numeric field's value in the current record: a decimal field through its text, a binary
// number (integer, double, currency) through the exact text of what it holds; null reads as 0,
// as a blank decimal field does.
double field_number(const Field& field) {
  if (field.codec == FieldCodec::decimal) return field.double_value();
  std::string text;
  if (!append_number_text(field.codec, field_value(field), text)) return 0.0;
  return read_number(text);
}

// Room for the longest number text and its NUL in a 16-bit length.
constexpr int32_t max_number_text = 65534;

// The context's default decimals may change while one evaluation runs; they are put back
// however the evaluation ends.
class DefaultDecimalsScope {
 public:
  explicit DefaultDecimalsScope(DbContext& context) : context_(context), saved_(context.default_decimals) {}
  DefaultDecimalsScope(const DefaultDecimalsScope&) = delete;
  DefaultDecimalsScope& operator=(const DefaultDecimalsScope&) = delete;
  ~DefaultDecimalsScope() { context_.default_decimals = saved_; }

 private:
  DbContext& context_;
  int16_t saved_;
};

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
  return 0;
}

int16_t Expr::evaluate(Str& result) {
  DbContext& context = *context_;
  if (context.error_code != 0) return -1;
  if (code_.len() == 0 && compile() != 0) return -1;

  DefaultDecimalsScope decimals_scope(context);
  EvalStack stack(result, *data_file_, context);
  const char* item = code_.ptr();
  for (;;) {
    const int16_t opcode = read_code<int16_t>(item);
    item += sizeof opcode;
    if (opcode == opcode_end) break;
    bool written = true;
    if (is_field_opcode(opcode)) {
      Field* field = read_code<Field*>(item);
      item += sizeof field;
      const int16_t field_decimals = field->decimals();
      if (field_decimals == 0) {
        decimals_ = context.default_decimals;
      } else {
        decimals_ = field_decimals;
        if (context.default_decimals == 0) context.default_decimals = 2;
      }
      switch (opcode) {
        case row_logical_field:
          written = stack.put_logical(field->is_true() ? 1 : 0);
          break;
        case row_date_field_day:
          written = stack.put_double(static_cast<double>(field->long_value()), type_date);
          break;
        case row_num_field_double:
          written = stack.put_double(field_number(*field), type_number);
          break;
        default: {
          const uint16_t length = field->len();
          written = stack.put_text(field->ptr(), length, op_table[opcode].result_type);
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

int16_t Expr::true_value(Str& result) {
  const int16_t type = evaluate(result);
  if (type < 0) return -1;
  if (type != type_logical)
    return report_error(context_, err_unexpected_result, "Expr::true()", "Expecting logical result.");
  int16_t value;
  std::memcpy(&value, result.ptr(), sizeof value);
  // Any logical that is not 0 is true; "<>" leaves the comparison value itself.
  return value != 0 ? 1 : 0;
}

}  // namespace vx
