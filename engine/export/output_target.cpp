#include "engine/export/output_target.h"

#include <sys/stat.h>

namespace vx::dump {

OutputTarget::OutputTarget(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  regular_ = true;
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

OutputTarget OutputTarget::at_path(const std::string& path) {
  OutputTarget target;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return target;
  target.regular_ = true;
  target.device_ = status.st_dev;
  target.inode_ = status.st_ino;
  return target;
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

}  // namespace vx::dump
