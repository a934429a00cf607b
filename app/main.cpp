// The viewer's program: the layer's application object around the entry point.
#include "app/platform/program.h"
#include "app/resources/tabview_resources.h"
#include "app/shell.h"

int main(int argc, char** argv) { return runProgram(argc, argv, tabviewResources(), TabViewMain); }
