#include "engine/data/field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/mem_pool.h"
#include "engine/data/data_file.h"
#include "tests/data/data_test_files.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

// One descriptor laid out by hand, so that its bytes can be anything a file may hold.
std::string descriptor(const std::string& name_bytes, char type, uint8_t width, uint8_t decimals) {
  std::string bytes(32, '\0');
  bytes.replace(0, std::min<size_t>(name_bytes.size(), 11), name_bytes.substr(0, 11));
  bytes[11] = type;
  bytes[16] = static_cast<char>(width);
  bytes[17] = static_cast<char>(decimals);
  return bytes;
}

// A table of the given descriptors with one record of the given characters (deletion flag first).
std::string table_of(const std::vector<std::string>& descriptors, const std::string& record) {
  std::string image(32, '\0');
  image[0] = 3;
  for (const std::string& d : descriptors) image += d;
  image += '\r';
  test::put_u16(image, 8, static_cast<uint16_t>(image.size()));
  test::put_u16(image, 10, static_cast<uint16_t>(record.size()));
  return image + record;
}

class FieldsOfATable : public testing::Test {
 protected:
  // Opens a table of these descriptors holding one record; the test fails when it does not open.
  DataFile& open(const std::vector<std::string>& descriptors, const std::string& record) {
    path_ = dir_.write("t.dbf", table_of(descriptors, record));
    EXPECT_EQ(data_file_.open(path_.c_str()), 0) << messages_.last_text();
    EXPECT_EQ(data_file_.read_record(1), 0) << messages_.last_text();
    return data_file_;
  }

  test::MessageRecorder messages_;
  test::TempDir dir_;
  std::string path_;
  DbContext context_;
  DataFile data_file_{&context_};
};

TEST_F(FieldsOfATable, DescriptorsGiveNameTypeWidthAndDecimals) {
  const struct {
    std::string descriptor;
    const char* name;
    char type;
    uint16_t width;
    int16_t decimals;
  } cases[] = {
      {descriptor("abc", 'C', 3, 0), "ABC", 'C', 3, 0},                 // names are upper-cased
      {descriptor("ABCDEFGHIJK", 'C', 2, 0), "ABCDEFGHIJ", 'C', 2, 0},  // 11 bytes: the first 10
      {descriptor("LONGTEXT", 'C', 44, 1), "LONGTEXT", 'C', 300, 0},    // high byte of a C width
      {descriptor("PRICE", 'N', 10, 2), "PRICE", 'N', 10, 2},
      {descriptor("RATE", 'F', 8, 3), "RATE", 'F', 8, 3},
      {descriptor("DONE", 'l', 1, 0), "DONE", 'L', 1, 0},  // the type letter is upper-cased
  };
  std::vector<std::string> descriptors;
  std::string record = " ";
  for (const auto& c : cases) {
    descriptors.push_back(c.descriptor);
    record += std::string(c.width, 'x');
  }
  DataFile& data_file = open(descriptors, record);
  ASSERT_EQ(data_file.field_count(), static_cast<int16_t>(std::size(cases)));
  uint16_t offset = 1;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Field* field = data_file.field(static_cast<int16_t>(i + 1));
    EXPECT_EQ(field->name.view(), cases[i].name);
    EXPECT_EQ(field->type, cases[i].type) << cases[i].name;
    EXPECT_EQ(field->width, cases[i].width) << cases[i].name;
    EXPECT_EQ(field->len(), cases[i].width) << cases[i].name;
    EXPECT_EQ(field->decimals(), cases[i].decimals) << cases[i].name;
    EXPECT_EQ(field->offset, offset) << cases[i].name;
    offset = static_cast<uint16_t>(offset + cases[i].width);
  }
}

TEST_F(FieldsOfATable, ClassFollowsTheTypeLetter) {
  DataFile& data_file =
      open({descriptor("C", 'C', 1, 0), descriptor("N", 'N', 1, 0), descriptor("F", 'F', 1, 0),
            descriptor("D", 'D', 8, 0), descriptor("L", 'L', 1, 0), descriptor("M", 'M', 1, 0)},
           " abc19910315de");
  EXPECT_NE(dynamic_cast<CharField*>(data_file.field(1)), nullptr);
  EXPECT_NE(dynamic_cast<NumField*>(data_file.field(2)), nullptr);
  EXPECT_NE(dynamic_cast<NumField*>(data_file.field(3)), nullptr);
  EXPECT_NE(dynamic_cast<DateField*>(data_file.field(4)), nullptr);
  EXPECT_NE(dynamic_cast<CharField*>(data_file.field(5)), nullptr);
  EXPECT_NE(dynamic_cast<CharField*>(data_file.field(6)), nullptr);
}

