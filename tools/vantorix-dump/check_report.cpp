#include "tools/vantorix-dump/check_report.h"

#include <string>

#include "engine/base/escaped_text.h"
#include "engine/check/report_text.h"
#include "engine/export/json_text.h"

namespace vx::dump {

namespace {

using check::CheckReport;
using check::FileFindings;
using check::Finding;

void write_finding(const std::string& file, const Finding& finding, std::string& text) {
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
}

// The kinds not wholly listed, then the file's totals.
void write_file_end(const std::string& file, const FileFindings& findings, std::string& text) {
  for (const auto& [kind, count] : findings.kinds) {
    const int64_t more = findings.not_listed(kind);
    if (more == 0) continue;
    text.append("{\"file\":");
    append_json_string(file, text);
    text.append(",\"kind\":");
    append_json_string(kind, text);
    text.append(",\"not_listed\":").append(std::to_string(more)).append("}\n");
  }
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
}

void write_json(const CheckReport& report, OutputBuffer& out) {
  for (const FileFindings& findings : report.files()) {
    // The real name: JSON writes its control characters as escapes of its own.
    const std::string& file = findings.name;
    for (const Finding& finding : findings.listed) {
      write_finding(file, finding, out.text());
      out.record_done();
    }
    write_file_end(file, findings, out.text());
    out.record_done();
  }
  out.text()
      .append("{\"summary\":true,\"sound\":")
      .append(report.sound() ? "true" : "false")
      .append(",\"files\":")
      .append(std::to_string(report.files().size()))
      .append(",\"faulty_files\":")
      .append(std::to_string(report.faulty_files()))
      .append(",\"findings\":")
      .append(std::to_string(report.findings()))
      .append("}\n");
}

}  // namespace

void write_check_report(const CheckReport& report, bool json, OutputBuffer& out) {
  if (json)
    write_json(report, out);
  else
    check::append_report_text(report, out.text());
}

}  // namespace vx::dump
