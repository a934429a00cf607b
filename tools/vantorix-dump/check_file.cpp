#include "tools/vantorix-dump/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::dump {

CheckFile::~CheckFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CheckFile::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  struct stat status;
  if (::fstat(fd_, &status) != 0) {
    error_ = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error_ = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  } else {
    length_ = status.st_size;
    return true;
  }
  ::close(fd_);
  fd_ = -1;
  return false;
}

bool CheckFile::read(int64_t offset, void* target, size_t count) const {
  if (offset < 0 || offset > length_ || static_cast<int64_t>(count) > length_ - offset) return false;
  auto* bytes = static_cast<char*>(target);
  while (count > 0) {
    const ssize_t got = ::pread(fd_, bytes, count, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    offset += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace vx::dump
