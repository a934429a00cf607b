#include "app/code_page_menu.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/expr_filter.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "engine/base/code_page.h"
#include "engine/base/code_page_guess.h"
#include "engine/data/record_filter.h"
#include "engine/expr/expr_condition.h"

namespace {

constexpr UINT dataViewPosition = 2;
constexpr UINT codePagePosition = 2;  // in the Data View popup

// Every code page the menu offers besides the likely ones: those a guess chooses among, and the
// others the language drivers name that people meet.
std::vector<std::string> offeredCodePages() {
  std::vector<std::string> pages{"UTF-8"};
  for (const std::string& page : vx::CodePageGuess::candidates()) pages.push_back(page);
  for (const char* page : {"CP1258", "CP737", "CP860", "CP863", "CP874", "ISO-8859-1", "MACINTOSH",
                           "MAC-CYRILLIC", "MAC-CENTRALEUROPE", "x-mac-greek"})
    pages.emplace_back(page);
  return pages;
}

// The items as they stand in the popup, in order; an empty name is the separator.
std::vector<std::string> shownItems;

HMENU codePageMenu() { return GetSubMenu(GetSubMenu(state.mainMenu, dataViewPosition), codePagePosition); }

void clearMenu(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  shownItems.clear();
}

// Text typed in the code page that was in use, put into the one in use now; it stays as it was
// when the new one lacks a character of it or it no longer fits.
void recode(char* text, size_t size, const vx::CodePage& before) {
  const std::optional<std::string> stored = tableConverter().from_utf8(before.to_utf8(text));
  if (!stored || stored->size() >= size) return;
  std::memset(text, 0, size);
  std::memcpy(text, stored->data(), stored->size());
}

}  // namespace

void fillCodePageMenu() {
  HMENU menu = codePageMenu();
  if (menu == nullptr) return;
  clearMenu(menu);
  if (state.fileOpen == 0) {
    AppendMenu(menu, MF_STRING | MF_GRAYED, firstCodePageCommand, "(no table open)");
    shownItems.emplace_back();
    return;
  }
  const vx::TableCodePage& found = foundTableCodePage();
  std::vector<std::string> likely;
  for (const std::string& page : {tableCodePage().name, found.name, found.also_likely})
    if (!page.empty() && std::find(likely.begin(), likely.end(), page) == likely.end())
      likely.push_back(page);
  std::vector<std::string> items = likely;
  items.emplace_back();
  for (const std::string& page : offeredCodePages())
    if (std::find(likely.begin(), likely.end(), page) == likely.end()) items.push_back(page);
  for (size_t i = 0; i < items.size() && i < codePageCommandCount; ++i) {
    const auto command = static_cast<uintptr_t>(firstCodePageCommand + i);
    if (items[i].empty()) {
      AppendMenu(menu, MF_SEPARATOR, command, nullptr);
    } else {
      AppendMenu(menu, MF_STRING | (i == 0 ? MF_CHECKED : MF_UNCHECKED), command, items[i].c_str());
    }
    shownItems.push_back(items[i]);
  }
}

void commandChooseCodePage(HWND window, int item) {
  if (state.fileOpen == 0 || item < 0 || static_cast<size_t>(item) >= shownItems.size()) return;
  const std::string name = shownItems[static_cast<size_t>(item)];
  if (name.empty() || name == tableCodePage().name) return;
  std::optional<vx::CodePage> before = vx::CodePage::open(tableCodePage().name);
  if (!readTableIn(name)) {
    std::string text = "The code page " + name + " is not known here.";
    MessageBox(window, text.c_str(), "Code Page", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (before) {
    recode(state.seekText, sizeof state.seekText, *before);
    recode(state.filterText, sizeof state.filterText, *before);
  }
  // A filter in force compares the text typed: again, in the new code page, the expression
  // filter's as the field filter's.
  if (state.filterOn != 0) {
    const bool expression = recordFilter().predicate == &vx::ExprCondition::predicate;
    if ((expression ? reapplyExpressionFilter(before ? &*before : nullptr) : applyFilter()) == 0) {
      if (expression) {
        showExpressionFilterFailure(window);
      } else {
        showFilterFailure(window);
      }
      // Every record is in the order again: its ends must not stay those of the filter.
      recordOrderEnds();
      EnableMenuItem(state.mainMenu, cmdFilterOff, MF_BYCOMMAND | MF_GRAYED);
      refreshAfterOpen(window);
    }
  }
  fillCodePageMenu();
  codePageChanged(window);
}
