// The viewer as a user runs it: the real program starts on the offscreen platform, comes up,
// is asked to close as the desktop asks with Alt+F4, and ends. Its whole start and exit run,
// static destruction included, so that a sanitizer build reports any fault in them here; the
// test fails on such a report and on any exit other than 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// Whether the process has a handler of its own for SIGTERM: the program arms it once its
// message loop runs, so this is the sign that it came up.
bool catchesTermination(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught & (1ULL << (SIGTERM - 1))) != 0;
  }
  return false;
}

struct ProgramRun {
  int status = -1;
  std::string errors;
};

// Starts the viewer with the arguments, its standard error into a file; once it is up, asks
// it to close; waits for its end.
ProgramRun startAndClose(const std::vector<std::string>& arguments, const vx::test::TempDir& directory) {
  const std::string errorFile = directory.path("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> words{VANTORIX_VIEWER_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t process = -1;
  ProgramRun run;
  // The program reads no settings of the user's: the configuration directory it is given
  // does not exist, and nothing here makes it write any.
  setenv("XDG_CONFIG_HOME", "/nonexistent/vantorix-test-config", 1);
  if (posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  for (;;) {
    if (waitpid(process, &status, WNOHANG) == process) {
      run.status = status;  // ended before it came up
      break;
    }
    if (catchesTermination(process)) {
      kill(process, SIGTERM);
      waitpid(process, &status, 0);
      run.status = status;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream errors(errorFile);
  std::ostringstream text;
  text << errors.rdbuf();
  run.errors = text.str();
  return run;
}

bool hasSanitizerReport(const std::string& errors) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (errors.find(mark) != std::string::npos) return true;
  return false;
}

struct ExitCase {
  const char* name;
  std::vector<std::string> arguments;
};

class ProgramExit : public testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, EndsCleanlyWhenClosedAsByTheDesktop) {
  const vx::test::TempDir directory("EXIT");
  const ProgramRun run = startAndClose(GetParam().arguments, directory);
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.errors;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.errors;
  EXPECT_FALSE(hasSanitizerReport(run.errors)) << run.errors;
}

const std::string fixtures = VANTORIX_FIXTURES_DIR;

INSTANTIATE_TEST_SUITE_P(
    StartAndExit, ProgramExit,
    testing::Values(ExitCase{"NoFile", {}},
                    ExitCase{"TableWithIndexes",
                             {fixtures + "/test.dbf", fixtures + "/tlast.ntx", fixtures + "/tname.ntx"}},
                    ExitCase{"TableWithMemo", {fixtures + "/big.dbf"}}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
