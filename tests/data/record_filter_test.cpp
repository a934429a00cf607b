#include "engine/data/record_filter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "tests/data/fake_index.h"
#include "tests/data/names_table.h"

namespace vx {
namespace {

// Accepts the records whose numbers are in the set; at end of file (a blank record) it answers
// as `at_end` says.
struct Accepted {
  IndexedDataFile* data_file;
  std::set<int32_t> records;
  int16_t at_end = res_skip_record;
  int16_t calls = 0;
};

int16_t accept_listed(void* arg) {
  auto* accepted = static_cast<Accepted*>(arg);
  ++accepted->calls;
  if (accepted->data_file->at_eof() == 1) return accepted->at_end;
  return accepted->records.count(accepted->data_file->record_number()) != 0 ? res_keep_record
                                                                            : res_skip_record;
}

class Filtered : public test::NamesTableTest {
 protected:
  void open(const std::vector<std::string>& names, std::set<int32_t> accepted) {
    open_names("f.dbf", names);
    accepted_ = {&data_file_, std::move(accepted)};
    filter_.data_file = &data_file_;
    filter_.context = &context_;
    filter_.predicate = accept_listed;
    filter_.predicate_arg = &accepted_;
  }
  int32_t at() const { return data_file_.record_number(); }

  Accepted accepted_;
  RecordFilter filter_;
};

const std::vector<std::string> eight = {"a", "b", "c", "d", "e", "f", "g", "h"};

TEST_F(Filtered, MovesOverRejectedRecords) {
  open(eight, {2, 4, 5, 7});
  const struct {
    const char* what;
    int16_t (*move)(RecordFilter&);
    int16_t result;
    int32_t record_number;
    int16_t at_bof;
    int16_t at_eof;
  } steps[] = {
      {"top", [](RecordFilter& f) { return f.top(); }, 0, 2, 0, 0},
      {"skip 1", [](RecordFilter& f) { return f.skip(1); }, 0, 4, 0, 0},
      {"skip 2", [](RecordFilter& f) { return f.skip(2); }, 0, 7, 0, 0},
      {"skip 0", [](RecordFilter& f) { return f.skip(0); }, 0, 7, 0, 0},
      {"skip 1 past the last accepted", [](RecordFilter& f) { return f.skip(1); }, res_eof, 9, 0, 1},
      {"bottom", [](RecordFilter& f) { return f.bottom(); }, 0, 7, 0, 0},
      {"skip -3", [](RecordFilter& f) { return f.skip(-3); }, 0, 2, 0, 0},
      {"skip -1 before the first accepted", [](RecordFilter& f) { return f.skip(-1); }, res_bof, 2, 1, 0},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.move(filter_), step.result) << step.what;
    EXPECT_EQ(at(), step.record_number) << step.what;
    EXPECT_EQ(data_file_.at_bof(), step.at_bof) << step.what;
    EXPECT_EQ(data_file_.at_eof(), step.at_eof) << step.what;
  }
  EXPECT_EQ(messages_.count(), 0u);
}

// The first record accepted: a step back from it does not move, and is the beginning of the
// file, not that record again (a walk backwards would take it for ever).
TEST_F(Filtered, AStepBackFromTheFirstRecordAcceptedIsTheBeginning) {
  open(eight, {1, 3});
  ASSERT_EQ(filter_.bottom(), 0);
  EXPECT_EQ(filter_.skip(-1), 0);
  EXPECT_EQ(at(), 1);
  EXPECT_EQ(filter_.skip(-1), res_bof);
  EXPECT_EQ(at(), 1);
  EXPECT_EQ(data_file_.at_bof(), 1);
  EXPECT_EQ(filter_.skip(-1), res_bof);
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Filtered, NoRecordAccepted) {
  open(eight, {});
  EXPECT_EQ(filter_.top(), res_eof);
  EXPECT_EQ(data_file_.at_bof(), 1);
  EXPECT_EQ(data_file_.at_eof(), 1);
  EXPECT_EQ(at(), 9);
  EXPECT_EQ(filter_.bottom(), res_eof);
  EXPECT_EQ(data_file_.at_bof(), 1);
  EXPECT_EQ(data_file_.at_eof(), 1);
}

TEST_F(Filtered, EmptyTable) {
  open({}, {});
  EXPECT_EQ(filter_.top(), res_eof);
  EXPECT_EQ(filter_.bottom(), res_eof);
  EXPECT_EQ(filter_.skip(1), res_eof);
}

TEST_F(Filtered, PredicateCodesStopTheMovement) {
  open(eight, {3});
  // At end of file the predicate is asked once more; its own code comes back.
  accepted_.at_end = 77;
  ASSERT_EQ(filter_.top(), 0);
  EXPECT_EQ(filter_.skip(1), 77);
  // Any answer but keep or skip is handed on at once.
  filter_.predicate = [](void*) -> int16_t { return -1; };
  EXPECT_EQ(filter_.top(), -1);
  EXPECT_EQ(filter_.skip(1), -1);
  // No predicate accepts every record.
  filter_.predicate = nullptr;
  EXPECT_EQ(filter_.top(), 0);
  EXPECT_EQ(at(), 1);
}

TEST_F(Filtered, RefusesWhileAnErrorIsPending) {
  open(eight, {3});
  context_.error_code = err_reading_file;
  EXPECT_EQ(filter_.top(), -1);
  EXPECT_EQ(filter_.skip(1), -1);
  EXPECT_EQ(filter_.bottom(), -1);
  context_.error_code = 0;
}

TEST_F(Filtered, WalksTheKeyOrder) {
  open({"d", "a", "c", "b"}, {1, 3, 4});  // key order: a 2, b 4, c 3, d 1
  test::FakeIndex index(data_file_, 1);
  index.attach();
  std::vector<int32_t> walked;
  for (int16_t r = filter_.top(); r == 0; r = filter_.skip(1)) walked.push_back(at());
  EXPECT_EQ(walked, (std::vector<int32_t>{4, 3, 1}));
  walked.clear();
  for (int16_t r = filter_.bottom(); r == 0; r = filter_.skip(-1)) walked.push_back(at());
  EXPECT_EQ(walked, (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(Filtered, SeekFindsOnlyAcceptedRecordsWithTheKey) {
  open({"SMIT", "SMIL", "SMAL", "JONE", "SMIZ"}, {1, 3, 4});
  // Without an index there is nothing to seek in.
  EXPECT_EQ(filter_.seek(StrPtr("SMI")), res_no_tag);
  test::FakeIndex index(data_file_, 1);  // key order: JONE 4, SMAL 3, SMIL 2, SMIT 1, SMIZ 5
  index.attach();
  const struct {
    const char* text;
    int16_t result;
    int32_t record_number;
  } cases[] = {
      {"SMI", 0, 1},           // SMIL is rejected; SMIT passes and still starts with SMI
      {"SMIL", res_after, 1},  // the first accepted record after SMIL no longer matches
      {"SMA", 0, 3},          {"SMB", res_after, 1},  // the seek itself stopped after the text
      {"SMIZ", res_eof, 6},                           // the only SMIZ is rejected and nothing follows
      {"ZZZ", res_eof, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter_.seek(StrPtr(c.text)), c.result) << c.text;
    EXPECT_EQ(at(), c.record_number) << c.text;
  }
}

TEST_F(Filtered, SeekOfANumericKeyMatchesByValue) {
  open({"  42", "   7", "  42", " 100"}, {3, 4});
  test::FakeIndex index(data_file_, 1, 'c');
  index.attach();
  // The text in key form, as the seek needs it; the record reached matches by its value.
  EXPECT_EQ(filter_.seek(StrPtr("  42")), 0);
  EXPECT_EQ(at(), 3);
  EXPECT_EQ(filter_.seek(StrPtr("   7")), res_after);
  EXPECT_EQ(at(), 3);
}

}  // namespace
}  // namespace vx
