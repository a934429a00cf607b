// vantorix-dump --check: the engine's integrity check of a table and its indexes (those given
// with -i and those its group file names), its findings written as text or JSON.
#pragma once

#include "tools/vantorix-dump/options.h"

namespace vx::dump {

// Writes the report to output_fd; 0 when every file is sound, 1 when a fault was found, 2 for
// an unknown code page.
int run_integrity_check(const DumpOptions& options, int output_fd);

}  // namespace vx::dump
