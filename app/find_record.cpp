#include "app/find_record.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/background_job.h"
#include "app/background_order.h"
#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/check_window.h"
#include "app/column_table.h"
#include "app/dialog_controls.h"
#include "app/file_pick.h"
#include "app/grid.h"
#include "app/shell.h"
#include "app/status_line.h"
#include "app/table_code_page.h"
#include "engine/base/code_page.h"
#include "engine/base/error.h"
#include "engine/base/processors.h"
#include "engine/data/date.h"
#include "engine/data/field.h"
#include "engine/data/field_value.h"
#include "engine/data/text_match.h"

namespace {

FindRequest request;
// Set when the dialog filled the request: Find Next and Find Previous have something to find.
bool requestMade = false;

constexpr const char* everyField = "(every field)";

// The fields of a record that a find compares, and how. Each field's text: the stored bytes of
// text, numbers and logicals; a date both stored (CCYYMMDD) and as the grid shows it
// (MM/DD/YY); a binary value as shown. A memo field holds only a block number and is never
// searched. A text in a field's stored bytes is in the record's bytes too, so one scan of the
// whole record settles the stored forms of nearly every record that holds the text nowhere;
// only the shown forms are then made.
class RecordSearch {
 public:
  RecordSearch(const FindRequest& wanted, std::vector<int16_t> fields)
      : match_(wanted.text, wanted.wholeField, wanted.matchCase),
        anywhere_(wanted.text, false, wanted.matchCase),
        fields_(std::move(fields)) {
    const std::string_view text(wanted.text);
    // MM/DD/YY holds only digits, "/" and (a date of no day) blanks.
    mayBeShownDate_ = text.find_first_not_of("0123456789/ ") == std::string_view::npos;
  }

  bool empty() const { return match_.empty() || fields_.empty(); }

  // The first field of the data file's current record that holds the text, or 0.
  int16_t matchingField(vx::DataFile& data) const {
    const bool inBytes = anywhere_.matches(std::string_view(data.record.ptr(), data.record_length()));
    for (const int16_t i : fields_) {
      vx::Field* field = data.field(i);
      if (field != nullptr && fieldMatches(*field, inBytes)) return i;
    }
    return 0;
  }

 private:
  bool fieldMatches(vx::Field& field, bool inBytes) const {
    switch (field.codec) {
      case vx::FieldCodec::text:
      case vx::FieldCodec::decimal:
      case vx::FieldCodec::logical:
        return inBytes && storedMatches(field);
      case vx::FieldCodec::date: {
        if (inBytes && storedMatches(field)) return true;
        if (!mayBeShownDate_ || !hasValue(field)) return false;
        const vx::Date date(vx::stored_date(field));
        vx::Str255 shown;
        date.format(vx::StrPtr("MM/DD/YY"), shown);
        return match_.matches(std::string_view(shown.ptr(), shown.len()));
      }
      case vx::FieldCodec::memo:
      case vx::FieldCodec::blob:
        return false;
      default: {
        const std::string_view value = vx::field_value(field, vx::NullStyle::shown);
        return value.data() != nullptr && match_.matches(shownValue(field, value));
      }
    }
  }
  static bool hasValue(const vx::Field& field) {
    return vx::field_value(field, vx::NullStyle::shown).data() != nullptr;
  }
  bool storedMatches(const vx::Field& field) const {
    return hasValue(field) && match_.matches(std::string_view(field.ptr(), field.len()));
  }

  vx::TextMatch match_;
  vx::TextMatch anywhere_;  // the text anywhere in the record's bytes
  std::vector<int16_t> fields_;
  bool mayBeShownDate_ = false;
};

// One find: what it looks for and from where, taken on the message loop; what it came to,
// left by its thread.
struct FindRun {
  FindRun(OrderRecipe walked, RecordSearch wanted)
      : table(walked.table), order(std::move(walked)), search(std::move(wanted)) {}

