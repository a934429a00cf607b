// The few engine routines the dump's writers and its filter need, in the tool's own terms
// (string views of stored bytes).
#pragma once

#include <string>
#include <string_view>

#include "engine/base/str.h"

namespace vx::dump {

// A text for the engine: the characters given (at most 65535), without a terminator.
StrLen engine_text(std::string_view text);

// A stored CCYYMMDD date through the picture MM/DD/YY, as the viewer's grid shows it.
void append_grid_date(std::string_view stored, std::string& out);

// True when the stored CCYYMMDD text is a real calendar day.
bool is_valid_date(std::string_view stored);

// A date typed under the picture, as its eight CCYYMMDD characters (blank when nothing was typed).
std::string date_from_picture(std::string_view text, const char* picture);

}  // namespace vx::dump
