// The data file that a browser holds: a DataFile that moves between its records, in record
// number order or in the key order of a selected index, and knows its beginning and end.
//
// Movement state: record_number() (-1 just opened, 1..count on a record, count + 1 at end of
// file), at_bof() (a backward move ran into the first record, or an empty order), at_eof() (only
// go_eof sets it; go clears both). At end of file the record buffer is blank.
//
// Indexes: every index open on the file is in `indexes`, in the order of opening; the current
// member is the selected index, the order of every movement (none: record-number order). An
// index joins the list when it opens (and is selected) and leaves it when it closes; when the
// selected one leaves, the one before it becomes selected. The data file reaches its indexes only
// through DataIndex.
#pragma once

#include <cstdint>

#include "engine/base/engine_list.h"
#include "engine/data/data_file.h"
#include "engine/data/data_index.h"

namespace vx {

class IndexGroup;

class IndexedDataFile : public DataFile {
 public:
  explicit IndexedDataFile(DbContext* context, const char* name = nullptr);
  ~IndexedDataFile() override;

  // Opens the table and, when the context's auto_open_index is on, the index group named after
  // it (a missing group file is no error). Results as DataFile::open.
  int16_t open(const char* name);
  // Closes every open index, then the table; 0 or the first negative code met.
  int16_t close() override;
  int16_t flush_indexes() override;

  // Movement. Every operation returns -1 at once while the context holds an error.
  // Makes record n current: 0, res_no_entry (past the end with err_on_go_past_end off) or an
  // error (-70 "Reading File" past the end).
  int16_t go(int32_t n);
  // The end-of-file position: record count + 1, a blank buffer; res_eof.
  int16_t go_eof();
  // The first or last record of the current order: 0, or res_eof when the order is empty.
  int16_t top();
  int16_t bottom();
  // n records forward or back in the current order: 0; res_eof past the last record (now at
  // end of file); res_bof before the first (now on the first, at_bof set); or an error.
  int16_t skip(int32_t n = 1);
  // The first record whose key in seek_index() is at or after the text: 0 equal, res_after,
  // res_eof (past the last key), res_no_tag (no index open) or an error.
  int16_t seek(const Str& text);

  int16_t at_bof() const { return at_bof_; }
  // The end-of-file flag, or -1 while the context holds an error.
  int16_t at_eof() const;

  // Makes that open index the order (none: record-number order).
  void select_index(DataIndex* index) { indexes.set_current(index); }
  DataIndex* selected_index() const { return indexes.current(); }
  // The selected index, or else the first open one, or none.
  DataIndex* seek_index() const;
  // Reports an entry of the index whose record the file does not hold (wholly): the table's
  // fault when its header counts the record, as a file cut short by another program loses
  // records it still counts; else the index's damage. The result of the report.
  int16_t report_entry_not_there(DataIndex& index, int32_t record);

  // ---- index side -------------------------------------------------------------------
  // Filled in by the index layer: the group named after the data file opens with it and is
  // destroyed when it closes (engine/index/data_file_group.cpp).
  IndexGroup* index_group = nullptr;
  CountedList<DataIndex> indexes;

 private:
  friend class RecordFilter;

  // Opens the index group named after the data file (its extension replaced by CGP) when
  // auto_open_index is on; 0 when there is none. Any other nonzero result fails the open.
  int16_t open_index_group();
  // Destroys the index group object, if any.
  void destroy_index_group();
  // ---- end of index side ------------------------------------------------------------

  // Before a movement: nothing in a viewer changes a record, so only the mark is cleared.
  void settle_record();
  // go with err_on_go_past_end switched to the value given for the call (the probing reads).
  int16_t go_reporting_past_end(int32_t n, int16_t report_past_end);
  // Makes the record of the index's current entry current: the result of go, or the index's
  // report of its damage when the table holds no such record.
  int16_t go_to_entry(DataIndex& index);
  int16_t skip_in_record_order(int32_t n);
  int16_t skip_in_index_order(DataIndex& index, int32_t n);

  int16_t at_bof_ = 0;
  int16_t at_eof_ = 0;
};

}  // namespace vx