  std::string table;
  OrderRecipe order;  // the thread's to read (or take) once it starts
  RecordSearch search;
  int32_t from = 0;  // 0: the top of the order
  int32_t direction = 1;
  bool includeCurrent = false;
  std::string shownText;  // the text as the status line shows it
  std::atomic<int64_t> total{0};
  int32_t foundRecord = 0;
  int16_t foundField = 0;
  bool failed = false;
};

std::unique_ptr<FindRun> run;
BackgroundJob findJob;

// What one walk of a find came to.
struct Found {
  int32_t record = 0;
  int16_t field = 0;
  bool failed = false;
};

// Walks from the record the walk stands on (itself first with includeCurrent) in the direction
// until a record the filter keeps holds the text, the order ends, or giveUp says to stop (asked
// every few thousand records). Every record read counts in walked.
template <typename GiveUp>
Found searchWalk(OrderWalk& walk, int32_t direction, bool includeCurrent, const RecordSearch& search,
                 std::atomic<int64_t>& walked, GiveUp giveUp) {
  Found found;
  int64_t sinceTold = 0;
  for (bool first = includeCurrent;; first = false) {
    if (!first) {
      const int16_t moved = walk.step(direction);
      if (moved != 0) {
        found.failed = moved < 0;
        break;
      }
    }
    if (++sinceTold == 4096) {
      walked += sinceTold;
      sinceTold = 0;
      if (giveUp()) break;
    }
    const int16_t kept = walk.kept();
    if (kept == vx::res_skip_record) continue;
    if (kept != vx::res_keep_record) {
      found.failed = true;
      break;
    }
    const int16_t field = search.matchingField(walk.data());
    if (field > 0) {
      found.record = walk.data().record_number();
      found.field = field;
      break;
    }
  }
  walked += sinceTold;
  return found;
}

void keep(FindRun* find, const Found& found) {
  find->foundRecord = found.record;
  find->foundField = found.field;
  find->failed = found.failed;
}

// The order walked by one thread from the start on.
void findInOneWalk(FindRun* find, BackgroundJob::Progress& progress) {
  OrderWalk walk(std::move(find->order));
  if (!walk.open() || (find->from > 0 ? walk.goTo(find->from) : walk.top()) < 0) {
    find->failed = true;
    return;
  }
  find->total = walk.recordsAhead(find->direction);
  keep(find, searchWalk(walk, find->direction, find->includeCurrent, find->search, progress.done,
                        [&progress] { return progress.stop.load(); }));
}

// Record order cut into parts, nearest the start first, each walked by a thread with engine
// objects of its own: the first part that holds the text has the record found, and a part
// beyond one that found it stops.
void findInParts(FindRun* find, BackgroundJob::Progress& progress, int64_t first, int64_t count,
                 uint32_t parts) {
  const int32_t direction = find->direction;
  std::vector<Found> found(parts);
  std::atomic<uint32_t> nearestFound{parts};
  std::vector<std::thread> threads;
  for (uint32_t p = 0; p < parts; ++p) {
    threads.emplace_back([&, p] {
      const int64_t from = first + direction * (count * p / parts);
      const int64_t to = first + direction * (count * (p + 1) / parts - 1);
      OrderWalk walk(find->order.part(static_cast<uint32_t>(std::min(from, to)),
                                      static_cast<uint32_t>(std::max(from, to))));
      if (!walk.open() || walk.goTo(static_cast<int32_t>(from)) < 0) {
        found[p].failed = true;
        return;
      }
      found[p] = searchWalk(walk, direction, true, find->search, progress.done,
                            [&] { return progress.stop.load() || nearestFound.load() < p; });
      if (found[p].record == 0) return;
      uint32_t nearest = nearestFound.load();
      while (p < nearest && !nearestFound.compare_exchange_weak(nearest, p)) {
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Found& part : found) {
    if (part.failed || part.record > 0) {
      keep(find, part);
      return;
    }
  }
}

// On the finding thread: the records of the order from the start on, under the filter; a long
// stretch of record order in parts on several threads.
void findOnThread(FindRun* find, BackgroundJob::Progress& progress) {
  constexpr int64_t leastPart = 100'000;
  const OrderRecipe& order = find->order;
  if (find->from > 0 && order.indexFile.empty() && !order.sorted) {
    const int64_t first = find->includeCurrent ? find->from : find->from + find->direction;
    const int64_t count = find->direction > 0 ? int64_t{order.records} - first + 1 : first;
    const int64_t parts = std::min<int64_t>(count / leastPart, std::min(vx::usable_processors(), 8));
    if (parts >= 2) {
      find->total = count;
      findInParts(find, progress, first, count, static_cast<uint32_t>(parts));
      return;
    }
  }
  findInOneWalk(find, progress);
}

// The fields a find compares: the one chosen, or every field not hidden; memo fields never.
std::vector<int16_t> searchedFields() {
  std::vector<int16_t> fields;
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    const Column& column = columns()[i];
    if (column.type == 'M') continue;
    if (request.field > 0 ? i == request.field : column.hidden == 0) fields.push_back(i);
  }
  return fields;
}

// The text in the Windows character set of the status line; what it lacks shows as "?".
std::string inStatusCharacters(const char* tableText) {
  static const std::optional<vx::CodePage> windows = vx::CodePage::open("1252");
  const std::string utf8 = tableConverter().to_utf8(tableText);
  if (windows) {
    if (std::optional<std::string> shown = windows->from_utf8(utf8)) return *shown;
  }
  std::string shown;
  for (const char* c = tableText; *c != '\0'; ++c) shown += static_cast<unsigned char>(*c) < 0x80 ? *c : '?';
  return shown;
}

// Whether record n is in the current order: the filter, when on, accepts it.
bool inOrder() {
  if (!state.filterOn) return true;
  vx::RecordFilter& filter = recordFilter();
  return filter.predicate == nullptr || filter.predicate(filter.predicate_arg) == vx::res_keep_record;
}

// Shows the current record as the grid's top row, the marked column on screen.
void showCurrentRecord(HWND window) {
  state.topRecord = BrowseCursor::recNo();
  paintEverythingNext();
  state.vScrollPos = state.topRecord;
  SendMessage(window, WM_SIZE, 0, 0);
  if (state.markedField > 0 && columns()[state.markedField].screenX <= 0) {
    SendMessage(window, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(state.markedField, 0));
  }
  InvalidateRect(window, nullptr, 1);
  UpdateWindow(window);
}

void fillFindDialog(HWND dialog) {
  SetDlgItemText(dialog, idFindText, request.text);
  SendDlgItemMessage(dialog, idFindText, EM_LIMITTEXT, sizeof request.text - 1, 0);
  SendDlgItemMessage(dialog, idFindField, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(everyField));
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    SendDlgItemMessage(dialog, idFindField, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(columns()[i].name));
  }
  SendDlgItemMessage(dialog, idFindField, CB_SETCURSEL, static_cast<WPARAM>(request.field), 0);
  SendDlgItemMessage(dialog, idFindMatchCase, BM_SETCHECK, request.matchCase ? 1 : 0, 0);
  SendDlgItemMessage(dialog, idFindWholeField, BM_SETCHECK, request.wholeField ? 1 : 0, 0);
  followEdit(dialog, idFindText, idFindOk);
}

bool storeFindRequest(HWND dialog) {
  if (!typedTableText(dialog, idFindText, request.text, sizeof request.text, "Find Error")) return false;
  const LRESULT chosen = SendDlgItemMessage(dialog, idFindField, CB_GETCURSEL, 0, 0);
  request.field = static_cast<int16_t>(chosen >= 0 && chosen <= state.fieldCount ? chosen : 0);
  request.matchCase = SendDlgItemMessage(dialog, idFindMatchCase, BM_GETCHECK, 0, 0) != 0;
  request.wholeField = SendDlgItemMessage(dialog, idFindWholeField, BM_GETCHECK, 0, 0) != 0;
  return true;
}

void showNotFound(HWND window, const char* text) {
  const std::string message = std::string("The text:\n\n") + text + "\n\nwas not found.";
  MessageBox(window, message.c_str(), "Find", MB_OK | MB_ICONINFORMATION);
}

void findProgress() {
  const int64_t total = run->total.load();
  const int64_t percent = total > 0 ? std::min<int64_t>(99, findJob.done() * 100 / total) : 0;
  setStatusNote(&findJob, "Finding \"" + run->shownText + "\": " + std::to_string(percent) + "%, Esc stops");
}

void findDone(HWND window) {
  const std::unique_ptr<FindRun> find = std::move(run);
  setStatusNote(&findJob, "");
  // Nothing the user could do while it ran changes the order; a table closed at the end does.
  if (state.fileOpen == 0 || std::string(dataFile().file.view()) != find->table) return;
  if (find->foundRecord > 0) {
    state.markedRecord = find->foundRecord;
    state.markedField = find->foundField;
    BrowseCursor::goTo(find->foundRecord);
    showCurrentRecord(window);
  } else if (find->failed) {
    MessageBox(window, "The text could not be looked for: the table could not be read.", "Find",
               MB_OK | MB_ICONEXCLAMATION);
  } else {
    showNotFound(window, request.text);
  }
}

}  // namespace

FindRequest& findRequest() { return request; }
void clearFindMark() {
  state.markedRecord = 0;
  state.markedField = 0;
}

void startFind(HWND window, int32_t direction, bool includeCurrent) {
  if (state.fileOpen == 0 || findJob.running()) return;
  RecordSearch search(request, searchedFields());
  if (search.empty()) return;
  run = std::make_unique<FindRun>(OrderRecipe::ofGrid(), std::move(search));
  // From the marked record, else the top row; an empty order's top row is no record.
  run->from = state.markedRecord > 0 ? state.markedRecord : state.topRecord;
  if (run->from < 1 || static_cast<uint32_t>(run->from) > state.recordCount) run->from = 0;
  run->direction = direction;
  run->includeCurrent = includeCurrent;
  run->shownText = inStatusCharacters(request.text);
  constexpr size_t longestShown = 40;  // the note keeps to the right part of the line
  if (run->shownText.size() > longestShown) run->shownText.replace(longestShown - 3, std::string::npos, "...");
  setStatusNote(&findJob, "Finding \"" + run->shownText + "\"..., Esc stops");
  FindRun* find = run.get();
  findJob.start(
      window, [find](BackgroundJob::Progress& progress) { findOnThread(find, progress); }, findProgress,
      [window] { findDone(window); });
}

bool findRunning() { return findJob.running(); }

void cancelFind() {
  findJob.stop();
  run.reset();
  setStatusNote(&findJob, "");
}

bool findRefuses(WORD command) {
  // What only looks at the table or the grid; the rest would change the table, its order or
  // its filter under the find, or start another.
  static constexpr WORD allowed[] = {cmdStructure,  cmdFileInfo,  cmdCheckFile, cmdCopyRows, cmdExit,
                                     cmdAbout,      cmdHide,      cmdUnhide,    cmdGotoTop,  cmdGotoBottom,
                                     cmdFirstField, cmdLastField, cmdPageUp,    cmdPageDown, cmdPrintScreen,
                                     cmdPrintFile,  cmdZoomIn,    cmdZoomOut,   cmdZoomReset};
  return findRunning() && std::find(std::begin(allowed), std::end(allowed), command) == std::end(allowed);
}

int16_t gotoRecord(int32_t n) {
  if (state.fileOpen == 0 || n < 1 || static_cast<uint32_t>(n) > state.recordCount) return 0;
  if (BrowseCursor::goTo(n) != 0 || !inOrder()) {
    returnTo(state.topRecord);
    return 0;
  }
  // In an index order the next movement finds the record's entry itself and goes on from it.
  return 1;
}

void commandFind(HWND window) {
  if (state.fileOpen == 0) return;
  if (DialogBox(appInstance, "FIND", window, FINDDLGPROC) <= 0) return;
  requestMade = true;
  clearFindMark();
  startFind(window, 1, true);
}

void commandFindAgain(HWND window, int32_t direction) {
  if (state.fileOpen == 0) return;
  if (!requestMade) {
    commandFind(window);
    return;
  }
  startFind(window, direction, false);
}

void commandGotoRecord(HWND window) {
  if (state.fileOpen == 0) return;
  if (DialogBox(appInstance, "GOTORECORD", window, GOTODLGPROC) <= 0) return;
  const int32_t n = static_cast<int32_t>(std::strtol(state.messageText, nullptr, 10));
  if (gotoRecord(n) != 0) {
    clearFindMark();
    showCurrentRecord(window);
    return;
  }
  if (dbContext().error_code != 0) return;
  const std::string text = "Record " + std::string(state.messageText) +
                           (n >= 1 && static_cast<uint32_t>(n) <= state.recordCount
                                ? " is not in the current order (the filter passes over it)."
                                : " is not in the table, which holds " + std::to_string(state.recordCount) +
                                      " records.");
  MessageBox(window, text.c_str(), "Go to Record", MB_OK | MB_ICONINFORMATION);
}

BOOL FINDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      fillFindDialog(dialog);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idFindText:
          if (HIWORD(lParam) == EN_CHANGE) followEdit(dialog, idFindText, idFindOk);
          return 1;
        case idFindOk:
        case IDOK:
          if (isGrayed(dialog, idFindOk)) return 1;
          if (storeFindRequest(dialog)) EndDialog(dialog, 1);
          return 1;
        case idFindCancel:
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

BOOL GOTODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dialog, idGotoNumber, EM_LIMITTEXT, 10, 0);
      followEdit(dialog, idGotoNumber, idGotoOk);
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idGotoNumber:
          if (HIWORD(lParam) == EN_CHANGE) followEdit(dialog, idGotoNumber, idGotoOk);
          return 1;
        case idGotoOk:
        case IDOK: {
          if (isGrayed(dialog, idGotoOk)) return 1;
          char typed[16] = {};
          GetDlgItemText(dialog, idGotoNumber, typed, sizeof typed);
          // Digits with the thousands' separators people type; anything else names no record.
          std::string digits;
          for (const char* c = typed; *c != '\0'; ++c) {
            if (*c >= '0' && *c <= '9') {
              digits += *c;
            } else if (*c != ',' && *c != ' ') {
              digits.assign(1, '0');
              break;
            }
          }
          copyText(state.messageText, digits.c_str(), sizeof state.messageText);
          EndDialog(dialog, 1);
          return 1;
        }
        case idGotoCancel:
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}
