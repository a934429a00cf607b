#include "app/file_pick.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "app/browser_state.h"
#include "app/dialog_controls.h"
#include "app/settings.h"

namespace {

constexpr UINT listDirectories = DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE;
constexpr UINT listFiles = DDL_READWRITE;
constexpr LPARAM editSelectAll = MAKELONG(0, 0x7FFF);
constexpr const char* openSection = "Open";
constexpr const char* directoryKey = "Directory";

// The directory of the file the Open dialogs opened last, this run or an earlier one; empty
// when none is kept or what is kept is no absolute path.
std::string rememberedDirectory() {
  std::string text(3 * fileNameSize + 1, '\0');
  const DWORD length = GetPrivateProfileString(openSection, directoryKey, "", text.data(),
                                               static_cast<DWORD>(text.size()), settingsFile());
  text.resize(length);
  const std::optional<std::string> directory = fromSettingText(text);
  return directory && !directory->empty() && directory->front() == '/' ? *directory : std::string();
}

// The next Open starts where the file confirmed now lies.
void rememberDirectoryOf(const char* name) {
  const std::string path = keptPath(name);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string directory = slash == 0 ? std::string("/") : path.substr(0, slash);
  if (directory != rememberedDirectory())
    WritePrivateProfileString(openSection, directoryKey, settingText(directory).c_str(), settingsFile());
}

// Lists the directories for the start: in the remembered directory when it can be listed,
// else (it is gone, or cannot be read) where the viewer is.
void listStartDirectories(HWND dialog, const FilePick& pick) {
  const std::string directory = rememberedDirectory();
  if (!directory.empty() && directory.size() + 1 + std::strlen(pick.startPattern) < fileNameSize) {
    char start[fileNameSize] = {};
    copyText(start, (directory + '/' + pick.startPattern).c_str(), sizeof start);
    if (DlgDirList(dialog, start, pick.directoriesId, pick.directoryId, listDirectories)) {
      copyText(pick.pattern, start, fileNameSize);
      return;
    }
  }
  DlgDirList(dialog, pick.pattern, pick.directoriesId, pick.directoryId, listDirectories);
}

void selectWholeName(HWND dialog, const FilePick& pick) {
  SendDlgItemMessage(dialog, pick.nameId, EM_SETSEL, 0, editSelectAll);
}

void focusName(HWND dialog, const FilePick& pick) {
  selectWholeName(dialog, pick);
  SetFocus(GetDlgItem(dialog, pick.nameId));
}

// Leading and trailing blanks are no part of a name; trailing removal stops at the start.
void trimBlanks(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  if (start > 0) std::memmove(text, text + start, std::strlen(text + start) + 1);
  size_t end = std::strlen(text);
  while (end > 0 && text[end - 1] == ' ') --end;
  text[end] = '\0';
}

// A listing that failed: a path that is not there is invalid; a directory that is there but
// cannot be entered or read says so, with the system's reason. `directory` is the path part
// that was to be listed.
void tellListingFailure(HWND dialog, const std::string& directory) {
  const int reason = errno;
  if (reason == 0 || reason == ENOENT || reason == ENOTDIR) {
    MessageBox(dialog, "File name or path is invalid", "Directory Error", MB_OK | MB_ICONSTOP);
    return;
  }
  const std::string text = "The directory cannot be read:\n\n" +
                           (directory.empty() ? std::string(".") : directory) + "\n\n" +
                           std::strerror(reason);
  MessageBox(dialog, text.c_str(), "Directory Error", MB_OK | MB_ICONSTOP | MB_FILENAMES);
}

void confirmName(HWND dialog, const FilePick& pick) {
  char work[fileNameSize] = {};
  GetDlgItemText(dialog, pick.nameId, work, fileNameSize);
  trimBlanks(work);
  if (std::strpbrk(work, "?*") == nullptr) {
    const int result = pick.open(work);
    if (result != pickStaysOpen) {
      rememberDirectoryOf(work);
      EndDialog(dialog, result);
      return;
    }
    copyText(work, pick.failedPattern, sizeof work);
    SetDlgItemText(dialog, pick.nameId, work);
  }
  const std::string typed = work;
  errno = 0;
  if (DlgDirList(dialog, work, pick.directoriesId, pick.directoryId, listDirectories)) {
    DlgDirList(dialog, work, pick.filesId, pick.directoryId, listFiles);
    copyText(pick.pattern, work, fileNameSize);
    SetDlgItemText(dialog, pick.nameId, pick.pattern);
  } else {
    tellListingFailure(dialog,
                       typed.substr(0, typed.rfind('/') == std::string::npos ? 0 : typed.rfind('/') + 1));
  }
  focusName(dialog, pick);
}

void directoryChosen(HWND dialog, const FilePick& pick) {
  char chosen[fileNameSize] = {};
  DlgDirSelect(dialog, chosen, pick.directoriesId);
  errno = 0;
  if (!DlgDirList(dialog, chosen, pick.directoriesId, pick.directoryId, listDirectories)) {
    tellListingFailure(dialog, chosen);
    focusName(dialog, pick);
    return;
  }
  DlgDirList(dialog, pick.pattern, pick.filesId, pick.directoryId, listFiles);
  SetDlgItemText(dialog, pick.nameId, pick.pattern);
  focusName(dialog, pick);
}

void startFilePick(HWND dialog, const FilePick& pick) {
  if (pick.heading != nullptr) SetDlgItemText(dialog, pick.headingId, pick.heading);
  // The name field holds paths as the file system has them.
  SetFileNameText(GetDlgItem(dialog, pick.nameId), 1);
  copyText(pick.pattern, pick.startPattern, fileNameSize);
  listStartDirectories(dialog, pick);
  DlgDirList(dialog, pick.pattern, pick.filesId, pick.directoryId, listFiles);
  SendDlgItemMessage(dialog, pick.nameId, EM_LIMITTEXT, fileNameSize - 1, 0);
  SetDlgItemText(dialog, pick.nameId, pick.pattern);
  selectWholeName(dialog, pick);
}

BOOL filePickCommand(HWND dialog, const FilePick& pick, WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  const WORD notification = HIWORD(lParam);
  if (id == pick.nameId) {
    if (notification == EN_CHANGE) followEdit(dialog, pick.nameId, pick.okId);
    return 1;
  }
  if (id == pick.filesId) {
    if (notification == LBN_SELCHANGE) {
      char chosen[fileNameSize] = {};
      DlgDirSelect(dialog, chosen, pick.filesId);
      SetDlgItemText(dialog, pick.nameId, chosen);
    } else if (notification == LBN_DBLCLK) {
      confirmName(dialog, pick);
    }
    return 1;
  }
  if (id == pick.directoriesId) {
    if (notification == LBN_SELCHANGE) {
      char chosen[fileNameSize] = {};
      DlgDirSelect(dialog, chosen, pick.directoriesId);
      const size_t room = sizeof chosen - std::strlen(chosen) - 1;
      std::strncat(chosen, pick.pattern, room);
      SetDlgItemText(dialog, pick.nameId, chosen);
    } else if (notification == LBN_DBLCLK) {
      directoryChosen(dialog, pick);
    }
    return 1;
  }
  if (id == pick.okId || id == IDOK) {
    confirmName(dialog, pick);
    return 1;
  }
  if (id == pick.cancelId || id == IDCANCEL) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}

}  // namespace

void copyText(char* target, const char* source, size_t size) {
  const size_t length = std::min(std::strlen(source), size - 1);
  std::memmove(target, source, length);
  target[length] = '\0';
}

BOOL filePickProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const FilePick& pick) {
  switch (message) {
    case WM_INITDIALOG:
      startFilePick(dialog, pick);
      return 1;
    case WM_COMMAND:
      return filePickCommand(dialog, pick, wParam, lParam);
    default:
      return 0;
  }
}
