#include "app/status_line.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/background_job.h"
#include "app/background_order.h"
#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/check_window.h"
#include "app/count_text.h"
#include "app/expr_filter.h"
#include "app/recent_tables.h"
#include "app/shell.h"
#include "app/table_code_page.h"
#include "engine/base/processors.h"
#include "engine/expr/expr_condition.h"

const MenuHelpRow menuHelpTable[menuHelpRows] = {
    {-1, "                                                                                              "},
    {1, "Move, size or close application window"},
    {2, "Open file, view file structure, file info or exit program"},
    {3, "Open Index for Dbase III file"},
    {4, "Select a column to be hidden or unhidden from view"},
    {5, "LOCATE a data record with no indexes or SEEK using the current index."},
    {6, "Print data visable in the client area or the entire file"},
    {cmdOpenFile, "Open Dbase III file for viewing"},
    {cmdStructure, "Display structure of open Dbase III file. Hidden fields are indicated with a \xBB."},
    {cmdFileInfo, "Display the Open Db file attributes (record length, etc.)"},
    {cmdExit, "Exit this application"},
    {cmdAbout, "About this program"},
    {cmdOpenIndex, "Open an index file associated with the open Dbase III file"},
    {cmdCloseIndex, "Close an open index file"},
    {cmdHide, "Hide a column of the open Db."},
    {cmdUnhide, "Return a hidden column back to view in the open Db."},
    {cmdPrintScreen, "Print the data visible"},
    {cmdPrintFile, "Print the contents of the open Dbase III file"},
    {cmdFilterOn, "Set a data filter to view only records that meet the filter condition"},
    {cmdFilterOff, "Set the data filter off, to view all records"},
    {cmdSeek, "SEEK any data record using a key value entered and the currently selected index."},
    {cmdGotoTop,
     "Position the data to the top of the file. If a filter is on this may not be the 1st record in the Db."},
    {cmdGotoBottom,
     "Position the data to the bottom of the file. If a filter is on this may not be the last record in the "
     "Db."},
    {cmdFirstField, "Scroll the data displayed to show the first unhidden field in the Db data record."},
    {cmdLastField, "Scroll the data displayed to show the last unhidden field in the Db data record."},
    {firstIndexCommand, "Select this index to make it the current index."},
    {cmdCheckFile, "Check the open Dbase III file, its memo file and its indexes for damage"},
    {cmdFind, "Find a text in the fields of the records, from the top row on, in the current order."},
    {cmdFindNext, "Find the next record that holds the text looked for last."},
    {cmdFindPrevious, "Find the previous record that holds the text looked for last."},
    {cmdGotoRecord, "Go to a record by its number."},
    {cmdFilterExpression, "Set a filter of any logical expression over the fields, such as SALARY > 50000"},
    {cmdExport, "Write the records in view, in their order and under the filter, to a CSV, JSON or database file"},
    {firstRecentCommand, "Open this table again, with the indexes that were open when it closed"},
};

