// The test writer must lay tables out as real xBase programs do: rebuilt from their structure and
// values, the fixtures come out byte for byte.
#include "tests/support/dbf_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/data_file.h"
#include "tests/data/data_test_files.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The structure and records of a table, as the engine reads them.
void read_table(const std::string& path, std::vector<test::DbfField>& fields,
                std::vector<test::DbfRecord>& records) {
  DbContext context;
  DataFile data_file(&context, path.c_str());
  ASSERT_TRUE(data_file.is_open());
  for (int16_t i = 1; i <= data_file.field_count(); ++i) {
    const Field* f = data_file.field(i);
    fields.push_back({std::string(f->name.view()), static_cast<char>(f->type), f->width, f->decimals()});
  }
  for (int32_t n = 1; n <= data_file.record_count(); ++n) {
    ASSERT_EQ(data_file.read_record(n), 0);
    test::DbfRecord record;
    record.deleted = data_file.record.ptr()[0] == '*';
    for (int16_t i = 1; i <= data_file.field_count(); ++i)
      record.values.emplace_back(data_file.field(i)->view());
    records.push_back(std::move(record));
  }
}

TEST(DbfWriter, RebuildsTheFixturesByteForByte) {
  test::MessageRecorder messages;
  const struct {
    const char* file;
    uint8_t version;
    test::DbfDate date;
  } fixtures[] = {
      {"test.dbf", 3, {99, 10, 16}}, {"big.dbf", 131, {126, 12, 22}}, {"empty.dbf", 3, {126, 12, 22}}};
  for (const auto& fixture : fixtures) {
    const std::string path = test::fixture_path(fixture.file);
    std::vector<test::DbfField> fields;
    std::vector<test::DbfRecord> records;
    read_table(path, fields, records);
    EXPECT_EQ(test::dbf_image(fields, records, fixture.version, fixture.date), file_bytes(path))
        << fixture.file;
  }
}

TEST(DbfWriter, StreamWriterWritesTheSameImage) {
  const std::vector<test::DbfField> fields = {{"NAME", 'C', 6, 0}, {"AMOUNT", 'N', 7, 2}, {"DUE", 'D', 8, 0}};
  const std::vector<test::DbfRecord> records = {{{"Ann", "12.50", "19910315"}, false},
                                                {{"Bartholomew", "-3.00", ""}, true}};
  test::TempDir dir;
  const std::string path = dir.path("stream.dbf");
  test::DbfStreamWriter writer(path, fields);
  for (const auto& r : records) writer.add(r);
  ASSERT_TRUE(writer.finish());
  const std::string image = test::dbf_image(fields, records);
  EXPECT_EQ(file_bytes(path), image);
  // Values are laid into their width: text left, numbers right, cut when too long.
  EXPECT_EQ(image.substr(image.size() - 2 * 22 - 1, 22), " Ann     12.5019910315");
  EXPECT_EQ(image.substr(image.size() - 22 - 1, 22), "*Bartho  -3.00        ");
}

}  // namespace
}  // namespace vx
