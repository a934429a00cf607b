// The tables opened last, at the end of the File menu after a separator: "&1 /path/test.dbf"
// to "&9 ...", the newest first. Each entry keeps the table's absolute path and the index files
// that were open when it was closed, in the order of their slots; choosing one opens the table
// again with those indexes. Kept in the settings file's [Recent] section (settings.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/platform/windowing.h"

constexpr WORD firstRecentCommand = 630;
constexpr size_t recentTableCount = 9;  // commands 630 to 638

struct RecentTable {
  std::string table;
  std::vector<std::string> indexes;
  friend bool operator==(const RecentTable&, const RecentTable&) = default;
};

// The list as the settings file keeps it: at most nine entries, no table twice.
class RecentTables {
 public:
  // What the file holds now; an entry that does not read (a damaged path, a key out of 1..9)
  // is left out, and a table is taken at its first, newest entry only.
  static RecentTables read();
  // Writes the whole list at once; false when the file cannot be written.
  bool write() const;
  // Puts the table first; an older entry of it goes, and the tenth one falls off the end.
  void put(RecentTable table);
  // The indexes of the table's entry from now on; false when it is not on the list.
  bool keepIndexes(const std::string& table, std::vector<std::string> indexes);
  // Takes the table off the list; false when it was not on it.
  bool remove(const std::string& table);
  const std::vector<RecentTable>& tables() const { return tables_; }

 private:
  std::vector<RecentTable> tables_;
};

// The menu text of entry `number` (1 to 9): "&" and the number, a blank and the path, a path
// longer than the menu has room for shortened with "..." in the middle (the file's own name
// kept whole where it fits), every "&" of it doubled so that it shows as itself.
std::string recentItemText(int number, const std::string& path);

// Fills the end of the File menu from the settings file.
void showRecentTables();
// The table just opened goes first, with the indexes open now (the group file's).
void rememberOpenedTable();
// The open table is closing: its entry keeps the indexes open now.
void rememberClosingTable();
// The open table's entry keeps the indexes open now (after they were opened again from the
// list); it goes first again if another viewer's list pushed it off meanwhile.
void rememberOpenIndexes();
// The index files open now, in the order of their slots, as absolute paths.
std::vector<std::string> openIndexPaths();
// Entry `item` of the menu (0 for the first), or none.
const RecentTable* shownRecentTable(int item);
// Takes the table off the list and the menu.
void forgetRecentTable(const std::string& table);
