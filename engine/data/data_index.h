// What a data file needs from an index open on it.
//
// An indexed data file moves in the key order of its selected index. It never looks inside the
// index: it asks the index to position itself (first entry, last entry, a key, a key with a
// record number), to move n entries, and to tell the record number of the entry it stands on.
// The index layer implements this interface; the data file keeps the open indexes in its
// `indexes` list and hands each one to the index when it closes.
//
// Contract shared by every operation that moves the index: it returns -1 at once while the
// context holds an error, and brings the index up to date (`lock_index`) before it touches the
// tree. `past_last` and `entry_record` only read the position and never fail.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/engine_list.h"
#include "engine/base/str.h"
#include "engine/data/run_plans.h"

namespace vx {

// How far ahead of a walk an index tells the records it will come to: a leaf's worth for most
// keys, so that a walk entering a leaf asks for all of its records at once and their waits
// overlap, instead of one wait a step.
inline constexpr int32_t records_ahead_most = 64;

// The ListLink chains the index into its data file's `indexes`.
class DataIndex : public ListLink {
 public:
  virtual ~DataIndex() = default;

  // 0 when the index may be used (it is locked and its header re-checked); nonzero stops the
  // movement that asked and is returned by it.
  virtual int16_t lock_index() = 0;

  // Positions on the first or the last entry in key order; an empty index stands past its
  // last entry afterwards. 0 or -1.
  virtual int16_t top_entry() = 0;
  virtual int16_t bottom_entry() = 0;

  // 1 when the position is after the last entry (an empty index always is), else 0.
  virtual int16_t past_last() = 0;

  // The record number of the current entry; -2 while the index has not been positioned.
  virtual int32_t entry_record() = 0;

  // Moves n entries (back when n < 0) and returns how many it actually moved: n when all could
  // be moved, fewer at either end. A failure is reported, so the caller tells it by the context's
  // error code.
  virtual int32_t skip_entries(int32_t n) = 0;

  // The records that the next moves in `direction` (1 or -1) will come to, as far as the index
  // knows them without reading anything: a hint, so that the data file can ask for them early.
  // Asked after every step of a walk, it tells each record once, at most `records_ahead_most`
  // steps before the walk comes to it. Writes at most `records_ahead_most` record numbers;
  // returns how many.
  virtual int32_t records_ahead(int32_t direction, int32_t* records) = 0;

  // Moves up to `most` entries in `direction` (1 or -1), step by step as skip_entries(direction)
  // moves and with the same checks, and writes the record number of each entry it comes to. It
  // stops early at either end of the index, on a failure (reported: the caller tells it by the
  // context's error code), and after an entry whose record number lies outside
  // 1 .. highest_record, which it writes last and leaves to the caller to judge. Returns how
  // many it wrote. For walks that want the records of a long run of entries at once, without a
  // skip_entries call for each.
  virtual int32_t next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) = 0;

  // A planner of runs of the whole index in `direction` (1 from the first entry, -1 from the
  // last), each of at most `entries_per_run` entries, whose lister vouches only for entries of
  // records 1 .. highest_record that next_records would write without a word (run_plans.h).
  // Asked after the index has been positioned; none when the index cannot plan runs.
  virtual std::unique_ptr<RunPlanner> plan_runs(int32_t /*direction*/, int32_t /*entries_per_run*/,
                                                int32_t /*highest_record*/) {
    return nullptr;
  }

  // Positions on the first entry whose first key.len() bytes are at or above key: 0 when they
  // are equal, `res_after` when it stopped on a greater entry or past the last one; -1 on error.
  virtual int16_t seek_key(const Str& key) = 0;

  // Positions on the entry with exactly this key and record number: 0 found, a positive value
  // when that entry is not there, a negative value on error.
  virtual int16_t seek_entry(const Str& key, int32_t record_number) = 0;

  // The key type letter: "C" character, "c" number in key form, "d" date text.
  virtual char key_type() = 0;

  // The key of the data file's current record, in key form, into target; the type letter of
  // the key on success, a negative code on failure.
  virtual int16_t record_key(Str& target) = 0;

  // Reports the index as damaged (an entry that refers to no record of the table, say): -70
  // "Reading File" with the index's name; returns the code.
  virtual int16_t report_damage() = 0;
  // Turns a seek text typed by the user into key form (into target, at most 338 characters).
  virtual void text_to_key(Str& target, const Str& text) = 0;

  // Writes back what the index changed (never anything in this program) and releases its lock,
  // so that its next movement locks it again and re-checks the file's header. 0 or negative.
  virtual int16_t flush_index() = 0;

  // Called for each open index when its data file closes: the index closes its file, which takes
  // it out of the data file's `indexes`; an index that the engine created for an index group
  // also destroys itself. 0 or the first negative code met.
  virtual int16_t close_with_data_file() = 0;
};

}  // namespace vx
