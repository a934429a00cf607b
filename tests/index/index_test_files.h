// Files that the index tests write: each test gets a directory of its own, removed afterwards.
// Its name is upper case, as the engine spells names when it opens them, so that an open finds
// the directory as named instead of searching the temporary directory for it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/dbf_writer.h"

namespace vx::test {

class TestFiles {
 public:
  TestFiles() {
    static int made = 0;
    directory_ = std::filesystem::temp_directory_path() /
                 ("VANTORIX-INDEX-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::filesystem::create_directories(directory_);
  }
  ~TestFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  TestFiles(const TestFiles&) = delete;
  TestFiles& operator=(const TestFiles&) = delete;

  std::string path(const std::string& name) const { return (directory_ / name).string(); }

  // Writes the bytes as the named file, replacing it; returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    write_bytes(path(name), bytes);
    return path(name);
  }

 private:
  std::filesystem::path directory_;
};

}  // namespace vx::test
