// Walks of a table's record numbers handed out in runs, for programs that want records by the
// thousand (a dump, an export) rather than one movement of the data file at a time; and the
// copying of whole records by number on any thread.
//
// Threading, in the types: a `RecordRuns` walk belongs to the thread that walks and is used by
// it alone; a `RecordCopier` and the `RunLister` of a walk's planned runs (run_plans.h) are
// const and shared by any number of threads.
//
// RecordOrderRuns: records 1 to a count, in the order of their numbers.
//
// KeyOrderRuns: the records in the selected index's key order, from the entry the data file
// stands on. The walk is the engine's walk to the letter: the index's own steps with their
// checks (reported by the index, and the walk stops before that entry), and an entry whose
// record the table does not wholly hold is reported as when the data file goes to that entry
// (`report_entry_not_there`). A limit stops the records handed out, yet the walk takes one step
// more, as the engine's walk steps on after the last record it gives: damage right after it is
// reported all the same. A whole walk (from the first entry, without a limit) that met a record
// twice or missed one is the index's damage too (walk_tally.h), which `end_walk` reports once
// the records are written.
//
// A walk of the whole index may first hand out planned runs (run_plans.h), listed on other
// threads; the walk's owner takes them in order up to the first one not vouched for and tells
// the walk what it took, and the engine's walk is stood on the last entry taken, as a walk that
// had stepped there would stand, and goes on after it as above: damage is found and reported by
// the engine's walk alone, so its records and message are those of a walk on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/file_mapping.h"
#include "engine/data/data_index.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/run_plans.h"
#include "engine/data/walk_tally.h"

namespace vx {

// Where a table's records lie: a record n is wholly in the file when n <= records_in_file.
struct RecordPlace {
  int handle;
  int64_t header_length;
  uint16_t record_length;
  int32_t records_in_file;

  // The table's, taken from the open data file: records_in_file is its record count (negative
  // when that failed, which the engine has reported).
  static RecordPlace of(IndexedDataFile& data);
  int64_t offset_of(int32_t record) const { return header_length + (int64_t{record} - 1) * record_length; }
  // Why a record could not be copied: true when reading it fails outright (the table's read
  // failure), false when the file no longer holds it whole.
  bool read_fails(int32_t record) const;
};

// Copies whole records by number; const, for any number of threads at once.
class RecordCopier {
 public:
  virtual ~RecordCopier() = default;
  // Copies the records into target, record_length bytes each: how many it copied, in order;
  // fewer when a record could not be read whole.
  virtual int64_t copy_records(const int32_t* numbers, int64_t count, char* target) const = 0;
  // Before and after a walk, one share of `shares` on each of that many threads: maps in, or
  // lets go of, the pages the copies read.
  virtual void map_in_share(int, int) const {}
  virtual void let_go_share(int, int) const {}
};

// Records whose numbers follow one another: one read brings a run.
class FollowingRecordCopier final : public RecordCopier {
 public:
  explicit FollowingRecordCopier(const RecordPlace& place) : place_(place) {}
  int64_t copy_records(const int32_t* numbers, int64_t count, char* target) const override;

 private:
  RecordPlace place_;
};

// Records in any order, from a map of the table: a record the map does not hold or cannot vouch
// for is read with a read call, and so is every record when the table cannot be mapped.
class MappedRecordCopier final : public RecordCopier {
 public:
  // `all_over`: the walk reads all over the table, so its pages are worth mapping in first.
  // Without `mapped` (a walk of a few records, for which mapping the table costs more than it
  // saves) every record is read with a read call.
  MappedRecordCopier(const RecordPlace& place, bool all_over, bool mapped = true);
  int64_t copy_records(const int32_t* numbers, int64_t count, char* target) const override;
  void map_in_share(int share, int shares) const override;
  void let_go_share(int share, int shares) const override;

