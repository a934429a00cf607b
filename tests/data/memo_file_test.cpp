// Memo texts: the three memo file layouts, the fixture big.dbt, a table without its memo file,
// and damaged memo files, which get the engine's message with the memo file's name.
#include "engine/data/memo_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "tests/data/data_test_files.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/memo_writer.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

using test::MemoLayout;

// A table of one memo field per record, whose records name the memos' blocks (0: none).
std::string memo_table(const std::vector<uint32_t>& blocks, uint8_t version) {
  std::vector<test::DbfRecord> records;
  for (uint32_t block : blocks) records.push_back({{"x", test::memo_field_text(block)}});
  return test::dbf_image({{"NAME", 'C', 4, 0}, {"NOTES", 'M', 10, 0}}, records, version);
}

// The stored text of the table's last field (its memo field) in a record.
std::string notes_of(DataFile& data, int32_t record) {
  data.read_record(record);
  return std::string(data.field(data.field_count())->view());
}

struct LayoutCase {
  const char* label;
  MemoLayout layout;
  uint8_t version;
  const char* memo_name;  // as on disk: found without regard to case
  uint32_t block_size;
  MemoFormat format;
};

class MemoLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(MemoLayouts, EveryMemoReadsBackAsWritten) {
  const LayoutCase& c = GetParam();
  const std::vector<std::string> memos = {
      "Short one.", std::string(), "Line one\r\nline two\r\n", std::string(3000, 'b'),
      std::string(70000, 'w') + "end"};  // longer than a block and than one read
  const test::MemoImage image = test::memo_image(c.layout, memos, c.block_size);
  std::vector<uint32_t> blocks = image.blocks;
  blocks.insert(blocks.begin() + 1, 0);  // a record without a memo between them
  test::TempDir dir;
  const std::string table = dir.write("NOTES.DBF", memo_table(blocks, c.version));
  dir.write(c.memo_name, image.bytes);

  test::MessageRecorder messages;
  DbContext context;
  DataFile data(&context);
  ASSERT_EQ(data.open(table.c_str()), 0);
  MemoFile memo(&context);
  ASSERT_EQ(memo.open_for(data), 0) << messages.last_text();
  EXPECT_EQ(memo.format(), c.format);
  EXPECT_EQ(memo.block_size(), c.layout == MemoLayout::dbase3 ? 512u : c.block_size);

  size_t next_memo = 0;
  for (int32_t record = 1; record <= static_cast<int32_t>(blocks.size()); ++record) {
    const int64_t block = memo.block_of(notes_of(data, record));
    EXPECT_EQ(block, blocks[static_cast<size_t>(record - 1)]) << record;
    if (block == 0) continue;
    std::string text = "left over";
    ASSERT_EQ(memo.read(static_cast<uint32_t>(block), text), 0) << messages.last_text();
    EXPECT_EQ(text, memos[next_memo]) << record;
    MemoExtent extent;
    ASSERT_EQ(memo.locate(static_cast<uint32_t>(block), extent), 0);
    EXPECT_EQ(extent.length, memos[next_memo].size());
    ++next_memo;
  }
  EXPECT_EQ(messages.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MemoLayouts,
    testing::Values(LayoutCase{"dbase3", MemoLayout::dbase3, 0x83, "notes.dbt", 512, MemoFormat::dbase3},
                    LayoutCase{"dbase4", MemoLayout::dbase4, 0x8B, "Notes.DBT", 1024, MemoFormat::dbase4},
                    LayoutCase{"dbase4_small_blocks", MemoLayout::dbase4, 0x8B, "NOTES.DBT", 64,
                               MemoFormat::dbase4},
                    LayoutCase{"foxpro", MemoLayout::foxpro, 0xF5, "notes.fpt", 64, MemoFormat::foxpro},
                    LayoutCase{"foxpro_found_for_a_dbase_table", MemoLayout::foxpro, 0x83, "NOTES.FPT", 32,
                               MemoFormat::foxpro}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.label); });

TEST(MemoFixture, EverySeventhRecordOfBigHasItsNote) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data(&context);
  ASSERT_EQ(data.open(test::fixture_path("big.dbf").c_str()), 0);
  MemoFile memo(&context);
  ASSERT_EQ(memo.open_for(data), 0);
  EXPECT_EQ(memo.format(), MemoFormat::dbase3);
  const int32_t count = data.record_count();
  int32_t memos = 0;
  std::string text;
  for (int32_t record = 1; record <= count; ++record) {
    const int64_t block = memo.block_of(notes_of(data, record));
    ASSERT_EQ(block != 0, record % 7 == 0) << record;
    if (block == 0) continue;
    ASSERT_EQ(memo.read(static_cast<uint32_t>(block), text), 0);
    ASSERT_EQ(text, "Note for record " + std::to_string(record));
    ++memos;
  }
  EXPECT_EQ(memos, count / 7);
  EXPECT_EQ(messages.count(), 0u);
}

