#include "app/file_info.h"

#include <cstdio>

#include "app/browser_state.h"

void showFileInfo(HWND owner) {
  std::snprintf(state.messageText, sizeof state.messageText,
                "# Records in File:\t%4.4lu\n# Fields  in File:\t%4.4d\n    Record Length:\t%4.4u bytes",
                static_cast<unsigned long>(state.recordCount), static_cast<int>(state.fieldCount),
                static_cast<unsigned>(state.recordLength));
  MessageBox(owner, state.messageText, "Db File Information", MB_OK | MB_ICONINFORMATION);
}
