// A fresh directory for the files of one test or benchmark, removed with everything in it when
// the object goes.
// Its name is like "vantorix-data-1234-1".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::test {

class TempDir {
 public:
  // purpose is a word for the name ("DATA", "INDEX"), taken in lower case. A directory that cannot be
  // made throws std::runtime_error, which fails the test that wanted it.
  explicit TempDir(std::string_view purpose = "TEST");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& name) const { return (root_ / name).string(); }
  // Writes the bytes as the named file, replacing it, and returns its path; a file that cannot
  // be written throws std::runtime_error.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
};

}  // namespace vx::test
