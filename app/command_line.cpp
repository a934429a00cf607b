#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "app/browser_state.h"
#include "app/index_menu.h"
#include "app/open_dialog.h"
#include "app/table_code_page.h"
#include "vantorix_version.h"

namespace {

// What follows the usage line in the help text.
constexpr const char* helpText =
    "Shows a dBase III table as a grid of records: order it by Clipper indexes, seek a key,\n"
    "filter on a field, look at and print its structure and records. Files are only read.\n"
    "\n"
    "  FILE[.DBF]         the table to open at start; without it, open one from the File menu\n"
    "  INDEX[.NTX]        indexes of the table to open after it, in order: the last one orders\n"
    "                     the records\n"
    "      --codepage CP  the code page of the tables' text: a number (437, 850, 1252, ...),\n"
    "                     UTF-8 or a name the system's converter knows; default: the variable\n"
    "                     VANTORIX_CODEPAGE, else the table's .cpg file, else its language\n"
    "                     driver, else 1252 (File Info shows which)\n"
    "  -h, --help         this text\n"
    "      --version      the program's version\n";

// The toolkit's options: the application object takes them out of argv, with the value that
// follows those of the first list. Each may be written with one dash or two, and a value also
// after "=".
constexpr const char* toolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title"};
constexpr const char* toolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// How many arguments the option at argv[i] takes, itself included, or 0 when it is unknown.
int optionLength(int i, int argc, char** argv) {
  const char* argument = argv[i];
  if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0 ||
      std::strcmp(argument, "--version") == 0)
    return 1;
  const char* name = argument + (argument[1] == '-' ? 2 : 1);
  const char* equals = std::strchr(name, '=');
  const size_t nameLength = equals != nullptr ? static_cast<size_t>(equals - name) : std::strlen(name);
  const auto is = [&](const char* known) {
    return std::strlen(known) == nameLength && std::strncmp(name, known, nameLength) == 0;
  };
  if (argument[1] == '-' && is("codepage")) return equals != nullptr ? 1 : 2;
  for (const char* known : toolkitOptionsWithValue) {
    if (is(known)) return equals != nullptr || i + 1 >= argc ? 1 : 2;
  }
  for (const char* known : toolkitFlags) {
    if (is(known) && equals == nullptr) return 1;
  }
  return 0;
}

}  // namespace

const char* firstUnknownOption(int argc, char** argv) {
  for (int i = 1; i < argc;) {
    const char* argument = argv[i];
    // A lone "-" is no option; the engine says it is no table.
    if (argument[0] != '-' || argument[1] == '\0') {
      ++i;
      continue;
    }
    const int length = optionLength(i, argc, argv);
    if (length == 0) return argument;
    i += length;
  }
  return nullptr;
}

int answerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usageLine, stdout);
      std::fputs(helpText, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("vantorix " VANTORIX_VERSION "\n", stdout);
      return 0;
    }
  }
  return -1;
}

bool takeCodePageOption(int& argc, char** argv) {
  constexpr const char* option = "--codepage";
  const size_t length = std::strlen(option);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    int taken = 0;
    if (std::strcmp(argument, option) == 0) {
      if (i + 1 >= argc) return false;
      chooseCodePage(argv[i + 1]);
      taken = 2;
    } else if (std::strncmp(argument, option, length) == 0 && argument[length] == '=') {
      chooseCodePage(argument + length + 1);
      taken = 1;
    } else {
      continue;
    }
    for (int j = i; j + taken <= argc; ++j) argv[j] = argv[j + taken];
    argc -= taken;
    --i;
  }
  return true;
}

void openAtStartFromArguments(HWND window, const ProgramArguments& names) {
  if (names.empty()) return;
  openAtStart(window, names[0].c_str());
  if (state.fileOpen == 0) return;
  for (size_t i = 1; i < names.size(); ++i) openIndexAtStart(window, names[i].c_str());
}