namespace {

constexpr int popupCount = 5;

struct StatusLine {
  int16_t entry = 0;
  HMENU systemMenu = nullptr;
  HMENU popups[popupCount] = {};
  std::string idleText;
  std::string whereShown;  // the right part as last drawn
  // Shown instead while work runs beside the window: the latest note set, by its owner.
  std::vector<std::pair<const void*, std::string>> notes;
};

StatusLine status;

// The records a filter keeps, counted once for each filter put in force, on a thread of its
// own (the count walks the whole table): the filter is known by its condition, and a new one,
// the filter off or the table closed stop a count still going.
struct FilterCount {
  std::string condition;  // empty while no count is made or kept
  int64_t records = -1;   // -1 while counting, and when the count failed
  uint32_t total = 0;     // the records walked
  BackgroundJob job;
};
FilterCount filterCount;

std::string filterCondition() {
  const vx::RecordFilter& filter = recordFilter();
  std::string condition = std::to_string(reinterpret_cast<uintptr_t>(filter.predicate)) + ":" +
                          std::to_string(reinterpret_cast<uintptr_t>(filter.predicate_arg)) + ":" +
                          state.dataFileName + ":" + std::to_string(state.recordCount) + ":";
  if (filter.predicate == &vx::ExprCondition::predicate) return condition + expressionInForce();
  const FieldFilterChoices& choices = fieldFilterChoices();
  return condition + choices.field + ":" + std::to_string(static_cast<int>(choices.op)) + ":" +
         std::to_string(static_cast<int>(choices.style)) + ":" + (choices.caseSensitive ? "1:" : "0:") +
         choices.value;
}

void stopFilterCount() {
  filterCount.job.stop();
  filterCount.condition.clear();
  filterCount.records = -1;
}

// The records the filter keeps of those the recipe walks; -1 when the walk failed or stopped.
// Every record read counts in `walked`.
int64_t countWalking(const OrderRecipe& recipe, std::atomic<int64_t>& walked, const std::atomic<bool>& stop) {
  OrderWalk walk(recipe);
  if (!walk.open()) return -1;
  int64_t kept = 0;
  int64_t sinceTold = 0;
  int16_t moved = walk.top();
  for (; moved == 0; moved = walk.step(1)) {
    if (++sinceTold == 4096) {
      walked += sinceTold;
      sinceTold = 0;
      if (stop) return -1;
    }
    const int16_t answer = walk.kept();
    if (answer == vx::res_keep_record) {
      ++kept;
    } else if (answer != vx::res_skip_record) {
      return -1;
    }
  }
  return moved < 0 ? -1 : kept;  // a read that failed on the way leaves no count
}

// On the counting thread: the records the filter keeps; in record order counted in parts of
// the table by as many threads as the processors allow, each with engine objects of its own.
void countOnThread(const OrderRecipe& recipe, int64_t* records, BackgroundJob::Progress& progress) {
  if (!recipe.indexFile.empty()) {
    *records = countWalking(recipe, progress.done, progress.stop);
    return;
  }
  constexpr uint32_t leastPart = 100'000;
  const uint32_t total = recipe.records;
  const auto parts =
      static_cast<uint32_t>(std::clamp<int64_t>(total / leastPart, 1, std::min(vx::usable_processors(), 8)));
  std::vector<int64_t> counted(parts, -1);
  std::vector<std::thread> threads;
  for (uint32_t p = 0; p < parts; ++p) {
    const uint32_t first = static_cast<uint32_t>(int64_t{total} * p / parts) + 1;
    const uint32_t last = static_cast<uint32_t>(int64_t{total} * (p + 1) / parts);
    threads.emplace_back([&, p, first, last] {
      counted[p] = countWalking(recipe.part(first, last), progress.done, progress.stop);
    });
  }
  for (std::thread& thread : threads) thread.join();
  *records = 0;
  for (const int64_t part : counted) {
    if (part < 0) {
      *records = -1;
      return;
    }
    *records += part;
  }
}

// "1,234 records", or how far the count has come; a filter not counted yet starts its count.
std::string recordsUnderFilter() {
  const std::string condition = filterCondition();
  if (condition != filterCount.condition) {
    stopFilterCount();
    filterCount.condition = condition;
    const OrderRecipe recipe = OrderRecipe::ofGridForCounting();
    filterCount.total = recipe.records;
    auto counted = std::make_shared<int64_t>(-1);
    filterCount.job.start(
        state.mainWindow,
        [recipe, counted](BackgroundJob::Progress& progress) {
          countOnThread(recipe, counted.get(), progress);
        },
        [] { showWhereAmI(); },
        [counted] {
          filterCount.records = *counted;
          // A count that failed is not made again for the same filter: the engine said why.
          showWhereAmI();
        });
  }
  if (filterCount.records >= 0) return grouped(filterCount.records) + " records";
  if (!filterCount.job.running()) return "not counted";
  const int64_t percent = filterCount.total > 0 ? filterCount.job.done() * 100 / filterCount.total : 0;
  return "counting... " + std::to_string(percent) + "%";
}

// The idle row with the program's notice written over the start of its blanks.
std::string idleWithNotice() {
  std::string line = menuHelpTable[0].text;
  const std::string notice = std::string(programName) + programVersion + "- Dbase III file browser";
  line.replace(0, notice.size(), notice);
  return line;
}

int16_t rowFor(WPARAM item, WORD flags) {
  if (flags == 0xFFFF) return 0;
  if ((flags & MF_POPUP) != 0) {
    const auto menu = reinterpret_cast<HMENU>(item);
    if (menu != nullptr && menu == status.systemMenu) return 1;
    for (int i = 0; i < popupCount; ++i) {
      if (menu != nullptr && menu == status.popups[i]) return static_cast<int16_t>(2 + i);
    }
    return 0;
  }
  int32_t id = static_cast<int32_t>(item & 0xFFFF);
  if (id >= firstIndexCommand && id < firstIndexCommand + indexSlotCount) id = firstIndexCommand;
  if (id >= firstRecentCommand && id < firstRecentCommand + static_cast<int32_t>(recentTableCount)) id = firstRecentCommand;
  for (int16_t row = 0; row < menuHelpRows; ++row) {
    if (menuHelpTable[row].key == id) return row;
  }
  return 0;
}

void drawRow(HWND window, HDC dc) {
  const char* text = status.entry == 0 ? status.idleText.c_str() : menuHelpTable[status.entry].text;
  RECT client;
  GetClientRect(window, &client);
  // The help texts are the program's own, in the Windows character set (the Structure
  // command's »).
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &client, text, static_cast<UINT>(std::strlen(text)), nullptr);
  // The idle row also tells where the grid stands, at its right end; a help text keeps the
  // whole line.
  status.whereShown = status.entry == 0 ? whereText() : std::string();
  if (status.whereShown.empty()) return;
  const auto length = static_cast<int>(status.whereShown.size());
  const int32_t width = GetTextExtent(dc, status.whereShown.c_str(), length).cx;
  const int32_t blank = GetTextExtent(dc, "  ", 2).cx;
  const RECT part{client.right - width - 2 * blank, client.top, client.right, client.bottom};
  ExtTextOut(dc, part.left + blank, 0, ETO_OPAQUE, &part, status.whereShown.c_str(), static_cast<UINT>(length),
             nullptr);
}

}  // namespace

