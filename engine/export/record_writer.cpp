#include "engine/export/record_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "engine/base/blanks.h"
#include "engine/base/little_endian.h"
#include "engine/data/field_condition.h"
#include "engine/data/field_value.h"
#include "engine/data/field.h"
#include "engine/export/engine_text.h"
#include "engine/export/json_text.h"
#include "engine/export/postgres_writer.h"

namespace vx::dump {

namespace {

const char* const record_number_name = "recno";
const char* const deleted_name = "deleted";
const char* const key_name = "key";

void append_number(int64_t value, std::string& out) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;  // 24 characters always hold a 64-bit number
  out.append(digits, end);
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_number_column(const FieldColumn& field) { return kind_of(field.codec) == ValueKind::number; }

bool is_binary_number(FieldCodec codec) {
  return codec == FieldCodec::int32_le || codec == FieldCodec::int32_flipped || codec == FieldCodec::double_le ||
         codec == FieldCodec::double_flipped || codec == FieldCodec::currency;
}

// The block number a memo or blob field stores, as decimal digits; false when the stored
// characters are none (blank, or not digits: the check names those).
bool append_block_number(const FieldColumn& field, std::string_view stored, std::string& out) {
  if (field.binary_block) {
    if (stored.size() != 4) return false;
    append_number(read_u32_le(reinterpret_cast<const uint8_t*>(stored.data())), out);
    return true;
  }
  stored = without_blanks(stored);
  if (stored.empty()) return false;
  out.append(stored);
  return true;
}

// Digits with a sign, a point or an exponent only: a number as a numeric field stores it.
bool is_plain_number(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  });
}

// A set of bytes, for scanning values once instead of once per byte sought.
struct ByteSet {
  constexpr explicit ByteSet(std::string_view members) {
    for (char c : members) holds[static_cast<unsigned char>(c)] = true;
  }
  bool any_in(std::string_view text) const {
    for (char c : text)
      if (holds[static_cast<unsigned char>(c)]) return true;
    return false;
  }
  bool holds[256] = {};
};

// Turns stored bytes into UTF-8 and tells, in the same pass, whether the result holds a byte
// that the format must quote or escape. Plain bytes (their own UTF-8 form, not special) are
// copied in runs; that is nearly every byte of real data. Where every ASCII byte is its own
// form (every DOS and Windows code page), runs are found eight bytes at a time.
class ScanningConverter {
 public:
  ScanningConverter(const CodePage& code_page, const ByteSet& special, std::string_view special_bytes)
      : code_page_(code_page), special_(special), word_scan_(code_page.single_byte()) {
    for (int b = 0; b < 256; ++b) {
      auto byte = static_cast<unsigned char>(b);
      plain_[byte] = code_page.single_byte() && code_page.unchanged(byte) && !special.holds[byte];
      undefined_[byte] = code_page.single_byte() && !code_page.defines(byte);
      form_is_special_[byte] = code_page.single_byte() && special.any_in(code_page.utf8_form(byte));
      if (byte < 0x80 && !code_page.unchanged(byte)) word_scan_ = false;
    }
    for (char c : special_bytes) special_words_[special_count_++] = ones * static_cast<unsigned char>(c);
  }

  // met_undefined is set when a byte the code page has no character for was among them.
  bool append(std::string_view stored, std::string& text, bool& met_undefined) const {
    if (!code_page_.single_byte()) {
      size_t start = text.size();
      code_page_.append_utf8(stored, text);
      return special_.any_in(std::string_view(text).substr(start));
    }
    bool special = false;
    const char* p = stored.data();
    const char* const end = p + stored.size();
    while (p < end) {
      const char* run = p;
      if (word_scan_) {
        while (end - p >= 8 && plain_word(p)) p += 8;
        // The rest of a run at least eight long: its last eight bytes, some seen already.
        if (p < end && end - p < 8 && end - run >= 8 && plain_word(end - 8)) p = end;
      }
      while (p < end && plain_[static_cast<unsigned char>(*p)]) ++p;
      if (p > run) text.append(run, static_cast<size_t>(p - run));
      if (p == end) break;
      auto byte = static_cast<unsigned char>(*p++);
      text.append(code_page_.utf8_form(byte));
      special |= form_is_special_[byte];
      met_undefined |= undefined_[byte];
    }
    return special;
  }

