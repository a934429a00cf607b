#include "app/settings.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/platform/windowing.h"

namespace {

// Large enough for any section of a file the layer reads (it ignores larger files).
constexpr DWORD sectionRoom = (1u << 20) + 2;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const char* settingsFile() {
  static std::string path;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    path = std::string(configHome) + "/vantorix/vantorix.ini";
  } else if (home != nullptr && home[0] == '/') {
    path = std::string(home) + "/.config/vantorix/vantorix.ini";
  } else {
    path.clear();
  }
  return path.c_str();
}

std::string settingText(const std::string& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    const bool blankAtEnd = byte == ' ' && (i == 0 || i + 1 == path.size());
    if (byte < 0x20 || byte == 0x7F || byte == '%' || byte == '|' || blankAtEnd) {
      text += '%';
      text += hex[byte >> 4];
      text += hex[byte & 0x0F];
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

std::optional<std::string> fromSettingText(const std::string& text) {
  std::string path;
  path.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      path += text[i];
      continue;
    }
    const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

std::string keptPath(const std::string& name) {
  if (name.empty()) return name;
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) != nullptr) return resolved;
  if (name.front() == '/') return name;
  char directory[PATH_MAX];
  if (::getcwd(directory, sizeof directory) == nullptr) return name;
  return std::string(directory) + '/' + name;
}

SettingEntries readSettingsSection(const char* section) {
  SettingEntries entries;
  std::string buffer(sectionRoom, '\0');
  const DWORD length = GetPrivateProfileSection(section, buffer.data(), sectionRoom, settingsFile());
  for (size_t start = 0; start < length;) {
    const std::string entry(buffer.c_str() + start);
    start += entry.size() + 1;
    if (entry.empty()) break;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    entries.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return entries;
}

bool writeSettingsSection(const char* section, const SettingEntries& entries) {
  std::string list;
  for (const auto& [key, value] : entries) {
    list += key + '=' + value;
    list += '\0';
  }
  list += '\0';
  return WritePrivateProfileSection(section, list.c_str(), settingsFile()) != 0;
}
