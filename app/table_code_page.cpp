#include "app/table_code_page.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/platform/program.h"
#include "engine/base/file_name.h"

namespace {

constexpr const char* optionName = "--codepage";
constexpr const char* fallbackName = "CP1252";
constexpr const char* menuName = "the Code Page menu";

std::string chosen;  // the user's choice, empty for none
// The code page chosen in the menu for each file, by its path on the disk, while the viewer runs.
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

}  // namespace

void chooseCodePage(const char* name) {
  chosen = name != nullptr ? name : "";
  chosenForFile.clear();  // a choice for every table replaces those for single files
}

void useTableCodePage() {
  vx::TableCodePage found = vx::find_table_code_page(dataFile(), chosen, optionName);
  foundForTable = found;
  const auto remembered = chosenForFile.find(openFilePath());
  if (remembered != chosenForFile.end() && switchTo(remembered->second)) {
    current = {remembered->second, vx::CodePageSource::option, menuName};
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
  chosenForFile[openFilePath()] = name;
  return true;
}

bool codePageChosenInMenu() {
  return current.source == vx::CodePageSource::option && current.origin == menuName;
}

const vx::TableCodePage& tableCodePage() { return current; }

const vx::TableCodePage& foundTableCodePage() { return foundForTable; }

const vx::CodePage& tableConverter() { return *converter(); }
