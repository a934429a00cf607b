#include "app/file_info.h"

#include <cstdio>
#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/table_code_page.h"
#include "app/table_length.h"

void showFileInfo(HWND owner) {
  takeTableLengthAgain(state.mainWindow);  // the count as the file holds it now
  const vx::TableCodePage& codePage = tableCodePage();
  const std::string alsoLikely =
      codePage.also_likely.empty() ? "" : "\n\t\talso likely: " + codePage.also_likely;
  // A table cut short: the records there, and those its header counts.
  const uint32_t headerCount = state.fileOpen ? dataFile().header_record_count() : 0;
  const std::string counted =
      headerCount > state.recordCount ? " (the header counts " + std::to_string(headerCount) + ")" : "";
  std::snprintf(state.messageText, sizeof state.messageText,
                "# Records in File:\t%4.4lu%s\n# Fields  in File:\t%4.4d\n    Record Length:\t%4.4u bytes"
                "\n          Version:\t%s (0x%02X)\n        Code Page:\t%s%s",
                static_cast<unsigned long>(state.recordCount), counted.c_str(),
                static_cast<int>(state.fieldCount), static_cast<unsigned>(state.recordLength),
                std::string(dataFile().version_in_words()).c_str(), dataFile().version(),
                codePage.description().c_str(), alsoLikely.c_str());
  MessageBox(owner, state.messageText, "Db File Information", MB_OK | MB_ICONINFORMATION);
}
