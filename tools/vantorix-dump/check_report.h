// How `vantorix-dump --check` writes the findings of the integrity check
// (engine/check/check_report.h).
//
// Text output is one line per finding listed,
//   FILE: WHERE: WHAT
// then, per file, one line for each kind with findings not listed and one line with its totals,
// and at the end the verdict line ("ok: ..." or "FAULTY: ..."). JSON output is one object per
// line for each finding, each kind not wholly listed, each file and the summary.
#pragma once

#include "engine/check/check_report.h"
#include "tools/vantorix-dump/output_buffer.h"

namespace vx::dump {

void write_check_report(const check::CheckReport& report, bool json, OutputBuffer& out);

}  // namespace vx::dump
