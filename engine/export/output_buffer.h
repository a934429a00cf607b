// Standard output, collected in memory and written in large pieces.
//
// Writers append their text to `text()` and call `record_done()` after each record; the buffer
// goes to the file descriptor only when it has grown past its threshold (and at `finish()`), so
// a dump makes one write call per many records, never one per record or per value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::dump {

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd, size_t threshold = size_t{1} << 20);
  // A buffer that only collects text, for a writer whose text someone else writes.
  struct InMemory {};
  static constexpr InMemory in_memory{};
  explicit OutputBuffer(InMemory) : fd_(-1), threshold_(SIZE_MAX) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& text() { return pending_; }
  void record_done() {
    if (pending_.size() >= threshold_) flush();
  }
  // Writes what is pending; false (with errno's text in error()) once a write has failed.
  bool finish();
  // Writes what is pending and then text, without copying text into the buffer: for large
  // pieces made elsewhere.
  void write_through(std::string_view text);
  const std::string& error() const { return error_; }

 private:
  void flush();
  void write_all(std::string_view text);

  int fd_;
  size_t threshold_;
  std::string pending_;
  std::string error_;
};

}  // namespace vx::dump
