#include "engine/data/sql_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "engine/base/blanks.h"
#include "engine/base/str.h"
#include "engine/data/date.h"
#include "engine/data/field_value.h"

namespace vx {

namespace {

// A stored decimal number in the form SQL reads: the sign, the integer digits without leading
// zeros, the fraction and the exponent as stored. Stored numbers may lack the integer digits
// (".5") or the fraction's ("5."), or carry a plus sign; false when the text is no number.
bool append_sql_number(std::string_view number, std::string& out) {
  size_t i = 0;
  bool negative = false;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
  const size_t int_start = i;
  while (i < number.size() && ascii_digit(number[i])) ++i;
  std::string_view integer = number.substr(int_start, i - int_start);
  std::string_view fraction;
  if (i < number.size() && number[i] == '.') {
    const size_t frac_start = ++i;
    while (i < number.size() && ascii_digit(number[i])) ++i;
    fraction = number.substr(frac_start, i - frac_start);
  }
  if (integer.empty() && fraction.empty()) return false;
  std::string_view exponent;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    const size_t exp_start = i++;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    const size_t digits_start = i;
    while (i < number.size() && ascii_digit(number[i])) ++i;
    if (i == digits_start) return false;
    exponent = number.substr(exp_start, i - exp_start);
  }
  if (i != number.size()) return false;
  while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
  if (negative) out.push_back('-');
  if (integer.empty())
    out.push_back('0');
  else
    out.append(integer);
  if (!fraction.empty()) out.append(1, '.').append(fraction);
  out.append(exponent);
  return true;
}

SqlValueForm as_unfit(std::string_view stored, const CodePage& code_page, std::string& out, bool& undefined) {
  out.clear();
  code_page.append_utf8(stored, out, &undefined);
  return SqlValueForm::unfit;
}

}  // namespace

SqlValueForm sql_value(FieldCodec codec, std::string_view stored, const CodePage& code_page, std::string& out,
                       bool& undefined) {
  out.clear();
  if (stored.data() == nullptr) return SqlValueForm::null;
  switch (codec) {
    case FieldCodec::text: {
      std::string_view text = stored;
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      code_page.append_utf8(text, out, &undefined);
      return SqlValueForm::text;
    }
    case FieldCodec::varchar:
    case FieldCodec::memo:
      code_page.append_utf8(stored, out, &undefined);
      return SqlValueForm::text;
    case FieldCodec::blob:
    case FieldCodec::varbinary:
    case FieldCodec::null_flags:
      out.append(stored);
      return SqlValueForm::bytes;
    case FieldCodec::decimal: {
      const std::string_view number = without_blanks(stored);
      if (!append_sql_number(number, out)) return as_unfit(number, code_page, out, undefined);
      // A number too large for a double (1E9999) is none a database reads: null, as in JSON.
      if (out.find_first_of("eE") != std::string::npos && !std::isfinite(std::strtod(out.c_str(), nullptr)))
        return SqlValueForm::null;
      return SqlValueForm::number;
    }
    case FieldCodec::int32_le:
    case FieldCodec::int32_flipped:
    case FieldCodec::double_le:
    case FieldCodec::double_flipped:
    case FieldCodec::currency:
      return append_number_text(codec, stored, out) ? SqlValueForm::number : SqlValueForm::null;
    case FieldCodec::date: {
      const std::string_view date = without_blanks(stored);
      if (date.size() != 8 || !is_valid_date(date)) return as_unfit(date, code_page, out, undefined);
      out.append(date.substr(0, 4)).append(1, '-').append(date.substr(4, 2)).append(1, '-').append(date.substr(6, 2));
      return SqlValueForm::date;
    }
    case FieldCodec::datetime:
    case FieldCodec::timestamp:
      if (append_iso_datetime(codec, stored, out)) return SqlValueForm::datetime;
      return as_unfit(stored, code_page, out, undefined);
    case FieldCodec::logical: {
      const std::string_view letter = without_blanks(stored);
      if (letter == "T" || letter == "t" || letter == "Y" || letter == "y") return SqlValueForm::yes;
      if (letter == "F" || letter == "f" || letter == "N" || letter == "n") return SqlValueForm::no;
      if (letter.empty() || letter == "?") return SqlValueForm::null;
      return as_unfit(letter, code_page, out, undefined);
    }
  }
  return SqlValueForm::null;
}

bool number_fits(const SqlColumnType& type, std::string_view number) {
  if (type.kind == SqlKind::real) return true;
  size_t i = 0;
  const bool negative = !number.empty() && number.front() == '-';
  if (negative) ++i;
  while (i < number.size() && number[i] == '0') ++i;  // leading zeros count for nothing
  const size_t int_start = i;
  while (i < number.size() && ascii_digit(number[i])) ++i;
  const std::string_view integer = number.substr(int_start, i - int_start);
  bool point = false;
  size_t fraction = 0;
  if (i < number.size() && number[i] == '.') {
    point = true;
    const size_t fraction_start = ++i;
    while (i < number.size() && ascii_digit(number[i])) ++i;
    fraction = i - fraction_start;
  }
  if (i != number.size()) return false;  // an exponent, or no number: not read here
  if (type.kind == SqlKind::integer) {
    if (point || integer.size() > max_integer_digits) return false;
    if (type.integer_bytes != 4 || integer.size() < 10) return true;
    int64_t value = 0;
    std::from_chars(integer.data(), integer.data() + integer.size(), value);
    return value <= (negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1);
  }
  if (type.kind == SqlKind::numeric)
    return integer.size() <= static_cast<size_t>(type.precision - type.scale) && fraction <= type.scale;
  return false;
}

}  // namespace vx
