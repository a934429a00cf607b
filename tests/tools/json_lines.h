// A reader of the JSON the dump writes: one flat object a line, for the tests that compare
// its values with another output.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::dump_test {

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString } kind = kNull;
  std::string text;  // the number as written, the decoded string, "true" or "false"
};

inline void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  // A value at the reading point; nullopt when the text is not JSON there.
  std::optional<JsonValue> value() {
    skip_blanks();
    if (at_ >= text_.size()) return std::nullopt;
    JsonValue v;
    const char c = text_[at_];
    if (c == '"') {
      std::optional<std::string> s = string();
      if (!s) return std::nullopt;
      v.kind = JsonValue::kString;
      v.text = *s;
    } else if (text_.compare(at_, 4, "null") == 0) {
      at_ += 4;
    } else if (text_.compare(at_, 4, "true") == 0 || text_.compare(at_, 5, "false") == 0) {
      v.kind = JsonValue::kBool;
      v.text = c == 't' ? "true" : "false";
      at_ += c == 't' ? 4 : 5;
    } else {
      const size_t start = at_;
      while (at_ < text_.size() && std::string("+-0123456789.eE").find(text_[at_]) != std::string::npos)
        ++at_;
      if (at_ == start) return std::nullopt;
      v.kind = JsonValue::kNumber;
      v.text = text_.substr(start, at_ - start);
    }
    return v;
  }

  // A flat object's members in their order; nullopt when the text is not one.
  std::optional<std::vector<std::pair<std::string, JsonValue>>> object() {
    std::vector<std::pair<std::string, JsonValue>> members;
    skip_blanks();
    if (!take('{')) return std::nullopt;
    skip_blanks();
    if (take('}')) return members;
    do {
      skip_blanks();
      std::optional<std::string> name = string();
      skip_blanks();
      if (!name || !take(':')) return std::nullopt;
      std::optional<JsonValue> v = value();
      if (!v) return std::nullopt;
      members.emplace_back(*name, *v);
      skip_blanks();
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return members;
  }

  bool at_end() {
    skip_blanks();
    return at_ == text_.size();
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  unsigned hex4() {
    if (at_ + 4 > text_.size()) return 0xFFFFFFFF;
    const unsigned code = static_cast<unsigned>(std::strtoul(text_.substr(at_, 4).c_str(), nullptr, 16));
    at_ += 4;
    return code;
  }
  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      c = text_[at_++];
      switch (c) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          unsigned code = hex4();
          if (code >= 0xD800 && code < 0xDC00 && take('\\') && take('u')) {
            const unsigned low = hex4();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, code);
          break;
        }
        default:
          out += c;
      }
    }
    if (!take('"')) return std::nullopt;
    return out;
  }

  const std::string& text_;
  size_t at_ = 0;
};

// A decimal number in one spelling: no sign for zero, no leading '+', no trailing zeros after
// the point, no point without decimals.
inline std::string canonical_decimal(std::string text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.erase(0, 1);
  }
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
  if (text.empty() || text == "0") return "0";
  return negative ? "-" + text : text;
}

}  // namespace vx::dump_test
