// The viewer's own command-line options, answered before any window exists.
#pragma once

// When the arguments ask for the help text or the version, prints it to standard output and
// answers the exit status (0); otherwise answers -1 and the viewer starts as usual.
int answerInfoOption(int argc, char** argv);

// Takes "--codepage CP" or "--codepage=CP" out of argv (argc shrinks) and makes CP the user's
// choice of code page for every table of the run (table_code_page.h). Answers false when the
// option has no value.
bool takeCodePageOption(int& argc, char** argv);
