// The viewer's program: the layer's application object around the entry point.
#include <cstdio>

#include "app/command_line.h"
#include "app/platform/program.h"
#include "app/resources/tabview_resources.h"
#include "app/shell.h"

// vantorix [--codepage CP] [TABLE.DBF [INDEX.NTX...]]: the table opens at start, then its
// indexes, the last of them ordering the records; its text is read in CP when given, else in
// the code page found for it (VANTORIX_CODEPAGE, its .cpg file, its language driver,
// Windows-1252).
int main(int argc, char** argv) {
  if (const int status = answerInfoOption(argc, argv); status >= 0) return status;
  if (const char* unknown = firstUnknownOption(argc, argv); unknown != nullptr) {
    std::fprintf(stderr, "vantorix: unknown option %s\n", unknown);
    std::fputs(usageLine, stderr);
    return 2;
  }
  if (!takeCodePageOption(argc, argv)) {
    std::fputs("vantorix: --codepage needs a code page\n", stderr);
    std::fputs(usageLine, stderr);
    return 2;
  }
  return runProgram(argc, argv, tabviewResources(), TabViewMain);
}
