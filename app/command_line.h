// The viewer's own command-line options, answered before any window exists.
#pragma once

#include <string>
#include <vector>

#include "app/platform/windowing.h"

// When the arguments ask for the help text or the version, prints it to standard output and
// answers the exit status (0); otherwise answers -1 and the viewer starts as usual.
int answerInfoOption(int argc, char** argv);

// Takes "--codepage CP" or "--codepage=CP" out of argv (argc shrinks) and makes CP the user's
// choice of code page for every table of the run (table_code_page.h). Answers false when the
// option has no value.
bool takeCodePageOption(int& argc, char** argv);

// The words of the command line the layer joined from the arguments: blanks part them, and a
// word in double quotes keeps its blanks (two double quotes inside stand for one).
std::vector<std::string> splitCommandLine(const char* commandLine);
// The table named first is opened as if it had been picked in the Open dialog, then each index
// named after it as if it had been confirmed in the Open Index dialog, in order, so that the
// last one that opens orders the records. A name that fails gets the engine's message; the
// indexes after it still open.
void openAtStartFromCommandLine(HWND window, const char* commandLine);
