#include "engine/base/file_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

#include "engine/base/str.h"

namespace vx {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool path_exists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

std::string join(const std::string& directory, std::string_view component) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(component);
  return path;
}

// The entry of the directory whose name equals component without regard to
// case; the first in byte order when several do.
std::optional<std::string> find_ignoring_case(const std::string& directory, std::string_view component) {
  DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
  if (entries == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view entry_name(entry->d_name);
    if (equal_ignoring_case(entry_name, component) && (!found || entry_name < *found))
      found = std::string(entry_name);
  }
  ::closedir(entries);
  return found;
}

}  // namespace

std::size_t file_name_start(std::string_view name) {
  const std::size_t last = name.find_last_of("/\\:");
  return last == std::string_view::npos ? 0 : last + 1;
}

std::size_t file_extension_dot(std::string_view name) { return name.find('.', file_name_start(name)); }

std::string resolve_file_path(std::string_view name) {
  const std::string given(name);
  if (given.empty() || path_exists(given)) return given;

  std::string path = given;
  for (char& c : path)
    if (is_separator(c)) c = '/';
  if (path != given && path_exists(path)) return path;

  std::string resolved = path.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string exact = join(resolved, component);
    if (component == "." || component == ".." || path_exists(exact)) {
      resolved = std::move(exact);
      continue;
    }
    const std::optional<std::string> match = find_ignoring_case(resolved, component);
    if (!match) return path;
    resolved = join(resolved, *match);
  }
  return resolved;
}

}  // namespace vx
