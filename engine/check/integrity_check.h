// The integrity check of a table, its memo file and its indexes: everything read read-only,
// every fault a finding of the report (check_report.h).
//
// The check has engine objects of its own (its context, its data file, its indexes) and reads
// the files through handles of its own, so it may run on a thread of its own while another
// thread uses other engine objects; the engine's messages met on the way become findings of
// the file being checked ("engine"), never message boxes.
//
// What it checks: the table byte by byte (table_check.h), each memo field's block number
// against the memo file, and each index's tree, key order, records and keys (index_check.h).
#pragma once

#include <string>
#include <vector>

#include "engine/check/check_progress.h"
#include "engine/check/check_report.h"

namespace vx::check {

struct CheckRequest {
  // As the user names them: without an extension, ".dbf" (or ".ntx") is added unless the file
  // exists as named.
  std::string table{};
  std::vector<std::string> indexes{};
  bool open_group = true;  // also the indexes of the table's group file
  // The code page of the table's text as the user chose it; empty: found for the table.
  std::string code_page{};
  // The threads the records and keys are checked on; 0: one per processor the process may use.
  // The report is the same for every number.
  int threads = 0;
};

// Runs the check from the calling thread, the records and keys on workers of its own
// (request.threads). The progress callback is called on the calling thread now and then; when
// it returns false the check stops and the report says so (stopped()).
CheckReport run_integrity_check(const CheckRequest& request, ProgressCallback progress = {});

}  // namespace vx::check
