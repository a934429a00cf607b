/*
 * The constructor claims a directory under the system's temporary directory, write puts files into
 * it, and the destructor removes the tree. The counter is shared by all objects of the process, so
 * two of them do not try the same number.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "engine/base/str.h"
#include "tests/support/dbf_writer.h"

namespace vx::test {

TempDir::TempDir(std::string_view purpose) {
  static int made = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string word(purpose);
  for (char& c : word) c = ascii_lower(c);
  const std::string prefix = "vantorix-" + word + "-" + std::to_string(::getpid()) + "-";
  // A directory left behind by an earlier process of the same number is not ours: take the next.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path candidate = base / (prefix + std::to_string(++made));
    std::error_code error;
    // An existing directory gives false without an error, which moves on to the next number; a
    // real error throws at once.
    if (std::filesystem::create_directory(candidate, error)) {
      root_ = std::move(candidate);
      return;
    }
    if (error) throw std::runtime_error("cannot make " + candidate.string() + ": " + error.message());
  }
  throw std::runtime_error("cannot make a temporary directory under " + base.string());
}

TempDir::~TempDir() {
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
  const std::string file = path(name);
  if (!write_bytes(file, bytes)) throw std::runtime_error("cannot write " + file);
  return file;
}

}  // namespace vx::test
