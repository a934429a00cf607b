// The set-up that the tests of moving through a table share: a table of one four-character
// field, NAME, whose record n holds the nth name given, written to a fresh directory and opened.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/indexed_data_file.h"
#include "tests/data/data_test_files.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"

namespace vx::test {

class NamesTableTest : public testing::Test {
 protected:
  void open_names(const std::string& file_name, const std::vector<std::string>& names) {
    std::vector<DbfRecord> records;
    for (const std::string& name : names) records.push_back({{name}});
    path_ = dir_.write(file_name, dbf_image({{"NAME", 'C', 4, 0}}, records));
    ASSERT_EQ(data_file_.open(path_.c_str()), 0) << messages_.last_text();
  }

  MessageRecorder messages_;
  TempDir dir_;
  std::string path_;
  DbContext context_;
  IndexedDataFile data_file_{&context_};
};

}  // namespace vx::test
