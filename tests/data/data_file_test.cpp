#include "engine/data/data_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "tests/data/data_test_files.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

using test::DbfField;
using test::DbfRecord;

class FixtureTables : public testing::TestWithParam<test::FixtureTable> {};

TEST_P(FixtureTables, OpenWithTheirStructure) {
  const test::FixtureTable& expected = GetParam();
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context);
  ASSERT_EQ(data_file.open(test::fixture_path(expected.file).c_str()), 0) << messages.last_text();
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(data_file.version(), expected.version);
  EXPECT_EQ(data_file.header_length(), expected.header_length);
  EXPECT_EQ(data_file.record_length(), expected.record_length);
  EXPECT_EQ(data_file.record_count(), expected.record_count);
  EXPECT_EQ(data_file.record_number(), -1);
  ASSERT_EQ(data_file.field_count(), static_cast<int16_t>(expected.fields.size()));
  uint16_t offset = 1;
  for (size_t i = 0; i < expected.fields.size(); ++i) {
    const test::FixtureField& want = expected.fields[i];
    const Field* field = data_file.field(static_cast<int16_t>(i + 1));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->name.view(), want.name);
    EXPECT_EQ(field->type, want.type) << want.name;
    EXPECT_EQ(field->width, want.width) << want.name;
    EXPECT_EQ(field->decimals(), want.decimals) << want.name;
    EXPECT_EQ(field->offset, offset) << want.name;
    offset = static_cast<uint16_t>(offset + want.width);
  }
  // Just opened: the buffer is blank.
  EXPECT_EQ(data_file.record.view(), std::string(expected.record_length, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureTables,
    testing::Values(test::test_dbf_layout, test::big_dbf_layout, test::empty_dbf_layout),
    [](const testing::TestParamInfo<test::FixtureTable>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

struct ExpectedRecord {
  const char* file;
  int32_t number;
  char deletion_flag;
  std::vector<std::string> values;  // every field, as stored
};

class FixtureRecords : public testing::TestWithParam<ExpectedRecord> {};

TEST_P(FixtureRecords, ReadAsStored) {
  const ExpectedRecord& expected = GetParam();
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context, test::fixture_path(expected.file).c_str());
  ASSERT_EQ(data_file.read_record(expected.number), 0) << messages.last_text();
  EXPECT_EQ(data_file.record_number(), expected.number);
  EXPECT_EQ(data_file.record.ptr()[0], expected.deletion_flag);
  ASSERT_EQ(data_file.field_count(), static_cast<int16_t>(expected.values.size()));
  for (size_t i = 0; i < expected.values.size(); ++i) {
    EXPECT_EQ(data_file.field(static_cast<int16_t>(i + 1))->view(), expected.values[i]) << "field " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureRecords,
    testing::Values(
        ExpectedRecord{"test.dbf",
                       1,
                       ' ',
                       {"Homer               ", "Simpson             ", "32179 Maiden Lane             ",
                        "Springfield                   ", "IL", "20503-8202", "19920918", "T", " 6", "  5900",
                        "This is a test for record 1" + std::string(43, ' ')}},
        ExpectedRecord{"test.dbf",
                       500,
                       ' ',
                       {"Kenny               ", "Dysert              ", "12671 Pico Blvd               ",
                        "Santee                        ", "GA", "39439-5930", "19840409", "F", "73", " 99700",
                        "This is a test for record 500" + std::string(41, ' ')}},
        // Every 7th record has a memo: the field shows its block number text.
        ExpectedRecord{"big.dbf",
                       7,
                       ' ',
                       {"     7", "Schmidt, Bj\x94rn 5568           ", "Bergen              ", "    -2668.97",
                        "19870616", "F", "         1"}},
        // Every 50th has a blank date; code page 850 bytes stay as they are.
        ExpectedRecord{"big.dbf",
                       50,
                       ' ',
                       {"    50", "Nguyen, M\x81ller 7003           ", "Aachen              ", "     2364.48",
                        "        ", "F", "          "}},
        // Every 97th is marked deleted and still reads.
        ExpectedRecord{"big.dbf",
                       97,
                       '*',
                       {"    97", "Novak, Fatima 0222            ", "Bergen              ", "    -8412.92",
                        "20010304", "F", "          "}},
        ExpectedRecord{"big.dbf",
                       20000,
                       ' ',
                       {" 20000", "Kowalski, Erik 8760           ", "Aachen              ", "    -4210.47",
                        "        ", "F", "          "}}),
    [](const testing::TestParamInfo<ExpectedRecord>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.')) + "_" + std::to_string(info.param.number);
    });

TEST(FixtureRecords, NumbersAndDatesOfARecord) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context, test::fixture_path("big.dbf").c_str());
  ASSERT_EQ(data_file.read_record(1), 0);
  EXPECT_EQ(data_file.field(1)->long_value(), 1);
  EXPECT_DOUBLE_EQ(data_file.field(4)->double_value(), -8952.71);
  // 24 January 1981.
  EXPECT_EQ(data_file.field(5)->long_value(), 2444629);
  ASSERT_EQ(data_file.read_record(50), 0);
  EXPECT_EQ(data_file.field(5)->long_value(), 0);
}

// ---- refusals ----------------------------------------------------------------------------

const std::vector<DbfField> two_fields = {{"CODE", 'C', 8, 0}, {"QTY", 'N', 5, 0}};

std::string two_field_table() { return test::dbf_image(two_fields, {{{"A1", "3"}}, {{"B2", "12"}}}); }

struct Refusal {
  const char* name;
  std::string bytes;
  int16_t result;      // what open returns
  int16_t error_code;  // what the context holds afterwards
  const char* text;    // the error's text in the message
};

std::string with_u16(std::string image, size_t offset, uint16_t value) {
  test::put_u16(image, offset, value);
  return image;
}

std::vector<Refusal> refusals() {
  const std::string table = two_field_table();  // H = 98, R = 14
  std::string no_terminator = table;
  no_terminator[96] = 'X';  // header length 98: the slot at 64 + 32 is incomplete and not 13
  std::string one_byte_slot = with_u16(no_terminator, 8, 97);  // 33 + 32 x 2: slot 2 is one byte
  std::string long_field = test::dbf_image({{"WIDE", 'C', 65535, 0}}, {});
  return {
      {"header_length_32", with_u16(table, 8, 32), err_not_data_file, err_not_data_file,
       "File is not a Data File"},
      {"header_length_10", with_u16(table, 8, 10), err_not_data_file, err_not_data_file,
       "File is not a Data File"},
      {"no_terminator_and_incomplete_slot", no_terminator, err_not_data_file, err_not_data_file,
       "File is not a Data File"},
      {"one_byte_slot_without_terminator", one_byte_slot, err_not_data_file, err_not_data_file,
       "File is not a Data File"},
      {"record_length_differs", with_u16(table, 10, 15), err_not_data_file, err_not_data_file,
       "File is not a Data File\n"},
      {"record_length_0", with_u16(table, 10, 0), err_not_data_file, err_not_data_file,
       "File is not a Data File\n"},
      {"header_beyond_end_of_file", with_u16(table, 8, 4000), -1, err_reading_file,
       "File is shorter than its header\n"},
      {"shorter_than_a_header", table.substr(0, 20), -1, err_reading_file,
       "File is shorter than its header\n"},
      {"empty_file", std::string(), -1, err_reading_file, "File is shorter than its header\n"},
      {"record_longer_than_65532", long_field, -1, err_record_length, "Record Length is too Large"},
  };
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, LeaveTheFileClosedWithTheEnginesMessage) {
  const Refusal& refusal = GetParam();
  test::MessageRecorder messages;
  test::TempDir dir;
  const std::string path = dir.write("bad.dbf", refusal.bytes);
  DbContext context;
  IndexedDataFile data_file(&context);
  EXPECT_EQ(data_file.open(path.c_str()), refusal.result);
  EXPECT_EQ(context.error_code, refusal.error_code);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last_text().find(refusal.text), std::string::npos) << messages.last_text();
  EXPECT_NE(messages.last_text().find("bad.dbf"), std::string::npos) << messages.last_text();
  EXPECT_FALSE(data_file.is_open());
  EXPECT_TRUE(context.open_files.empty());
  swap_error_code(&context, 0);
  EXPECT_EQ(data_file.field_count(), 0);
  EXPECT_EQ(data_file.record_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Malformed, Refusals, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(DataFileOpen, MissingFileIsReportedOrQuietByTheSetting) {
  test::MessageRecorder messages;
  test::TempDir dir;
  DbContext context;
  DataFile data_file(&context);
  EXPECT_EQ(data_file.open(dir.path("nothing").c_str()), err_opening_file);
  EXPECT_NE(messages.last_text().find("Opening File\nFile Name:\n"), std::string::npos)
      << messages.last_text();
  EXPECT_NE(messages.last_text().find("nothing.dbf"), std::string::npos);
  swap_error_code(&context, 0);

  context.err_on_open = 0;
  messages.clear();
  EXPECT_EQ(data_file.open(dir.path("nothing").c_str()), res_no_open);
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_FALSE(data_file.is_open());
}

TEST(DataFileOpen, EmptyNameFailsWithTheOpenMessage) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context);
  EXPECT_EQ(data_file.open(""), err_opening_file);
  EXPECT_EQ(context.error_code, err_opening_file);
}

