// The viewer's program: the layer's application object around the entry point.
#include <cstdlib>

#include "app/command_line.h"
#include "app/platform/program.h"
#include "app/resources/tabview_resources.h"
#include "app/shell.h"

// Text in tables is shown through Windows-1252 unless VANTORIX_CODEPAGE names another code page
// (for example IBM850 for data written by DOS programs).
int main(int argc, char** argv) {
  if (const int status = answerInfoOption(argc, argv); status >= 0) return status;
  if (const char* codePage = std::getenv("VANTORIX_CODEPAGE")) setCodePage(codePage);
  return runProgram(argc, argv, tabviewResources(), TabViewMain);
}
