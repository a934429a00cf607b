#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/record_filter.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/data/fake_index.h"
#include "tests/data/names_table.h"

namespace vx {
namespace {

class Movement : public test::NamesTableTest {
 protected:
  IndexedDataFile& open(const std::vector<std::string>& names) {
    open_names("t.dbf", names);
    return data_file_;
  }
  std::string name() const { return std::string(data_file_.field(1)->view()); }
};

const std::vector<std::string> five = {"E", "C", "A", "D", "B"};

// Where a movement ends: its result, the record number, the two flags.
struct Outcome {
  int16_t result;
  int32_t record_number;
  int16_t at_bof;
  int16_t at_eof;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.result == b.result && a.record_number == b.record_number && a.at_bof == b.at_bof &&
         a.at_eof == b.at_eof;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{result " << o.result << ", record " << o.record_number << ", bof " << o.at_bof << ", eof "
             << o.at_eof << "}";
}

TEST_F(Movement, InRecordNumberOrder) {
  IndexedDataFile& file = open(five);
  struct Step {
    const char* what;
    int16_t (*move)(IndexedDataFile&);
    Outcome outcome;
  };
  const Step steps[] = {
      {"top", [](IndexedDataFile& f) { return f.top(); }, {0, 1, 0, 0}},
      {"skip 1", [](IndexedDataFile& f) { return f.skip(1); }, {0, 2, 0, 0}},
      {"skip -1", [](IndexedDataFile& f) { return f.skip(-1); }, {0, 1, 0, 0}},
      {"skip -1 on record 1", [](IndexedDataFile& f) { return f.skip(-1); }, {res_bof, 1, 1, 0}},
      {"go 3", [](IndexedDataFile& f) { return f.go(3); }, {0, 3, 0, 0}},
      {"skip 5 from record 3", [](IndexedDataFile& f) { return f.skip(5); }, {res_eof, 6, 0, 1}},
      {"skip -1 at end of file", [](IndexedDataFile& f) { return f.skip(-1); }, {0, 5, 0, 0}},
      {"skip 1 on the last record", [](IndexedDataFile& f) { return f.skip(1); }, {res_eof, 6, 0, 1}},
      {"skip 1 at end of file", [](IndexedDataFile& f) { return f.skip(1); }, {res_eof, 6, 0, 1}},
      {"skip -10 at end of file", [](IndexedDataFile& f) { return f.skip(-10); }, {res_bof, 1, 1, 1}},
      {"bottom", [](IndexedDataFile& f) { return f.bottom(); }, {0, 5, 0, 0}},
      {"skip -2", [](IndexedDataFile& f) { return f.skip(-2); }, {0, 3, 0, 0}},
      {"skip 0", [](IndexedDataFile& f) { return f.skip(0); }, {0, 3, 0, 0}},
      {"skip -3 from record 3", [](IndexedDataFile& f) { return f.skip(-3); }, {res_bof, 1, 1, 0}},
      {"go_eof", [](IndexedDataFile& f) { return f.go_eof(); }, {res_eof, 6, 1, 1}},
      {"skip far beyond", [](IndexedDataFile& f) { return f.skip(2147483647); }, {res_eof, 6, 0, 1}},
  };
  for (const Step& step : steps) {
    const int16_t result = step.move(file);
    EXPECT_EQ((Outcome{result, file.record_number(), file.at_bof(), file.at_eof()}), step.outcome)
        << step.what;
  }
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Movement, RecordsReadAsTheWalkReachesThem) {
  IndexedDataFile& file = open(five);
  std::string forward;
  for (int16_t r = file.top(); r == 0; r = file.skip(1)) forward += name();
  EXPECT_EQ(forward, "E   C   A   D   B   ");
  EXPECT_EQ(file.record.view(), std::string(5, ' '));  // blank at end of file
  std::string back;
  for (int16_t r = file.bottom(); r == 0; r = file.skip(-1)) back += name();
  EXPECT_EQ(back, "B   D   A   C   E   ");
}

TEST_F(Movement, EmptyTable) {
  IndexedDataFile& file = open({});
  EXPECT_EQ(file.record_number(), -1);
  EXPECT_EQ(file.top(), res_eof);
  EXPECT_EQ((Outcome{0, file.record_number(), file.at_bof(), file.at_eof()}), (Outcome{0, 1, 1, 1}));
  EXPECT_EQ(file.bottom(), res_eof);
  EXPECT_EQ(file.skip(1), res_eof);
  EXPECT_EQ(file.skip(-1), res_bof);
  EXPECT_EQ((Outcome{0, file.record_number(), file.at_bof(), file.at_eof()}), (Outcome{0, 1, 1, 1}));
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Movement, GoPastTheEndIsReportedOrQuietByTheSetting) {
  IndexedDataFile& file = open(five);
  ASSERT_EQ(file.go(2), 0);
  EXPECT_EQ(file.go(6), err_reading_file);
  EXPECT_NE(messages_.last_text().find("Reading File\n"), std::string::npos);
  EXPECT_NE(messages_.last_text().find("t.dbf"), std::string::npos);
  EXPECT_EQ(file.record_number(), 2);
  // While the error is pending nothing moves.
  EXPECT_EQ(file.top(), -1);
  EXPECT_EQ(file.skip(1), -1);
  EXPECT_EQ(file.at_eof(), -1);
  EXPECT_EQ(file.record_count(), -1);
  swap_error_code(&context_, 0);

  context_.err_on_go_past_end = 0;
  EXPECT_EQ(file.go(6), res_no_entry);
  EXPECT_EQ(file.record_number(), 2);
  // Record numbers below 1 are not in the file either.
  EXPECT_EQ(file.go(0), res_no_entry);
  EXPECT_EQ(file.go(-3), res_no_entry);
  EXPECT_EQ(file.record_number(), 2);
  EXPECT_EQ(context_.error_code, 0);
}

TEST_F(Movement, LockBeforeReadLetsTheIndexesRecheck) {
  IndexedDataFile& file = open(five);
  test::FakeIndex index(file, 1);
  index.attach();
  file.select_index(nullptr);
  ASSERT_EQ(file.go(1), 0);
  EXPECT_EQ(index.flushes, 1);
  context_.lock_before_read = 0;
  ASSERT_EQ(file.go(2), 0);
  EXPECT_EQ(index.flushes, 1);
}

// ---- a file that another program cuts short while it is open ----------------------------

TEST_F(Movement, FileCutShortWhileOpen) {
  IndexedDataFile& file = open({"A", "B", "C", "D", "E", "F", "G", "H"});
  ASSERT_EQ(file.go(6), 0);
  const off_t three_records = file.header_length() + 3 * file.record_length();
  ASSERT_EQ(truncate(path_.c_str(), three_records + 2), 0);  // and part of a fourth
  EXPECT_EQ(file.record_count(), 3);

  // A read of a record that is gone comes up short: reported, the record number stays.
  EXPECT_EQ(file.go(5), err_reading_file);
  EXPECT_EQ(file.record_number(), 6);
  swap_error_code(&context_, 0);
  // Partly there: the bytes that arrived, then a zero byte, inside the buffer.
  context_.err_on_go_past_end = 0;
  EXPECT_EQ(file.go(4), res_no_entry);
  EXPECT_EQ(file.record.ptr()[2], '\0');
  context_.err_on_go_past_end = 1;

  // Movement finds the new end.
  EXPECT_EQ(file.skip(1), res_eof);
  EXPECT_EQ(file.record_number(), 4);
  EXPECT_EQ(file.bottom(), 0);
  EXPECT_EQ(name(), "C   ");
  EXPECT_EQ(file.skip(1), res_eof);

  // Cut below the header: no record at all.
  ASSERT_EQ(truncate(path_.c_str(), 10), 0);
  EXPECT_EQ(file.record_count(), 0);
  EXPECT_EQ(file.top(), res_eof);
  EXPECT_EQ(file.bottom(), res_eof);
  EXPECT_EQ(file.skip(-1), res_bof);
  EXPECT_EQ(context_.error_code, 0);
  EXPECT_EQ(messages_.count(), 1u);
}

TEST_F(Movement, FileCutShortDuringAForwardWalk) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back(std::to_string(i));
  IndexedDataFile& file = open(names);
  ASSERT_EQ(file.top(), 0);
  ASSERT_EQ(file.skip(1), 0);
  ASSERT_EQ(truncate(path_.c_str(), file.header_length() + 10 * file.record_length()), 0);
  // The walk ends at end of file without an error; it never passes what it read before.
  int32_t steps = 0;
  int16_t r = 0;
  while ((r = file.skip(1)) == 0) ++steps;
  EXPECT_EQ(r, res_eof);
  EXPECT_LE(steps, 38);
  EXPECT_EQ(context_.error_code, 0);
  EXPECT_EQ(file.bottom(), 0);
  EXPECT_EQ(file.record_number(), 10);
}

// A table of exactly INT32_MAX records (two bytes each, 4 GiB with holes): its last record is
// the largest record number, and a step past it is the end of the file, not the same record
// again, with or without a filter.
TEST(LargestTable, AStepPastTheLastRecordIsTheEnd) {
  const std::string header = test::dbf_header({{"F", 'C', 1}}, INT32_MAX);
  test::TempDir dir;
  const std::string path = dir.path("LARGEST.DBF");
  std::string why;
  if (!test::write_sparse_file(path, static_cast<int64_t>(header.size()) + int64_t{2} * INT32_MAX,
                               {{0, header}}, why))
    GTEST_SKIP() << why;
  test::MessageRecorder messages;
  DbContext context;
  IndexedDataFile file(&context);
  ASSERT_EQ(file.open(path.c_str()), 0) << messages.last_text();
  ASSERT_EQ(file.record_count(), INT32_MAX);
  ASSERT_EQ(file.bottom(), 0);
  EXPECT_EQ(file.record_number(), INT32_MAX);
  EXPECT_EQ(file.skip(1), res_eof);
  EXPECT_EQ(file.at_eof(), 1);
  EXPECT_EQ(file.skip(-1), 0);  // back from the end: the last record
  EXPECT_EQ(file.record_number(), INT32_MAX);
  EXPECT_EQ(file.skip(5), res_eof);

  RecordFilter filter;
  filter.data_file = &file;
  filter.context = &context;
  filter.predicate_arg = &file;
  filter.predicate = [](void* data) {
    return static_cast<IndexedDataFile*>(data)->at_eof() == 1 ? res_skip_record : res_keep_record;
  };
  ASSERT_EQ(filter.bottom(), 0);
  EXPECT_EQ(filter.skip(1), res_eof);
  EXPECT_EQ(context.error_code, 0) << messages.last_text();
}

// ---- key order --------------------------------------------------------------------------

TEST_F(Movement, InKeyOrder) {
  IndexedDataFile& file = open(five);  // keys A..E are records 3, 5, 2, 4, 1
  test::FakeIndex index(file, 1);
  index.attach();
  ASSERT_EQ(file.selected_index(), &index);
  struct Step {
    const char* what;
    int16_t (*move)(IndexedDataFile&);
    Outcome outcome;
  };
  const Step steps[] = {
      {"top", [](IndexedDataFile& f) { return f.top(); }, {0, 3, 0, 0}},
      {"skip 1", [](IndexedDataFile& f) { return f.skip(1); }, {0, 5, 0, 0}},
      {"skip 2", [](IndexedDataFile& f) { return f.skip(2); }, {0, 4, 0, 0}},
      {"skip -1", [](IndexedDataFile& f) { return f.skip(-1); }, {0, 2, 0, 0}},
      {"skip -5", [](IndexedDataFile& f) { return f.skip(-5); }, {res_bof, 3, 1, 0}},
      {"bottom", [](IndexedDataFile& f) { return f.bottom(); }, {0, 1, 0, 0}},
      {"skip 1 on the last entry", [](IndexedDataFile& f) { return f.skip(1); }, {res_eof, 6, 0, 1}},
      {"skip 1 at end of file", [](IndexedDataFile& f) { return f.skip(1); }, {res_eof, 6, 0, 1}},
      {"skip -1 at end of file", [](IndexedDataFile& f) { return f.skip(-1); }, {0, 1, 0, 0}},
      {"go_eof", [](IndexedDataFile& f) { return f.go_eof(); }, {res_eof, 6, 0, 1}},
      {"skip -2 at end of file", [](IndexedDataFile& f) { return f.skip(-2); }, {0, 4, 0, 0}},
      {"go 2 by record number", [](IndexedDataFile& f) { return f.go(2); }, {0, 2, 0, 0}},
      {"skip 1 from there in key order", [](IndexedDataFile& f) { return f.skip(1); }, {0, 4, 0, 0}},
  };
  for (const Step& step : steps) {
    const int16_t result = step.move(file);
    EXPECT_EQ((Outcome{result, file.record_number(), file.at_bof(), file.at_eof()}), step.outcome)
        << step.what;
  }
  // Only the skip after the move by record number had to find its entry again.
  EXPECT_EQ(index.entry_seeks, 1);
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Movement, EmptyIndex) {
  IndexedDataFile& file = open(five);
  test::FakeIndex index(file, 1, 'C', {1, 2, 3, 4, 5});
  index.attach();
  EXPECT_EQ(file.top(), res_eof);
  EXPECT_EQ((Outcome{0, file.record_number(), file.at_bof(), file.at_eof()}), (Outcome{0, 6, 1, 1}));
  EXPECT_EQ(file.bottom(), res_eof);
  EXPECT_EQ(file.skip(-1), res_bof);
  EXPECT_EQ(file.at_eof(), 1);
}

TEST_F(Movement, RecordMissingFromTheIndex) {
  IndexedDataFile& file = open(five);
  test::FakeIndex index(file, 1, 'C', {4});
  index.attach();
  ASSERT_EQ(file.go(4), 0);
  EXPECT_EQ(file.skip(1), err_tag_entry);
  EXPECT_NE(messages_.last_text().find("Tag Entry Missing\n"), std::string::npos);
  EXPECT_NE(messages_.last_text().find("t.dbf"), std::string::npos);
  swap_error_code(&context_, 0);
  context_.err_on_tag_entry = 0;
  EXPECT_EQ(file.skip(1), res_no_entry);
  EXPECT_EQ(file.record_number(), 4);
}

TEST_F(Movement, Seek) {
  IndexedDataFile& file = open({"SMIT", "JONE", "SMAL", "ADAM", "BAKE"});
  EXPECT_EQ(file.seek(StrPtr("SM")), res_no_tag);
  test::FakeIndex index(file, 1);
  index.attach();
  const struct {
    const char* text;
    int16_t result;
    int32_t record_number;
  } cases[] = {
      {"SMAL", 0, 3},       // exact
      {"SMI", 0, 1},        // the first characters of a key
      {"SM", 0, 3},         // the first of those that start so
      {"C", res_after, 2},  // stopped on the next greater key
      {"ZZ", res_eof, 6},   // past the last key
      {"", 0, 4},           // an empty text is at the first key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file.seek(StrPtr(c.text)), c.result) << c.text;
    EXPECT_EQ(file.record_number(), c.record_number) << c.text;
  }
  // Without a selected index the first open one is used.
  file.select_index(nullptr);
  EXPECT_EQ(file.seek_index(), &index);
  EXPECT_EQ(file.seek(StrPtr("JONE")), 0);
  EXPECT_EQ(file.record_number(), 2);
}

TEST_F(Movement, IndexesCloseWithTheDataFile) {
  IndexedDataFile& file = open(five);
  test::FakeIndex first(file, 1);
  test::FakeIndex second(file, 1);
  first.attach();
  second.attach();
  EXPECT_EQ(file.selected_index(), &second);
  // When the selected index leaves, the one before it is selected.
  file.indexes.remove(&second);
  EXPECT_EQ(file.selected_index(), &first);
  second.attach();
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(first.flushes, 1);
  EXPECT_EQ(second.flushes, 1);
  EXPECT_EQ(first.closes, 1);
  EXPECT_EQ(second.closes, 1);
  EXPECT_TRUE(file.indexes.empty());
  EXPECT_EQ(file.selected_index(), nullptr);
}

}  // namespace
}  // namespace vx
