// Directory lists for dialogs: list the files matching a pattern and the subdirectories of
// the current directory in a list box, change directories, and pick an entry.
#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/platform/layer_internal.h"

namespace {

// Room for a path of this system, its terminator included: what pathSpec and the answers of
// DlgDirSelect hold.
constexpr size_t pathSpecSize = PATH_MAX;

// DOS patterns: "*.*" means every name, and letter case does not matter.
bool matchesPattern(const std::string& pattern, const std::string& name) {
  // The match-all patterns are caught first because fnmatch would want a real dot for "*.*" and
  // miss "Makefile". FNM_PERIOD keeps "*.txt" from matching a name that starts with a dot, even
  // when hidden files are wanted.
  if (pattern.empty() || pattern == "*.*" || pattern == "*") return true;
  return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Copies text with its terminator when it fits; a name is never cut.
bool copyInto(char* out, size_t size, const std::string& text) {
  // The extra byte is the terminator: a 5-byte name needs room for 6. On failure out is left
  // untouched.
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

}  // namespace

int DlgDirList(HWND dialog, char* pathSpec, int listId, int staticId, UINT attributes) {
  if (!isLive(dialog) || pathSpec == nullptr) return 0;
  const std::string spec(pathSpec, strnlen(pathSpec, pathSpecSize));
  std::string directory;
  std::string pattern = spec;
  std::error_code error;
  if (!hasWildcard(spec) && !spec.empty() && std::filesystem::is_directory(spec, error)) {
    directory = spec;
    pattern = "*.*";
  } else {
    const size_t slash = spec.rfind('/');
    if (slash != std::string::npos) {
      directory = slash == 0 ? "/" : spec.substr(0, slash);
      pattern = spec.substr(slash + 1);
    }
  }
  if (hasWildcard(directory)) {
    errno = ENOENT;
    return 0;
  }
  if (!directory.empty() && !std::filesystem::is_directory(directory, error)) {
    errno = error ? error.value() : ENOTDIR;
    return 0;
  }
  // A directory that cannot be read lists nothing: it is refused before anything changes,
  // with the system's reason in errno.
  if (DIR* readable = opendir(directory.empty() ? "." : directory.c_str()); readable != nullptr) {
    closedir(readable);
  } else {
    return 0;
  }
  if (!directory.empty() && chdir(directory.c_str()) != 0) return 0;
  if (pattern.empty()) pattern = "*.*";  // a part of spec: it fits where spec was

  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return 0;
  copyInto(pathSpec, pathSpecSize, pattern);
  if (listId != 0 && GetDlgItem(dialog, listId) != nullptr) {
    SetFileNameText(GetDlgItem(dialog, listId), 1);
    std::vector<std::string> files;
    std::vector<std::string> directories;
    const bool wantFiles = (attributes & DDL_EXCLUSIVE) == 0;
    const bool wantDirectories = (attributes & DDL_DIRECTORY) != 0;
    const bool wantHidden = (attributes & DDL_HIDDEN) != 0;
    for (std::filesystem::directory_iterator entry(current, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (!wantHidden && !name.empty() && name.front() == '.') continue;
      std::error_code kindError;
      if (entry->is_directory(kindError)) {
        if (wantDirectories) directories.push_back("[" + name + "]");
      } else if (wantFiles && matchesPattern(pattern, name)) {
        files.push_back(name);
      }
    }
    std::sort(files.begin(), files.end());
    std::sort(directories.begin(), directories.end());
    if (wantDirectories && current != current.root_path()) directories.insert(directories.begin(), "[..]");
    SendDlgItemMessage(dialog, listId, WM_SETREDRAW, 0, 0);
    SendDlgItemMessage(dialog, listId, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : files)
      SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    for (const std::string& name : directories) {
      SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendDlgItemMessage(dialog, listId, WM_SETREDRAW, 1, 0);
  }
  if (staticId != 0) {
    SetFileNameText(GetDlgItem(dialog, staticId), 1);
    SetDlgItemText(dialog, staticId, current.string().c_str());
  }
  return 1;
}

BOOL DlgDirSelect(HWND dialog, char* out, int listId) {
  if (out == nullptr) return 0;
  out[0] = '\0';
  HWND list = GetDlgItem(dialog, listId);
  if (list == nullptr) return 0;
  const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return 0;
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
  if (length <= 0) return 0;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  const size_t room = pathSpecSize;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    return copyInto(out, room, text.substr(1, text.size() - 2) + "/") ? 1 : 0;
  }
  copyInto(out, room, text);
  return 0;
}