 private:
  static constexpr uint64_t ones = 0x0101010101010101ULL;
  static constexpr uint64_t highs = 0x8080808080808080ULL;

  // Eight ASCII bytes none of which is special.
  bool plain_word(const char* p) const {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word & highs) return false;
    for (int i = 0; i < special_count_; ++i) {
      uint64_t x = word ^ special_words_[i];
      if ((x - ones) & ~x & highs) return false;  // some byte of x is zero
    }
    return true;
  }

  const CodePage& code_page_;
  const ByteSet& special_;
  bool word_scan_;
  bool plain_[256];
  bool form_is_special_[256];
  bool undefined_[256];
  uint64_t special_words_[4] = {};
  int special_count_ = 0;
};

// ---- csv and tsv ----------------------------------------------------------------------------

}  // namespace

// RFC 4180: a value holding a comma, a quote or a line break is quoted, quotes doubled.
void quote_csv(std::string& text, size_t start) {
  if (text.find('"', start) == std::string::npos) {
    text.insert(start, 1, '"');
    text.push_back('"');
    return;
  }
  std::string value = text.substr(start);
  text.resize(start);
  text.push_back('"');
  for (char c : value) {
    if (c == '"') text.push_back('"');
    text.push_back(c);
  }
  text.push_back('"');
}

// tsv has no quoting: tab, line breaks and backslash are written as escapes.
void escape_tsv(std::string& text, size_t start) {
  std::string value = text.substr(start);
  text.resize(start);
  for (char c : value) {
    switch (c) {
      case '\t':
        text.append("\\t");
        break;
      case '\n':
        text.append("\\n");
        break;
      case '\r':
        text.append("\\r");
        break;
      case '\\':
        text.append("\\\\");
        break;
      default:
        text.push_back(c);
    }
  }
}

namespace {

// What sets one delimited format apart from the other: what separates values and ends lines,
// which bytes a value may not hold as they are, and how a value holding one is rewritten.
struct Delimiting {
  constexpr Delimiting(char separator, std::string_view line_end, std::string_view special_bytes,
                       void (*rewrite)(std::string&, size_t))
      : separator(separator),
        line_end(line_end),
        special_bytes(special_bytes),
        special(special_bytes),
        rewrite(rewrite) {}

  char separator;
  std::string_view line_end;
  std::string_view special_bytes;
  ByteSet special;
  void (*rewrite)(std::string& text, size_t start);  // the value from start holds a special byte
};

constexpr Delimiting csv_delimiting(',', "\r\n", ",\"\r\n", quote_csv);
constexpr Delimiting tsv_delimiting('\t', "\n", "\t\n\r\\", escape_tsv);

class DelimitedWriter final : public RecordWriter {
 public:
  DelimitedWriter(const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out,
                  const Delimiting& delimiting)
      : RecordWriter(columns, code_page, out),
        delimiting_(delimiting),
        converter_(code_page, delimiting.special, delimiting.special_bytes) {}

  void write_header() override {
    std::string& text = out_.text();
    bool first = true;
    auto name = [&](std::string_view utf8) {
      if (!first) text.push_back(delimiting_.separator);
      first = false;
      size_t start = text.size();
      text.append(utf8);
      if (delimiting_.special.any_in(utf8)) delimiting_.rewrite(text, start);
    };
    if (columns_.record_number) name(record_number_name);
    if (columns_.deleted) name(deleted_name);
    if (columns_.key) name(key_name);
    for (const FieldColumn& field : columns_.fields) {
      scratch_.clear();
      code_page_.append_utf8(field.name, scratch_);
      name(scratch_);
    }
    text.append(delimiting_.line_end);
    out_.record_done();
  }

