#include "app/table_length.h"

#include <cstdio>
#include <string>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/shell.h"
#include "engine/base/error.h"

namespace {

// The order's ends and the grid from the top of the order, for the table as it is now. An
// order that cannot be walked (its failure has been shown) leaves the grid as it is, so that a
// failing read is met once per user action, never in a loop of repaints.
void followTable(HWND window) {
  recordOrderEnds();
  if (dbContext().error_code != 0) {
    vx::swap_error_code(&dbContext(), 0);
    return;
  }
  refreshAfterOpen(window);
  if (dbContext().error_code != 0) vx::swap_error_code(&dbContext(), 0);
  InvalidateRect(window, nullptr, 1);
  if (state.structWindow != nullptr) SendMessage(state.structWindow, structRefresh, 0, 0);
}

}  // namespace

bool takeTableLengthAgain(HWND window) {
  if (state.fileOpen == 0 || dbContext().error_code != 0) return false;
  const int32_t count = dataFile().record_count();
  if (count < 0) {
    vx::swap_error_code(&dbContext(), 0);
    return false;
  }
  if (static_cast<uint32_t>(count) == state.recordCount) return false;
  state.recordCount = static_cast<uint32_t>(count);
  followTable(window);
  return true;
}

void settleReadFailure(HWND window) {
  const int16_t failure = dbContext().error_code;
  if (failure == 0) return;
  vx::swap_error_code(&dbContext(), 0);
  // Only a read that failed says the table may have changed under the viewer; any other
  // failure (an index refused, a text that does not read) has been told and is done with.
  if (state.fileOpen == 0 || failure != vx::err_reading_file) return;
  const uint32_t before = state.recordCount;
  const bool changed = takeTableLengthAgain(window);
  if (!changed) followTable(window);
  char text[160];
  if (changed && state.recordCount < before) {
    std::snprintf(text, sizeof text,
                  "After the error the table was read again: it now holds %lu records, fewer than the %lu "
                  "it held.\n\n",
                  static_cast<unsigned long>(state.recordCount), static_cast<unsigned long>(before));
  } else if (changed) {
    std::snprintf(text, sizeof text,
                  "After the error the table was read again: it now holds %lu records, more than the %lu "
                  "it held.\n\n",
                  static_cast<unsigned long>(state.recordCount), static_cast<unsigned long>(before));
  } else {
    std::snprintf(text, sizeof text,
                  "After the error the table was read again: it still holds its %lu records.\n\n",
                  static_cast<unsigned long>(state.recordCount));
  }
  std::string message(text);
  message += state.dataFileName;
  MessageBox(window, message.c_str(), "Table Read Again", MB_OK | MB_ICONINFORMATION | MB_FILENAMES);
}
