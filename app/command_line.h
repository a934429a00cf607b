// The viewer's own command-line options, answered before any window exists.
#pragma once

// When the arguments ask for the help text or the version, prints it to standard output and
// answers the exit status (0); otherwise answers -1 and the viewer starts as usual.
int answerInfoOption(int argc, char** argv);
