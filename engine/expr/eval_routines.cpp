#include "engine/expr/eval_routines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/data/date.h"
#include "engine/expr/eval_stack.h"
#include "engine/expr/op_table.h"
#include "engine/expr/value_conversions.h"

namespace vx {

namespace {

// memmove and memset for runs that may be empty (an empty value has no storage yet).
void move_bytes(char* to, const char* from, size_t count) {
  if (count > 0) std::memmove(to, from, count);
}

void fill_bytes(char* to, char c, size_t count) {
  if (count > 0) std::memset(to, c, count);
}

// The comparison value of the first two arguments, by the type of the second: for texts the
// difference of the first differing bytes, or -1 when the first is a shorter prefix of the
// second (so a text equals every prefix of itself); for numbers and days -1, 0 or 1; for
// logicals 0 when both have the same truth.
int16_t compare_arguments(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  const EvalEntry& b = stack.argument(1);
  switch (b.type) {
    case type_char: {
      const auto* left = reinterpret_cast<const unsigned char*>(stack.bytes(a));
      const auto* right = reinterpret_cast<const unsigned char*>(stack.bytes(b));
      const uint16_t common = std::min(a.length, b.length);
      for (uint16_t i = 0; i < common; ++i)
        if (left[i] != right[i]) return static_cast<int16_t>(left[i] - right[i]);
      return a.length < b.length ? -1 : 0;
    }
    case type_number:
    case type_date: {
      const double left = stack.double_of(a);
      const double right = stack.double_of(b);
      return left < right ? -1 : (left > right ? 1 : 0);
    }
    default:
      return (stack.logical_of(a) != 0) == (stack.logical_of(b) != 0) ? 0 : 1;
  }
}

// The CCYYMMDD text of a date argument, whether a stored text ("d") or a day number ("D").
void date_argument_text(EvalStack& stack, const EvalEntry& argument, char* text) {
  if (argument.type == type_date)
    day_to_text(stack.double_of(argument), text);
  else
    std::memcpy(text, stack.bytes(argument), date_length);
}

void put_date_part(EvalStack& stack, uint16_t first, uint16_t count) {
  const EvalEntry& argument = stack.argument(0);
  // A date value's parts come from its day number straight, where its text would hold four
  // digits of year: the number the text spells, without writing the text.
  if (argument.type == type_date) {
    const double number = stack.double_of(argument);
    if (std::isfinite(number) && to_int32(number) > 0) {
      const CalendarDay day = calendar_day(to_int32(number));
      if (day.year >= 1 && day.year <= 9999) {
        stack.put_double(first == 0 ? day.year : first == 4 ? day.month : day.day, type_number);
        return;
      }
    }
  }
  char text[date_length];
  date_argument_text(stack, argument, text);
  // Digits alone, as nearly every date has them, are the whole number they spell; anything
  // else (a blank date, the "*" fill) is read as text.
  const char* part = text + first;
  if (!std::all_of(part, part + count, ascii_digit)) {
    stack.put_double(text_to_double(part, count), type_number);
    return;
  }
  double value = 0;
  for (uint16_t i = 0; i < count; ++i) value = value * 10 + (part[i] - '0');
  stack.put_double(value, type_number);
}

// The first text, then the second: the result is as long as both. With trim_first the first
// text's trailing blanks (and NULs) are moved after the second.
void join_texts(EvalStack& stack, bool trim_first) {
  const EvalEntry& a = stack.argument(0);
  const EvalEntry& b = stack.argument(1);
  const uint16_t a_length = a.length;
  const uint16_t b_length = b.length;
  char* bytes = stack.bytes(a);
  uint16_t kept = a_length;
  if (trim_first)
    while (kept > 0 && (bytes[kept - 1] == ' ' || bytes[kept - 1] == '\0')) --kept;
  // The second text may follow the first at once, or after a gap when it was computed from an
  // aligned value.
  if (stack.bytes(b) != bytes + kept) move_bytes(bytes + kept, stack.bytes(b), b_length);
  fill_bytes(bytes + kept + b_length, ' ', a_length - kept);
  stack.reserve(static_cast<uint16_t>(a_length + b_length), type_char);
}

}  // namespace

void op_true(EvalStack& stack) { stack.put_logical(1); }

void op_false(EvalStack& stack) { stack.put_logical(0); }

void op_not(EvalStack& stack) { stack.put_logical(stack.logical_of(stack.argument(0)) == 0 ? 1 : 0); }

void op_power(EvalStack& stack) {
  stack.put_double(std::pow(stack.double_of(stack.argument(0)), stack.double_of(stack.argument(1))),
                   type_number);
}

void op_ne(EvalStack& stack) { stack.put_logical(compare_arguments(stack)); }

void op_eq(EvalStack& stack) { stack.put_logical(compare_arguments(stack) == 0 ? 1 : 0); }

void op_gt(EvalStack& stack) { stack.put_logical(compare_arguments(stack) > 0 ? 1 : 0); }

void op_lt(EvalStack& stack) { stack.put_logical(compare_arguments(stack) < 0 ? 1 : 0); }

void op_ge(EvalStack& stack) { stack.put_logical(compare_arguments(stack) >= 0 ? 1 : 0); }

void op_le(EvalStack& stack) { stack.put_logical(compare_arguments(stack) <= 0 ? 1 : 0); }

void op_add(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  const EvalEntry& b = stack.argument(1);
  const int16_t type = (a.type == type_date || b.type == type_date) ? type_date : type_number;
  stack.put_double(stack.double_of(a) + stack.double_of(b), type);
}

void op_subtract(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  const EvalEntry& b = stack.argument(1);
  const int16_t type = a.type == b.type ? type_number : type_date;
  stack.put_double(stack.double_of(a) - stack.double_of(b), type);
}

void op_multiply(EvalStack& stack) {
  stack.put_double(stack.double_of(stack.argument(0)) * stack.double_of(stack.argument(1)), type_number);
}

void op_divide(EvalStack& stack) {
  // IEEE division: a zero divisor gives an infinity or NaN, which the key and text forms
  // show as the "*" fill.
  stack.put_double(stack.double_of(stack.argument(0)) / stack.double_of(stack.argument(1)), type_number);
}

void op_concat(EvalStack& stack) { join_texts(stack, false); }

void op_concat_trim(EvalStack& stack) { join_texts(stack, true); }

void op_contains(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  const EvalEntry& b = stack.argument(1);
  // The library's search looks for the first byte at memchr's speed before it compares: a
  // filter asks this of every record.
  const std::string_view needle(stack.bytes(a), a.length);
  const std::string_view haystack(stack.bytes(b), b.length);
  stack.put_logical(haystack.find(needle) != std::string_view::npos ? 1 : 0);
}

void op_or(EvalStack& stack) {
  const bool value = stack.logical_of(stack.argument(0)) != 0 || stack.logical_of(stack.argument(1)) != 0;
  stack.put_logical(value ? 1 : 0);
}

void op_and(EvalStack& stack) {
  const bool value = stack.logical_of(stack.argument(0)) != 0 && stack.logical_of(stack.argument(1)) != 0;
  stack.put_logical(value ? 1 : 0);
}

void eval_stod(EvalStack& stack) {
  // A shorter text is blank-padded to the 8 characters a date has.
  const EvalEntry& a = stack.argument(0);
  stack.put_double(Date(StrLen(stack.bytes(a), a.length)).day_number(), type_date);
}

void eval_ctod(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  Date date;
  date.parse(StrLen(stack.bytes(a), a.length), StrPtr(stack.context().date_picture));
  stack.put_double(date.day_number(), type_date);
}

void eval_dtos(EvalStack& stack) {
  EvalEntry& a = stack.argument(0);
  if (a.type == type_date_text) {
    // A stored date is already its CCYYMMDD text.
    a.type = type_char;
    return;
  }
  char text[date_length];
  day_to_text(stack.double_of(a), text);
  stack.put_text(text, date_length, type_char);
}

void eval_dtoc(EvalStack& stack) {
  char text[date_length];
  date_argument_text(stack, stack.argument(0), text);
  Str255 shown;
  Date(StrLen(text, date_length)).format(StrPtr(stack.context().date_picture), shown);
  stack.put_text(shown.ptr(), shown.len(), type_char);
}

void eval_date(EvalStack& stack) {
  Date today;
  today.set_today();
  stack.put_double(today.day_number(), type_date);
}

void eval_day(EvalStack& stack) { put_date_part(stack, 6, 2); }

void eval_month(EvalStack& stack) { put_date_part(stack, 4, 2); }

void eval_year(EvalStack& stack) { put_date_part(stack, 0, 4); }

namespace {

// The deletion flag of the record evaluated; a blank when there is none.
char deletion_flag(const EvalStack& stack) {
  const EvalRecord& record = stack.record();
  return (record.length > 0 && record.bytes != nullptr) ? record.bytes[0] : ' ';
}

}  // namespace

void eval_deleted(EvalStack& stack) { stack.put_logical(deletion_flag(stack) != ' ' ? 1 : 0); }

void eval_del(EvalStack& stack) {
  const char flag = deletion_flag(stack);
  stack.put_text(&flag, 1, type_char);
}

void eval_iif(EvalStack& stack) {
  const EvalEntry& chosen = stack.argument(stack.logical_of(stack.argument(0)) != 0 ? 1 : 2);
  const EvalEntry source = chosen;
  // The chosen value lies behind the result's place, so the buffer does not grow here.
  if (stack.reserve(source.length, source.type))
    move_bytes(stack.bytes(stack.argument(0)), stack.bytes(source), source.length);
}

// The data file's own count, read afresh: a program with it runs on the data file's thread alone
// (Expr::reads_only_the_record).
void eval_reccount(EvalStack& stack) { stack.put_double(stack.data_file().record_count(), type_number); }

void eval_recno(EvalStack& stack) { stack.put_double(stack.record().number, type_number); }

void eval_str(EvalStack& stack) {
  const double value = stack.double_of(stack.argument(0));
  const double width_value = stack.double_of(stack.argument(1));
  const int16_t decimals = to_int16(stack.double_of(stack.argument(2)));
  // A width below 1 or beyond 16 bits gives an empty text.
  const int16_t width = (width_value >= 1 && width_value < 32768) ? to_int16(width_value) : 0;
  if (!stack.reserve(static_cast<uint16_t>(width), type_char) || width == 0) return;
  char* out = stack.bytes(stack.argument(0));
  if (std::isfinite(value))
    double_to_text(value, out, width, decimals);
  else
    fill_bytes(out, '*', static_cast<size_t>(width));
}

void eval_substr(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  const int32_t length = a.length;
  const int32_t start = std::clamp<int32_t>(to_int16(stack.double_of(stack.argument(1))) - 1, 0, length);
  const int32_t count = std::clamp<int32_t>(to_int16(stack.double_of(stack.argument(2))), 0, length - start);
  char* bytes = stack.bytes(a);
  move_bytes(bytes, bytes + start, static_cast<size_t>(count));
  stack.reserve(static_cast<uint16_t>(count), type_char);
}

void eval_time(EvalStack& stack) {
  Str10 time;
  DateText::current_time(time);
  stack.put_text(time.ptr(), date_length, type_char);
}

void eval_upper(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  StrLen(stack.bytes(a), a.length).upper();
}

void eval_val(EvalStack& stack) {
  const EvalEntry& a = stack.argument(0);
  stack.put_double(text_to_double(stack.bytes(a), a.length), type_number);
}

}  // namespace vx