// ---- headers that open -------------------------------------------------------------------

TEST(DataFileOpen, RecordCountComesFromTheFileLength) {
  test::MessageRecorder messages;
  test::TempDir dir;
  std::vector<DbfRecord> five(5, DbfRecord{{"X", "1"}});
  std::string image = test::dbf_image(two_fields, five);
  test::put_u32(image, 4, 7);  // the header says 7
  image += "extra";            // part of a record, and the end mark before it, are no record
  DbContext context;
  DataFile data_file(&context, dir.write("five.dbf", image).c_str());
  EXPECT_EQ(data_file.record_count(), 5);
  EXPECT_EQ(messages.count(), 0u);
}

TEST(DataFileOpen, EmptyTableWithAPartialRecordHasNoRecord) {
  test::MessageRecorder messages;
  test::TempDir dir;
  DbContext context;
  DataFile data_file(&context, dir.write("partial.dbf", test::dbf_image(two_fields, {}) + "abc").c_str());
  EXPECT_EQ(data_file.record_count(), 0);
}

TEST(DataFileOpen, HeaderLengthsThatOpen) {
  // Terminator and a zero byte (as the fixtures), the terminator alone, and a descriptor area of
  // whole slots, which needs no terminator.
  for (const size_t cut : {0, 1, 2}) {
    test::MessageRecorder messages;
    test::TempDir dir;
    std::string image = test::dbf_image(two_fields, {{{"A1", "3"}}});
    image.erase(98 - cut, cut);
    test::put_u16(image, 8, static_cast<uint16_t>(98 - cut));
    DbContext context;
    DataFile data_file(&context, dir.write("h.dbf", image).c_str());
    ASSERT_EQ(data_file.field_count(), 2) << messages.last_text();
    EXPECT_EQ(data_file.header_length(), 98 - cut);
    EXPECT_EQ(data_file.record_count(), 1);
    ASSERT_EQ(data_file.read_record(1), 0);
    EXPECT_EQ(data_file.field(1)->view(), "A1      ");
    EXPECT_EQ(data_file.field(2)->view(), "    3");
  }
}

