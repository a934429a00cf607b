// The code page the viewer reads a table's text in: the one chosen for that file in the Code
// Page menu while the viewer runs, else the user's choice (--codepage CP on the command line,
// else VANTORIX_CODEPAGE), else the one chosen for that file in the menu in an earlier run (kept
// in the settings file for the last hundred tables), else what the engine finds for the table
// (its .cpg file, its language driver, its text, Windows-1252). Each table that opens sets the layer's code
// page, through which the grid, the dialogs and the clipboard show and take 8-bit text.
#pragma once

#include <string>

#include "engine/base/code_page.h"
#include "engine/data/table_code_page.h"

// The user's choice for every table of the run, as the option gives it; empty for none. It
// forgets the code pages chosen in the menu for single files.
void chooseCodePage(const char* name);

// Finds the open table's code page and makes the layer show text through it. A code page the
// layer or the converter does not know gives a message box and Windows-1252 instead.
void useTableCodePage();
// Reads the open table in the named code page from now on, and whenever its file opens again,
// in this run and the next ones: false, with nothing changed, when the layer or the converter does not
// know it.
bool readTableIn(const std::string& name);
// Whether the open table's code page was chosen in the Code Page menu.
bool codePageChosenInMenu();
// The open table's code page and where it came from.
const vx::TableCodePage& tableCodePage();
// The one the option or the engine found for the table, whatever the menu chose since.
const vx::TableCodePage& foundTableCodePage();
// Its converter between stored text and UTF-8 (typed text in, stored text out, with the
// character a code page lacks reported).
const vx::CodePage& tableConverter();
