// How `vantorix-dump --check` writes the findings of the integrity check
// (engine/check/check_report.h): as the engine's text (engine/check/report_text.h), or as JSON,
// one object per line for each finding, each kind not wholly listed, each file and the summary.
#pragma once

#include "engine/check/check_report.h"
#include "engine/export/output_buffer.h"

namespace vx::dump {

void write_check_report(const check::CheckReport& report, bool json, OutputBuffer& out);

}  // namespace vx::dump
