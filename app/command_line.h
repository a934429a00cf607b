// The viewer's own command-line options, answered before any window exists.
#pragma once

#include "app/platform/program.h"
#include "app/platform/windowing.h"

// The line that says how the viewer is called; the help text starts with it.
constexpr const char* usageLine = "usage: vantorix [--codepage CP] [FILE[.DBF] [INDEX[.NTX]...]]\n";

// When the arguments ask for the help text or the version, prints it to standard output and
// answers the exit status (0); otherwise answers -1 and the viewer starts as usual.
int answerInfoOption(int argc, char** argv);

// The first argument that looks like an option but is none of the viewer's nor of the
// toolkit's (such as -platform NAME or -style NAME, which the application object takes), or
// nullptr when there is none. Asked before any window exists, so that a mistyped option is
// refused instead of being opened as a file name.
const char* firstUnknownOption(int argc, char** argv);

// Takes "--codepage CP" or "--codepage=CP" out of argv (argc shrinks) and makes CP the user's
// choice of code page for every table of the run (table_code_page.h). Answers false when the
// option has no value.
bool takeCodePageOption(int& argc, char** argv);

// The arguments left once the options are taken are file names, each whole. The table named
// first is opened as if it had been picked in the Open dialog, then each index named after it
// as if it had been confirmed in the Open Index dialog, in order, so that the last one that
// opens orders the records. A name that fails gets the engine's message; the indexes after it
// still open.
void openAtStartFromArguments(HWND window, const ProgramArguments& names);
