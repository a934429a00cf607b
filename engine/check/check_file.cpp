#include "engine/check/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/disk_file.h"

namespace vx::check {

CheckFile::~CheckFile() {
  mapping_.drop();
  if (fd_ >= 0) ::close(fd_);
}

bool CheckFile::open(const std::string& path) {
  // Without O_NONBLOCK the open of a FIFO nobody writes would wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  struct stat status;
  if (::fstat(fd_, &status) != 0) {
    error_ = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error_ = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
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
  // Bytes the map may not vouch for (a file cut short under it) are read with a read call.
  if (count > 0 && mapping_.covers(offset, count) &&
      mapping_.copy_out(offset, static_cast<char*>(target), count) == FileMapping::Copy::done)
    return true;
  return read_up_to(fd_, target, count, offset) == static_cast<int64_t>(count);
}

}  // namespace vx::check
