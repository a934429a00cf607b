#include "tools/sqlite/key_range.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/blanks.h"
#include "engine/base/code_page.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/data/field.h"

namespace vx {

namespace {

bool is_name(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!(ascii_digit(c) || c == '_' || (ascii_upper(c) >= 'A' && ascii_upper(c) <= 'Z'))) return false;
  return !ascii_digit(text.front());
}

// The inside of UPPER( ... ) when the whole text is one call of it.
std::optional<std::string_view> upper_argument(std::string_view text) {
  if (text.size() < 7) return std::nullopt;
  for (int i = 0; i < 5; ++i)
    if (ascii_upper(text[static_cast<size_t>(i)]) != "UPPER"[i]) return std::nullopt;
  std::string_view rest = without_blanks(text.substr(5));
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return std::nullopt;
  int depth = 0;
  for (size_t i = 0; i + 1 < rest.size(); ++i) {
    depth += rest[i] == '(' ? 1 : rest[i] == ')' ? -1 : 0;
    if (depth == 0) return std::nullopt;  // the call ends before the text does
  }
  return without_blanks(rest.substr(1, rest.size() - 2));
}

// The text before the first + outside parentheses and quotes, and whether there was one.
std::string_view first_term(std::string_view text, bool& more) {
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '+' && depth == 0) {
      more = true;
      return without_blanks(text.substr(0, i));
    }
  }
  more = false;
  return without_blanks(text);
}

void upper_ascii(std::string& text) {
  for (char& c : text) c = ascii_upper(c);
}

// The part of a text before the first byte at or above 128 (and, for an upper bound, below the
// blank): where the key's order of bytes and SQL's order of characters agree.
std::string ordered_stem(std::string_view text, bool upper_bound) {
  size_t end = 0;
  while (end < text.size()) {
    const auto byte = static_cast<unsigned char>(text[end]);
    if (byte >= 0x80 || (upper_bound && byte < 0x20)) break;
    ++end;
  }
  return std::string(text.substr(0, end));
}

void raise_lower(KeyRange& range, std::string bound) {
  if (!range.lower || *range.lower < bound) range.lower = std::move(bound);
}
void lower_upper(KeyRange& range, std::string bound) {
  if (!range.upper || bound < *range.upper) range.upper = std::move(bound);
}

// CCYYMMDD from an ISO date text, or none.
std::optional<std::string> date_key(std::string_view iso) {
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
  std::string key;
  key.append(iso.substr(0, 4)).append(iso.substr(5, 2)).append(iso.substr(8, 2));
  for (char c : key)
    if (!ascii_digit(c)) return std::nullopt;
  return key;
}

bool narrow_text(const KeyLead& lead, Comparison op, const SqlOperand& operand, const CodePage& code_page,
                 KeyRange& range) {
  if (operand.type == SqlOperand::Type::null || operand.type == SqlOperand::Type::blob) return false;
  const bool upper = lead.form == KeyForm::upper_text;
  if (op == Comparison::like) {
    // SQL's LIKE ignores the case of a to z: only an upper-cased key holds its matches together.
    std::string_view pattern = operand.text;
    std::string stem(pattern.substr(0, pattern.find_first_of("%_")));
    stem = ordered_stem(stem, false);
    bool has_letter = false;
    for (char c : stem) has_letter |= ascii_upper(c) != ascii_lower(c);
    if (stem.empty() || (has_letter && !upper)) return false;
    upper_ascii(stem);
    if (stem.size() > lead.width) stem.resize(lead.width);
    raise_lower(range, stem);
    lower_upper(range, stem);
    return true;
  }
  if (upper && op != Comparison::equal) return false;  // UPPER() does not keep SQL's order of texts
  std::optional<std::string> stored = code_page.from_utf8(operand.text);
  if (op == Comparison::equal) {
    // The stored value is the text followed by blanks (or zero bytes) up to the width.
    if (!stored) return false;
    std::string value = std::move(*stored);
    if (upper) upper_ascii(value);
    if (value.size() > lead.width) value.resize(lead.width);
    std::string padded = value;
    padded.resize(lead.width, ' ');
    raise_lower(range, std::move(value));
    lower_upper(range, std::move(padded));
    return true;
  }
  // An order comparison: only the part where both orders agree bounds the keys.
  const bool upper_bound = op == Comparison::less || op == Comparison::at_most;
  std::string stem = ordered_stem(operand.text, upper_bound);
  if (stem.size() > lead.width) stem.resize(lead.width);
  if (stem.empty()) return false;
  if (std::optional<std::string> bytes = code_page.from_utf8(stem); !bytes || *bytes != stem) return false;
  if (upper_bound)
    lower_upper(range, std::move(stem));
  else
    raise_lower(range, std::move(stem));
  return true;
}

bool narrow_date(Comparison op, const SqlOperand& operand, KeyRange& range) {
  if (operand.type != SqlOperand::Type::text || op == Comparison::like) return false;
  std::optional<std::string> key = date_key(operand.text);
  if (!key) return false;
  if (op != Comparison::less && op != Comparison::at_most) raise_lower(range, *key);
  if (op != Comparison::greater && op != Comparison::at_least) lower_upper(range, *key);
  return true;
}

