// Bytes from a file made fit for a terminal, a report or a window: control characters written
// out as \xNN, so that a damaged file cannot move a cursor, ring a bell or break a line.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The text with every control character (bytes below 32 and 127) written \xNN; line feeds stay
// when they separate the lines of a message.
std::string escape_controls(std::string_view text, bool keep_line_feeds = false);

}  // namespace vx
