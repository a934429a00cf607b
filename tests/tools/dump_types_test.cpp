// The value types beyond dBase III, and nulls, through every output format: a Visual FoxPro
// table with integer, currency, double, datetime and varchar columns and the hidden _NullFlags,
// a dBase 7 table with its 48-byte descriptors, and the empty numbers, dates and logicals that
// shapefile writers leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
  return b;
}

std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

std::string double_bytes(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return le64(bits);
}

constexpr uint32_t march_4_2021 = 2459278;  // its Julian day number
constexpr uint32_t at_13_45_30 = (13 * 3600 + 45 * 60 + 30) * 1000;

// COUNT I, PRICE Y (nullable), WEIGHT B, STAMP T, NOTE V 10 (nullable), _NullFlags: PRICE has
// bit 0, NOTE its length bit 1 and its null bit 2.
std::string visual_foxpro_table() {
  const std::vector<test::DbfField> fields = {{"COUNT", 'I', 4, 0},  {"PRICE", 'Y', 8, 4}, {"WEIGHT", 'B', 8, 2},
                                              {"STAMP", 'T', 8, 0},  {"NOTE", 'V', 10, 0},
                                              {"_NullFlags", '0', 1, 0}};
  std::string note = "abc";
  note.resize(9, '\0');
  note.push_back('\x03');
  const std::vector<test::DbfRecord> records = {
      {{le32(42), le64(123456789), double_bytes(2.5), le32(march_4_2021) + le32(at_13_45_30), note,
        std::string(1, '\x02')}},
      {{le32(static_cast<uint32_t>(-7)), le64(0), double_bytes(-0.125),
        le32(march_4_2021) + le32(at_13_45_30 + 250), std::string(10, ' '), std::string(1, '\x05')}},
      {{le32(0), le64(static_cast<uint64_t>(-5)), double_bytes(0), std::string(8, '\0'), "full text!",
        std::string(1, '\0')}},
  };
  std::string image = test::dbf_image(fields, records, 0x30, {}, false);
  auto flags = [&](int field, uint8_t value) { image[32 + 32 * static_cast<size_t>(field) + 18] = static_cast<char>(value); };
  flags(1, 0x02);
  flags(4, 0x02);
  flags(5, 0x05);  // system, binary
  return image;
}

TEST(DumpTypes, VisualFoxProValuesInEveryFormat) {
  ScratchDir dir("vfp-types");
  const std::string path = dir.write("c.dbf", visual_foxpro_table());
  DumpRun json = run_dump({"--format", "json", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"COUNT\":42,\"PRICE\":12345.6789,\"WEIGHT\":2.5,\"STAMP\":\"2021-03-04T13:45:30\",\"NOTE\":\"abc\"}\n"
            "{\"COUNT\":-7,\"PRICE\":null,\"WEIGHT\":-0.125,\"STAMP\":\"2021-03-04T13:45:30.250\",\"NOTE\":null}\n"
            "{\"COUNT\":0,\"PRICE\":-0.0005,\"WEIGHT\":0,\"STAMP\":null,\"NOTE\":\"full text!\"}\n");
  DumpRun csv = run_dump({"--format", "csv", path});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "COUNT,PRICE,WEIGHT,STAMP,NOTE\r\n"
            "42,12345.6789,2.5,2021-03-04T13:45:30,abc\r\n"
            "-7,,-0.125,2021-03-04T13:45:30.250,\r\n"
            "0,-0.0005,0,,full text!\r\n");
  DumpRun table = run_dump({"--format", "table", path});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_EQ(lines_of(table.out),
            (std::vector<std::string>{
                "      COUNT                  PRICE                    WEIGHT  STAMP              NOTE",
                "-----------  ---------------------  ------------------------  -----------------  ----------",
                "         42             12345.6789                       2.5  03/04/21 13:45:30  abc",
                "         -7                                           -0.125  03/04/21 13:45:30",
                "          0                -0.0005                         0                     full text!",
            }));
  // The hidden field is in no listing.
  DumpRun structure = run_dump({"-s", path});
  ASSERT_EQ(structure.exit_code, 0) << structure.err;
  EXPECT_EQ(structure.out.find("_NULLFLAGS"), std::string::npos) << structure.out;
  EXPECT_NE(structure.out.find("Visual FoxPro"), std::string::npos) << structure.out;
  // Sound, with its missing end-of-file mark a note of the totals line.
  DumpRun check = run_dump({"--check", path});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_NE(check.out.find("table, 1 missing end-of-file mark, 3 records: ok"), std::string::npos) << check.out;
}

TEST(DumpTypes, NullMeetsNoComparisonButNotEqual) {
  ScratchDir dir("vfp-where");
  const std::string path = dir.write("c.dbf", visual_foxpro_table());
  const struct {
    const char* where;
    const char* counts;
  } cases[] = {
      {"COUNT > 0", "42\r\n"},        {"COUNT < 0", "-7\r\n"},
      {"COUNT = 0", "0\r\n"},         {"PRICE > 0", "42\r\n"},
      {"PRICE <> 1", "42\r\n-7\r\n0\r\n"},  // null is unequal to every value
      {"PRICE < 100000", "42\r\n0\r\n"},   // but neither less nor greater
      {"NOTE = abc", "42\r\n"},
  };
  for (const auto& c : cases) {
    DumpRun run = run_dump({"--format", "csv", "--fields", "COUNT", "--where", c.where, path});
    ASSERT_EQ(run.exit_code, 0) << c.where << ": " << run.err;
    EXPECT_EQ(run.out, std::string("COUNT\r\n") + c.counts) << c.where;
  }
}

