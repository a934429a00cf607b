/*
 * Adapts the engine's string and date routines to string views and makes control bytes visible, in
 * small functions that keep no state.
 */
#include "tools/vantorix-dump/engine_text.h"

#include <algorithm>

#include "engine/data/date.h"

namespace vx::dump {

StrLen engine_text(std::string_view text) {
  // A bare cast would wrap a longer size, 65536 becoming 0.
  return StrLen(text.data(), static_cast<uint16_t>(std::min<size_t>(text.size(), UINT16_MAX)));
}

void append_grid_date(std::string_view stored, std::string& out) {
  Date date(engine_text(stored));
  Str255 shown;
  date.format(StrPtr("MM/DD/YY"), shown);
  out.append(shown.view());
}

std::string escape_controls(std::string_view text, bool keep_line_feeds) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // As unsigned values, bytes from 128 up pass unchanged, so UTF-8 text survives; byte 27
    // becomes \x1b.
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

bool is_valid_date(std::string_view stored) {
  return stored.size() == date_length && Date(engine_text(stored)).is_stored_day();
}

}  // namespace vx::dump
