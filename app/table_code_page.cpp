#include "app/table_code_page.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/platform/program.h"

namespace {

constexpr const char* optionName = "--codepage";
constexpr const char* fallbackName = "CP1252";

std::string chosen;  // the user's choice, empty for none
vx::TableCodePage current{fallbackName, vx::CodePageSource::fallback, {}};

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

}  // namespace

void chooseCodePage(const char* name) { chosen = name != nullptr ? name : ""; }

void useTableCodePage() {
  vx::TableCodePage found = vx::find_table_code_page(dataFile(), chosen, optionName);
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

const vx::TableCodePage& tableCodePage() { return current; }

const vx::CodePage& tableConverter() { return *converter(); }