bool narrow_number(const KeyLead& lead, Comparison op, const SqlOperand& operand, KeyRange& range) {
  if (!operand.is_number || op == Comparison::like || !std::isfinite(operand.number)) return false;
  const auto decimals = static_cast<int16_t>(std::max<int16_t>(lead.field->decimal_count, 0));
  bool narrowed = false;
  if (op != Comparison::less && op != Comparison::at_most) {
    if (std::optional<std::string> key = number_key(operand.number, lead.width, decimals, false)) {
      raise_lower(range, std::move(*key));
      narrowed = true;
    }
  }
  if (op != Comparison::greater && op != Comparison::at_least) {
    if (std::optional<std::string> key = number_key(operand.number, lead.width, decimals, true)) {
      lower_upper(range, std::move(*key));
      narrowed = true;
    }
  }
  return narrowed;
}

}  // namespace

std::optional<KeyLead> key_lead(DataFile& data, std::string_view expression, uint16_t key_size) {
  std::string_view text = without_blanks(expression);
  bool upper = false;
  if (std::optional<std::string_view> inside = upper_argument(text)) {
    upper = true;
    text = *inside;
  }
  bool more = false;
  std::string_view term = first_term(text, more);
  if (!upper && more) {
    if (std::optional<std::string_view> inside = upper_argument(term)) {
      upper = true;
      term = *inside;
    }
  }
  if (!is_name(term)) return std::nullopt;
  const int16_t number = data.field_number(StrLen(term.data(), static_cast<uint16_t>(term.size())));
  if (number < 1) return std::nullopt;
  KeyLead lead;
  lead.field = data.field(number);
  lead.whole_key = !more;
  switch (lead.field->codec) {
    case FieldCodec::text:
      lead.form = upper ? KeyForm::upper_text : KeyForm::text;
      lead.width = lead.field->width;
      break;
    case FieldCodec::date:
      if (upper || more) return std::nullopt;
      lead.form = KeyForm::date;
      lead.width = date_length;
      break;
    case FieldCodec::decimal:
      if (upper || more) return std::nullopt;
      lead.form = KeyForm::number;
      lead.width = lead.field->width;
      break;
    default:
      return std::nullopt;
  }
  if (lead.width == 0 || lead.width > key_size) return std::nullopt;
  return lead;
}

bool narrow_range(const KeyLead& lead, Comparison op, const SqlOperand& operand, const CodePage& code_page,
                  KeyRange& range) {
  switch (lead.form) {
    case KeyForm::text:
    case KeyForm::upper_text:
      return narrow_text(lead, op, operand, code_page, range);
    case KeyForm::date:
      return narrow_date(op, operand, range);
    case KeyForm::number:
      return narrow_number(lead, op, operand, range);
  }
  return false;
}

bool within_upper(const KeyRange& range, std::string_view key) {
  if (!range.upper) return true;
  return key.substr(0, range.upper->size()) <= std::string_view(*range.upper);
}

bool within_lower(const KeyRange& range, std::string_view key) {
  if (!range.lower) return true;
  return key.substr(0, range.lower->size()) >= std::string_view(*range.lower);
}

std::optional<std::string> after_prefix(std::string prefix) {
  while (!prefix.empty()) {
    auto& last = reinterpret_cast<unsigned char&>(prefix.back());
    if (last != 0xFF) {
      ++last;
      return prefix;
    }
    prefix.pop_back();
  }
  return std::nullopt;
}

std::optional<std::string> number_key(double value, uint16_t width, int16_t decimals, bool round_up) {
  // One unit of the last decimal beyond the rounding, so that no error of the double's
  // arithmetic can move the bound past a stored number that meets the comparison.
  const double scale = std::pow(10.0, decimals);
  double units = round_up ? std::ceil(value * scale) + 1 : std::floor(value * scale) - 1;
  if (std::fabs(units) > 1e17) return std::nullopt;
  const bool negative = units < 0;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%0*.*f", static_cast<int>(width), static_cast<int>(decimals),
                                   std::fabs(units) / scale);
  if (length < 0 || length > width) return std::nullopt;
  std::string key(text, static_cast<size_t>(length));
  if (negative && key.find_first_of("123456789") != std::string::npos)
    for (char& c : key) c = static_cast<char>(92 - static_cast<unsigned char>(c));
  return key;
}

bool orders_as_unicode(const CodePage& code_page) {
  if (!code_page.single_byte()) return code_page.name() == "UTF-8";
  // Each character's code point from its UTF-8 form, which must rise with the byte.
  uint32_t previous = 0;
  for (int b = 0x20; b < 0x100; ++b) {
    std::string_view form = code_page.utf8_form(static_cast<unsigned char>(b));
    if (form.empty()) return false;
    const auto lead = static_cast<unsigned char>(form[0]);
    uint32_t point = lead < 0x80 ? lead : lead < 0xE0 ? lead & 0x1F : lead < 0xF0 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < form.size(); ++i) point = point << 6 | (static_cast<unsigned char>(form[i]) & 0x3F);
    if (point <= previous && b != 0x20) return false;
    previous = point;
  }
  return true;
}

}  // namespace vx
