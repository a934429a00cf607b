// Text for the desktop's clipboard that is UTF-8 whatever the layer's code page: file names
// and text the program has converted itself, which CF_TEXT would read as 8-bit text.
#pragma once

#include "app/platform/windowing.h"

// Puts the text on the clipboard in place of what was there; answers success.
BOOL SetClipboardUtf8Text(const char* text);
