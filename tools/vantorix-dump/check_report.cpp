#include "tools/vantorix-dump/check_report.h"

#include <string>

#include "engine/base/escaped_text.h"
#include "tools/vantorix-dump/json_text.h"

namespace vx::dump {

namespace {

using check::CheckReport;
using check::FileFindings;
using check::Finding;

void write_finding(const std::string& file, const Finding& finding, bool json, std::string& text) {
  if (json) {
    text.append("{\"file\":");
    append_json_string(file, text);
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
}

// The kinds not wholly listed, then the file's totals.
void write_file_end(const std::string& file, const FileFindings& findings, bool json, std::string& text) {
  for (const auto& [kind, count] : findings.kinds) {
    const int64_t more = findings.not_listed(kind);
    if (more == 0) continue;
    if (json) {
      text.append("{\"file\":");
      append_json_string(file, text);
      text.append(",\"kind\":");
      append_json_string(kind, text);
      text.append(",\"not_listed\":").append(std::to_string(more)).append("}\n");
    } else {
      text.append(file)
          .append(": ")
          .append(std::to_string(more))
          .append(" more findings of kind ")
          .append(kind)
          .append(" not listed\n");
    }
  }
  if (json) {
    text.append("{\"file\":");
    append_json_string(file, text);
    text.append(",\"role\":");
    append_json_string(findings.role, text);
    for (const auto& [name, value] : findings.facts) {
      text.append(",");
      append_json_string(name, text);
      text.append(":").append(std::to_string(value));
    }
    text.append(",\"findings\":").append(std::to_string(findings.findings)).append("}\n");
  } else {
    text.append(file).append(": ").append(findings.role);
    for (const auto& [name, value] : findings.facts)
      text.append(", ").append(std::to_string(value)).append(" ").append(name);
    text.append(findings.findings == 0 ? ": ok\n" : ": " + std::to_string(findings.findings) + " findings\n");
  }
}

void write_verdict(const CheckReport& report, bool json, std::string& text) {
  const auto files = report.files().size();
  if (json) {
    text.append("{\"summary\":true,\"sound\":")
        .append(report.sound() ? "true" : "false")
        .append(",\"files\":")
        .append(std::to_string(files))
        .append(",\"faulty_files\":")
        .append(std::to_string(report.faulty_files()))
        .append(",\"findings\":")
        .append(std::to_string(report.findings()))
        .append("}\n");
  } else if (report.sound()) {
    text.append("ok: ").append(std::to_string(files)).append(files == 1 ? " file, no faults\n" : " files, no faults\n");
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

void write_check_report(const CheckReport& report, bool json, OutputBuffer& out) {
  for (const FileFindings& findings : report.files()) {
    const std::string file = escape_controls(findings.name);
    for (const Finding& finding : findings.listed) {
      write_finding(file, finding, json, out.text());
      out.record_done();
    }
    write_file_end(file, findings, json, out.text());
    out.record_done();
  }
  write_verdict(report, json, out.text());
}

}  // namespace vx::dump
