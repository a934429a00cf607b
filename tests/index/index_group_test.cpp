// Index group files: the indexes named in the group file next to a data file open with it, and
// are destroyed when it closes.
#include "engine/index/index_group.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

std::string fixture(const std::string& name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A group file naming the given files.
std::string group_image(const std::vector<std::string>& names) {
  std::string image(2, '\0');
  test::put_u16(image, 0, static_cast<uint16_t>(names.size()));
  for (const std::string& name : names) {
    std::string length(2, '\0');
    test::put_u16(length, 0, static_cast<uint16_t>(name.size()));
    image += length + name;
  }
  return image;
}

std::vector<std::string> index_names(const IndexedDataFile& data_file) {
  std::vector<std::string> names;
  for (DataIndex* index = data_file.indexes.first(); index != nullptr;
       index = data_file.indexes.next(index)) {
    names.emplace_back(static_cast<Index*>(index)->name().view());
  }
  return names;
}

class IndexGroupTest : public ::testing::Test {
 protected:
  IndexGroupTest() { context.lock_before_read = 0; }

  // A copy of test.dbf with the named fixture indexes, and a group file of these names.
  std::string table_with_group(const std::vector<std::string>& names, const std::string& group) {
    for (const char* index : {"tage.ntx", "tlast.ntx"}) {
      files.write(index, file_bytes(fixture(index)));
    }
    files.write("GROUPED.CGP", group.empty() ? group_image(names) : group);
    return files.write("grouped.dbf", file_bytes(fixture("test.dbf")));
  }

  test::MessageRecorder recorder;
  DbContext context;
  IndexedDataFile data_file{&context};
  test::TempDir files{"INDEX"};
};

TEST_F(IndexGroupTest, TheGroupOfTheTestTableOpensBothIndexesAndSelectsTheLast) {
  ASSERT_EQ(data_file.open(fixture("test.dbf").c_str()), 0) << recorder.last_text();
  EXPECT_EQ(index_names(data_file), (std::vector<std::string>{"TLAST", "TAGE"}));
  ASSERT_NE(data_file.selected_index(), nullptr);
  EXPECT_EQ(static_cast<Index*>(data_file.selected_index())->name().view(), "TAGE");
  EXPECT_TRUE(static_cast<Index*>(data_file.selected_index())->group_owned());
  ASSERT_NE(data_file.index_group, nullptr);
  EXPECT_EQ(data_file.index_group->count(), 2);
  ASSERT_EQ(data_file.top(), 0);
  EXPECT_EQ(data_file.record_number(), 1);  // the first record in age order
  ASSERT_EQ(data_file.skip(1), 0);
  EXPECT_EQ(data_file.record_number(), 24);
  EXPECT_EQ(recorder.count(), 0u);
  // Closing the data file destroys the indexes that the group made.
  EXPECT_EQ(data_file.close(), 0);
  EXPECT_TRUE(data_file.indexes.empty());
  EXPECT_EQ(data_file.index_group, nullptr);
}

TEST_F(IndexGroupTest, ATableWithoutAGroupFileOpensNoIndexAndReportsNothing) {
  ASSERT_EQ(data_file.open(fixture("big.dbf").c_str()), 0);
  EXPECT_TRUE(data_file.indexes.empty());
  EXPECT_EQ(data_file.index_group, nullptr);
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(context.err_on_open, 1);  // switched off for that one attempt only
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(IndexGroupTest, AutoOpenOffOpensNoGroup) {
  context.auto_open_index = 0;
  ASSERT_EQ(data_file.open(fixture("test.dbf").c_str()), 0);
  EXPECT_TRUE(data_file.indexes.empty());
}

TEST_F(IndexGroupTest, NamesAreFoundNextToTheGroupFileWhateverTheirCase) {
  const std::string table = table_with_group({"tlast.NTX", "TAGE"}, "");
  ASSERT_EQ(data_file.open(table.c_str()), 0) << recorder.last_text();
  EXPECT_EQ(index_names(data_file), (std::vector<std::string>{"TLAST", "TAGE"}));
  // A name with its own directory is taken as it stands.
  data_file.close();
  files.write("GROUPED.CGP", group_image({fixture("tname.ntx")}));
  ASSERT_EQ(data_file.open(table.c_str()), 0) << recorder.last_text();
  EXPECT_EQ(index_names(data_file), (std::vector<std::string>{"TNAME"}));
}

TEST_F(IndexGroupTest, AnIndexThatDoesNotOpenIsReportedAndLeftOut) {
  const std::string table = table_with_group({"MISSING.NTX", "TAGE.NTX"}, "");
  EXPECT_EQ(data_file.open(table.c_str()), 0);
  EXPECT_EQ(context.error_code, err_opening_file);
  ASSERT_EQ(recorder.count(), 1u);
  EXPECT_NE(recorder.last_text().find("MISSING.NTX"), std::string::npos);
  // The message says which group file names the index.
  EXPECT_NE(recorder.last_text().find("\nNamed in Group File:\n"), std::string::npos) << recorder.last_text();
  EXPECT_NE(recorder.last_text().find("grouped.cgp\n"), std::string::npos) << recorder.last_text();
  // The error stops the rest of the group, as every engine call while it is pending.
  EXPECT_TRUE(data_file.indexes.empty());
  swap_error_code(&context, 0);
  EXPECT_TRUE(data_file.is_open());
}

TEST_F(IndexGroupTest, AnEmptyGroupOpensNothing) {
  const std::string table = table_with_group({}, "");
  ASSERT_EQ(data_file.open(table.c_str()), 0);
  EXPECT_TRUE(data_file.indexes.empty());
  ASSERT_NE(data_file.index_group, nullptr);
  EXPECT_EQ(data_file.index_group->count(), 0);
}

// A group file that is cut short, or whose count or name length its length cannot hold, is a
// damaged group file, reported with its own name, whatever the count.
TEST_F(IndexGroupTest, ATruncatedGroupFileFailsTheOpenOfItsTable) {
  const std::string two = group_image({"TAGE.NTX", "TLAST.NTX"});
  const auto with_count = [&](uint16_t count) {
    std::string image = two;
    test::put_u16(image, 0, count);
    return image;
  };
  std::string long_name = group_image({"TAGE.NTX"});
  test::put_u16(long_name, 2, 65535);
  for (const std::string& group :
       {std::string("\x02"), group_image({"TAGE.NTX"}).substr(0, 6), two.substr(0, 14), with_count(3),
        with_count(32768), with_count(65535), long_name}) {
    const std::string table = table_with_group({}, group);
    recorder.clear();
    EXPECT_EQ(data_file.open(table.c_str()), -1);
    EXPECT_EQ(context.error_code, err_reading_file);
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_NE(recorder.last_text().find("Reading File\n"), std::string::npos) << recorder.last_text();
    EXPECT_NE(recorder.last_text().find("grouped.cgp"), std::string::npos) << recorder.last_text();
    EXPECT_FALSE(data_file.is_open());
    EXPECT_TRUE(data_file.indexes.empty());
    swap_error_code(&context, 0);
  }
}

TEST_F(IndexGroupTest, OpensAGroupFileByName) {
  context.auto_open_index = 0;
  ASSERT_EQ(data_file.open(fixture("test.dbf").c_str()), 0);
  IndexGroup* group = IndexGroup::create(data_file);
  ASSERT_NE(group, nullptr);
  table_with_group({"TLAST.NTX"}, "");
  const std::string group_name = files.path("grouped");
  const StrPtr name(group_name.c_str());
  EXPECT_EQ(group->open_group(&name), 0);
  EXPECT_EQ(index_names(data_file), (std::vector<std::string>{"TLAST"}));
  const std::string missing_name = files.path("nothing.cgp");
  const StrPtr missing(missing_name.c_str());
  EXPECT_EQ(group->open_group(&missing), res_no_open);
  EXPECT_EQ(context.error_code, 0);
  IndexGroup::destroy(group);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// read_group reads the names alone: the caller opens them itself, each a path next to the
// group file unless the name holds a directory of its own.
TEST_F(IndexGroupTest, ReadingTheGroupAloneGivesThePathsAndOpensNothing) {
  context.auto_open_index = 0;
  const std::string table = table_with_group({"tlast.ntx", "/elsewhere/TAGE.NTX", "sub/x.ntx"}, "");
  ASSERT_EQ(data_file.open(table.c_str()), 0) << recorder.last_text();
  IndexGroup* group = IndexGroup::create(data_file);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->read_group(nullptr), 0) << recorder.last_text();
  const std::string directory = table.substr(0, table.rfind('/') + 1);
  EXPECT_EQ(group->index_paths(),
            (std::vector<std::string>{directory + "tlast.ntx", "/elsewhere/TAGE.NTX", "sub/x.ntx"}));
  // The group file is named after the table; the file itself is found whatever its case.
  EXPECT_EQ(group->file_name(), directory + "grouped.cgp");
  EXPECT_TRUE(index_names(data_file).empty());
  IndexGroup::destroy(group);

  // No group file: res_no_open, and nothing reported.
  std::filesystem::remove(directory + "GROUPED.CGP");
  group = IndexGroup::create(data_file);
  EXPECT_EQ(group->read_group(nullptr), res_no_open);
  EXPECT_TRUE(group->index_paths().empty());
  IndexGroup::destroy(group);
  EXPECT_EQ(recorder.count(), 0u);
}

}  // namespace
}  // namespace vx