  void write_record(const RecordView& record) override {
    std::string& text = out_.text();
    bool first = true;
    auto separate = [&] {
      if (!first) text.push_back(delimiting_.separator);
      first = false;
    };
    if (columns_.record_number) {
      separate();
      append_number(record.record_number, text);
    }
    if (columns_.deleted) {
      separate();
      if (record.deleted) text.push_back('*');
    }
    if (columns_.key) {
      separate();
      append_stored(record.key, text, columns_.formula_guard);
    }
    for (size_t i = 0; i < record.fields.size(); ++i) {
      separate();
      const std::string_view value = record.fields[i];
      if (value.data() == nullptr) continue;  // null: an empty cell
      const FieldColumn& field = columns_.fields[i];
      // Text, numbers, dates and logicals (nearly every value) are written as stored.
      if (field.codec <= FieldCodec::logical) {
        const std::string_view stored = without_blanks(value);
        append_stored(stored, text,
                      columns_.formula_guard && !(is_number_column(field) && is_plain_number(stored)));
        continue;
      }
      switch (field.codec) {
        case FieldCodec::memo:
          if (columns_.memo_texts)
            append_stored(value, text, columns_.formula_guard);
          else if (!field.binary_block)
            append_stored(without_blanks(value), text);
          else
            append_block_number(field, value, text);
          break;
        case FieldCodec::blob:
          if (columns_.memo_texts)
            append_base64(value, text);
          else
            append_block_number(field, value, text);
          break;
        case FieldCodec::varbinary:
          append_base64(value, text);
          break;
        case FieldCodec::datetime:
        case FieldCodec::timestamp:
          if (!append_iso_datetime(field.codec, value, text)) append_stored(value, text);
          break;
        case FieldCodec::varchar:
          append_stored(value, text, columns_.formula_guard);  // as long as stored: its blanks are its own
          break;
        default:
          if (!is_binary_number(field.codec) || !append_number_text(field.codec, value, text))
            append_stored(without_blanks(value), text);
      }
    }
    text.append(delimiting_.line_end);
    out_.record_done();
  }

 private:
  // guarded: a value that a spreadsheet would take for a formula gets a ' before it (inside
  // the quotes, when it is quoted).
  void append_stored(std::string_view stored, std::string& text, bool guarded = false) {
    size_t start = text.size();
    bool undefined = false;
    const bool special = converter_.append(stored, text, undefined);
    if (guarded && text.size() > start && formula_starts.holds[static_cast<unsigned char>(text[start])])
      text.insert(start, 1, '\'');
    if (special) delimiting_.rewrite(text, start);
    if (undefined) ++values_with_undefined_bytes_;
  }

  static constexpr ByteSet formula_starts{"=+-@\t\r"};

  const Delimiting& delimiting_;
  ScanningConverter converter_;
};

// ---- json ------------------------------------------------------------------------------------

class JsonWriter final : public RecordWriter {
 public:
  JsonWriter(const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out)
      : RecordWriter(columns, code_page, out) {
    for (const FieldColumn& field : columns.fields) {
      std::string utf8;
      code_page.append_utf8(field.name, utf8);
      std::string key;
      append_json_string(utf8, key);
      key.push_back(':');
      field_keys_.push_back(std::move(key));
    }
  }

  void write_header() override {}  // every object names its own values

  void write_record(const RecordView& record) override {
    std::string& text = out_.text();
    text.push_back('{');
    bool first = true;
    auto member = [&](std::string_view json_key) {
      if (!first) text.push_back(',');
      first = false;
      text.append(json_key);
    };
    if (columns_.record_number) {
      member("\"recno\":");
      append_number(record.record_number, text);
    }
    if (columns_.deleted) {
      member("\"deleted\":");
      text.append(record.deleted ? "true" : "false");
    }
    if (columns_.key) {
      member("\"key\":");
      append_stored_string(record.key, text);
    }
    for (size_t i = 0; i < record.fields.size(); ++i) {
      member(field_keys_[i]);
      append_value(columns_.fields[i], record.fields[i], text);
    }
    text.append("}\n");
    out_.record_done();
  }

