// Runs of an index's entries planned on one thread and listed on others, so that a walk of a
// whole index can list its record numbers on several threads at once.
//
// The threading is in the types: a `RunPlanner` belongs to the thread that walks and is used by
// it alone; its `RunLister` is const and may be shared by any number of threads, each listing
// runs the planner made. What a lister vouches for is what the walk of the index would step over
// without a word; where either is unsure it says so and reports nothing, and the walk of the
// index, stood on the last entry vouched for, goes on from there and finds and reports the
// damage itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

// One run as its planner made it; only that planner's lister reads it.
class PlannedRun {
 public:
  virtual ~PlannedRun() = default;
};

class RunLister {
 public:
  virtual ~RunLister() = default;
  // The record numbers of the run's entries, in walk order (records is resized to them). False,
  // vouching for none, when any check of the walk fails.
  virtual bool list_records(const PlannedRun& run, std::vector<int32_t>& records) const = 0;
  // Maps in, or lets go of, one share of `shares` of the pages the listing reads, so that each
  // of that many threads takes one share.
  virtual void map_in_share(int share, int shares) const = 0;
  virtual void let_go_share(int share, int shares) const = 0;
};

class RunPlanner {
 public:
  virtual ~RunPlanner() = default;
  enum class Planned {
    run,     // the next run is planned
    end,     // the whole index has been planned; no run
    unsure,  // the index is not plainly sound here; nothing more is planned
  };
  virtual Planned next_run(std::unique_ptr<PlannedRun>& run) = 0;
  virtual const RunLister& lister() const = 0;
  // Positions the index's own walk on the last entry of a run this planner made, as a walk that
  // had stepped there would stand, so that its next step goes on after the run: 0, or -1 on a
  // failure (reported).
  virtual int16_t stand_on_last_entry(const PlannedRun& run) = 0;
};

}  // namespace vx
