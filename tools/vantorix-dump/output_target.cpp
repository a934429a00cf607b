#include "tools/vantorix-dump/output_target.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/base/escaped_text.h"
#include "tools/vantorix-dump/table_dump.h"

namespace vx::dump {

OutputTarget::OutputTarget(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  regular_ = true;
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

bool OutputTarget::is_handle(int handle) const {
  struct stat status;
  return regular_ && handle >= 0 && ::fstat(handle, &status) == 0 && status.st_dev == device_ &&
         status.st_ino == inode_;
}

bool OutputTarget::is_path(const std::string& path) const {
  struct stat status;
  return regular_ && ::stat(path.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

int refuse_output_onto_input(const std::string& name) {
  const std::string shown = escape_controls(name);
  std::fprintf(stderr, "vantorix-dump: %s: input file is output file\n", shown.c_str());
  return exit_bad_options;
}

}  // namespace vx::dump