 private:
  void append_value(const FieldColumn& field, std::string_view stored, std::string& text) {
    if (stored.data() == nullptr) {
      text.append("null");
      return;
    }
    const char type = field.type;
    switch (field.codec) {
      case FieldCodec::memo:
        if (columns_.memo_texts) {
          append_stored_string(stored, text);
          return;
        }
        break;
      case FieldCodec::blob:
      case FieldCodec::varbinary:
        if (field.codec == FieldCodec::varbinary || columns_.memo_texts) {
          text.push_back('"');
          append_base64(stored, text);
          text.push_back('"');
          return;
        }
        break;
      case FieldCodec::varchar:
        append_stored_string(stored, text);  // as long as stored: its blanks are its own
        return;
      case FieldCodec::datetime:
      case FieldCodec::timestamp: {
        const size_t start = text.size();
        text.push_back('"');
        if (append_iso_datetime(field.codec, stored, text)) {
          text.push_back('"');
        } else {
          text.resize(start);
          append_stored_string(stored, text);  // not a datetime: shown as it stands
        }
        return;
      }
      default:
        if (is_binary_number(field.codec)) {
          if (!append_number_text(field.codec, stored, text)) text.append("null");
          return;
        }
    }
    // Without its text, a memo field holds the number of its first block.
    if (field.binary_block) {
      if (!append_block_number(field, stored, text)) text.append("null");
      return;
    }
    if (field.codec == FieldCodec::decimal || field.codec == FieldCodec::memo || field.codec == FieldCodec::blob) {
      std::string_view number = without_blanks(stored);
      // A number too large for a double (1E9999) is no number a JSON reader takes.
      if (number.empty() || !std::isfinite(read_number(number)))
        text.append("null");
      else if (!append_json_number(number, text))
        append_stored_string(number, text);
      return;
    }
    switch (type) {
      case 'D': {
        std::string_view date = without_blanks(stored);
        if (date.empty()) {
          text.append("null");
        } else if (date.size() == 8 && all_digits(date) && is_valid_date(date)) {
          text.push_back('"');
          text.append(date.substr(0, 4)).push_back('-');
          text.append(date.substr(4, 2)).push_back('-');
          text.append(date.substr(6, 2)).push_back('"');
        } else {
          append_stored_string(date, text);  // not a date: shown as it stands
        }
        return;
      }
      case 'L': {
        std::string_view letter = without_blanks(stored);
        if (letter.empty() || letter == "?")
          text.append("null");
        else if (letter == "T" || letter == "t" || letter == "Y" || letter == "y")
          text.append("true");
        else if (letter == "F" || letter == "f" || letter == "N" || letter == "n")
          text.append("false");
        else
          append_stored_string(letter, text);
        return;
      }
      default: {
        std::string_view value = stored;
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        append_stored_string(value, text);
      }
    }
  }

  void append_stored_string(std::string_view stored, std::string& text) {
    scratch_.clear();
    bool undefined = false;
    code_page_.append_utf8(stored, scratch_, &undefined);
    if (undefined) ++values_with_undefined_bytes_;
    append_json_string(scratch_, text);
  }

  // Writes a stored decimal number in JSON's grammar: an optional minus, the integer digits
  // without leading zeros, then the fraction and exponent if any. Stored numbers may lack the
  // integer digits (".5") or the fraction digits ("5."), or carry a plus sign; false when the
  // text is not a decimal number at all (an overflow shown as asterisks, for instance).
  static bool append_json_number(std::string_view number, std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    size_t int_start = i;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
    std::string_view integer = number.substr(int_start, i - int_start);
    std::string_view fraction;
    if (i < number.size() && number[i] == '.') {
      size_t frac_start = ++i;
      while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
      fraction = number.substr(frac_start, i - frac_start);
    }
    if (integer.empty() && fraction.empty()) return false;
    std::string_view exponent;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
      size_t exp_start = i++;
      if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
      size_t digits_start = i;
      while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
      if (i == digits_start) return false;
      exponent = number.substr(exp_start, i - exp_start);
    }
    if (i != number.size()) return false;
    while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
    if (negative) text.push_back('-');
    if (integer.empty())
      text.push_back('0');
    else
      text.append(integer);
    if (!fraction.empty()) text.append(".").append(fraction);
    text.append(exponent);
    return true;
  }