 private:
  RecordPlace place_;
  bool all_over_;
  FileMapping map_;
};

// A walk of record numbers in runs; on the walking thread alone.
class RecordRuns {
 public:
  virtual ~RecordRuns() = default;
  // Before any next_records: the next run that another thread lists with lister(), or none when
  // the walk plans no more.
  virtual std::unique_ptr<PlannedRun> plan_run() { return nullptr; }
  // The lister of the planned runs; none when the walk plans none.
  virtual const RunLister* lister() const { return nullptr; }
  // A planned run that was taken, and its records: run by run in the order they were planned.
  virtual void planned_run_taken(std::unique_ptr<PlannedRun>, const int32_t*, int64_t) {}
  // Writes the numbers of the next records, at most `most`; fewer when the walk has ended.
  virtual int64_t next_records(int32_t* records, int64_t most) = 0;
  // After the records handed out were written up to the first that could not be copied (0:
  // none): reports what the walk's end shows, as the data file's movement would. 0, or the
  // negative code reported (or reported already by the walk).
  virtual int16_t end_walk(int32_t not_copied) = 0;
};

class RecordOrderRuns final : public RecordRuns {
 public:
  // Records 1 to count of the data file.
  RecordOrderRuns(IndexedDataFile& data, const RecordPlace& place, int64_t count)
      : data_(data), place_(place), count_(count) {}
  int64_t next_records(int32_t* records, int64_t most) override;
  // A record that could not be read is the table's read failure; one that the file, cut short
  // under the walk, no longer holds ends the walk at its last whole record and is reported as
  // a walk in key order reports it ("File holds fewer records than its header counts").
  int16_t end_walk(int32_t not_copied) override;

 private:
  IndexedDataFile& data_;
  RecordPlace place_;
  int64_t count_;
  int32_t next_ = 1;
};

class KeyOrderRuns final : public RecordRuns {
 public:
  // Where a walk starts: on the index's first entry in its direction (top or bottom), or
  // anywhere else (after a seek, say).
  enum class Start { first_entry, elsewhere };
  // The walk starts on the selected index's current entry, whose record the data file has read;
  // direction 1 or -1; at most `limit` records (INT64_MAX: none). Only a whole walk, from the
  // first entry without a limit, plans runs (of `entries_per_run` entries at most) and shows
  // at its end whether it met each record once.
  KeyOrderRuns(IndexedDataFile& data, const RecordPlace& place, int32_t direction, Start start, int64_t limit,
               int32_t entries_per_run);

  std::unique_ptr<PlannedRun> plan_run() override;
  const RunLister* lister() const override;
  void planned_run_taken(std::unique_ptr<PlannedRun> run, const int32_t* records, int64_t count) override;
  int64_t next_records(int32_t* records, int64_t most) override;
  // A record that could not be copied: the table's read failure, or an entry of a record the
  // file does not hold (IndexedDataFile::report_entry_not_there). A whole walk that came to the
  // end and did not meet each record once: the index's damage.
  int16_t end_walk(int32_t not_copied) override;

  // For a walk whose records are sifted by a condition, as a filtered view's walk: its end does
  // not judge whether it met each record once.
  void leave_records_met_unjudged() { judge_records_met_ = false; }
  // The walk stopped on damage or a failure, which has been reported.
  bool failed() const { return failed_; }
  // The walk came to the index's end.
  bool reached_end() const { return reached_end_; }
  // After a whole walk: it met each record of the table once.
  bool met_every_record() const { return tally_.met_every_record(); }

 private:
  // After the planned runs taken: the engine's walk stands on the last entry taken, so that it
  // goes on after them.
  void go_on_after_the_plan();
  // One more step past the last record handed out, for its checks alone.
  void step_past_the_limit();
  bool in_file(int32_t record) const { return record >= 1 && record <= place_.records_in_file; }
  // Takes in the `got` records a run of the index wrote: how many of them are handed out. A
  // failure the index reported, or a record outside the file (reported here, and not handed
  // out), ends the walk.
  int32_t take_run(const int32_t* numbers, int32_t got);

  IndexedDataFile& data_;
  DataIndex& index_;
  RecordPlace place_;
  int32_t direction_;
  int32_t first_;  // not yet handed out; 0 once it has been
  bool whole_;     // from the first entry, without a limit
  bool judge_records_met_ = true;
  int64_t remaining_;
  bool ended_ = false;
  bool failed_ = false;
  bool reached_end_ = false;
  WalkTally tally_;
  std::unique_ptr<RunPlanner> planner_;
  bool past_the_plan_ = false;  // the planned runs are behind, and the engine's walk after them
  bool planned_to_end_ = false;
  int64_t runs_planned_ = 0;
  int64_t runs_taken_ = 0;
  int64_t planned_records_taken_ = 0;
  std::unique_ptr<PlannedRun> last_taken_;
};

}  // namespace vx
