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
  const char head = wanted_[0];
  const bool letter = !match_case_ && head >= 'A' && head <= 'Z';
  const char lower = static_cast<char>(head - 'A' + 'a');
  const size_t last = value.size() - wanted_.size();
  for (size_t at = 0; at <= last; ++at) {
    const char c = value[at];
    if (c != head && !(letter && c == lower)) continue;
    if (same_at(value.data() + at)) return true;
  }
  return false;
}

}  // namespace vx
