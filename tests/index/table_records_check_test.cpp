// Whether an index's entries name records of its table, read at both ends of the key order.
#include "engine/index/table_records_check.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/db_context.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

TEST(TableRecordsCheck, AnIndexNamingRecordsPastTheTableIsFoundAtItsEnds) {
  test::MessageRecorder recorder;
  DbContext context;
  context.auto_open_index = 0;
  IndexedDataFile data_file(&context);
  ASSERT_EQ(data_file.open((std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf").c_str()), 0);
  Index index(data_file);
  // tlast.ntx: 500 entries, LAST order from record 183 to record 158.
  ASSERT_EQ(index.open((std::string(VANTORIX_FIXTURES_DIR) + "/tlast.ntx").c_str()), 0);
  const struct {
    int32_t highest_record;
    int32_t entries_per_end;
    int32_t found;
  } cases[] = {
      {500, 256, 0},    // its own table: every entry read names a record of it
      {3, 256, 183},    // another table of three records: the first entry already
      {0, 256, 183},    // an empty table holds no record at all
      {499, 256, 500},  // this table less its last record: out of date
      {499, 1, 0},      // the one entry read at each end names a record the table holds
      {157, 1, 183},    // ... unless one of them does not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_past_table_at_ends(context, index, c.highest_record, c.entries_per_end), c.found)
        << c.highest_record << " records, " << c.entries_per_end << " entries at each end";
  }
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(recorder.count(), 0u);
}

}  // namespace
}  // namespace vx
