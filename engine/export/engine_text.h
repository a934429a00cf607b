// The few engine routines the dump's writers need, in the tool's own terms
// (string views of stored bytes).
#pragma once

#include <string>
#include <string_view>

#include "engine/base/escaped_text.h"
#include "engine/base/str.h"
#include "engine/data/date.h"

namespace vx::dump {

// A text for the engine: the characters given (at most 65535), without a terminator.
StrLen engine_text(std::string_view text);

// A stored CCYYMMDD date through the picture MM/DD/YY, as the viewer's grid shows it.
void append_grid_date(std::string_view stored, std::string& out);

}  // namespace vx::dump
