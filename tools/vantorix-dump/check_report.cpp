#include "tools/vantorix-dump/check_report.h"

#include <utility>

#include "tools/vantorix-dump/engine_text.h"
#include "tools/vantorix-dump/json_text.h"

namespace vx::dump {

void CheckReport::begin_file(std::string name, std::string role) {
  file_ = std::move(name);
  role_ = std::move(role);
  kinds_.clear();
  facts_.clear();
  file_findings_ = 0;
}

void CheckReport::add(Finding finding) {
  ++file_findings_;
  ++total_findings_;
  if (++kinds_[finding.kind] <= listed_per_kind) write_finding(finding);
}

void CheckReport::add_fact(std::string_view name, int64_t value) { facts_.emplace_back(name, value); }

void CheckReport::write_finding(const Finding& finding) {
  std::string& text = out_.text();
  if (json_) {
    text.append("{\"file\":");
    append_json_string(escape_controls(file_), text);
    text.append(",\"kind\":");
    append_json_string(finding.kind, text);
    if (finding.record) text.append(",\"record\":").append(std::to_string(*finding.record));
    if (!finding.field.empty()) {
      text.append(",\"field\":");
      append_json_string(finding.field, text);
    }
    if (finding.block) text.append(",\"block\":").append(std::to_string(*finding.block));
    text.append(",\"message\":");
    append_json_string(finding.message, text);
    if (finding.stored) {
      text.append(",\"stored\":");
      append_json_string(*finding.stored, text);
    }
    if (finding.computed) {
      text.append(",\"computed\":");
      append_json_string(*finding.computed, text);
    }
    text.append("}\n");
  } else {
    text.append(escape_controls(file_)).append(": ");
    if (finding.block) text.append("block ").append(std::to_string(*finding.block)).append(": ");
    if (finding.record) text.append("record ").append(std::to_string(*finding.record));
    if (!finding.field.empty()) text.append(finding.record ? ", field " : "field ").append(finding.field);
    if (finding.record || !finding.field.empty()) text.append(": ");
    text.append(finding.message);
    if (finding.stored) text.append(" (stored \"").append(*finding.stored).append("\"");
    if (finding.computed)
      text.append(finding.stored ? ", computed \"" : " (computed \"").append(*finding.computed).append("\"");
    if (finding.stored || finding.computed) text.push_back(')');
    text.push_back('\n');
  }
  out_.record_done();
}

void CheckReport::end_file() {
  std::string& text = out_.text();
  for (const auto& [kind, count] : kinds_) {
    if (count <= listed_per_kind) continue;
    const int64_t more = count - listed_per_kind;
    if (json_) {
      text.append("{\"file\":");
      append_json_string(escape_controls(file_), text);
      text.append(",\"kind\":");
      append_json_string(kind, text);
      text.append(",\"not_listed\":").append(std::to_string(more)).append("}\n");
    } else {
      text.append(escape_controls(file_))
          .append(": ")
          .append(std::to_string(more))
          .append(" more findings of kind ")
          .append(kind)
          .append(" not listed\n");
    }
  }
  if (json_) {
    text.append("{\"file\":");
    append_json_string(escape_controls(file_), text);
    text.append(",\"role\":");
    append_json_string(role_, text);
    for (const auto& [name, value] : facts_) {
      text.append(",");
      append_json_string(name, text);
      text.append(":").append(std::to_string(value));
    }
    text.append(",\"findings\":").append(std::to_string(file_findings_)).append("}\n");
  } else {
    text.append(escape_controls(file_)).append(": ").append(role_);
    for (const auto& [name, value] : facts_)
      text.append(", ").append(std::to_string(value)).append(" ").append(name);
    text.append(file_findings_ == 0 ? ": ok\n" : ": " + std::to_string(file_findings_) + " findings\n");
  }
  ++files_;
  if (file_findings_ != 0) ++faulty_files_;
  out_.record_done();
}

bool CheckReport::finish() {
  std::string& text = out_.text();
  const bool sound = total_findings_ == 0;
  if (json_) {
    text.append("{\"summary\":true,\"sound\":")
        .append(sound ? "true" : "false")
        .append(",\"files\":")
        .append(std::to_string(files_))
        .append(",\"faulty_files\":")
        .append(std::to_string(faulty_files_))
        .append(",\"findings\":")
        .append(std::to_string(total_findings_))
        .append("}\n");
  } else if (sound) {
    text.append("ok: ")
        .append(std::to_string(files_))
        .append(files_ == 1 ? " file, no faults\n" : " files, no faults\n");
  } else {
    text.append("FAULTY: ")
        .append(std::to_string(total_findings_))
        .append(" findings in ")
        .append(std::to_string(faulty_files_))
        .append(" of ")
        .append(std::to_string(files_))
        .append(" files\n");
  }
  return sound;
}

}  // namespace vx::dump
