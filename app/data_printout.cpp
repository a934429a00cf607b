// The data printout: records of the open file as a table, one line per record, in the columns
// the grid shows, in the current order with the filter honoured. Each page carries the title
// line and the two heading lines; the lines are drawn as the records are read, so a printout
// of any length holds one record at a time. A printout that could not read every record it
// should have (an engine failure, or a table cut short while it printed) says so on its last
// line and in a message box, after the engine's own message.
#include "app/data_printout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/grid.h"
#include "app/browser_state.h"
#include "app/print_job.h"
#include "app/table_length.h"
#include "engine/base/error.h"

namespace {

// The widest column on paper, and the longest line.
constexpr size_t widestColumn = 80;
constexpr size_t longestLine = 133;
constexpr const char* columnGap = "  ";

struct PrintColumn {
  int16_t field;
  size_t width;  // the larger of the field's width and its name's length, at most widestColumn
};

std::vector<PrintColumn> printColumns() {
  std::vector<PrintColumn> printed;
  for (const int16_t i : shownColumns()) {
    const Column& column = columns()[i];
    size_t width = std::max<size_t>(column.width, strnlen(column.name, sizeof column.name));
    printed.push_back({i, std::min(width, widestColumn)});
  }
  return printed;
}

void cutToLine(std::string& line) {
  if (line.size() > longestLine) line.resize(longestLine);
}

void printDataHeadings(const std::vector<PrintColumn>& printed) {
  std::string names;
  std::string dashes;
  for (const PrintColumn& column : printed) {
    std::string name(columns()[column.field].name);
    name.resize(column.width, ' ');
    names += name + columnGap;
    dashes += std::string(column.width, '-') + columnGap;
  }
  cutToLine(names);
  cutToLine(dashes);
  printLine(printJob.printFirstRow, names.c_str());
  printLine(printJob.printFirstRow + printJob.printLineHeight, dashes.c_str());
}

// The current record as one line of the printout.
std::string formatDataLine(const std::vector<PrintColumn>& printed) {
  loadRowValues();
  std::string line;
  for (const PrintColumn& column : printed) {
    const Column& shown = columns()[column.field];
    std::string text;
    if (shown.type == 'M') {
      text = "memo";
    } else {
      text.assign(shown.valueText, strnlen(shown.valueText, size_t{shown.width} + shown.decimals));
    }
    if (text.size() > column.width) text.resize(column.width);
    if (shown.type == 'N') {
      // Right-aligned: the number's characters without blanks end at the column's last place.
      const size_t first = text.find_first_not_of(' ');
      const size_t last = text.find_last_not_of(' ');
      const std::string digits =
          first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
      text = std::string(column.width - digits.size(), ' ') + digits;
    } else {
      text.resize(column.width, ' ');
    }
    line += text + columnGap;
  }
  cutToLine(line);
  return line;
}

// Prints from the current record on, up to record `to` or the end of the order. A line that
// would run past the page's bottom starts the next page, with the headings again. Answers
// whether the walk ended as the order ends: false when a movement failed (the engine has shown
// why). *lastPrinted is the record of the last line, 0 before the first; *y, which starts at
// the first line under the headings, is where the next line goes.
bool printDataRows(const std::vector<PrintColumn>& printed, int32_t to, int32_t* lastPrinted, int32_t* y) {
  const int32_t firstLine = printJob.printFirstRow + 2 * printJob.printLineHeight;
  while (!BrowseCursor::eof()) {
    if (*y > firstLine && *y + printJob.printLineHeight > printJob.pageBottom) {
      startNextPage();
      printDataHeadings(printed);
      *y = firstLine;
    }
    printLine(*y, formatDataLine(printed).c_str());
    *y += printJob.printLineHeight;
    *lastPrinted = BrowseCursor::recNo();
    if (BrowseCursor::recNo() == to) return true;
    if (BrowseCursor::skip(1) < 0) return false;
  }
  return dbContext().error_code == 0;
}

// The end of a printout that lacks records: the last line of the printout and a message box.
void tellIncomplete(int32_t lastPrinted, int32_t y) {
  char text[160];
  if (lastPrinted > 0) {
    std::snprintf(text, sizeof text,
                  "The printout is incomplete: the table could not be read after record %d.", lastPrinted);
  } else {
    std::snprintf(text, sizeof text, "The printout is incomplete: no record of the table could be read.");
  }
  if (y + printJob.printLineHeight > printJob.pageBottom) {
    startNextPage();
    y = printJob.printFirstRow;
  }
  printLine(y, text);
  endPrintJob();
  MessageBox(state.mainWindow, text, "Print Routine", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void printRecords(const char* title, int32_t from, int32_t to) {
  if (startPrintJob(state.mainWindow, title) == nullptr) return;
  const std::vector<PrintColumn> printed = printColumns();
  printDataHeadings(printed);
  // A table without records has nothing to go to: the order's top is its end then.
  if (from >= 1 && static_cast<uint32_t>(from) <= state.recordCount) {
    BrowseCursor::goTo(from);
  } else {
    BrowseCursor::top();
  }
  int32_t lastPrinted = 0;
  int32_t y = printJob.printFirstRow + 2 * printJob.printLineHeight;
  bool whole = dbContext().error_code == 0 && printDataRows(printed, to, &lastPrinted, &y);
  // A walk in record order that ends early because the table was cut short meets no failure:
  // the table must still hold the records the viewer counted in it.
  if (whole && BrowseCursor::eof() && static_cast<uint32_t>(dataFile().record_count()) < state.recordCount) {
    vx::report_error(&dbContext(), vx::err_reading_file, dataFile().file, vx::cut_short_text);
    whole = false;
  }
  if (whole) {
    endPrintJob();
  } else {
    tellIncomplete(lastPrinted, y);
    settleReadFailure(state.mainWindow);
  }
}
