// Where the viewer keeps what it remembers between runs: vantorix/vantorix.ini in the user's
// configuration directory ($XDG_CONFIG_HOME, or ~/.config when that is not set to an absolute
// path), read and written through the layer's profile strings. What it holds:
//   [Grid]        FontPoints=N           the grid's font size, when not the usual one
//   [Window]      Left, Top, Width, Height (the main window's outer rectangle when last
//                 neither maximized nor minimized) and Maximized=0|1
//   [Open]        Directory=PATH         where the Open dialogs last opened a file
//   [Code Pages]  HASH=CODEPAGE PATH     the code page chosen for one table, the most recent
//                 last (see table_code_page.cpp)
//   [Recent]      1..9=TABLE|INDEX|...   the tables opened last, the newest first, with the
//                 indexes that were open when each was closed
// Each PATH is kept as settingText makes it, so that any name the file system allows fits on
// one line. The file is the user's: anything read from it is checked before it is used.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The file's path; empty when neither XDG_CONFIG_HOME nor HOME says where it lies (nothing is
// then remembered). Read from the environment each time, so that a test can move it.
const char* settingsFile();

// A path as a value of the file: every byte as it is, except "%", "|", control characters and
// DEL, and a blank at either end (which the file would lose), written as "%" and two hex
// digits. fromSettingText undoes it; none for text that is no such value (a "%" not followed
// by two hex digits, or a NUL byte).
std::string settingText(const std::string& path);
std::optional<std::string> fromSettingText(const std::string& text);

// A file's name as it is kept: absolute, with symbolic links and "." and ".." resolved when
// the file is there (made absolute against the current directory when it is not), so that it
// names the same file whatever directory the viewer is in next.
std::string keptPath(const std::string& name);

// A section's entries as key and value, in the file's order; none when the file or the
// section is missing or the file is damaged.
using SettingEntries = std::vector<std::pair<std::string, std::string>>;
SettingEntries readSettingsSection(const char* section);
// Replaces the section's entries in one write; false when the file cannot be written.
bool writeSettingsSection(const char* section, const SettingEntries& entries);
