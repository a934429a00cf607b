// Seeks through the filtered view on real indexes: the record reached after the filter has
// passed over rejected ones must still carry the key sought, by the key's type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/record_filter.h"
#include "engine/index/index.h"
#include "tests/support/message_recorder.h"
#include "tests/support/ntx_writer.h"

namespace vx {
namespace {

// Rejects the records in the set, accepts every other one.
struct Rejecting {
  IndexedDataFile* data_file;
  std::vector<int32_t> rejected;
  static int16_t predicate(void* arg) {
    const auto* self = static_cast<const Rejecting*>(arg);
    const int32_t record = self->data_file->record_number();
    return std::find(self->rejected.begin(), self->rejected.end(), record) != self->rejected.end()
               ? res_skip_record
               : res_keep_record;
  }
};

class SeekFilterTest : public ::testing::TestWithParam<const char*> {
 protected:
  SeekFilterTest() {
    context.auto_open_index = 0;
    context.lock_before_read = 0;
    data_file.open((std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf").c_str());
    filter.data_file = &data_file;
    filter.context = &context;
    filter.predicate = &Rejecting::predicate;
    filter.predicate_arg = &rejecting;
  }

  // The records of each key, in key order and then record order.
  std::map<std::string, std::vector<int32_t>> records_by_key(const std::string& expression) {
    std::map<std::string, std::vector<int32_t>> by_key;
    for (const auto& entry : test::ntx_entries(data_file, expression)) {
      by_key[entry.key].push_back(entry.record);
    }
    return by_key;
  }

  int16_t seek(const std::string& text) {
    return filter.seek(StrLen(text.data(), static_cast<uint16_t>(text.size())));
  }

  test::MessageRecorder recorder;
  DbContext context;
  IndexedDataFile data_file{&context};
  Rejecting rejecting{&data_file, {}};
  RecordFilter filter;
  Index index{data_file};
};

TEST_P(SeekFilterTest, TheRecordReachedMustStillCarryTheKey) {
  const std::string file = GetParam();
  ASSERT_EQ(index.open((std::string(VANTORIX_FIXTURES_DIR) + "/" + file).c_str()), 0);
  const std::string expression(index.expression().source().view());
  const auto by_key = records_by_key(expression);
  const auto shared =
      std::find_if(by_key.begin(), by_key.end(), [](const auto& k) { return k.second.size() >= 2; });
  const auto single = std::find_if(std::next(by_key.begin()), by_key.end(),
                                   [](const auto& k) { return k.second.size() == 1; });
  ASSERT_NE(shared, by_key.end());
  ASSERT_NE(single, by_key.end());

  // Nothing rejected: the first record of the key, an exact match.
  EXPECT_EQ(seek(shared->first), 0);
  EXPECT_EQ(data_file.record_number(), shared->second[0]);
  // The first one rejected: the next record of the same key still matches.
  rejecting.rejected = {shared->second[0]};
  EXPECT_EQ(seek(shared->first), 0);
  EXPECT_EQ(data_file.record_number(), shared->second[1]);
  // The only record of a key rejected: the filter lands on the next key, which does not match.
  rejecting.rejected = {single->second[0]};
  const auto next = std::next(single);
  EXPECT_EQ(seek(single->first), res_after);
  if (next != by_key.end()) {
    EXPECT_EQ(data_file.record_number(), next->second[0]);
  }
  EXPECT_EQ(context.error_code, 0);
}

// A character key, a numeric key (matched by value) and a date key.
INSTANTIATE_TEST_SUITE_P(KeyTypes, SeekFilterTest, ::testing::Values("tlast.ntx", "tage.ntx", "thired.ntx"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(SeekFilterTest, APrefixOfACharacterKeyMatchesWhileTheRecordStartsWithIt) {
  ASSERT_EQ(index.open((std::string(VANTORIX_FIXTURES_DIR) + "/tlast.ntx").c_str()), 0);
  const auto by_key = records_by_key("LAST");
  // The first letter of the first key: every record starting with it matches.
  const std::string prefix = by_key.begin()->first.substr(0, 1);
  EXPECT_EQ(seek(prefix), 0);
  EXPECT_EQ(data_file.record_number(), by_key.begin()->second[0]);
  // A text longer than the key never matches.
  EXPECT_NE(seek(by_key.begin()->first + "X"), 0);
}

// A numeric key is sought in key form, the text of a negative one mirrored: with a filter on,
// the record reached matches by that form too, so every key of the index is found alike with
// and without a filter.
TEST(SeekFilterNumericTest, EveryKeyIsFoundWithAndWithoutAFilter) {
  test::MessageRecorder recorder;
  DbContext context;
  context.auto_open_index = 0;
  context.lock_before_read = 0;
  IndexedDataFile data_file{&context};
  ASSERT_EQ(data_file.open((std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf").c_str()), 0);
  Index index{data_file};
  ASSERT_EQ(index.open((std::string(VANTORIX_FIXTURES_DIR) + "/bamount.ntx").c_str()), 0);
  Rejecting rejecting{&data_file, {}};
  RecordFilter filter;
  filter.data_file = &data_file;
  filter.context = &context;
  filter.predicate = &Rejecting::predicate;
  filter.predicate_arg = &rejecting;

  std::map<std::string, int32_t> first_record_of_key;
  for (const auto& entry : test::ntx_entries(data_file, "AMOUNT"))
    first_record_of_key.emplace(entry.key, entry.record);
  int negative_keys = 0;
  int differences = 0;
  for (const auto& [key, record] : first_record_of_key) {
    if (key[0] == ',') ++negative_keys;
    const StrLen text(key.data(), static_cast<uint16_t>(key.size()));
    const int16_t plain = data_file.seek(text);
    const int32_t plain_record = data_file.record_number();
    const int16_t filtered = filter.seek(text);
    if ((plain != 0 || filtered != 0 || plain_record != record || data_file.record_number() != record) &&
        ++differences <= 5) {
      ADD_FAILURE() << "key \"" << key << "\": plain seek " << plain << " on " << plain_record
                    << ", filtered seek " << filtered << " on " << data_file.record_number();
    }
  }
  EXPECT_GT(negative_keys, 0);
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(recorder.count(), 0u);
}

}  // namespace
}  // namespace vx
