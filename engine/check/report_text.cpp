#include "engine/check/report_text.h"

#include "engine/base/escaped_text.h"

namespace vx::check {

namespace {

void append_finding(const std::string& file, const Finding& finding, std::string& text) {
  text.append(file).append(": ");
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

void append_file_end(const std::string& file, const FileFindings& findings, std::string& text) {
  for (const auto& [kind, count] : findings.kinds) {
    const int64_t more = findings.not_listed(kind);
    if (more == 0) continue;
    text.append(file)
        .append(": ")
        .append(std::to_string(more))
        .append(" more findings of kind ")
        .append(kind)
        .append(" not listed\n");
  }
  text.append(file).append(": ").append(findings.role);
  for (const auto& [name, value] : findings.facts)
    text.append(", ").append(std::to_string(value)).append(" ").append(name);
  text.append(findings.findings == 0 ? ": ok\n" : ": " + std::to_string(findings.findings) + " findings\n");
}

void append_verdict(const CheckReport& report, std::string& text) {
  const auto files = report.files().size();
  if (report.sound()) {
    text.append("ok: ")
        .append(std::to_string(files))
        .append(files == 1 ? " file, no faults\n" : " files, no faults\n");
  } else {
    text.append("FAULTY: ")
        .append(std::to_string(report.findings()))
        .append(" findings in ")
        .append(std::to_string(report.faulty_files()))
        .append(" of ")
        .append(std::to_string(files))
        .append(" files\n");
  }
}

}  // namespace

void append_report_text(const CheckReport& report, std::string& text) {
  for (const FileFindings& findings : report.files()) {
    const std::string file = escape_controls(findings.name);
    for (const Finding& finding : findings.listed) append_finding(file, finding, text);
    append_file_end(file, findings, text);
  }
  append_verdict(report, text);
}

}  // namespace vx::check
