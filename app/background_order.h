// The grid's order under its filter, walked on a thread with engine objects of its own: its
// context, its data file on the same table, the same NTX index opened again, the same filter
// made again on its own fields. The recipe is taken on the message loop and holds only copies
// (file names, the record numbers of an order sorted in memory, the filter's choices or text),
// so that nothing the window changes or closes afterwards is read by the thread.
//
// The walk goes one record of the order at a time, whether the filter keeps it or not, so that
// whoever walks counts every record read and looks at its stop flag however many records in
// a row the filter passes over; `kept` asks the filter as the window's record filter does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "engine/data/indexed_data_file.h"

namespace vx {
class ExprCondition;
class Index;
}  // namespace vx

struct OrderRecipe {
  std::string table;
  std::string indexFile;  // the order's NTX file; empty for record order
  bool sorted = false;    // an order sorted in memory: its records, in order
  std::vector<uint32_t> sortedRecords;
  uint32_t records = 0;      // the records the window's table holds (a part's last record)
  uint32_t firstRecord = 1;  // a part's first record
  enum class Filter { none, field, expression } filter = Filter::none;
  FieldFilterChoices fieldChoices;
  std::string expression;  // in the table's code page

  // The open table's order and filter as they stand now.
  static OrderRecipe ofGrid();
  // The same, but an order sorted in memory as record order over the same records: a count
  // needs no order, and such an order holds every record once. (An index may hold other
  // records than the table, so a count walks it.)
  static OrderRecipe ofGridForCounting();
  // Records first to last of a record order only, for one of several threads.
  OrderRecipe part(uint32_t first, uint32_t last) const;
};

class OrderWalk {
 public:
  explicit OrderWalk(OrderRecipe recipe);
  ~OrderWalk();
  OrderWalk(const OrderWalk&) = delete;
  OrderWalk& operator=(const OrderWalk&) = delete;

  // Opens the table, the index and the filter: true, or false when one of them could not be
  // made again (the table gone or changed since the window read it).
  bool open();
  // Stands on the first record of the order, or on record n, from which the next step goes on
  // in the order (in an index, from that record's entry): 0, res_eof for an empty order, or
  // the engine's code.
  int16_t top();
  int16_t goTo(int32_t n);
  // The next record of the order in the direction (1 or -1): 0; res_eof or res_bof past the
  // end; or the engine's code.
  int16_t step(int32_t direction);
  // The filter on the record it stands on: res_keep_record, res_skip_record, or the engine's
  // negative code of a failed evaluation.
  int16_t kept();
  // About how many records lie ahead in the direction, for the progress shown.
  int64_t recordsAhead(int32_t direction) const;

  vx::IndexedDataFile& data() { return data_; }

 private:
  // Makes the sorted order's entry at `at` current.
  int16_t goToEntry(int64_t at);

  OrderRecipe recipe_;
  vx::DbContext context_;
  vx::IndexedDataFile data_;
  std::unique_ptr<vx::Index> index_;  // closed before the data file goes
  std::optional<vx::FieldCondition> fieldCondition_;
  std::unique_ptr<vx::ExprCondition> expressionCondition_;
  int64_t entry_ = -1;  // the sorted order's entry it stands on
};
