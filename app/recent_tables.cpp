#include "app/recent_tables.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/index_slots.h"
#include "app/settings.h"

namespace {

constexpr const char* section = "Recent";
constexpr UINT filePosition = 0;  // the File popup in the menu bar
constexpr size_t mostShownCharacters = 60;

// The entries the menu shows, item i being entry i.
std::vector<RecentTable> shown;
// The separator before them, told from the File menu's own items by its id.
constexpr UINT recentSeparatorId = firstRecentCommand + recentTableCount;
// The open table as its entry names it; empty when it did not open through a whole open.
std::string openTable;

HMENU fileMenu() { return GetSubMenu(state.mainMenu, filePosition); }

// Splits an entry's value at "|" and reads each part back to its path.
std::optional<RecentTable> readEntry(const std::string& value) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find('|', start);
    if (end == std::string::npos) end = value.size();
    std::optional<std::string> path = fromSettingText(value.substr(start, end - start));
    if (!path || path->empty() || path->front() != '/') return std::nullopt;
    paths.push_back(std::move(*path));
    start = end + 1;
  }
  RecentTable entry{paths.front(), {}};
  entry.indexes.assign(paths.begin() + 1, paths.end());
  return entry;
}

// Counts the characters of UTF-8 text (a byte that is no part of a sequence counts as one).
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

std::string shortened(const std::string& path) {
  const std::vector<size_t> starts = characterStarts(path);
  const size_t count = starts.size();
  if (count <= mostShownCharacters) return path;
  constexpr size_t dots = 3;
  constexpr size_t leastHead = 8;
  const size_t slash = path.rfind('/');
  const size_t nameCharacters =
      slash == std::string::npos
          ? count
          : static_cast<size_t>(starts.end() - std::lower_bound(starts.begin(), starts.end(), slash));
  size_t tail = nameCharacters;
  if (tail + dots + leastHead > mostShownCharacters) tail = (mostShownCharacters - dots) / 2;
  const size_t head = mostShownCharacters - dots - tail;
  return path.substr(0, starts[head]) + "..." + path.substr(starts[count - tail]);
}

}  // namespace

RecentTables RecentTables::read() {
  std::vector<std::pair<int, RecentTable>> numbered;
  for (const auto& [key, value] : readSettingsSection(section)) {
    if (key.size() != 1 || key[0] < '1' || key[0] > '0' + static_cast<int>(recentTableCount)) continue;
    std::optional<RecentTable> entry = readEntry(value);
    if (entry) numbered.emplace_back(key[0] - '0', std::move(*entry));
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  RecentTables list;
  for (auto& [number, entry] : numbered) {
    const bool repeated =
        std::any_of(list.tables_.begin(), list.tables_.end(),
                    [&entry](const RecentTable& other) { return other.table == entry.table; });
    if (!repeated) list.tables_.push_back(std::move(entry));
  }
  return list;
}

bool RecentTables::write() const {
  SettingEntries entries;
  for (size_t i = 0; i < tables_.size(); ++i) {
    std::string value = settingText(tables_[i].table);
    for (const std::string& index : tables_[i].indexes) {
      value += '|';
      value += settingText(index);
    }
    entries.emplace_back(std::to_string(i + 1), std::move(value));
  }
  return writeSettingsSection(section, entries);
}

void RecentTables::put(RecentTable table) {
  remove(table.table);
  tables_.insert(tables_.begin(), std::move(table));
  if (tables_.size() > recentTableCount) tables_.resize(recentTableCount);
}

bool RecentTables::keepIndexes(const std::string& table, std::vector<std::string> indexes) {
  for (RecentTable& entry : tables_) {
    if (entry.table != table) continue;
    entry.indexes = std::move(indexes);
    return true;
  }
  return false;
}

bool RecentTables::remove(const std::string& table) {
  return std::erase_if(tables_, [&table](const RecentTable& entry) { return entry.table == table; }) > 0;
}

std::string recentItemText(int number, const std::string& path) {
  std::string text = "&";
  text += std::to_string(number);
  text += ' ';
  for (const char c : shortened(path)) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

namespace {

// Puts the list at the end of the File menu in place of the one shown before.
void showList(std::vector<RecentTable> tables) {
  HMENU menu = fileMenu();
  if (menu == nullptr) return;
  // The list and its separator are the popup's last items.
  for (int last = GetMenuItemCount(menu) - 1; last >= 0; --last) {
    const UINT id = GetMenuItemID(menu, last);
    if (id < firstRecentCommand || id > recentSeparatorId) break;
    DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
  }
  shown = std::move(tables);
  if (!shown.empty()) AppendMenu(menu, MF_SEPARATOR, recentSeparatorId, nullptr);
  for (size_t i = 0; i < shown.size(); ++i)
    AppendMenu(menu, MF_STRING | MF_FILENAMES, firstRecentCommand + i,
               recentItemText(static_cast<int>(i + 1), shown[i].table).c_str());
}

}  // namespace

void showRecentTables() { showList(RecentTables::read().tables()); }

namespace {

// Writes the list when it changed; the menu shows what the file keeps.
void keep(const RecentTables& before, const RecentTables& list) {
  const RecentTables& kept = list.tables() == before.tables() || list.write() ? list : before;
  if (kept.tables() != shown) showList(kept.tables());
}

}  // namespace

std::vector<std::string> openIndexPaths() {
  std::vector<std::string> paths;
  for (int16_t slot = 0; slot < state.indexCount; ++slot) {
    std::string path = slotFilePath(slot);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

void rememberOpenIndexes() {
  if (openTable.empty()) return;
  const RecentTables before = RecentTables::read();
  RecentTables list = before;
  const std::vector<std::string> indexes = openIndexPaths();
  if (!list.keepIndexes(openTable, indexes)) list.put({openTable, indexes});
  keep(before, list);
}

void rememberOpenedTable() {
  openTable = keptPath(std::string(dataFile().file.view()));
  const RecentTables before = RecentTables::read();
  RecentTables list = before;
  list.put({openTable, openIndexPaths()});
  keep(before, list);
}

void rememberClosingTable() {
  rememberOpenIndexes();
  openTable.clear();
}

const RecentTable* shownRecentTable(int item) {
  return item >= 0 && static_cast<size_t>(item) < shown.size() ? &shown[static_cast<size_t>(item)] : nullptr;
}

void forgetRecentTable(const std::string& table) {
  RecentTables list = RecentTables::read();
  if (list.remove(table)) list.write();
  showRecentTables();
}
