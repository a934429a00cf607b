#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "vantorix_version.h"

namespace {

constexpr const char* helpText =
    "usage: vantorix [FILE[.DBF]]\n"
    "Shows a dBase III table as a grid of records: order it by Clipper indexes, seek a key,\n"
    "filter on a field, look at and print its structure and records. Files are only read.\n"
    "\n"
    "  FILE[.DBF]      the table to open at start; without it, open one from the File menu\n"
    "  -h, --help      this text\n"
    "      --version   the program's version\n"
    "\n"
    "Environment: VANTORIX_CODEPAGE names the code page of the tables' text (default 1252).\n";

}  // namespace

int answerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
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
