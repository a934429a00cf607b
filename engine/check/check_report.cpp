#include "engine/check/check_report.h"

#include <algorithm>

namespace vx::check {

int64_t FileFindings::not_listed(const std::string& kind) const {
  const auto found = kinds.find(kind);
  return found == kinds.end() ? 0 : std::max<int64_t>(found->second - CheckReport::listed_per_kind, 0);
}

void CheckReport::begin_file(std::string name, std::string role) {
  files_.push_back({.name = std::move(name), .role = std::move(role)});
}

void CheckReport::add(Finding finding) {
  FileFindings& file = files_.back();
  ++file.findings;
  ++findings_;
  if (++file.kinds[finding.kind] <= listed_per_kind) file.listed.push_back(std::move(finding));
}

void CheckReport::add_unlisted(const std::string& kind, int64_t count) {
  FileFindings& file = files_.back();
  file.findings += count;
  findings_ += count;
  file.kinds[kind] += count;
}

void FindingBatch::add(Finding finding) {
  if (++kept_per_kind_[finding.kind] <= CheckReport::listed_per_kind) {
    kept_.push_back(std::move(finding));
  } else {
    ++dropped_[finding.kind];
  }
}

void FindingBatch::move_to(CheckReport& report) {
  // The kept ones first: each kind dropped here has as many listed in the report before its
  // dropped ones are counted.
  for (Finding& finding : kept_) report.add(std::move(finding));
  for (const auto& [kind, count] : dropped_) report.add_unlisted(kind, count);
  kept_.clear();
  kept_per_kind_.clear();
  dropped_.clear();
}

void CheckReport::add_fact(std::string_view name, int64_t value) {
  files_.back().facts.emplace_back(name, value);
}

int32_t CheckReport::faulty_files() const {
  return static_cast<int32_t>(std::count_if(files_.begin(), files_.end(),
                                            [](const FileFindings& file) { return file.findings != 0; }));
}

}  // namespace vx::check
