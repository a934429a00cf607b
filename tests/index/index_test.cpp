// Opening and closing an index: the header checks, the key expression and its type, the
// selection among a data file's indexes, and the lock-and-version protocol.
#include "engine/index/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

std::string fixture(const std::string& name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

// Each test gets its own context and open table, while the Index objects are locals of the test
// body and so are destroyed before the members they refer to.
class IndexTest : public ::testing::Test {
 protected:
  IndexTest() {
    // test.dbf has a group file beside it that opens two indexes along with the table. With
    // automatic opening left on, the checks on index counts, on the selected index and on an empty
    // list would start from the wrong state.
    context.auto_open_index = 0;
    context.lock_before_read = 0;
    data_file.open(fixture("test.dbf").c_str());
  }

  // An index on LAST over test.dbf, as the writer makes it.
  std::string last_image(test::NtxLayout layout = {}) { return test::ntx_image(data_file, "LAST", layout); }

  // Every image goes to the same name, replacing the one before, so tests can look for "made.ntx"
  // in a message to see that it names the index file. A second call while an earlier index is
  // still open would rewrite that index's file.
  int16_t open(Index& index, const std::string& image) {
    const std::string path = files.write("made.ntx", image);
    return index.open(path.c_str());
  }

  test::MessageRecorder recorder;
  DbContext context;
  // Holds a pointer to the context, so it must stay declared after it: members are destroyed in
  // reverse order, and the context has to outlive the data file.
  IndexedDataFile data_file{&context};
  test::TempDir files{"INDEX"};
};

// Each case starts from a valid image and breaks one rule, adjusting any related field so that no
// other rule can be the cause of the refusal. The first case is the exception: 262 is an accepted
// signature.
TEST_F(IndexTest, RefusesAHeaderThatBreaksALayoutRule) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    int16_t result;
  };
  const std::vector<Case> cases = {
      {"signature 262", [](std::string& h) { test::put_u16(h, 0, 262); }, 0},
      {"signature 7", [](std::string& h) { test::put_u16(h, 0, 7); }, err_not_index_file},
      {"key size 339",
       [](std::string& h) {
         // The item size moves along with the key size, 339 + 8 = 347, so the rule between the two
         // still holds and only the size of the key itself can be refused.
         test::put_u16(h, 14, 339);
         test::put_u16(h, 12, 347);
       },
       err_not_index_file},
      {"item size not key size + 8", [](std::string& h) { test::put_u16(h, 12, 27); }, err_not_index_file},
      {"maximum items not twice half", [](std::string& h) { test::put_u16(h, 20, 15); }, err_not_index_file},
      {"half zero",
       [](std::string& h) {
         // With both at zero, the maximum is still twice the half, so the previous rule passes and
         // the zero alone must be caught.
         test::put_u16(h, 18, 0);
         test::put_u16(h, 20, 0);
       },
       err_not_index_file},
      {"key size other than the key's",
       [](std::string& h) {
         // A header consistent in itself, 19 + 8 = 27, but a key on LAST is 20 bytes long. This
         // can be found only by comparing the header with the evaluated expression.
         test::put_u16(h, 14, 19);
         test::put_u16(h, 12, 27);
       },
       err_not_index_file},
  };
  for (const Case& c : cases) {
    std::string image = last_image();
    c.change(image);
    Index index(data_file);
    recorder.clear();
    EXPECT_EQ(open(index, image), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_TRUE(index.is_open()) << c.what;
      // Leaving the iteration destroys the open index, which takes it out of the data file's list;
      // the next case relies on that when it expects the list to be empty.
      continue;
    }
    EXPECT_EQ(context.error_code, c.result) << c.what;
    ASSERT_EQ(recorder.count(), 1u) << c.what;
    EXPECT_NE(recorder.last_text().find("Not a Correct Index File\n"), std::string::npos);
    EXPECT_NE(recorder.last_text().find("made.ntx"), std::string::npos);
    // A refused index is left closed and out of its data file's indexes.
    EXPECT_FALSE(index.is_open()) << c.what;
    EXPECT_TRUE(data_file.indexes.empty()) << c.what;
    // A pending error stops later engine calls, so it has to be cleared before the next case opens
    // its index.
    swap_error_code(&context, 0);
  }
}

