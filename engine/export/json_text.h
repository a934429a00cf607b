// JSON string literals, for every writer of JSON output.
#pragma once

#include <string>
#include <string_view>

namespace vx::dump {

// Appends utf8 as a JSON string literal: quotes and backslashes escaped, control characters as
// \n, \r, \t or \u00XX; every other byte as it is.
inline void append_json_string(std::string_view utf8, std::string& text) {
  static const char hex[] = "0123456789abcdef";
  text.push_back('"');
  for (char c : utf8) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text.push_back('\\');
      text.push_back(c);
    } else if (byte < 0x20) {
      switch (c) {
        case '\n':
          text.append("\\n");
          break;
        case '\r':
          text.append("\\r");
          break;
        case '\t':
          text.append("\\t");
          break;
        default:
          text.append("\\u00");
          text.push_back(hex[byte >> 4]);
          text.push_back(hex[byte & 15]);
      }
    } else {
      text.push_back(c);
    }
  }
  text.push_back('"');
}

}  // namespace vx::dump