// Every version byte the dBase/FoxPro family writes opens in its dialect; any other is refused
// with a message naming the byte.
TEST(DataFileOpen, VersionByteNamesTheDialect) {
  const struct {
    uint8_t version;
    bool opens;
    TableDialect dialect;
  } cases[] = {
      {0x02, true, TableDialect::foxbase},  {0xFB, true, TableDialect::foxbase},
      {0x03, true, TableDialect::dbase3},   {0x83, true, TableDialect::dbase3},
      {0x04, true, TableDialect::dbase4},  // 32-byte descriptors: dBase IV
      {0x05, true, TableDialect::dbase4},   {0x43, true, TableDialect::dbase4},
      {0x7B, true, TableDialect::dbase4},   {0x8B, true, TableDialect::dbase4},
      {0x8E, true, TableDialect::dbase4},   {0xCB, true, TableDialect::dbase4},
      {0xF5, true, TableDialect::foxpro2},  {0x30, true, TableDialect::visual_foxpro},
      {0x31, true, TableDialect::visual_foxpro}, {0x32, true, TableDialect::visual_foxpro},
      {0x00, false, {}},                    {0x42, false, {}},
      {0x84, true, TableDialect::dbase4},  // Perl's XBase: a level-4 table with a .DBT
  };
  for (const auto& c : cases) {
    test::MessageRecorder messages;
    test::TempDir dir;
    DbContext context;
    DataFile data_file(&context, dir.write("v.dbf", test::dbf_image(two_fields, {}, c.version)).c_str());
    EXPECT_EQ(data_file.is_open(), c.opens) << int{c.version};
    if (c.opens) {
      EXPECT_EQ(data_file.version(), c.version);
      EXPECT_EQ(data_file.dialect(), c.dialect) << int{c.version};
    } else {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", c.version);
      EXPECT_EQ(context.error_code, err_not_data_file);
      EXPECT_NE(messages.last_text().find(std::string("version byte ") + byte), std::string::npos)
          << messages.last_text();
    }
  }
}

