#include "app/dialog_controls.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/browser_state.h"
#include "app/table_code_page.h"

bool typedTableText(HWND dialog, int editId, char* out, size_t size, const char* caption) {
  out[0] = '\0';
  // A character takes at most four bytes in UTF-8.
  char typed[4 * textBufferSize] = {};
  GetDlgItemTextUtf8(dialog, editId, typed, sizeof typed);
  const std::optional<std::string> text = tableConverter().from_utf8(typed);
  if (!text) {
    const std::string message = "The text typed holds a character that the table's code page, " +
                                tableConverter().name() + ", does not have.";
    MessageBox(dialog, message.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const size_t length = text->size() < size - 1 ? text->size() : size - 1;
  std::memcpy(out, text->data(), length);
  out[length] = '\0';
  return true;
}
