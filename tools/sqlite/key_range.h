// What an index key can answer for SQL: which field leads the key, in which form, and the
// range of stored keys that holds every record meeting a comparison on that field.
//
// A key answers constraints on its leading field when its expression is
//   FIELD                     the field's bytes (text), its date as CCYYMMDD, or its number in
//                             key form (the digits zero-filled, a negative one with every
//                             character c as 92 - c)
//   UPPER(FIELD)              the text with a-z as A-Z
//   FIELD + ...               the leading character field, then anything
//   UPPER(FIELD + ...)        the same upper-cased
// The leading field's bytes are the key's first `width` bytes.
//
// Keys compare as bytes of the table's code page; SQL compares UTF-8 text less its trailing
// blanks. A range is therefore always a superset of the records that meet the constraint, never
// a subset: SQLite checks every record it is given. Bounds are cut where the two orders may
// disagree: before a byte above 127 (code pages order their letters otherwise than Unicode),
// and an upper bound before a byte below the blank (a shorter value is padded with blanks in
// its key).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/table_layout.h"

namespace vx {

class CodePage;
class DataFile;
class Field;

enum class KeyForm : uint8_t { text, upper_text, date, number };

struct KeyLead {
  Field* field = nullptr;
  KeyForm form = KeyForm::text;
  uint16_t width = 0;  // the leading field's bytes in the key
  bool whole_key = false;  // the key is the field alone: its order is the field's order
};

// The key's leading field, or none when the expression is of no form above.
std::optional<KeyLead> key_lead(DataFile& data, std::string_view expression, uint16_t key_size);

// Both ends are prefixes of stored keys, each compared over its own length: a key lies in the
// range when its first lower.size() bytes are at or above `lower` and its first upper.size()
// bytes at or below `upper`. An absent end is open.
struct KeyRange {
  std::optional<std::string> lower;
  std::optional<std::string> upper;
};

enum class Comparison : uint8_t { equal, greater, at_least, less, at_most, like };

// A value as SQLite gives it, reduced to what the key forms need.
struct SqlOperand {
  enum class Type : uint8_t { null, integer, real, text, blob } type = Type::null;
  double number = 0;  // integer and real; a text that reads as a number too (numeric affinity)
  bool is_number = false;
  std::string text;   // text (UTF-8)
};

// Narrows range by one comparison of the leading field with the operand; false when this
// comparison gives no bound (the range is left as it was).
bool narrow_range(const KeyLead& lead, Comparison op, const SqlOperand& operand, const CodePage& code_page,
                  KeyRange& range);

// Whether a stored key lies inside the range's upper end; the lower end is where a seek starts.
bool within_upper(const KeyRange& range, std::string_view key);
bool within_lower(const KeyRange& range, std::string_view key);

// The smallest byte string above every key that starts with prefix; none when prefix is all
// 0xFF bytes (no key is above them).
std::optional<std::string> after_prefix(std::string prefix);

// The key form of a number for a field of that width and decimals, rounded down (a lower bound)
// or up; none when it does not fit the width.
std::optional<std::string> number_key(double value, uint16_t width, int16_t decimals, bool round_up);

// Whether the code page orders every character (blank and above) as Unicode does, so that an
// index's order of text keys is SQL's order of the texts.
bool orders_as_unicode(const CodePage& code_page);

}  // namespace vx
