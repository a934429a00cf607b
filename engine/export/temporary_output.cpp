/*
 * Makes a hidden file beside the final path with mkstemp and later renames it over that path or
 * unlinks it. A non-empty path_ means a temporary file is still owned, and create, commit, discard
 * and the destructor all go by it.
 */
#include "engine/export/temporary_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vx::dump {

namespace {

// The permissions open(..., 0666) would give a new file under the process's umask; umask can
// only be read by setting it, so it is set back at once.
mode_t new_file_mode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // A umask of 022 gives 0644, one of 077 gives 0600; mkstemp alone would leave 0600 in either
  // case.
  return 0666 & ~mask;
}

}  // namespace

TemporaryOutput::~TemporaryOutput() { discard(); }

bool TemporaryOutput::create(const std::string& final_path) {
  discard();
  final_path_ = final_path;
  const size_t slash = final_path.rfind('/');
  // The slash stays with the directory: "a/b.db" gives "a/" and the pattern "a/.b.db.XXXXXX".
  const std::string directory = slash == std::string::npos ? std::string() : final_path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
  std::string pattern = directory;
  pattern.append(".").append(name).append(".XXXXXX");
  // mkstemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  const int fd = ::mkstemp(made.data());
  if (fd < 0) {
    why_ = "Cannot make a file in ";
    why_.append(directory.empty() ? std::string(".") : directory).append(": ").append(std::strerror(errno));
    return false;
  }
  path_ = made.data();
  ::fchmod(fd, new_file_mode());
  ::close(fd);
  return true;
}

bool TemporaryOutput::commit() {
  if (path_.empty()) return false;
  if (std::rename(path_.c_str(), final_path_.c_str()) != 0) {
    // The reason is taken before discard, whose unlink calls may change errno.
    why_ = "Cannot name the file " + final_path_ + ": " + std::strerror(errno);
    discard();
    return false;
  }
  path_.clear();
  return true;
}

void TemporaryOutput::discard() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  ::unlink((path_ + "-journal").c_str());
  path_.clear();
}

}  // namespace vx::dump
