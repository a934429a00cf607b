// What the Open dialog and the Open Index dialog share: a name edit, a directory line, a list
// of the files that match the current pattern and a list of directories, an OK and a Cancel
// button. The user types a name or a pattern, or picks from the lists; a name without
// wildcards is handed to the dialog's own open, a pattern (with a path part, which changes the
// current directory) lists again. Both dialogs go through the directory listing of the layer,
// so both find names whatever their letter case and take either separator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/platform/windowing.h"

// What a pick's open answers when the name could not be opened and the dialog stays open.
constexpr int pickStaysOpen = -1;

struct FilePick {
  int nameId;         // the edit
  int directoryId;    // the static that shows the current directory
  int filesId;        // the list of matching files
  int directoriesId;  // the list of directories
  int okId;
  int cancelId;
  char* pattern;              // the dialog's current pattern, fileNameSize characters
  const char* startPattern;   // set each time the dialog opens
  const char* failedPattern;  // listed after a name that could not be opened
  // Opens the confirmed name: the value the dialog ends with, or pickStaysOpen (the open
  // failed and the engine has shown why).
  int (*open)(const char* name);
  int headingId = 0;              // a static whose text is replaced at the start, if any
  const char* heading = nullptr;  // its text
};

// The dialog procedure of a pick: at WM_INITDIALOG the pattern is startPattern, the lists are
// filled for it and the edit holds it, all of it selected; WM_COMMAND from the pick's controls
// as described above. 1 for a message it handled, else 0.
BOOL filePickProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const FilePick& pick);

// Copies source into a buffer of size characters, cut to fit, always ended.
void copyText(char* target, const char* source, size_t size);
