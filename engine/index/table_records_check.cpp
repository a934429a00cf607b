#include "engine/index/table_records_check.h"

#include "engine/index/walk_checks.h"

namespace vx {

namespace {

// The first record past the table among up to `most` entries from the position, moving by
// `direction`; 0 when there is none, -1 when a move failed.
int32_t record_past_table_from_here(const DbContext& context, DataIndex& index, int32_t direction,
                                    int32_t highest_record, int32_t most) {
  for (int32_t read = 0; read < most && index.past_last() == 0; ++read) {
    const int32_t record = index.entry_record();
    if (!names_table_record(record, highest_record)) return record;
    // A step answers the entries moved (-1 going back); a failure is told by the context.
    const int32_t moved = index.skip_entries(direction);
    if (context.error_code != 0) return -1;
    if (moved != direction) break;  // the end of the order
  }
  return 0;
}

}  // namespace

int32_t record_past_table_at_ends(const DbContext& context, DataIndex& index, int32_t highest_record,
                                  int32_t entries_per_end) {
  if (index.top_entry() != 0) return -1;
  const int32_t from_top = record_past_table_from_here(context, index, +1, highest_record, entries_per_end);
  if (from_top != 0) return from_top;
  if (index.bottom_entry() != 0) return -1;
  return record_past_table_from_here(context, index, -1, highest_record, entries_per_end);
}

}  // namespace vx
