// Runs the built vantorix-dump with arguments and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace vx::dump_test {

struct DumpRun {
  int exit_code = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// The program's arguments after its name; the working directory is the fixtures directory,
// so fixture files can be named bare.
DumpRun run_dump(const std::vector<std::string>& args);
// The same with another build of the program, named by its path.
DumpRun run_dump_program(const std::string& program, const std::vector<std::string>& args);

// The same with standard output on a terminal (a pseudo-terminal in raw mode, so line ends
// arrive as written). Meant for short outputs.
DumpRun run_dump_on_terminal(const std::vector<std::string>& args);

// The same with standard output on the given descriptor (a file the test opened); out stays
// empty.
DumpRun run_dump_onto(const std::vector<std::string>& args, int out_fd);

// A run whose standard output is a pipe the test reads at its own pace, as a slow consumer
// does: the program waits in its writes while the test does not read, so the test can change
// the files under the walk and then read on.
class PipedDump {
 public:
  explicit PipedDump(const std::vector<std::string>& args);
  ~PipedDump();
  PipedDump(const PipedDump&) = delete;
  PipedDump& operator=(const PipedDump&) = delete;
  // Reads until at least count bytes of output have arrived (fewer when the output ends).
  void read_at_least(size_t count);
  // Reads the rest and waits for the program's end.
  DumpRun finish();

 private:
  DumpRun run_;
  int out_ = -1;
  int err_fd_ = -1;
  std::string err_path_;
  int child_ = -1;
};

// The output split at line feeds (a final empty piece dropped); CR before LF is kept.
std::vector<std::string> lines_of(const std::string& text);

// The first column of every line after the header of a tsv dump: the record numbers, when the
// dump was asked for them.
std::vector<std::string> record_numbers(const DumpRun& run);

std::string fixture(const std::string& name);

// A path in /tmp for a file a test makes, unique to this test process (ctest runs tests in
// parallel processes).
std::string scratch_path(const std::string& name);

// A directory of the test's own under scratch_path(name), removed with what it holds.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Writes the bytes as the named file in the directory; its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  // A copy of the named fixture file; its path.
  std::string copy_fixture(const std::string& name) const;

 private:
  std::string root_;
};

}  // namespace vx::dump_test
