// File names as the data files and their programs write them, found on a
// Linux file system.
//
// A name may use "/" or "\" between directories and may carry a DOS drive
// ("A:SALES"). Only its last component (after the last "/", "\" or ":") can
// carry an extension, which starts at that component's first ".". Names are
// matched without regard to case, as on the systems that wrote them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// Position where the last component begins: just after the last "/", "\" or
// ":", or 0.
std::size_t file_name_start(std::string_view name);

// Position of the "." that starts the extension of the last component, or
// std::string_view::npos when it has none.
std::size_t file_extension_dot(std::string_view name);

// The path under which the named file exists: the name itself when it exists
// as given; else the name with "\" taken as "/" and each component matched
// without regard to case (an exact match wins, then the first in byte order).
// When no such file exists the result is the name with "\" taken as "/".
std::string resolve_file_path(std::string_view name);

}  // namespace vx
