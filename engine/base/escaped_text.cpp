#include "engine/base/escaped_text.h"

namespace vx {

std::string escape_controls(std::string_view text, bool keep_line_feeds) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 32 && byte != 127) || (keep_line_feeds && c == '\n')) {
      shown.push_back(c);
      continue;
    }
    constexpr char hex[] = "0123456789abcdef";
    shown.append("\\x").push_back(hex[byte >> 4]);
    shown.push_back(hex[byte & 15]);
  }
  return shown;
}

}  // namespace vx