TEST(DumpTypes, ShapefileEmptiesAreNulls) {
  ScratchDir dir("shape-nulls");
  const std::vector<test::DbfField> fields = {
      {"AREA", 'N', 10, 2}, {"RATE", 'F', 8, 3}, {"SEEN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NAME", 'C', 4, 0}};
  const std::vector<test::DbfRecord> records = {
      {{"**********", "", "00000000", "?", std::string(4, '\0')}},
      {{"1.5", "1.E+3", "20230115", "T", "ab"}},
  };
  const std::string path = dir.write("s.dbf", test::dbf_image(fields, records));
  DumpRun json = run_dump({"--format", "json", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"AREA\":null,\"RATE\":null,\"SEEN\":null,\"OK\":null,\"NAME\":\"\"}\n"
            "{\"AREA\":1.5,\"RATE\":1E+3,\"SEEN\":\"2023-01-15\",\"OK\":true,\"NAME\":\"ab\"}\n");
  DumpRun csv = run_dump({"--format", "csv", path});
  EXPECT_EQ(csv.out, "AREA,RATE,SEEN,OK,NAME\r\n,,,,\r\n1.5,1.E+3,20230115,T,ab\r\n");
  // --check takes them as nulls, not faults.
  DumpRun check = run_dump({"--check", path});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// A dBase 7 table: a 68-byte header with the language driver's name, 48-byte descriptors with
// names of up to 32 characters, its integers and doubles in the forms whose bytes sort.
TEST(DumpTypes, DBase7DescriptorsAndIntegers) {
  std::string header(68, '\0');
  header[0] = 0x04;
  std::memcpy(&header[32], "DBWINUS0", 8);
  auto descriptor = [](const std::string& name, char type, uint8_t width, uint8_t decimals) {
    std::string d(48, '\0');
    std::memcpy(d.data(), name.data(), name.size());
    d[32] = type;
    d[33] = static_cast<char>(width);
    d[34] = static_cast<char>(decimals);
    return d;
  };
  std::string image = header + descriptor("A_LONG_FIELD_NAME_OF_DBASE_7", 'I', 4, 0) +
                      descriptor("RATIO", 'O', 8, 0) + descriptor("NAME", 'C', 5, 0) + "\r";
  const uint16_t header_length = static_cast<uint16_t>(image.size());
  test::put_u16(image, 8, header_length);
  test::put_u16(image, 10, 1 + 4 + 8 + 5);
  test::put_u32(image, 4, 2);
  auto flipped = [](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
    return std::string{static_cast<char>(u >> 24), static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 8 & 0xFF),
                       static_cast<char>(u & 0xFF)};
  };
  // Doubles big-endian, the sign bit flipped when positive, every bit when negative.
  auto sortable = [](double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = (bits >> 63) != 0 ? ~bits : bits ^ (uint64_t{1} << 63);
    std::string b(8, '\0');
    for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i) & 0xFF);
    return b;
  };
  for (const auto& [integer, number, text] : {std::tuple{1, 0.5, "one  "}, std::tuple{-300, -2.0, "two  "}}) {
    image += ' ';
    image += flipped(integer);
    image += sortable(number);
    image += text;
  }
  ScratchDir dir("dbase7");
  const std::string path = dir.write("d7.dbf", image);
  DumpRun csv = run_dump({"--format", "csv", path});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(csv.out, "A_LONG_FIELD_NAME_OF_DBASE_7,RATIO,NAME\r\n1,0.5,one\r\n-300,-2,two\r\n");
  DumpRun structure = run_dump({"-s", path});
  EXPECT_NE(structure.out.find("dBase 7"), std::string::npos) << structure.out;
  EXPECT_NE(structure.out.find("DBWINUS0"), std::string::npos) << structure.out;
}

TEST(DumpTypes, UnknownTypeOrWidthIsRefusedWithTheReason) {
  ScratchDir dir("refused");
  const struct {
    const char* what;
    std::vector<test::DbfField> fields;
    uint8_t version;
    const char* said;
  } cases[] = {
      {"a letter dBase III lacks", {{"AMOUNT", 'Y', 8, 4}}, 3,
       "field AMOUNT has type 'Y', which a dBase III table does not hold (C N F D L M)"},
      {"an integer of 8 bytes", {{"COUNT", 'I', 8, 0}}, 0x30, "field COUNT of type 'I' is 8 bytes wide (it takes 4)"},
      {"a letter no dialect has", {{"ODD", 'X', 3, 0}}, 0x30, "field ODD has type 'X'"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write("r.dbf", test::dbf_image(c.fields, {}, c.version));
    DumpRun run = run_dump({"--format", "csv", path});
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_NE(run.err.find("Unrecognized Field Type"), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
  }
}

}  // namespace
}  // namespace vx::dump_test
