// A tag: the ordered keys of one data file's records, as the walk of an index tree together
// with the key expression that makes those keys from a record. The data file moves in key
// order through the `DataIndex` operations; an NTX `Index` is its own tag.
#pragma once

#include <cstdint>

#include "engine/base/str.h"
#include "engine/data/data_index.h"
#include "engine/expr/expr.h"
#include "engine/index/tree_walk.h"

namespace vx {

class IndexedDataFile;

class Tag : public DataIndex, public TreeWalk {
 public:
  int16_t top_entry() override { return TreeWalk::top_entry(); }
  int16_t bottom_entry() override { return TreeWalk::bottom_entry(); }
  int16_t seek_key(const Str& key) override { return static_cast<int16_t>(TreeWalk::seek_key(key)); }
  int16_t seek_entry(const Str& key, int32_t record) override {
    return static_cast<int16_t>(TreeWalk::seek_entry(key, record));
  }
  int32_t skip_entries(int32_t n) override { return TreeWalk::skip_entries(n).code(); }
  int32_t next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) override {
    return TreeWalk::next_records(direction, highest_record, records, most);
  }
  int16_t past_last() override { return TreeWalk::past_last(); }
  int32_t entry_record() override { return TreeWalk::entry_record(); }
  int32_t records_ahead(int32_t direction, int32_t* records) override {
    return TreeWalk::records_ahead(direction, records, records_ahead_most);
  }
  // Runs of whole leaves (leaf_runs.h).
  std::unique_ptr<RunPlanner> plan_runs(int32_t direction, int32_t entries_per_run,
                                        int32_t highest_record) override;

  // "C", "c" or "d"; 0 before the first successful open.
  char key_type() override { return static_cast<char>(key_type_); }
  // The key expression on the data file's current record in key form: its type letter, or
  // negative on failure.
  int16_t record_key(Str& target) override { return expression_.key_value(target); }
  int16_t report_damage() override { return file_.report_read_failure(); }
  // The keys of this engine need no conversion: the text is copied unchanged, so a date is
  // sought as CCYYMMDD and a number as its zero-filled key text.
  void text_to_key(Str& target, const Str& text) override { target.assign(text); }

  const Str10& name() const { return name_; }
  Expr& expression() { return expression_; }

 protected:
  explicit Tag(IndexedDataFile& data_file);
  ~Tag() override = default;

  Expr expression_;
  Str10 name_;
  IndexedDataFile* data_file_;
  int16_t key_type_ = 0;
};

}  // namespace vx