std::string whereText() {
  if (state.fileOpen == 0 || state.filterOn == 0) stopFilterCount();
  if (!status.notes.empty()) return status.notes.back().second;
  if (state.fileOpen == 0) return "";
  std::string text;
  if (state.topRecord >= 1 && static_cast<uint32_t>(state.topRecord) <= state.recordCount)
    text = "Record " + grouped(state.topRecord) + " of " + grouped(state.recordCount);
  else
    text = "No record of " + grouped(state.recordCount);
  if (state.filterOn) text += "    Filter: " + recordsUnderFilter();
  text += "    " + tableCodePage().name;
  return text;
}

void setStatusNote(const void* owner, const std::string& note) {
  auto& notes = status.notes;
  notes.erase(
      std::remove_if(notes.begin(), notes.end(), [owner](const auto& held) { return held.first == owner; }),
      notes.end());
  if (!note.empty()) notes.emplace_back(owner, note);
  if (state.statusWindow != nullptr) InvalidateRect(state.statusWindow, nullptr, 1);
}

void showWhereAmI() {
  if (state.statusWindow == nullptr || status.entry != 0) return;
  if (whereText() != status.whereShown) InvalidateRect(state.statusWindow, nullptr, 1);
}

int16_t statusEntry() { return status.entry; }

const char* statusIdleText() { return status.idleText.c_str(); }

LRESULT STATLINECHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      HWND parent = GetParent(window);
      HMENU menu = GetMenu(parent);
      status = StatusLine{};
      status.systemMenu = GetSystemMenu(parent, 0);
      for (int i = 0; i < popupCount; ++i) status.popups[i] = GetSubMenu(menu, i);
      status.idleText = idleWithNotice();
      return 0;
    }
    case WM_MENUSELECT: {
      status.entry = rowFor(wParam, LOWORD(lParam));
      HDC dc = GetDC(window);
      drawRow(window, dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      drawRow(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