TEST_F(IndexTest, AShortHeaderIsAReadFailure) {
  // 22 bytes just hold the two-byte fields up to the one at offset 20, and 21 cut the last of them
  // in half. Even the complete fields are not enough, because the key expression must be readable
  // too.
  for (const size_t length : {0, 21, 22, 277}) {
    Index index(data_file);
    recorder.clear();
    EXPECT_EQ(open(index, last_image().substr(0, length)), -70) << length;
    EXPECT_EQ(context.error_code, err_reading_file);
    EXPECT_NE(recorder.last_text().find("Reading File\nFile Name:\n"), std::string::npos);
    EXPECT_FALSE(index.is_open());
    swap_error_code(&context, 0);
  }
}

// The images hold no entries, so the failure comes from the expression: one names an unknown
// field, the other two give a type that cannot be a key.
TEST_F(IndexTest, AKeyExpressionThatFailsLeavesTheIndexClosed) {
  struct Case {
    const char* expression;
    int16_t code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"NOFIELD", err_field_name, "Unrecognized Field Name"},
      {"MARRIED", err_unexpected_info, "Unexpected Information\nInvalid key type in index file"},
      {"AGE > 30", err_unexpected_info, "Invalid key type in index file"},
  };
  for (const Case& c : cases) {
    test::NtxLayout layout;
    layout.expression = c.expression;
    layout.key_size = 1;
    Index index(data_file);
    recorder.clear();
    // Only the sign of the result is checked here; the exact code is read from the context on the
    // next line.
    EXPECT_LT(open(index, test::ntx_image(layout, {})), 0) << c.expression;
    EXPECT_EQ(context.error_code, c.code) << c.expression;
    EXPECT_NE(recorder.last_text().find(c.text), std::string::npos) << recorder.last_text();
    EXPECT_FALSE(index.is_open());
    EXPECT_TRUE(data_file.indexes.empty());
    swap_error_code(&context, 0);
  }
}

TEST_F(IndexTest, AMissingFileIsReportedOrQuiet) {
  Index index(data_file);
  const std::string missing = files.path("missing.ntx");
  EXPECT_EQ(index.open(missing.c_str()), err_opening_file);
  EXPECT_NE(recorder.last_text().find("Opening File\nFile Name:\n"), std::string::npos);
  swap_error_code(&context, 0);
  recorder.clear();
  // With this switch off, a file that does not open gives a result code only: no message, and no
  // pending error to clear.
  context.err_on_open = 0;
  EXPECT_EQ(index.open(missing.c_str()), res_no_open);
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_FALSE(index.is_open());
}

TEST_F(IndexTest, AnEmptyNameIsReportedAsAFileThatCannotBeOpened) {
  Index index(data_file);
  EXPECT_EQ(index.open(""), err_opening_file);
  EXPECT_EQ(context.error_code, err_opening_file);
  EXPECT_FALSE(index.is_open());
  swap_error_code(&context, 0);
}

TEST_F(IndexTest, TheExtensionNtxIsAddedToABareName) {
  Index index(data_file);
  files.write("bare.ntx", last_image());
  const std::string bare = files.path("bare");
  ASSERT_EQ(index.open(bare.c_str()), 0) << recorder.last_text();
  // The name is the file name in upper case, without directory or extension.
  EXPECT_EQ(index.name().view(), "BARE");
}

TEST_F(IndexTest, SelectionFollowsOpeningAndClosing) {
  Index first(data_file);
  Index second(data_file);
  ASSERT_EQ(first.open(fixture("tlast.ntx").c_str()), 0);
  EXPECT_EQ(data_file.selected_index(), &first);
  ASSERT_EQ(second.open(fixture("tage.ntx").c_str()), 0);
  // The index opened last becomes the selected one.
  EXPECT_EQ(data_file.selected_index(), &second);
  EXPECT_EQ(data_file.indexes.count(), 2);
  // Opening an open index on another file closes the old one first.
  ASSERT_EQ(second.open(fixture("tsalary.ntx").c_str()), 0);
  EXPECT_EQ(data_file.indexes.count(), 2);
  EXPECT_EQ(second.name().view(), "TSALARY");
  EXPECT_EQ(second.close(), 0);
  // Closing the selected index passes the selection to one that is still open, and to none once
  // the list is empty.
  EXPECT_EQ(data_file.selected_index(), &first);
  EXPECT_EQ(first.close(), 0);
  EXPECT_EQ(data_file.selected_index(), nullptr);
  EXPECT_TRUE(data_file.indexes.empty());
  EXPECT_EQ(first.close(), 0);  // closing a closed index does nothing
}

