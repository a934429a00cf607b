// The findings of an integrity check as people read them, one line each:
//   FILE: block B: record R, field F: WHAT (stored "S", computed "C")
// (each part there only when the finding has it), then per file a line for each kind with
// findings not listed ("FILE: 150 more findings of kind numeric_value not listed") and its
// totals ("FILE: index, 500 entries, 2 levels, 8 blocks, 0 blocks unreached: ok"), and at the
// end the verdict ("ok: 3 files, no faults" or "FAULTY: 2 findings in 1 of 3 files"). File
// names are written with their control characters escaped; everything else is escaped already.
#pragma once

#include <string>

#include "engine/check/check_report.h"

namespace vx::check {

void append_report_text(const CheckReport& report, std::string& text);

}  // namespace vx::check
