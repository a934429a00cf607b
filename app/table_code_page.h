// The code page the viewer reads a table's text in: the user's choice (--codepage CP on the
// command line, else VANTORIX_CODEPAGE), else what the engine finds for the table (its .cpg
// file, its language driver, Windows-1252). Each table that opens sets the layer's code page,
// through which the grid, the dialogs and the clipboard show and take 8-bit text.
#pragma once

#include "engine/base/code_page.h"
#include "engine/data/table_code_page.h"

// The user's choice for every table of the run, as the option gives it; empty for none.
void chooseCodePage(const char* name);

// Finds the open table's code page and makes the layer show text through it. A code page the
// layer or the converter does not know gives a message box and Windows-1252 instead.
void useTableCodePage();
// The open table's code page and where it came from.
const vx::TableCodePage& tableCodePage();
// Its converter between stored text and UTF-8 (typed text in, stored text out, with the
// character a code page lacks reported).
const vx::CodePage& tableConverter();