TEST(DataFileOpen, ReopeningClosesThePreviousFile) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context, test::fixture_path("test.dbf").c_str());
  ASSERT_EQ(context.open_files.first(), &data_file);
  EXPECT_EQ(data_file.alias.view(), "TEST");
  ASSERT_EQ(data_file.open(test::fixture_path("empty.dbf").c_str()), 0);
  EXPECT_EQ(context.open_files.first(), &data_file);
  EXPECT_EQ(context.open_files.last(), &data_file);
  EXPECT_EQ(data_file.alias.view(), "EMPTY");
  EXPECT_EQ(data_file.field_count(), 2);
  EXPECT_EQ(data_file.close(), 0);
  EXPECT_TRUE(context.open_files.empty());
  EXPECT_EQ(data_file.field_count(), 0);
  EXPECT_EQ(data_file.close(), 0);  // closing a closed file does nothing
}

TEST(DataFileOpen, ContextClosesWhatIsStillOpen) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context, test::fixture_path("test.dbf").c_str());
  IndexedDataFile other(&context, test::fixture_path("big.dbf").c_str());
  EXPECT_EQ(context.close_all(), 0);
  EXPECT_FALSE(data_file.is_open());
  EXPECT_FALSE(other.is_open());
  EXPECT_TRUE(context.open_files.empty());
  EXPECT_EQ(messages.count(), 0u);
}

// ---- finding fields and files ------------------------------------------------------------

TEST(DataFileFields, NamesMatchWithoutCaseAndTrailingBlanks) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context, test::fixture_path("test.dbf").c_str());
  const struct {
    const char* name;
    int16_t number;
  } cases[] = {{"LAST", 2},    {"last  ", 2}, {"Notes", 11},       {"hiredate", 7},
               {"  LAST", -1}, {"LA", -1},    {"LASTNAMEXYZ", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(data_file.field_number(StrPtr(c.name)), c.number) << c.name;
  EXPECT_EQ(data_file.field_by_name(StrPtr("city")), data_file.field(4));
  EXPECT_EQ(messages.count(), 0u);
}

TEST(DataFileFields, UnknownNameIsReportedOrQuietByTheSetting) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile data_file(&context, test::fixture_path("test.dbf").c_str());
  EXPECT_EQ(data_file.field_by_name(StrPtr("SURNAME")), nullptr);
  EXPECT_EQ(context.error_code, err_field_name);
  EXPECT_NE(messages.last_text().find("Unrecognized Field Name\nSURNAME\n"), std::string::npos);
  // While the error is pending every lookup refuses.
  EXPECT_EQ(data_file.field_count(), -1);
  EXPECT_EQ(data_file.field(1), nullptr);
  EXPECT_EQ(data_file.field_number(StrPtr("LAST")), -1);
  swap_error_code(&context, 0);

  context.err_on_field_name = 0;
  messages.clear();
  EXPECT_EQ(data_file.field_by_name(StrPtr("SURNAME")), nullptr);
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(messages.count(), 0u);
}

TEST(DataFileFields, FindDataFileByAlias) {
  test::MessageRecorder messages;
  DbContext context;
  DataFile people(&context, test::fixture_path("test.dbf").c_str());
  DataFile big(&context, test::fixture_path("big.dbf").c_str());
  EXPECT_EQ(DataFile::find_data_file(&context, StrPtr("test")), &people);
  EXPECT_EQ(DataFile::find_data_file(&context, StrPtr("BIG")), &big);
  EXPECT_EQ(DataFile::find_data_file(&context, StrPtr("EMPTY")), nullptr);
  big.close();
  EXPECT_EQ(DataFile::find_data_file(&context, StrPtr("BIG")), nullptr);
}

}  // namespace
}  // namespace vx