// A constructor has no result to return, so a failed open ends the program instead. The test
// support turns that end into an exception, which lets the test go on and read the final message.
TEST_F(IndexTest, AnIndexMadeWithANameThatDoesNotOpenEndsTheProgram) {
  const std::string missing = files.path("missing.ntx");
  try {
    Index index(data_file, missing.c_str());
    FAIL() << "the program should have ended";
  } catch (const test::ProgramEnded&) {
  }
  EXPECT_NE(recorder.end_text().find("Index::Index-attempt to use non-created index"), std::string::npos);
  swap_error_code(&context, 0);
}

TEST_F(IndexTest, AChangedVersionDropsTheCachedBlocksAtTheNextLock) {
  test::NtxLayout layout;
  layout.version = 1;
  const std::string path = files.write("versioned.ntx", last_image(layout));
  Index index(data_file);
  ASSERT_EQ(index.open(path.c_str()), 0);
  ASSERT_EQ(data_file.top(), 0);
  const int32_t first = data_file.record_number();
  // Blocks read so far. An unchanged count after a later movement shows that it was served from
  // the cache.
  const uint64_t reads = index.block_reads();
  ASSERT_EQ(data_file.top(), 0);
  EXPECT_EQ(index.block_reads(), reads);  // locked: the cached path serves

  // Another program rewrites the index: the keys now come in FIRST order.
  std::vector<test::NtxEntry> entries = test::ntx_entries(data_file, "FIRST");
  layout.version = 2;
  layout.key_size = 20;
  // Expression and key size stay as they were, so the header still fits the open index. Only the
  // version and the order of the entries differ.
  layout.expression = "LAST";
  files.write("versioned.ntx", test::ntx_image(layout, entries));
  // Sorted here to learn which record should now come first; the stable sort keeps equal keys in
  // the order in which they were listed.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.key < b.key; });
  // If both orders began with the same record, the checks below could not tell old blocks from new
  // ones.
  ASSERT_NE(entries.front().record, first);
  ASSERT_EQ(data_file.top(), 0);
  EXPECT_EQ(data_file.record_number(), first);  // still locked: no version check
  EXPECT_EQ(index.block_reads(), reads);

  ASSERT_EQ(data_file.flush_indexes(), 0);  // unlocks
  ASSERT_EQ(data_file.top(), 0);
  // Taking the lock again compares versions: 2 in the file against 1 in memory, so the cached
  // blocks are dropped and read anew.
  EXPECT_GT(index.block_reads(), reads);
  EXPECT_EQ(data_file.record_number(), entries.front().record);

  // The same version again: the cached blocks stay valid after the next lock.
  ASSERT_EQ(data_file.flush_indexes(), 0);
  const uint64_t settled = index.block_reads();
  ASSERT_EQ(data_file.top(), 0);
  EXPECT_EQ(index.block_reads(), settled);
}

TEST_F(IndexTest, ARecordMissingFromTheIndexIsReportedOrSkipped) {
  std::vector<test::NtxEntry> entries = test::ntx_entries(data_file, "LAST");
  entries.erase(entries.begin() + 6);  // record 7 has no entry
  test::NtxLayout layout;
  layout.key_size = 20;
  layout.expression = "LAST";
  Index index(data_file);
  ASSERT_EQ(open(index, test::ntx_image(layout, entries)), 0);
  // Moving by record number works without an index entry; it is the skip that needs the current
  // record's entry as its starting point.
  ASSERT_EQ(data_file.go(7), 0);
  EXPECT_EQ(data_file.skip(1), err_tag_entry);
  EXPECT_NE(recorder.last_text().find("Tag Entry Missing"), std::string::npos);
  swap_error_code(&context, 0);
  context.err_on_tag_entry = 0;
  // Positions on the same record again, so that both settings are tried from the same place.
  ASSERT_EQ(data_file.go(7), 0);
  EXPECT_EQ(data_file.skip(1), res_no_entry);
  EXPECT_EQ(context.error_code, 0);
}

