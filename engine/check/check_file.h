// A file opened read-only for the integrity check, read with positioned reads.
//
// The check reads files the engine may refuse, so it does not go through the engine's file
// layer: it needs the bytes as they are, and every failure as a finding, not as a message box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/file_mapping.h"

namespace vx::check {

class CheckFile {
 public:
  CheckFile() = default;
  ~CheckFile();
  CheckFile(const CheckFile&) = delete;
  CheckFile& operator=(const CheckFile&) = delete;

  // Opens the path for reading; false with the system's reason in error().
  bool open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  int64_t length() const { return length_; }
  // Maps the open file, so that many small reads need no system call each; a file that cannot be
  // mapped is read with read calls, to the same bytes.
  void map() { mapping_.map(fd_); }
  // The map (none when not mapped), whose pages a caller may map in or let go of in shares.
  const FileMapping& mapping() const { return mapping_; }
  // Reads count bytes at offset into target; false when the file does not hold them all.
  bool read(int64_t offset, void* target, size_t count) const;
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  int64_t length_ = 0;
  std::string error_;
  FileMapping mapping_;  // dropped before the handle is closed
};

}  // namespace vx::check
