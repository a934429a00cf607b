#include "tests/tools/dump_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/dbf_writer.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {

namespace {

// A temporary file that collects one output stream of the child.
class CaptureFile {
 public:
  CaptureFile() {
    char pattern[] = "/tmp/vantorix-dump-test-XXXXXX";
    fd_ = ::mkstemp(pattern);
    path_ = pattern;
  }
  ~CaptureFile() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  std::string contents() const { return read_whole_file(path_); }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

std::string fixture(const std::string& name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

std::string scratch_path(const std::string& name) {
  return "/tmp/vantorix-dump-test-" + std::to_string(::getpid()) + "-" + name;
}

ScratchDir::ScratchDir(const std::string& name) : root_(scratch_path(name)) {
  std::filesystem::create_directories(root_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
  const std::string path = root_ + "/" + name;
  EXPECT_TRUE(vx::test::write_bytes(path, bytes)) << path;
  return path;
}

std::string ScratchDir::copy_fixture(const std::string& name) const {
  return write(name, read_whole_file(fixture(name)));
}

namespace {

// Starts the program with the given descriptor as its standard output and the capture file as
// its standard error; returns the child's id.
// A file the child writes may grow to at most file_size_limit bytes (0: no limit).
pid_t start_dump(std::string program, const std::vector<std::string>& args, int out_fd, int err_fd,
                 rlim_t file_size_limit = 0) {
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (file_size_limit != 0) {
      const rlimit limit{file_size_limit, file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (::chdir(VANTORIX_FIXTURES_DIR) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

int wait_for(pid_t child) {
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace

DumpRun run_dump(const std::vector<std::string>& args) { return run_dump_program(VANTORIX_DUMP_BINARY, args); }

DumpRun run_dump_program(const std::string& program, const std::vector<std::string>& args) {
  CaptureFile out, err;
  DumpRun run;
  run.exit_code = wait_for(start_dump(program, args, out.fd(), err.fd()));
  run.out = out.contents();
  run.err = err.contents();
  return run;
}

DumpRun run_dump_onto(const std::vector<std::string>& args, int out_fd) {
  CaptureFile err;
  DumpRun run;
  // A run that wrongly read its own output would grow the file without end: it is stopped
  // well before it could fill a disk.
  run.exit_code = wait_for(start_dump(VANTORIX_DUMP_BINARY, args, out_fd, err.fd(), rlim_t{256} << 20));
  run.err = err.contents();
  return run;
}

PipedDump::PipedDump(const std::vector<std::string>& args) {
  char pattern[] = "/tmp/vantorix-dump-test-XXXXXX";
  err_fd_ = ::mkstemp(pattern);
  err_path_ = pattern;
  int ends[2];
  if (::pipe(ends) != 0) return;
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  child_ = start_dump(VANTORIX_DUMP_BINARY, args, ends[1], err_fd_);
  ::close(ends[1]);
  out_ = ends[0];
}

PipedDump::~PipedDump() {
  if (out_ >= 0) {
    finish();
  }
  if (err_fd_ >= 0) ::close(err_fd_);
  ::unlink(err_path_.c_str());
}

void PipedDump::read_at_least(size_t count) {
  char chunk[65536];
  while (out_ >= 0 && run_.out.size() < count) {
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) break;
    run_.out.append(chunk, static_cast<size_t>(n));
  }
}

DumpRun PipedDump::finish() {
  read_at_least(SIZE_MAX);
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  run_.exit_code = wait_for(child_);
  run_.err = read_whole_file(err_path_);
  return run_;
}

DumpRun run_dump_on_terminal(const std::vector<std::string>& args) {
  CaptureFile err;
  DumpRun run;
  int controller = -1, terminal = -1;
  if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return run;
  termios mode{};
  ::tcgetattr(terminal, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(terminal, TCSANOW, &mode);
  pid_t child = start_dump(VANTORIX_DUMP_BINARY, args, terminal, err.fd());
  ::close(terminal);
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(controller, chunk, sizeof chunk)) > 0) run.out.append(chunk, static_cast<size_t>(n));
  ::close(controller);  // the read ends (EIO) once the child has closed the terminal
  run.exit_code = wait_for(child);
  run.err = err.contents();
  return run;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> record_numbers(const DumpRun& run) {
  std::vector<std::string> numbers;
  std::vector<std::string> lines = lines_of(run.out);
  for (size_t i = 1; i < lines.size(); ++i) numbers.push_back(split(lines[i], '\t')[0]);
  return numbers;
}

}  // namespace vx::dump_test