// An entry whose record the table does not hold is the index's damage: the message names the
// index, not the table.
TEST_F(IndexTest, AnEntryPastTheLastRecordIsTheIndexsDamage) {
  std::vector<test::NtxEntry> entries = test::ntx_entries(data_file, "LAST");
  entries[3].record = 501;  // test.dbf has 500
  test::NtxLayout layout;
  layout.key_size = 20;
  layout.expression = "LAST";
  Index index(data_file);
  ASSERT_EQ(open(index, test::ntx_image(layout, entries)), 0);
  // The damaged entry may stand anywhere in key order, so the walk goes on until a movement gives
  // a nonzero result, which must be the read error and not the end of the file.
  int16_t moved = data_file.top();
  while (moved == 0) moved = data_file.skip(1);
  EXPECT_EQ(moved, err_reading_file);
  EXPECT_NE(recorder.last_text().find("Reading File\nFile Name:\n"), std::string::npos)
      << recorder.last_text();
  EXPECT_NE(recorder.last_text().find("made.ntx"), std::string::npos) << recorder.last_text();
  EXPECT_EQ(recorder.last_text().find("test.dbf"), std::string::npos) << recorder.last_text();
}

// An index without a key expression is no index, and its message names it.
TEST_F(IndexTest, AnEmptyKeyExpressionNamesItsIndexFile) {
  test::NtxLayout layout;
  layout.key_size = 20;
  layout.expression = "";
  Index index(data_file);
  EXPECT_EQ(open(index, test::ntx_image(layout, {})), err_not_index_file);
  EXPECT_NE(recorder.last_text().find("Not a Correct Index File\n"), std::string::npos)
      << recorder.last_text();
  EXPECT_NE(recorder.last_text().find("made.ntx"), std::string::npos) << recorder.last_text();
  EXPECT_FALSE(index.is_open());
}

// Right after the open no record has been read: the first skip in key order finds no entry to
// step from, as on a record that the index lacks, and reads no record.
TEST_F(IndexTest, ASkipBeforeAnyMovementStandsOnNoEntry) {
  // Built before the table is reopened below, since building it moves the data file and would
  // spoil the state under test.
  const std::string image = last_image();  // made by reading every record
  for (const int16_t report : {1, 0}) {
    // Reopening on each pass brings back the state in which no record has been read.
    ASSERT_EQ(data_file.open(fixture("test.dbf").c_str()), 0);
    Index index(data_file);
    ASSERT_EQ(open(index, image), 0);
    context.err_on_tag_entry = report;
    recorder.clear();
    EXPECT_EQ(data_file.skip(1), report != 0 ? err_tag_entry : res_no_entry);
    if (report != 0) {
      EXPECT_NE(recorder.last_text().find("Tag Entry Missing"), std::string::npos) << recorder.last_text();
      swap_error_code(&context, 0);
    } else {
      EXPECT_EQ(recorder.count(), 0u);
    }
    // The failed skip does no lasting harm: once any error is cleared, the index can still be
    // walked from its top.
    EXPECT_EQ(data_file.top(), 0);
  }
}

TEST_F(IndexTest, AHeaderWhoseLayoutChangedWhileOpenIsUnusable) {
  const std::string path = files.write("changing.ntx", last_image());
  Index index(data_file);
  ASSERT_EQ(index.open(path.c_str()), 0);
  ASSERT_EQ(data_file.top(), 0);
  std::string changed = last_image();
  test::put_u16(changed, 2, 9);    // a new version
  test::put_u16(changed, 14, 30);  // and a key size nobody checked
  // 30 + 8 = 38 keeps the item size rule, so the header is well formed and is refused because its
  // layout is no longer the one checked at opening.
  test::put_u16(changed, 12, 38);
  files.write("changing.ntx", changed);
  // Releases the lock, so that the next movement locks again, sees the new version and reads the
  // header afresh. Without this, the cached blocks would still serve.
  data_file.flush_indexes();
  EXPECT_EQ(data_file.top(), -1);
  EXPECT_EQ(context.error_code, err_reading_file);
  swap_error_code(&context, 0);
}

}  // namespace
}  // namespace vx
