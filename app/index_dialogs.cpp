#include "app/index_dialogs.h"

#include "app/browser_state.h"
#include "app/file_pick.h"
#include "app/index_slots.h"

namespace {

char indexPathSpec[fileNameSize] = "*.NTX";

int openPickedIndex(const char* name) {
  const int16_t result = openIndexSlot(name);
  return result == indexOpenFailed ? pickStaysOpen : result;
}

const FilePick indexPick{idIndexName,   idIndexDirectory,  idIndexFiles,       idIndexDirectories,
                         idIndexOpenOk, idIndexOpenCancel, indexPathSpec,      "*.NTX",
                         "*.NTX",       openPickedIndex,   idIndexOpenHeading, "Open Clipper Index"};

void chooseSlotToClose(HWND dialog) {
  const LRESULT selected = SendDlgItemMessage(dialog, idIndexCloseList, LB_GETCURSEL, 0, 0);
  state.closeSlot = selected == LB_ERR ? noSlotPicked : static_cast<int16_t>(selected);
  SendDlgItemMessage(dialog, idIndexCloseList, LB_RESETCONTENT, 0, 0);
  EndDialog(dialog, 1);
}

}  // namespace

const char* currentIndexPathSpec() { return indexPathSpec; }

BOOL OPENINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return filePickProcedure(dialog, message, wParam, lParam, indexPick);
}

BOOL CLOSEINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, idIndexCloseHeading, "Close Clipper Index");
      SetFileNameText(GetDlgItem(dialog, idIndexCloseList), 1);
      for (int16_t s = 0; s < state.indexCount; ++s) {
        SendDlgItemMessage(dialog, idIndexCloseList, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(state.indexNames[s]));
      }
      return 1;
    case WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case idIndexCloseList:
          if (HIWORD(lParam) == LBN_DBLCLK) chooseSlotToClose(dialog);
          return 1;
        case idIndexCloseOk:
        case IDOK:
          chooseSlotToClose(dialog);
          return 1;
        case idIndexCloseCancel:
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
