// Where the viewer keeps what it remembers between runs: vantorix/vantorix.ini in the user's
// configuration directory ($XDG_CONFIG_HOME, or ~/.config when that is not set to an absolute
// path), read and written through the layer's profile strings.
#pragma once

// The file's path; empty when neither XDG_CONFIG_HOME nor HOME says where it lies (nothing is
// then remembered). Read from the environment each time, so that a test can move it.
const char* settingsFile();