  std::vector<std::string> field_keys_;  // "NAME": ready to append
};

// ---- table -----------------------------------------------------------------------------------

class TableWriter final : public RecordWriter {
 public:
  TableWriter(const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out)
      : RecordWriter(columns, code_page, out) {
    if (columns.record_number) {
      size_t digits = 1;
      for (int32_t n = columns.record_count; n >= 10; n /= 10) ++digits;
      widths_.push_back(std::max<size_t>(5, digits));
    }
    if (columns.deleted) widths_.push_back(7);
    if (columns.key) widths_.push_back(std::max<size_t>(3, static_cast<size_t>(columns.key_width)));
    for (const FieldColumn& field : columns.fields) {
      std::string name;
      code_page.append_utf8(field.name, name);
      name = escape_controls(name);
      size_t shown = shown_width(field.codec, static_cast<uint16_t>(std::max(field.width, 0)),
                                 static_cast<int16_t>(field.decimals));
      widths_.push_back(std::max(shown, utf8_characters(name)));
    }
  }

  void write_header() override {
    std::string& text = out_.text();
    // Names of right-aligned columns (numbers) stand over the right end of their values.
    size_t column = 0;
    auto name = [&](std::string_view utf8, bool right) { append_cell(utf8, widths_[column++], right, text); };
    if (columns_.record_number) name(record_number_name, true);
    if (columns_.deleted) name(deleted_name, false);
    if (columns_.key) name(key_name, false);
    for (const FieldColumn& field : columns_.fields) {
      std::string utf8;
      code_page_.append_utf8(field.name, utf8);
      name(escape_controls(utf8), is_number_column(field));
    }
    end_line(text);
    for (size_t width : widths_) append_cell(std::string(width, '-'), width, false, text);
    end_line(text);
    out_.record_done();
  }

  void write_record(const RecordView& record) override {
    std::string& text = out_.text();
    size_t column = 0;
    if (columns_.record_number) {
      scratch_.clear();
      append_number(record.record_number, scratch_);
      append_cell(scratch_, widths_[column++], true, text);
    }
    if (columns_.deleted) append_cell(record.deleted ? "*" : " ", widths_[column++], false, text);
    if (columns_.key) append_shown(record.key, widths_[column++], false, text);
    for (size_t i = 0; i < record.fields.size(); ++i) {
      const FieldColumn& field = columns_.fields[i];
      const std::string_view value = record.fields[i];
      size_t width = widths_[column++];
      if (field.codec == FieldCodec::memo) {
        append_cell(columns_.memo_texts && value.data() != nullptr ? "MEMO" : "memo", width, false, text);
        continue;
      }
      if (value.data() == nullptr) {  // null: a blank cell
        append_cell("", width, false, text);
        continue;
      }
      scratch_.clear();
      switch (field.codec) {
        case FieldCodec::date:
          date_.clear();
          append_grid_date(value, date_);
          append_shown(date_, width, false, text);  // a date that is none shows its bytes
          break;
        case FieldCodec::datetime:
        case FieldCodec::timestamp:
          append_shown_datetime(field.codec, value, scratch_);
          append_cell(scratch_, width, false, text);
          break;
        case FieldCodec::blob:
          if (!columns_.memo_texts) {
            append_block_number(field, value, scratch_);
            append_cell(scratch_, width, true, text);
            break;
          }
          [[fallthrough]];
        case FieldCodec::varbinary:
          append_byte_count(value.size(), scratch_);
          append_cell(scratch_, width, false, text);
          break;
        default:
          if (is_binary_number(field.codec) && append_number_text(field.codec, value, scratch_))
            append_cell(scratch_, width, true, text);
          else
            append_shown(value, width, is_number_column(field), text);
      }
    }
    end_line(text);
    out_.record_done();
  }

