// The index half of the integrity check: a Clipper NTX file walked block by block, every fault
// a finding. The layout of the file is the engine's (engine/index/ntx_format.h); what a
// sound index holds beyond the checks a reader needs:
//   - a header that passes the reader's checks and a file of whole 1024-byte blocks;
//   - a tree: every block reached exactly once from the root (no cycle, no block with two
//     parents), every leaf at the same depth, no empty block below the root;
//   - its entries in key order, equal keys by rising record number;
//   - one entry for each record of the table, no more: every record number from 1 to the
//     table's count exactly once;
//   - each entry's key the key expression's value on its record.
// Blocks no walk reaches (free or lost) are counted, not faulted: writers leave free blocks.
//
// Memory: the walk's path (at most 32 blocks), one bit per block and one bit per record, and
// with workers a few runs of entries a worker (about a megabyte each).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/check_progress.h"
#include "engine/check/check_report.h"
#include "engine/check/worker_pool.h"
#include "engine/data/record_runs.h"

namespace vx::check {

// A worker's own way to compute records' keys (its own engine objects), made on its thread.
class KeyMaker : public WorkerState {
 public:
  // Into key, the key of a record (its bytes copied from the table) as the index should store
  // it; false when the engine failed, with its messages in `failure`.
  virtual bool key_of(int32_t record, const char* bytes, std::string& key,
                      std::vector<std::string>& failure) = 0;
};

struct IndexCheckInput {
  std::string path;
  // Record numbers 1 to this are the table's; -1 when the table's layout could not be trusted, and
  // the entries' record numbers and keys go unchecked.
  int64_t table_records = -1;
  // The key of a record as the index should store it; none when it cannot be computed (the
  // comparison of keys is then left out). May be empty.
  std::function<std::optional<std::string>(int32_t record)> key_of;
  // A stored or computed key as the report shows it (UTF-8, escaped).
  std::function<std::string(std::string_view key)> shown;
  // With more than one thread, a maker of key makers and a copier of the table's records, the
  // work goes to that many workers: a tree without a fault is walked there a subtree each, and
  // the keys are computed there, each run of entries' records copied in the order of their
  // numbers, so that the table is read forward. A tree with a fault is walked on this thread
  // (the keys still on the workers), so that its findings are those of one thread. The report
  // is the one key_of on this thread makes; a worker whose maker fails (none), or a record the
  // copier cannot copy, leaves its keys to key_of.
  int threads = 1;
  std::function<std::unique_ptr<KeyMaker>()> make_key_maker;
  const RecordCopier* copier = nullptr;  // shared by the workers
  uint16_t record_length = 0;
};

// Checks the index into the report's current file; stops early when the pacer is told to stop.
void check_index(const IndexCheckInput& input, CheckReport& report, CheckPacer& pacer);

}  // namespace vx::check
