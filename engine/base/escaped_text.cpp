#include "engine/base/escaped_text.h"

namespace vx {

namespace {

void append_hex(unsigned char byte, std::string& shown) {
  constexpr char hex[] = "0123456789abcdef";
  shown.append("\\x").push_back(hex[byte >> 4]);
  shown.push_back(hex[byte & 15]);
}

}  // namespace

std::string escape_controls(std::string_view text, bool keep_line_feeds) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const bool c1_control = byte == 0xC2 && i + 1 < text.size() &&
                            static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c1_control) {
      append_hex(byte, shown);
      append_hex(static_cast<unsigned char>(text[++i]), shown);
    } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == '\\')) {
      shown.append("\\\\");
    } else if ((byte >= 32 && byte != 127) || (keep_line_feeds && c == '\n')) {
      shown.push_back(c);
    } else {
      append_hex(byte, shown);
    }
  }
  return shown;
}

}  // namespace vx
