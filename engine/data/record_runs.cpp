#include "engine/data/record_runs.h"

#include <algorithm>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/disk_file.h"
#include "engine/base/error.h"

namespace vx {

RecordPlace RecordPlace::of(IndexedDataFile& data) {
  // The engine's record count is the records the file holds whole.
  return {data.file.handle, data.header_length(), data.record_length(), data.record_count()};
}

bool RecordPlace::read_fails(int32_t record) const {
  std::string bytes(record_length, '\0');
  return read_up_to(handle, bytes.data(), bytes.size(), offset_of(record)) < 0;
}

int64_t FollowingRecordCopier::copy_records(const int32_t* numbers, int64_t count, char* target) const {
  if (count == 0) return 0;
  const int64_t got = read_up_to(place_.handle, target, static_cast<size_t>(count * place_.record_length),
                                 place_.offset_of(numbers[0]));
  return got < 0 ? 0 : got / place_.record_length;
}

MappedRecordCopier::MappedRecordCopier(const RecordPlace& place, bool all_over, bool mapped)
    : place_(place), all_over_(all_over) {
  // Without a map every record is read with a read call: slower, but the same records.
  if (mapped) map_.map(place.handle);
}

int64_t MappedRecordCopier::copy_records(const int32_t* numbers, int64_t count, char* target) const {
  const uint16_t length = place_.record_length;
  std::vector<int64_t> offsets(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) offsets[i] = place_.offset_of(numbers[i]);
  bool from_map = map_.mapped();
  int64_t i = 0;
  while (i < count) {
    if (from_map) {
      int64_t covered = i;
      while (covered < count && map_.covers(offsets[covered], length)) ++covered;
      FileMapping::Copy stopped = FileMapping::Copy::done;
      i += static_cast<int64_t>(map_.copy_out_each(offsets.data() + i, static_cast<size_t>(covered - i),
                                                   length, target + i * length, stopped));
      // A file cut short under the map is read with read calls from here on.
      if (stopped == FileMapping::Copy::cut_short) from_map = false;
      if (i == count) break;
    }
    // A record the map does not hold or cannot vouch for is read afresh.
    if (read_up_to(place_.handle, target + i * length, length, offsets[i]) != length) return i;
    ++i;
  }
  return count;
}

void MappedRecordCopier::map_in_share(int share, int shares) const {
  // A limited walk may read a few records: mapping in the whole table would cost it more.
  if (all_over_) map_.map_in_share(share, shares);
}

void MappedRecordCopier::let_go_share(int share, int shares) const { map_.let_go_share(share, shares); }

int64_t RecordOrderRuns::next_records(int32_t* records, int64_t most) {
  const int64_t handed = std::min<int64_t>(most, count_ - (next_ - int64_t{1}));
  for (int64_t i = 0; i < handed; ++i) records[i] = next_++;
  return handed;
}

int16_t RecordOrderRuns::end_walk(int32_t not_copied) {
  if (not_copied == 0) return 0;
  if (place_.read_fails(not_copied)) return report_error(data_.context, err_reading_file, data_.file);
  return report_error(data_.context, err_reading_file, data_.file, cut_short_text);
}

KeyOrderRuns::KeyOrderRuns(IndexedDataFile& data, const RecordPlace& place, int32_t direction, Start start,
                           int64_t limit, int32_t entries_per_run)
    : data_(data),
      index_(*data.selected_index()),
      place_(place),
      direction_(direction),
      first_(data.record_number()),
      whole_(start == Start::first_entry && limit == INT64_MAX),
      remaining_(limit),
      tally_(place.records_in_file) {
  if (whole_) planner_ = index_.plan_runs(direction, entries_per_run, place.records_in_file);
}

std::unique_ptr<PlannedRun> KeyOrderRuns::plan_run() {
  if (planner_ == nullptr || past_the_plan_) return nullptr;
  std::unique_ptr<PlannedRun> run;
  switch (planner_->next_run(run)) {
    case RunPlanner::Planned::run:
      ++runs_planned_;
      return run;
    case RunPlanner::Planned::end:
      planned_to_end_ = true;
      return nullptr;
    case RunPlanner::Planned::unsure:
      return nullptr;
  }
  return nullptr;
}

const RunLister* KeyOrderRuns::lister() const { return planner_ == nullptr ? nullptr : &planner_->lister(); }

void KeyOrderRuns::planned_run_taken(std::unique_ptr<PlannedRun> run, const int32_t* records, int64_t count) {
  for (int64_t i = 0; i < count; ++i) tally_.meet(records[i]);
  planned_records_taken_ += count;
  ++runs_taken_;
  last_taken_ = std::move(run);
}

void KeyOrderRuns::go_on_after_the_plan() {
  past_the_plan_ = true;
  if (runs_taken_ == 0) return;
  first_ = 0;
  remaining_ -= planned_records_taken_;
  if (planned_to_end_ && runs_taken_ == runs_planned_) {
    ended_ = true;
    reached_end_ = true;
    return;
  }
  if (planner_->stand_on_last_entry(*last_taken_) != 0) {
    failed_ = true;
    ended_ = true;
  }
}

int32_t KeyOrderRuns::take_run(const int32_t* numbers, int32_t got) {
  if (data_.context->error_code != 0) {
    failed_ = true;
  } else if (got > 0 && !in_file(numbers[got - 1])) {
    data_.report_entry_not_there(index_, numbers[got - 1]);
    failed_ = true;
    --got;
  }
  for (int32_t i = 0; i < got; ++i) tally_.meet(numbers[i]);
  if (failed_) ended_ = true;
  return got;
}

int64_t KeyOrderRuns::next_records(int32_t* records, int64_t most) {
  if (!past_the_plan_) go_on_after_the_plan();
  int64_t handed = 0;
  if (first_ != 0 && remaining_ > 0 && most > 0) {
    tally_.meet(first_);
    records[handed++] = first_;
    first_ = 0;
    if (--remaining_ == 0) step_past_the_limit();
  }
  while (handed < most && remaining_ > 0 && !ended_) {
    const auto wanted = static_cast<int32_t>(std::min<int64_t>({most - handed, remaining_, INT32_MAX}));
    const int32_t written = index_.next_records(direction_, place_.records_in_file, records + handed, wanted);
    const int32_t taken = take_run(records + handed, written);
    handed += taken;
    remaining_ -= taken;
    if (ended_) break;
    if (written < wanted) {
      ended_ = true;
      reached_end_ = true;
    } else if (remaining_ == 0) {
      step_past_the_limit();
    }
  }
  return handed;
}

void KeyOrderRuns::step_past_the_limit() {
  ended_ = true;
  int32_t next = 0;
  take_run(&next, index_.next_records(direction_, place_.records_in_file, &next, 1));
}

int16_t KeyOrderRuns::end_walk(int32_t not_copied) {
  if (not_copied != 0) {
    if (place_.read_fails(not_copied)) return report_error(data_.context, err_reading_file, data_.file);
    return data_.report_entry_not_there(index_, not_copied);
  }
  if (failed_) return -1;
  // Only a walk of the whole order shows that records are missing.
  if (whole_ && judge_records_met_ && reached_end_ && !tally_.met_every_record())
    return index_.report_damage();
  return 0;
}

}  // namespace vx
