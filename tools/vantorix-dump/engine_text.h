// The few engine routines the dump's writers need, in the tool's own terms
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

// The text with every control character (bytes below 32 and 127) written \xNN, as bytes from a
// file must reach a terminal; line feeds stay when they separate the lines of a message.
std::string escape_controls(std::string_view text, bool keep_line_feeds = false);

// True when the stored CCYYMMDD text is a real calendar day.
bool is_valid_date(std::string_view stored);

}  // namespace vx::dump
