/*
 * Makes a uniquely named directory under the system's temporary path, writes test files into it
 * and removes the whole tree on destruction.
 */
#include "tests/data/data_test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace vx::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-data-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary directory";
  root_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
  const std::string file = path(name);
  EXPECT_TRUE(write_bytes(file, bytes)) << file;
  return file;
}

}  // namespace vx::test
