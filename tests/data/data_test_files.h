// Files for the data tests: the fixtures' paths, the writers and a temporary directory per test.
#pragma once

#include <string>

#include "tests/support/dbf_writer.h"
#include "tests/support/temp_dir.h"

namespace vx::test {

inline std::string fixture_path(const std::string& name) {
  return std::string(VANTORIX_FIXTURES_DIR) + "/" + name;
}

}  // namespace vx::test