 private:
  // Stored text in UTF-8, with control characters (which would break the columns or command the
  // terminal) and a byte the code page has no character for as \xNN, so that neither is lost.
  void append_shown(std::string_view stored, size_t width, bool right, std::string& text) {
    scratch_.clear();
    bool undefined = false;
    code_page_.append_utf8(stored, scratch_, &undefined);
    std::string shown = escape_controls(scratch_);
    if (undefined) {
      ++values_with_undefined_bytes_;
      shown = with_undefined_bytes_named(stored, shown);
    }
    append_cell(shown, width, right, text);
  }

  // The escaped UTF-8 text of stored bytes with each U+FFFD that stands for a byte the code
  // page has no character for written as that byte, \xNN, in the order the bytes come. The
  // escape is made last, so that it is not escaped again; every U+FFFD is such a byte, since a
  // single-byte code page has no character U+FFFD of its own.
  std::string with_undefined_bytes_named(std::string_view stored, std::string_view shown) const {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string named;
    size_t from = 0;
    for (const char c : stored) {
      const auto byte = static_cast<unsigned char>(c);
      if (code_page_.defines(byte)) continue;
      const size_t at = shown.find(replacement, from);
      if (at == std::string_view::npos) break;
      named.append(shown.substr(from, at - from));
      named.append(code_page_.with_undefined_bytes_written_out(std::string_view(&c, 1)));
      from = at + replacement.size();
    }
    named.append(shown.substr(from));
    return named;
  }

  void append_cell(std::string_view utf8, size_t width, bool right, std::string& text) {
    if (!at_line_start_) text.append(column_gap);
    at_line_start_ = false;
    size_t shown = utf8_characters(utf8);
    size_t pad = shown < width ? width - shown : 0;
    if (right) text.append(pad, ' ');
    text.append(utf8);
    if (!right) text.append(pad, ' ');
  }

  void end_line(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text.push_back('\n');
    at_line_start_ = true;
  }

  static constexpr std::string_view column_gap = "  ";
  std::vector<size_t> widths_;
  bool at_line_start_ = true;
  std::string date_;  // a date through the grid's picture, reused
};

}  // namespace

std::unique_ptr<RecordWriter> make_record_writer(OutputFormat format, const ColumnSet& columns,
                                                 const CodePage& code_page, OutputBuffer& out) {
  switch (format) {
    case OutputFormat::csv:
      return std::make_unique<DelimitedWriter>(columns, code_page, out, csv_delimiting);
    case OutputFormat::tsv:
      return std::make_unique<DelimitedWriter>(columns, code_page, out, tsv_delimiting);
    case OutputFormat::json:
      return std::make_unique<JsonWriter>(columns, code_page, out);
    case OutputFormat::table:
      return std::make_unique<TableWriter>(columns, code_page, out);
    case OutputFormat::postgres:
      return make_postgres_row_writer(columns, code_page, out);
    case OutputFormat::sqlite:
      return nullptr;  // its rows go through its database's own writer (sqlite_writer.h)
  }
  return nullptr;
}

std::vector<FieldColumn> field_columns(const std::vector<Field*>& written) {
  std::vector<FieldColumn> fields;
  for (const Field* field : written)
    fields.push_back({std::string(field->name.view()), static_cast<char>(field->type), field->width,
                      field->decimal_count, field->codec, field->binary_block});
  std::set<std::string> taken;
  for (const FieldColumn& field : fields) taken.insert(field.name);
  std::set<std::string> given;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string& name = fields[i].name;
    const std::string stem = name.empty() ? "FIELD_" + std::to_string(i + 1) : name;
    // A made-up name also keeps clear of every name that stands in the table.
    std::string unique = stem;
    for (int n = 2; given.count(unique) != 0 || (unique != name && taken.count(unique) != 0); ++n)
      unique = stem + "_" + std::to_string(n);
    given.insert(unique);
    name = std::move(unique);
  }
  return fields;
}

}  // namespace vx::dump
