#include "engine/data/text_match.h"

#include <cstring>

#include "engine/base/str.h"

namespace vx {

TextMatch::TextMatch(std::string_view wanted, bool whole_field, bool match_case)
    : wanted_(wanted), whole_field_(whole_field), match_case_(match_case) {
  if (!match_case_) {
    for (char& c : wanted_) c = ascii_upper(c);
  }
}

bool TextMatch::same_at(const char* value) const {
  if (match_case_) return std::memcmp(value, wanted_.data(), wanted_.size()) == 0;
  for (size_t i = 0; i < wanted_.size(); ++i) {
    if (ascii_upper(value[i]) != wanted_[i]) return false;
  }
  return true;
}

bool TextMatch::matches(std::string_view value) const {
  if (wanted_.empty()) return false;
  if (whole_field_) {
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    value = value.substr(first, value.find_last_not_of(' ') - first + 1);
    return value.size() == wanted_.size() && same_at(value.data());
  }
  if (value.size() < wanted_.size()) return false;
  // The places where the first character (in either case) stands, found by memchr, which
  // passes over the bytes between far faster than a loop byte by byte.
  const char head = wanted_[0];
  const bool letter = !match_case_ && head >= 'A' && head <= 'Z';
  const char lower = static_cast<char>(head - 'A' + 'a');
  const char* const end = value.data() + (value.size() - wanted_.size()) + 1;  // past the last start
  const auto next = [end](const char* from, char c) {
    return from < end ? static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)))
                      : nullptr;
  };
  const char* upper_at = next(value.data(), head);
  const char* lower_at = letter ? next(value.data(), lower) : nullptr;
  while (upper_at != nullptr || lower_at != nullptr) {
    const bool upper_first = lower_at == nullptr || (upper_at != nullptr && upper_at < lower_at);
    const char* at = upper_first ? upper_at : lower_at;
    if (same_at(at)) return true;
    if (upper_first) {
      upper_at = next(at + 1, head);
    } else {
      lower_at = next(at + 1, lower);
    }
  }
  return false;
}

}  // namespace vx