TEST(MemoFileOpen, NoMemoFileOrNoMemoFieldIsNoError) {
  test::MessageRecorder messages;
  test::TempDir dir;
  DbContext context;
  DataFile data(&context);
  MemoFile memo(&context);
  ASSERT_EQ(data.open(dir.write("LOST.DBF", memo_table({1}, 0x83)).c_str()), 0);
  EXPECT_EQ(memo.open_for(data), res_no_open);
  EXPECT_FALSE(memo.is_open());
  // A dBase IV table takes only a .DBT, a FoxPro table only an .FPT.
  ASSERT_EQ(data.open(dir.write("FOX.DBF", memo_table({1}, 0xF5)).c_str()), 0);
  dir.write("FOX.DBT", test::memo_image(MemoLayout::dbase3, {"x"}).bytes);
  EXPECT_EQ(memo.open_for(data), res_no_open);
  ASSERT_EQ(data.open(dir.write("PLAIN.DBF", test::dbf_image({{"NAME", 'C', 4, 0}}, {{{"x"}}})).c_str()), 0);
  dir.write("PLAIN.DBT", test::memo_image(MemoLayout::dbase3, {"x"}).bytes);
  EXPECT_EQ(memo.open_for(data), res_no_open);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(context.error_code, 0);
}

TEST(MemoBlockNumbers, AreReadFromTheFieldsText) {
  DbContext context;
  MemoFile memo(&context);
  const struct {
    const char* stored;
    int64_t block;
  } cases[] = {{"         7", 7},  {"          ", 0},  {"0000000000", 0},   {"7         ", 7},
               {"   1 2    ", -1}, {"      -3  ", -1}, {"99999999999", -1}, {"4294967295", 4294967295}};
  for (const auto& c : cases) EXPECT_EQ(memo.block_of(c.stored), c.block) << c.stored;
}

struct Damage {
  const char* label;
  MemoLayout layout;
  uint8_t version;
  uint32_t block_size;
  const char* memo_name;
  // Changes the image; the damage shows at the open (at_open) or at the read of memo 1.
  void (*damage)(test::MemoImage& image);
  bool at_open;
};

void put_le32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::vector<Damage> damages() {
  return {
      {"block_past_the_end", MemoLayout::dbase3, 0x83, 512, "D.DBT",
       [](test::MemoImage& image) { image.blocks[0] = 900; }, false},
      // The file ends inside a memo, before its end mark.
      {"dbase3_cut_inside_a_memo", MemoLayout::dbase3, 0x83, 512, "D.DBT",
       [](test::MemoImage& image) { image.bytes.resize(image.blocks[0] * 512 + 3); }, false},
      {"block_zero_is_the_header", MemoLayout::dbase4, 0x8B, 512, "D.DBT",
       [](test::MemoImage& image) { image.blocks[0] = 0; }, false},
      {"foxpro_block_inside_the_header", MemoLayout::foxpro, 0xF5, 64, "D.FPT",
       [](test::MemoImage& image) { image.blocks[0] = 7; }, false},
      {"dbase4_without_its_mark", MemoLayout::dbase4, 0x8B, 512, "D.DBT",
       [](test::MemoImage& image) { image.bytes[512] = 'N'; }, false},
      {"dbase4_length_below_its_header", MemoLayout::dbase4, 0x8B, 512, "D.DBT",
       [](test::MemoImage& image) { put_le32(image.bytes, 516, 3); }, false},
      {"dbase4_length_past_the_end", MemoLayout::dbase4, 0x8B, 512, "D.DBT",
       [](test::MemoImage& image) { put_le32(image.bytes, 516, 0x7FFFFFF0); }, false},
      {"foxpro_length_past_the_end", MemoLayout::foxpro, 0xF5, 64, "D.FPT",
       [](test::MemoImage& image) { image.bytes[516] = '\x7F'; }, false},
      {"foxpro_memo_header_cut", MemoLayout::foxpro, 0xF5, 64, "D.FPT",
       [](test::MemoImage& image) { image.bytes.resize(515); }, false},
      {"foxpro_block_size_zero", MemoLayout::foxpro, 0xF5, 64, "D.FPT",
       [](test::MemoImage& image) { image.bytes[7] = 0; }, true},
      {"dbase4_header_cut", MemoLayout::dbase4, 0x8B, 512, "D.DBT",
       [](test::MemoImage& image) { image.bytes.resize(12); }, true},
  };
}

class DamagedMemos : public testing::TestWithParam<Damage> {};

TEST_P(DamagedMemos, AreReportedWithTheMemoFilesNameAndNeverReadPastIt) {
  const Damage& c = GetParam();
  test::MemoImage image = test::memo_image(c.layout, {"First memo text", "second"}, c.block_size);
  c.damage(image);
  test::TempDir dir;
  const std::string table = dir.write("D.DBF", memo_table(image.blocks, c.version));
  dir.write(c.memo_name, image.bytes);

  test::MessageRecorder messages;
  DbContext context;
  DataFile data(&context);
  ASSERT_EQ(data.open(table.c_str()), 0);
  MemoFile memo(&context);
  const int16_t opened = memo.open_for(data);
  if (c.at_open) {
    EXPECT_EQ(opened, -1);
    EXPECT_FALSE(memo.is_open());
  } else {
    ASSERT_EQ(opened, 0) << messages.last_text();
    std::string text = "left over";
    EXPECT_EQ(memo.read(image.blocks[0], text), -1);
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(context.error_code, err_reading_file);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last_text().find("Reading File"), std::string::npos) << messages.last_text();
  EXPECT_NE(messages.last_text().find(c.memo_name), std::string::npos) << messages.last_text();
  if (c.at_open || uint64_t{image.blocks[1]} * c.block_size >= image.bytes.size()) return;
  // Once the error is cleared, the sound memo of the file reads as before.
  swap_error_code(&context, 0);
  std::string second;
  EXPECT_EQ(memo.read(image.blocks[1], second), 0);
  EXPECT_EQ(second, "second");
}

INSTANTIATE_TEST_SUITE_P(Memos, DamagedMemos, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace vx
