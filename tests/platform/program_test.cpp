// runProgram hands the program's arguments to its entry point one by one, as they were given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/platform/program.h"

namespace {

const ProgramArguments expectedArguments = {"my table.dbf", "say \"hi\".ntx", "", "tab\there", "C:\\DATA\\X.DBF",
                                            "'single'"};

int checkArguments(HINSTANCE instance, HINSTANCE previous, const ProgramArguments& arguments, int showCommand) {
  if (instance == nullptr || previous != nullptr || showCommand != SW_SHOWNORMAL) return 3;
  return arguments == expectedArguments ? 0 : 4;
}

// The application object is made by runProgram itself, so the run happens in a process of its
// own, where no test has made one before.
TEST(RunProgram, HandsEveryArgumentThroughWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::string> words = {"vantorix"};
        words.insert(words.end(), expectedArguments.begin(), expectedArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::exit(runProgram(static_cast<int>(words.size()), argv.data(), ResourceSet{}, checkArguments));
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
