// Text less its blanks (the character 32 only: a field is padded with nothing else), as views
// of the same bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vx {

// The text less its trailing blanks. A field is mostly padding, so it goes eight blanks at a
// time.
inline std::string_view without_trailing_blanks(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  constexpr uint64_t blanks = 0x2020202020202020ULL;
  for (uint64_t word; last - first >= 8; last -= 8) {
    std::memcpy(&word, last - 8, sizeof word);
    if (word != blanks) break;
  }
  while (last > first && last[-1] == ' ') --last;
  return {first, static_cast<size_t>(last - first)};
}

// The text less its leading and trailing blanks.
inline std::string_view without_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return without_trailing_blanks(text);
}

}  // namespace vx
