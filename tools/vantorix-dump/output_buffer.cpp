#include "tools/vantorix-dump/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::dump {

OutputBuffer::OutputBuffer(int fd, size_t threshold) : fd_(fd), threshold_(threshold) {
  pending_.reserve(threshold + threshold / 4);
}

void OutputBuffer::flush() {
  if (fd_ < 0) return;  // in memory: the text stays for its owner
  size_t done = 0;
  while (done < pending_.size() && error_.empty()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = std::strerror(errno);
    } else {
      done += static_cast<size_t>(n);
    }
  }
  pending_.clear();
}

bool OutputBuffer::finish() {
  flush();
  return error_.empty();
}

}  // namespace vx::dump