TEST_F(FieldsOfATable, ValuesReadFromTheRecord) {
  DataFile& data_file =
      open({descriptor("NAME", 'C', 6, 0), descriptor("PRICE", 'N', 10, 2), descriptor("DUE", 'D', 8, 0),
            descriptor("PAID", 'L', 1, 0), descriptor("QTY", 'N', 4, 0)},
           " Smith      12.5019910315T  42");
  EXPECT_EQ(data_file.field(1)->view(), "Smith ");
  EXPECT_DOUBLE_EQ(data_file.field(2)->double_value(), 12.5);
  EXPECT_EQ(data_file.field(3)->view(), "19910315");
  EXPECT_EQ(data_file.field(3)->long_value(), 2448331);  // the day number of 15 March 1991
  EXPECT_TRUE(data_file.field(4)->is_true());
  EXPECT_EQ(data_file.field(5)->long_value(), 42);
  // A field is a view: nothing is copied, the characters are the record's.
  EXPECT_EQ(data_file.field(1)->ptr(), data_file.record.ptr() + 1);
}

TEST_F(FieldsOfATable, DateFieldShowsEightCharactersWhateverItsWidth) {
  DataFile& data_file = open({descriptor("DUE", 'D', 10, 0), descriptor("NEXT", 'C', 2, 0)}, " 19910315xxAB");
  const Field* due = data_file.field(1);
  EXPECT_EQ(due->width, 10);
  EXPECT_EQ(due->len(), 8u);
  EXPECT_EQ(due->view(), "19910315");
  EXPECT_EQ(data_file.field(2)->offset, 11);
  EXPECT_EQ(data_file.field(2)->view(), "AB");
}

TEST_F(FieldsOfATable, DateFieldNarrowerThanEightIsBlank) {
  // Its own bytes are no date, and the bytes after them (the next field's, or past the end of
  // the record) are never read as part of it.
  for (const bool last : {false, true}) {
    DataFile& data_file =
        last ? open({descriptor("CODE", 'C', 2, 0), descriptor("DUE", 'D', 6, 0)}, " AB199103")
             : open({descriptor("DUE", 'D', 6, 0), descriptor("CODE", 'C', 2, 0)}, " 19910315");
    const Field* due = data_file.field(last ? 2 : 1);
    EXPECT_EQ(due->len(), 8u);
    EXPECT_EQ(due->view(), "        ");
    EXPECT_EQ(stored_date(*due).view(), "        ");
    EXPECT_EQ(due->long_value(), 0);
    EXPECT_EQ(data_file.field(last ? 1 : 2)->view(), last ? "AB" : "15");
  }
}

TEST_F(FieldsOfATable, RecordLongerThan65532IsRefusedAtTheFieldThatPassesIt) {
  test::TempDir dir;
  // 1 + 65000 + 532 = 65533: the second field passes the limit.
  const std::string path = dir.write(
      "wide.dbf", test::dbf_image({{"A", 'C', 65000, 0}, {"B", 'C', 532, 0}, {"C", 'C', 1, 0}}, {}));
  EXPECT_EQ(data_file_.open(path.c_str()), -1);
  EXPECT_EQ(context_.error_code, err_record_length);
  ASSERT_EQ(messages_.count(), 1u);
  EXPECT_NE(messages_.last_text().find("Record Length is too Large\n"), std::string::npos);
  EXPECT_NE(messages_.last_text().find("wide.dbf"), std::string::npos);
  swap_error_code(&context_, 0);

  // Exactly 65532 is accepted.
  const std::string fits =
      dir.write("fits.dbf", test::dbf_image({{"A", 'C', 65000, 0}, {"B", 'C', 531, 0}}, {}));
  EXPECT_EQ(data_file_.open(fits.c_str()), 0) << messages_.last_text();
  EXPECT_EQ(data_file_.record_length(), 65532);
}

TEST(FieldPools, CharacterAndNumericFieldsShareOnePool) {
  test::MessageRecorder messages;
  DbContext context;
  {
    DataFile data_file(&context, test::fixture_path("test.dbf").c_str());
    ASSERT_TRUE(data_file.is_open());
    MemPool* character = context.pool_slots[pool_slot_char_field];
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(context.pool_slots[pool_slot_num_field], character);
    EXPECT_EQ(character->initial_count, 40);
    EXPECT_EQ(character->growth_count, 40);
    EXPECT_EQ(character->references, 2);
    MemPool* date = context.pool_slots[pool_slot_date_field];
    ASSERT_NE(date, nullptr);
    EXPECT_NE(date, character);
    EXPECT_EQ(date->unit_size, sizeof(DateField));
  }
  // Fields went back to their pools with the close: a reopen reuses them.
  DataFile again(&context, test::fixture_path("big.dbf").c_str());
  EXPECT_EQ(again.field_count(), 7);
}

TEST(FieldPools, ManyFieldsGrowThePool) {
  test::MessageRecorder messages;
  test::TempDir dir;
  std::vector<test::DbfField> fields;
  for (int i = 0; i < 100; ++i) fields.push_back({std::string("F").append(std::to_string(i)), 'C', 1, 0});
  DbContext context;
  DataFile data_file(&context, dir.write("many.dbf", test::dbf_image(fields, {{{"x"}}})).c_str());
  ASSERT_EQ(data_file.field_count(), 100) << messages.last_text();
  EXPECT_EQ(data_file.field(100)->name.view(), "F99");
  EXPECT_EQ(data_file.field(100)->offset, 100);
}

}  // namespace
}  // namespace vx
