#include "app/settings.h"

#include <cstdlib>
#include <string>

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
