// Files for the data tests: a temporary directory per test, and the fixtures' paths.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/dbf_writer.h"

namespace vx::test {

inline std::string fixture_path(const std::string& name) {
  return std::string(VANTORIX_FIXTURES_DIR) + "/" + name;
}

// A fresh directory that is removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path(const std::string& name) const { return (root_ / name).string(); }
  // Writes the bytes as the named file and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
};

}  // namespace vx::test
