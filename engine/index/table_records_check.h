// Whether an index belongs to the table it is opened on, as far as can be told cheaply: its
// entries must name records the table holds (walk_checks.h: `names_table_record`). An index of
// another table, or one of this table before records were removed from its end, names records
// past the last; walking the whole tree to find them would cost as much as the index is large,
// so the check reads the entries at both ends of the key order, a few blocks at most, where the
// grid looks first. A record past the end met further in is still caught by the walk itself,
// which never reads such a record and reports the index as damaged.
#pragma once

#include <cstdint>

#include "engine/base/db_context.h"
#include "engine/data/data_index.h"

namespace vx {

// How many entries the check reads from each end of the key order.
inline constexpr int32_t table_check_entries_per_end = 256;

// The first record number the index names among its first and last `entries_per_end` entries
// that a table of `highest_record` records does not hold; 0 when every one read names a record
// of the table, -1 when the walk failed (reported: the caller also tells it by the context's
// error code, the context the index reports to). Leaves the index positioned somewhere.
int32_t record_past_table_at_ends(const DbContext& context, DataIndex& index, int32_t highest_record,
                                  int32_t entries_per_end = table_check_entries_per_end);

}  // namespace vx
