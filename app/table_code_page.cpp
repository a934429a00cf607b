#include "app/table_code_page.h"

#include <limits.h>
#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/platform/program.h"
#include "app/settings.h"
#include "engine/base/file_name.h"

namespace {

constexpr const char* optionName = "--codepage";
constexpr const char* fallbackName = "CP1252";
constexpr const char* menuName = "the Code Page menu";

std::string chosen;  // the user's choice, empty for none
// The code page chosen in the menu for each file, by its absolute path, while the viewer runs.
std::map<std::string, std::string> chosenForFile;
vx::TableCodePage current{fallbackName, vx::CodePageSource::fallback, {}};
vx::TableCodePage foundForTable = current;  // what the option or the engine found for it

std::optional<vx::CodePage>& converter() {
  static std::optional<vx::CodePage> page = vx::CodePage::open(fallbackName);
  return page;
}

// Makes name the code page of the layer and of the converter; false, with both unchanged,
// when either does not know it.
bool switchTo(const std::string& name) {
  std::optional<vx::CodePage> opened = vx::CodePage::open(name);
  if (!opened || setCodePage(name.c_str()) == 0) return false;
  converter().reset();
  converter().emplace(std::move(*opened));
  return true;
}

std::string openFilePath() {
  const vx::DiskFile& file = dataFile().file;
  return vx::resolve_file_path(std::string(file.view().substr(0, file.len())));
}

// The code pages chosen in the menu are kept for the next runs in the settings file's
// [Code Pages] section, one entry per table, the most recent last, at most keptChoices of them.
// A path may hold any byte but NUL, and the file's keys are matched without regard to case and
// cut at "=": so an entry's key is a hash of the table's absolute path (64-bit FNV-1a, sixteen
// hex digits), and its value "CODEPAGE PATH" holds the path as well (settings.h), compared in
// full when read, so that two paths of one hash can never take each other's choice.
constexpr const char* keptSection = "Code Pages";
constexpr size_t keptChoices = 100;

std::string pathKey(const std::string& path) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  char key[17];
  std::snprintf(key, sizeof key, "%016llX", static_cast<unsigned long long>(hash));
  return key;
}

// A name of the settings file that may be a code page's: letters, digits and "-_.:" only.
bool codePageName(const std::string& name) {
  if (name.empty() || name.size() > 40) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("-_.:", c) == nullptr) return false;
  return true;
}

// The code page kept for the table at path (absolute); empty for none.
std::string keptCodePage(const std::string& path) {
  // A code page's name, a blank and a path of PATH_MAX bytes, each of them possibly three.
  char value[3 * PATH_MAX + 64];
  GetPrivateProfileString(keptSection, pathKey(path).c_str(), "", value, sizeof value, settingsFile());
  const std::string text = value;
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return {};
  const std::string name = text.substr(0, blank);
  const std::optional<std::string> keptFor = fromSettingText(text.substr(blank + 1));
  return keptFor && *keptFor == path && codePageName(name) ? name : std::string();
}

void keepCodePage(const std::string& path, const std::string& name) {
  const std::string key = pathKey(path);
  SettingEntries entries = readSettingsSection(keptSection);
  std::erase_if(entries,
                [&key](const auto& entry) { return strcasecmp(entry.first.c_str(), key.c_str()) == 0; });
  entries.emplace_back(key, name + ' ' + settingText(path));
  if (entries.size() > keptChoices) entries.erase(entries.begin(), entries.end() - keptChoices);
  writeSettingsSection(keptSection, entries);
}

}  // namespace

void chooseCodePage(const char* name) {
  chosen = name != nullptr ? name : "";
  chosenForFile.clear();  // a choice for every table replaces those for single files
}

void useTableCodePage() {
  vx::TableCodePage found = vx::find_table_code_page(dataFile(), chosen, optionName);
  foundForTable = found;
  // A choice of this run comes first; one of an earlier run only when neither the command
  // line nor the environment names a code page.
  const std::string path = keptPath(openFilePath());
  const auto remembered = chosenForFile.find(path);
  std::string menuChoice = remembered != chosenForFile.end() ? remembered->second : std::string();
  const bool userChose =
      found.source == vx::CodePageSource::option || found.source == vx::CodePageSource::environment;
  if (menuChoice.empty() && !userChose) menuChoice = keptCodePage(path);
  if (!menuChoice.empty() && switchTo(menuChoice)) {
    current = {menuChoice, vx::CodePageSource::option, menuName};
    return;
  }
  if (!switchTo(found.name)) {
    std::snprintf(state.messageText, sizeof state.messageText,
                  "The code page %s is not known here; the text is shown in %s.", found.description().c_str(),
                  fallbackName);
    MessageBox(state.mainWindow, state.messageText, "Code Page", MB_OK | MB_ICONEXCLAMATION);
    found = {fallbackName, vx::CodePageSource::fallback, {}};
    switchTo(fallbackName);
  }
  current = std::move(found);
}

bool readTableIn(const std::string& name) {
  if (!switchTo(name)) return false;
  current = {name, vx::CodePageSource::option, menuName};
  const std::string path = keptPath(openFilePath());
  chosenForFile[path] = name;
  keepCodePage(path, name);
  return true;
}

bool codePageChosenInMenu() {
  return current.source == vx::CodePageSource::option && current.origin == menuName;
}

const vx::TableCodePage& tableCodePage() { return current; }

const vx::TableCodePage& foundTableCodePage() { return foundForTable; }

const vx::CodePage& tableConverter() { return *converter(); }
