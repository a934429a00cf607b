// Profile strings, as Windows programs kept their settings: a text file of "[section]" lines,
// each followed by its "key=value" lines, read whole for every call and written whole.
//
// The file is the program's own, but a person may edit it or it may be cut short: it is read
// as untrusted text. A file that cannot be read, that holds a NUL byte, is larger than
// maxProfileBytes or has a line of another shape (blank lines and lines starting with ";" are
// comments) is ignored with one note on standard error, as if it were empty. Writing never
// leaves a half-written file: the new text goes to a temporary file in the same directory,
// which then replaces the old one by a rename. A file that cannot be written is noted once and
// the setting is not kept.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/windowing.h"

namespace {

constexpr size_t maxProfileBytes = 1 << 20;

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One note per file and kind of trouble for the whole run.
void noteOnce(const std::string& path, const std::string& why) {
  static std::set<std::string> noted;
  if (!noted.insert(path + '\n' + why).second) return;
  std::fprintf(stderr, "vantorix: the settings file %s %s; it is ignored\n", path.c_str(), why.c_str());
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The file's sections; none when it is missing, unreadable or damaged.
std::vector<Section> readProfile(const char* path) {
  std::vector<Section> sections;
  struct stat info {};
  if (::stat(path, &info) != 0) {
    if (errno != ENOENT) noteOnce(path, std::string("cannot be read: ") + std::strerror(errno));
    return sections;
  }
  if (!S_ISREG(info.st_mode)) {
    noteOnce(path, "is not a file");
    return sections;
  }
  if (static_cast<size_t>(info.st_size) > maxProfileBytes) {
    noteOnce(path, "is too large to be settings");
    return sections;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    noteOnce(path, "cannot be read");
    return sections;
  }
  if (text.find('\0') != std::string::npos) {
    noteOnce(path, "is damaged (it holds a NUL byte)");
    return sections;
  }
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0 || sections.empty()) {
      noteOnce(path, "is damaged (line " + std::to_string(lineNumber) + " is no setting)");
      return {};
    }
    sections.back().entries.emplace_back(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
  }
  return sections;
}

std::string profileText(const std::vector<Section>& sections) {
  std::string text;
  for (const Section& section : sections) {
    if (section.entries.empty()) continue;
    if (!text.empty()) text += '\n';
    text += '[' + section.name + "]\n";
    for (const auto& [key, value] : section.entries) text += key + '=' + value + '\n';
  }
  return text;
}

// Makes the directory and its parent when they are missing (the user's configuration
// directory may not exist yet).
void makeDirectoryFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string directory = path.substr(0, slash);
  const size_t parentSlash = directory.rfind('/');
  if (parentSlash != std::string::npos && parentSlash > 0)
    ::mkdir(directory.substr(0, parentSlash).c_str(), 0700);
  ::mkdir(directory.c_str(), 0700);
}

bool replaceFile(const char* path, const std::string& text) {
  makeDirectoryFor(path);
  std::string temporary = std::string(path) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    noteOnce(path, std::string("cannot be written: ") + std::strerror(errno));
    return false;
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool complete = written == text.size() && ::fsync(fd) == 0;
  const int closed = ::close(fd);
  if (!complete || closed != 0 || ::rename(temporary.c_str(), path) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    noteOnce(path, std::string("cannot be written: ") + std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer,
                              DWORD size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string value = defaultText != nullptr ? defaultText : "";
  if (section != nullptr && key != nullptr && fileName != nullptr && fileName[0] != '\0') {
    for (const Section& found : readProfile(fileName)) {
      if (!sameName(found.name, section)) continue;
      for (const auto& [name, text] : found.entries)
        if (sameName(name, key)) value = text;
    }
  }
  const size_t length = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), length);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  char text[32];
  if (GetPrivateProfileString(section, key, "", text, sizeof text, fileName) == 0)
    return static_cast<UINT>(defaultValue);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || errno != 0 || value < INT32_MIN || value > INT32_MAX)
    return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(static_cast<int>(value));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr || fileName[0] == '\0') return 0;
  // A value runs to the end of its line: a line break in it would make another line.
  const std::string text = value != nullptr ? value : "";
  if (text.find_first_of("\r\n") != std::string::npos ||
      std::string(key).find_first_of("=\r\n[") != std::string::npos)
    return 0;
  std::vector<Section> sections = readProfile(fileName);
  Section* target = nullptr;
  for (Section& found : sections)
    if (sameName(found.name, section)) target = &found;
  if (target == nullptr) {
    sections.push_back({section, {}});
    target = &sections.back();
  }
  // A key keeps its place and spelling; a new one comes last.
  auto& entries = target->entries;
  auto found = std::find_if(entries.begin(), entries.end(),
                            [key](const auto& entry) { return sameName(entry.first, key); });
  if (value == nullptr) {
    if (found != entries.end()) entries.erase(found);
  } else if (found != entries.end()) {
    found->second = text;
  } else {
    entries.emplace_back(key, text);
  }
  return replaceFile(fileName, profileText(sections)) ? 1 : 0;
}

DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName) {
  if (buffer == nullptr || size < 2) return 0;
  std::string entries;
  if (section != nullptr && fileName != nullptr && fileName[0] != '\0') {
    for (const Section& found : readProfile(fileName)) {
      if (!sameName(found.name, section)) continue;
      for (const auto& [key, value] : found.entries) entries += key + '=' + value + '\0';
    }
  }
  // Only whole entries go in; the list always ends with its second NUL.
  size_t length = entries.size();
  const bool fits = length + 1 <= size;
  if (!fits) {
    length = entries.rfind('\0', size - 2);
    length = length == std::string::npos ? 0 : length + 1;
  }
  std::memcpy(buffer, entries.data(), length);
  buffer[length] = '\0';
  if (length == 0) buffer[1] = '\0';
  return fits ? static_cast<DWORD>(length) : size - 2;
}

BOOL WritePrivateProfileSection(const char* section, const char* entries, const char* fileName) {
  if (section == nullptr || entries == nullptr || fileName == nullptr || fileName[0] == '\0') return 0;
  Section replacement{section, {}};
  for (const char* entry = entries; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string text = entry;
    const size_t equals = text.find('=');
    const std::string key = equals == std::string::npos ? "" : trimmed(text.substr(0, equals));
    if (key.empty() || key.front() == '[' || text.find_first_of("\r\n") != std::string::npos) return 0;
    replacement.entries.emplace_back(key, trimmed(text.substr(equals + 1)));
  }
  // The section keeps its place; a new one comes last.
  std::vector<Section> sections = readProfile(fileName);
  auto found = std::find_if(sections.begin(), sections.end(),
                            [section](const Section& each) { return sameName(each.name, section); });
  if (found == sections.end()) {
    sections.push_back(std::move(replacement));
  } else {
    *found = std::move(replacement);
  }
  return replaceFile(fileName, profileText(sections)) ? 1 : 0;
}
