// Bytes from a file made fit for a terminal, a report or a window: control characters written
// out as \xNN, so that a damaged file cannot move a cursor, ring a bell or break a line.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The text with every control character written \xNN: bytes below 32, 127, and the C1 controls
// U+0080 to U+009F in their UTF-8 form (\xc2\x80 to \xc2\x9f), which terminals also obey. A
// backslash that stands before an x or another backslash is written \\, so that the four
// characters \x0a of a name never read as its line feed; any other backslash (a DOS path's)
// stays. Line feeds stay when keep_line_feeds is set and they separate the lines of a message.
std::string escape_controls(std::string_view text, bool keep_line_feeds = false);

}  // namespace vx
