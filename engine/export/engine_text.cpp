#include "engine/export/engine_text.h"

#include <algorithm>

#include "engine/data/date.h"

namespace vx::dump {

StrLen engine_text(std::string_view text) {
  return StrLen(text.data(), static_cast<uint16_t>(std::min<size_t>(text.size(), UINT16_MAX)));
}

void append_grid_date(std::string_view stored, std::string& out) {
  Date date(engine_text(stored));
  Str255 shown;
  date.format(StrPtr("MM/DD/YY"), shown);
  out.append(shown.view());
}

}  // namespace vx::dump
