// Counts as people read them: 8531968 as "8,531,968", so that millions are read at a glance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string grouped(int64_t count) {
  const std::string digits = std::to_string(count);
  const size_t sign = count < 0 ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (size_t at = sign; at < digits.size(); ++at) {
    if (at > sign && (digits.size() - at) % 3 == 0) text += ',';
    text += digits[at];
  }
  return text;
}
