// The viewer's command line before any window exists: which arguments are options it refuses.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* unknownIn(std::vector<std::string> args) {
  static std::vector<std::string> kept;
  kept = std::move(args);
  std::vector<char*> argv;
  for (std::string& arg : kept) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return firstUnknownOption(static_cast<int>(kept.size()), argv.data());
}

TEST(CommandLine, AnUnknownOptionIsRefusedAndTheKnownOnesWithTheirValuesPass) {
  struct Case {
    std::vector<std::string> args;
    const char* unknown;  // nullptr: all are known or file names
  };
  const std::vector<Case> cases = {
      {{"vantorix", "--bogus"}, "--bogus"},
      {{"vantorix", "test.dbf", "-x", "tage.ntx"}, "-x"},
      {{"vantorix", "--"}, "--"},
      {{"vantorix", "--help=1"}, "--help=1"},
      {{"vantorix", "--codepagex", "850"}, "--codepagex"},
      {{"vantorix", "test.dbf", "tlast.ntx", "tage.ntx"}, nullptr},
      {{"vantorix", "--codepage", "850", "test.dbf"}, nullptr},
      {{"vantorix", "--codepage=850", "test.dbf"}, nullptr},
      // The value of an option is not an option even when it starts with a dash.
      {{"vantorix", "--codepage", "-850"}, nullptr},
      {{"vantorix", "-platform", "offscreen", "test.dbf"}, nullptr},
      {{"vantorix", "--style=fusion", "-reverse"}, nullptr},
      {{"vantorix", "-"}, nullptr},
      {{"vantorix", "-h"}, nullptr},
      {{"vantorix", "--version"}, nullptr},
  };
  for (const Case& c : cases) {
    const char* unknown = unknownIn(c.args);
    if (c.unknown == nullptr) {
      EXPECT_EQ(unknown, nullptr) << c.args[1] << ": " << unknown;
    } else {
      ASSERT_NE(unknown, nullptr) << c.args[1];
      EXPECT_STREQ(unknown, c.unknown);
    }
  }
}

TEST(CommandLine, TheUsageLineNamesTheTableAndItsIndexes) {
  EXPECT_NE(std::string(usageLine).find("[FILE[.DBF] [INDEX[.NTX]...]]"), std::string::npos);
}

}  // namespace
