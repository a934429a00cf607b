// The findings of an integrity check, as data.
//
// A finding is one fault of one file: a kind (a stable word such as "key_order"), where it is
// (a record and field, or an index block) and what is wrong. The report holds one entry per
// file checked, in the order checked: its name and role ("table" or "index"), its facts for a
// totals line ("500 records", "depth 3"), and its findings. Every finding counts towards the
// file's total and the verdict, but only the first `listed_per_kind` of each kind are kept, in
// the order found: a table with a million bad values makes a report of a few hundred lines and
// a count, not a million lines.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::check {

struct Finding {
  std::string kind{};
  std::optional<int64_t> record{};  // the table's record the fault is in or names
  std::string field{};              // the field, for a value's fault (escaped)
  std::optional<int64_t> block{};   // the index block's file offset
  std::string message{};
  std::optional<std::string> stored{};    // UTF-8, escaped: what the file holds
  std::optional<std::string> computed{};  // UTF-8, escaped: what it should hold
};

struct FileFindings {
  std::string name{};  // the path as it was checked (not escaped)
  std::string role{};  // "table" or "index"
  std::vector<std::pair<std::string, int64_t>> facts{};
  std::vector<Finding> listed{};           // at most listed_per_kind of each kind, as found
  std::map<std::string, int64_t> kinds{};  // every finding, counted by kind
  int64_t findings = 0;

  // The findings of the kind that were counted but not kept.
  int64_t not_listed(const std::string& kind) const;
};

class CheckReport {
 public:
  static constexpr int listed_per_kind = 100;

  // Starts the findings of another file; the checks add to the last file begun.
  void begin_file(std::string name, std::string role);
  void add(Finding finding);
  // Counts findings of the kind that are not listed: a batch (below) kept as many of the kind
  // as are listed before it dropped these.
  void add_unlisted(const std::string& kind, int64_t count);
  void add_fact(std::string_view name, int64_t value);

  const std::vector<FileFindings>& files() const { return files_; }
  int64_t findings() const { return findings_; }
  int32_t faulty_files() const;
  bool sound() const { return findings_ == 0; }
  // The check was stopped before it had seen everything: the report is not a verdict.
  bool stopped() const { return stopped_; }
  void mark_stopped() { stopped_ = true; }

 private:
  std::vector<FileFindings> files_;
  int64_t findings_ = 0;
  bool stopped_ = false;
};

// Findings gathered apart from the report (on a worker, for one stretch of a file), added to it
// later in the order found. It keeps no more of a kind than the report lists and counts the
// rest, so its memory stays small on a file full of faults; added in turn, the batches make the
// report that adding each finding in turn would.
class FindingBatch {
 public:
  void add(Finding finding);
  bool empty() const { return kept_.empty() && dropped_.empty(); }
  // Adds the findings to the report's current file and forgets them.
  void move_to(CheckReport& report);

 private:
  std::vector<Finding> kept_;
  std::map<std::string, int64_t> kept_per_kind_;
  std::map<std::string, int64_t> dropped_;
};

}  // namespace vx::check
