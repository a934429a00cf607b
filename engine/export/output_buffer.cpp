#include "engine/export/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::dump {

OutputBuffer::OutputBuffer(int fd, size_t threshold) : fd_(fd), threshold_(threshold) {
  pending_.reserve(threshold + threshold / 4);
}

void OutputBuffer::write_all(std::string_view text) {
  size_t done = 0;
  while (done < text.size() && error_.empty()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = std::strerror(errno);
    } else {
      done += static_cast<size_t>(n);
    }
  }
}

void OutputBuffer::flush() {
  if (fd_ < 0) return;  // in memory: the text stays for its owner
  write_all(pending_);
  pending_.clear();
}

void OutputBuffer::write_through(std::string_view text) {
  if (fd_ < 0) {
    pending_.append(text);
    return;
  }
  flush();
  write_all(text);
}

bool OutputBuffer::finish() {
  flush();
  return error_.empty();
}

}  // namespace vx::dump
