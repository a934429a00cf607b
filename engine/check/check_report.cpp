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

void CheckReport::add_fact(std::string_view name, int64_t value) {
  files_.back().facts.emplace_back(name, value);
}

int32_t CheckReport::faulty_files() const {
  return static_cast<int32_t>(std::count_if(files_.begin(), files_.end(),
                                            [](const FileFindings& file) { return file.findings != 0; }));
}

}  // namespace vx::check
