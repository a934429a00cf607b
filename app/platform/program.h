// Starting the program on the layer: the application object, the instance with the program's
// resources, the code page of 8-bit text.
#pragma once

#include <string>
#include <vector>

#include "app/platform/resource_types.h"
#include "app/platform/windowing.h"

// The program's arguments after its name, each as it was given: blanks and quotes are part of
// the argument they stand in.
using ProgramArguments = std::vector<std::string>;
using WinMainProcedure = int (*)(HINSTANCE instance, HINSTANCE previous, const ProgramArguments& arguments,
                                 int showCommand);

// Creates the application object, an instance holding resources, and calls winMain with that
// instance, no previous instance, argv[1..] and SW_SHOWNORMAL. The application object takes
// the options of the toolkit out of argv first (such as -platform NAME or -style NAME).
// Answers winMain's result, the program's exit status.
int runProgram(int argc, char** argv, const ResourceSet& resources, WinMainProcedure winMain);

// The instance that holds resources (runProgram makes one; tests make their own). The
// application object must exist (runProgram, or startHeadless in test_hooks.h).
HINSTANCE createInstance(const ResourceSet& resources);

// The code page through which 8-bit text is shown and typed text comes back: "windows-1252"
// unless set otherwise. Answers 0 when the name is unknown (the code page is then unchanged).
BOOL setCodePage(const char* name);
