// The findings of `vantorix-dump --check` and how they are written.
//
// A finding is one fault of one file: a kind (a stable word such as "key_order", the same in
// both formats), where it is (a record and field, or an index block) and what is wrong. The
// report lists at most `listed_per_kind` findings of each kind for each file and counts the
// rest; every finding counts towards the verdict. Text output is one line per finding,
//   FILE: WHERE: WHAT
// then one line per file with its totals, then the verdict line ("ok" or "FAULTY ..."); JSON
// output is one object per line for each finding, each file and the summary.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vantorix-dump/output_buffer.h"

namespace vx::dump {

struct Finding {
  std::string kind{};
  std::optional<int64_t> record{};  // the table's record the fault is in or names
  std::string field{};              // the field, for a value's fault
  std::optional<int64_t> block{};   // the index block's file offset
  std::string message{};
  std::optional<std::string> stored{};    // UTF-8, escaped: what the file holds
  std::optional<std::string> computed{};  // UTF-8, escaped: what it should hold
};

class CheckReport {
 public:
  static constexpr int listed_per_kind = 100;

  CheckReport(bool json, OutputBuffer& out) : json_(json), out_(out) {}

  // Starts the findings of another file (the name as the user gave it or as it stands on disk).
  void begin_file(std::string name, std::string role);
  void add(Finding finding);
  // Facts about the current file for its totals line ("500 records", "depth 3").
  void add_fact(std::string_view name, int64_t value);
  // Ends the current file: the count of findings not listed, per kind, and its totals line.
  void end_file();
  // The verdict line; true when no finding was made.
  bool finish();

 private:
  void write_finding(const Finding& finding);

  bool json_;
  OutputBuffer& out_;
  std::string file_;
  std::string role_;
  std::map<std::string, int64_t> kinds_;  // findings of the current file by kind
  std::vector<std::pair<std::string, int64_t>> facts_;
  int64_t file_findings_ = 0;
  int64_t total_findings_ = 0;
  int32_t files_ = 0;
  int32_t faulty_files_ = 0;
};

}  // namespace vx::dump
