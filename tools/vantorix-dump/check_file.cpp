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

int64_t read_up_to(int fd, void* target, size_t count, int64_t offset) {
  auto* bytes = static_cast<char*>(target);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool CheckFile::read(int64_t offset, void* target, size_t count) const {
  if (offset < 0 || offset > length_ || static_cast<int64_t>(count) > length_ - offset) return false;
  return read_up_to(fd_, target, count, offset) == static_cast<int64_t>(count);
}

}  // namespace vx::dump
