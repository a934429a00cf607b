// Where the whole records of a dump that needs nothing of the engine per record come from,
// for the parallel writer: the calling thread only says which records come next, and the
// workers read them themselves.
//
// RecordOrderRecords: the records in the order of their numbers, read a block at a time with
// one positioned read.
//
// IndexOrderRecords: the records in an index's key order. This thread steps through the
// index's entries and hands over only their record numbers; the workers copy the records from
// a map of the table. The walk is the engine's walk to the letter: the index's own steps with
// their checks (keys out of order, a leaf at another depth, an unusable block: reported by the
// index, and the walk stops before that entry), and an entry whose record the table does not
// wholly hold is reported as when the data file goes to that entry (the index's damage, or the
// table's when its header still counts the record). A limit
// stops the records handed over, yet the walk takes one step more, as the engine's walk steps on
// after the last record it writes: damage right after it is reported all the same. A whole
// walk that met a record twice or missed one is the index's damage too (walk_tally.h).
//
// A walk of the whole index goes faster where the index vouches for itself: this thread plans
// runs of whole leaves from the branches alone, and the workers list each run's entries with
// every check of the walk (leaf_runs.h). Where the planner or a worker is unsure, the blocks
// before are written and the engine's walk steps over their entries, without writing them, to go
// on from there as above: damage is found and reported by the engine's walk alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/file_mapping.h"
#include "engine/data/data_index.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/leaf_runs.h"
#include "tools/vantorix-dump/parallel_writer.h"
#include "tools/vantorix-dump/walk_tally.h"

namespace vx::dump {

// Where the table's records lie: a record n is wholly in the file when n <= records_in_file.
struct RecordPlace {
  int handle;
  int64_t header_length;
  uint16_t record_length;
  int32_t records_in_file;

  int64_t offset_of(int32_t record) const { return header_length + (int64_t{record} - 1) * record_length; }
  // Why a worker could not copy the record: true when reading it fails outright (the table's
  // read failure), false when the file no longer holds it whole.
  bool read_fails(int32_t record) const;
};

class RecordOrderRecords final : public ParallelWriter::NumberedRecords {
 public:
  // Records 1 to count.
  RecordOrderRecords(const RecordPlace& place, int64_t count) : place_(place), count_(count) {}

  int64_t next_numbers(int32_t* numbers, int64_t most) override;
  int64_t copy_records(const int32_t* numbers, int64_t count, char* target) const override;

 private:
  RecordPlace place_;
  int64_t count_;
  int32_t next_ = 1;
};

class IndexOrderRecords final : public ParallelWriter::NumberedRecords {
 public:
  // The walk starts on the index's current entry, whose record `first` the engine has read;
  // direction 1 or -1; at most `limit` records. A walk without a limit (INT64_MAX) must start
  // at the index's first entry in its direction.
  IndexOrderRecords(IndexedDataFile& data, DataIndex& index, const RecordPlace& place, int32_t direction,
                    int32_t first, int64_t limit);

  std::unique_ptr<Plan> plan_block() override;
  bool list_numbers(const Plan& plan, std::vector<int32_t>& numbers) const override;
  void planned_block_written(const int32_t* numbers, int64_t count) override;
  int64_t next_numbers(int32_t* numbers, int64_t most) override;
  int64_t copy_records(const int32_t* numbers, int64_t count, char* target) const override;
  void map_in_share(int share, int shares) const override;
  void let_go_share(int share, int shares) const override;

  // The walk stopped on damage or a failure, which has been reported.
  bool failed() const { return failed_; }
  // The walk came to the index's end.
  bool reached_end() const { return reached_end_; }
  // After a whole walk: it met each record of the table once.
  bool met_every_record() const { return tally_.met_every_record(); }

 private:
  // The plan of a block: a run of leaves. The first run starts on the index's first entry in
  // the walk's direction, where the engine stands.
  struct RunPlan final : Plan {
    LeafRun run;
  };
  // After the planned blocks: the engine's walk stands on the first entry, and steps over the
  // rest of the entries written, so that it goes on after them.
  void catch_up_with_the_plan();
  // One more step past the last record handed over, for its checks alone.
  void step_past_the_limit();
  bool in_file(int32_t record) const { return record >= 1 && record <= place_.records_in_file; }
  // Takes in the `got` records a run of the index wrote: how many of them are handed over. A
  // failure the index reported, or a record outside the file (reported here, and not handed
  // over), ends the walk.
  int32_t take_run(const int32_t* numbers, int32_t got);

  DataIndex& index_;
  IndexedDataFile& data_;
  RecordPlace place_;
  int32_t direction_;
  int32_t first_;  // not yet handed over; 0 once it has been
  int64_t remaining_;
  bool ended_ = false;
  bool failed_ = false;
  bool reached_end_ = false;
  WalkTally tally_;
  FileMapping map_;
  std::unique_ptr<LeafRunPlanner> planner_;
  bool caught_up_ = false;  // the planned blocks are behind, and the engine's walk after them
  bool planned_to_end_ = false;
  int64_t runs_planned_ = 0;
  int64_t runs_written_ = 0;
  int64_t planned_records_written_ = 0;
};

}  // namespace vx::dump
