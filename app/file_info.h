// The File Info command: the open file's record count, field count and record length.
#pragma once

#include "app/platform/windowing.h"

void showFileInfo(HWND owner);
