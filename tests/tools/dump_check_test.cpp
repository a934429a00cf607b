// --check: every fixture table with its indexes checks sound; each kind of damage, made by the
// test writers in a small table and its index, gives exactly the findings of its kinds, and a
// dump in key order over it is whole or reported; the JSON form and the exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/little_endian.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

using test::DbfField;
using test::DbfRecord;
using test::put_u16;
using test::put_u32;

struct SoundFixture {
  std::vector<std::string> args;
};

class SoundFixtureTest : public ::testing::TestWithParam<SoundFixture> {};

TEST_P(SoundFixtureTest, ChecksSoundAndExitsZero) {
  std::vector<std::string> args{"--check"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  DumpRun run = run_dump(args);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  ASSERT_FALSE(lines_of(run.out).empty());
  EXPECT_EQ(lines_of(run.out).back().rfind("ok: ", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SoundFixtureTest,
    ::testing::Values(SoundFixture{{"test.dbf", "-i", "tname", "-i", "tage", "-i", "tsalary", "-i", "thired",
                                    "-i", "tstate"}},
                      SoundFixture{{"big.dbf", "-i", "bname", "-i", "bamount", "-i", "bdue", "-i", "bcity"}},
                      SoundFixture{{"empty.dbf", "-i", "ecode"}},
                      SoundFixture{{"tprice.dbf", "-i", "tprstr", "-i", "tpr0", "-i", "tpr3"}}));

TEST(CheckGroupTest, ChecksTheIndexesTheGroupFileNames) {
  DumpRun run = run_dump({"--check", "test.dbf"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find("tlast.ntx: index, 500 entries"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("tage.ntx: index, 500 entries"), std::string::npos) << run.out;
  EXPECT_EQ(lines_of(run.out).back(), "ok: 3 files, no faults");
}

// ---- damaged files

const std::vector<DbfField> fields{
    {"NAME", 'C', 4}, {"QTY", 'N', 5}, {"DUE", 'D', 8}, {"PAID", 'L', 1}, {"NOTE", 'M', 10}};
constexpr int record_count = 30;
constexpr uint8_t version_with_memo = 0x83;

struct Files {
  std::string table;
  std::string index;
  std::string memo;  // empty: no memo file
};

std::string name_of(int record) {
  char text[8];
  std::snprintf(text, sizeof text, "N%03d", record);
  return text;
}

std::vector<DbfRecord> sound_records() {
  std::vector<DbfRecord> records;
  for (int n = 1; n <= record_count; ++n)
    records.push_back(
        {{name_of(n), std::to_string(n * 7), "20240115", n % 2 ? "T" : "F", n == 1 ? "1" : ""}});
  return records;
}

std::vector<test::NtxEntry> sound_entries() {
  std::vector<test::NtxEntry> entries;
  for (int n = 1; n <= record_count; ++n) entries.push_back({name_of(n), n});
  return entries;
}

// A narrow tree (two keys a block) of depth 4 over 30 records.
test::NtxLayout narrow_layout() {
  test::NtxLayout layout;
  layout.expression = "NAME";
  layout.key_size = 4;
  layout.max_items = 4;
  layout.fill = 2;
  return layout;
}

Files sound_files() {
  Files files;
  files.table = test::dbf_image(fields, sound_records(), version_with_memo);
  files.index = test::ntx_image(narrow_layout(), sound_entries());
  files.memo = std::string(512, '\0') + "a note" + std::string(1, '\x1a') + std::string(505, '\0');
  put_u32(files.memo, 0, 2);  // the next free block
  return files;
}

size_t record_offset(int record) {
  return static_cast<size_t>(test::dbf_header_length(static_cast<int>(fields.size())) +
                             (record - 1) * test::dbf_record_length(fields));
}
size_t field_offset(int record, int field) {
  size_t offset = record_offset(record) + 1;
  for (int i = 0; i < field; ++i) offset += static_cast<size_t>(fields[static_cast<size_t>(i)].width);
  return offset;
}

// Index navigation on the image: blocks by file offset, items by slot.
uint32_t root_of(const std::string& index) {
  return read_u32_le(reinterpret_cast<const uint8_t*>(&index[4]));
}
size_t item_at(const std::string& index, uint32_t block, int item) {
  return block +
         read_u16_le(reinterpret_cast<const uint8_t*>(&index[block + 2 + 2 * static_cast<size_t>(item)]));
}
uint32_t child_of(const std::string& index, uint32_t block, int item) {
  return read_u32_le(reinterpret_cast<const uint8_t*>(&index[item_at(index, block, item)]));
}
uint32_t first_leaf(const std::string& index) {
  uint32_t block = root_of(index);
  while (child_of(index, block, 0) != 0) block = child_of(index, block, 0);
  return block;
}

struct DamageCase {
  const char* label;
  std::function<void(Files&)> damage;
  std::set<std::string> kinds;
};

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

std::set<std::string> kinds_in(const std::string& json) {
  std::set<std::string> kinds;
  const std::string member = "\"kind\":\"";
  for (size_t at = json.find(member); at != std::string::npos; at = json.find(member, at)) {
    at += member.size();
    kinds.insert(json.substr(at, json.find('"', at) - at));
  }
  return kinds;
}

TEST_P(DamageTest, GivesExactlyItsFindings) {
  Files files = sound_files();
  GetParam().damage(files);
  const std::string table = scratch_path(std::string(GetParam().label) + ".dbf");
  const std::string index = scratch_path(std::string(GetParam().label) + ".ntx");
  const std::string memo = scratch_path(std::string(GetParam().label) + ".dbt");
  ASSERT_TRUE(test::write_bytes(table, files.table));
  ASSERT_TRUE(test::write_bytes(index, files.index));
  if (!files.memo.empty()) {
    ASSERT_TRUE(test::write_bytes(memo, files.memo));
  }

  DumpRun json = run_dump({"--check", "--format", "json", "--no-group", table, "-i", index});
  DumpRun text = run_dump({"--check", "--no-group", table, "-i", index});
  std::remove(table.c_str());
  std::remove(index.c_str());
  std::remove(memo.c_str());

  EXPECT_EQ(kinds_in(json.out), GetParam().kinds) << json.out;
  EXPECT_EQ(json.exit_code, GetParam().kinds.empty() ? 0 : 1);
  EXPECT_EQ(text.exit_code, json.exit_code);
  EXPECT_EQ(lines_of(text.out).back().rfind(GetParam().kinds.empty() ? "ok: " : "FAULTY: ", 0), 0u)
      << text.out;
}

const DamageCase damage_cases[] = {
    {"sound", [](Files&) {}, {}},
    // The table.
    {"version", [](Files& f) { f.table[0] = 7; }, {"version"}},
    {"header_past_end", [](Files& f) { put_u16(f.table, 8, 60000); }, {"header_length"}},
    {"no_terminator", [](Files& f) { f.table[32 + 32 * fields.size()] = 'X'; }, {"terminator"}},
    {"record_length", [](Files& f) { put_u16(f.table, 10, 40); }, {"record_length"}},
    {"count_too_high", [](Files& f) { put_u32(f.table, 4, record_count + 5); }, {"record_count"}},
    {"cut_short",
     [](Files& f) { f.table.resize(f.table.size() - 5); },
     {"record_count", "end_of_file", "record_range"}},
    // Without the mark every reader still reads the table: a note, not a fault.
    {"no_end_mark", [](Files& f) { f.table.pop_back(); }, {}},
    {"bytes_after_end_mark", [](Files& f) { f.table += "xyz"; }, {"end_of_file"}},
    {"deletion_flag", [](Files& f) { f.table[record_offset(3)] = '#'; }, {"deletion_flag"}},
    {"number", [](Files& f) { f.table[field_offset(4, 1) + 3] = 'x'; }, {"numeric_value"}},
    {"date", [](Files& f) { f.table.replace(field_offset(5, 2), 8, "20230230"); }, {"date_value"}},
    // How shapefile writers leave a number or a date empty: nulls, not faults.
    {"number_of_asterisks",
     [](Files& f) { f.table.replace(field_offset(4, 1), static_cast<size_t>(fields[1].width), std::string(static_cast<size_t>(fields[1].width), '*')); },
     {}},
    {"date_of_zeros", [](Files& f) { f.table.replace(field_offset(5, 2), 8, "00000000"); }, {}},
    {"date_with_a_blank",
     [](Files& f) { f.table.replace(field_offset(5, 2), 8, "2024 115"); },
     {"date_value"}},
    {"logical", [](Files& f) { f.table[field_offset(6, 3)] = 'X'; }, {"logical_value"}},
    {"field_type", [](Files& f) { f.table[32 + 32 * 3 + 11] = 'Q'; }, {"field_type"}},
    {"decimals_without_room", [](Files& f) { f.table[32 + 32 * 1 + 17] = 5; }, {"field_type"}},
    {"field_without_name", [](Files& f) { f.table.replace(32 + 32 * 3, 11, 11, '\0'); }, {"field_name"}},
    {"field_name_twice",
     [](Files& f) { f.table.replace(32 + 32 * 3, 4, std::string("due\0", 4)); },
     {"field_name"}},
    {"control_byte_in_name", [](Files& f) { f.table[32 + 32 * 3 + 1] = '\x1b'; }, {"field_name"}},
    {"memo_block_outside",
     [](Files& f) { f.table.replace(field_offset(2, 4), 10, "        99"); },
     {"memo_block"}},
    {"memo_file_missing", [](Files& f) { f.memo.clear(); }, {"memo_file"}},
    // The index.
    {"signature", [](Files& f) { put_u16(f.index, 0, 7); }, {"index_header", "engine"}},
    {"key_size", [](Files& f) { put_u16(f.index, 14, 0); }, {"index_header", "engine"}},
    {"root_outside", [](Files& f) { put_u32(f.index, 4, 1 << 30); }, {"index_header"}},
    {"keys_out_of_order",
     [](Files& f) {
       // Two items of the first leaf trade slots: each key still belongs to its record.
       const uint32_t leaf = first_leaf(f.index);
       std::swap(f.index[leaf + 2], f.index[leaf + 4]);
       std::swap(f.index[leaf + 3], f.index[leaf + 5]);
     },
     {"key_order"}},
    {"record_outside",
     [](Files& f) { put_u32(f.index, item_at(f.index, first_leaf(f.index), 0) + 4, 999); },
     {"record_range", "missing_record"}},
    {"record_twice",
     [](Files& f) {
       const uint32_t leaf = first_leaf(f.index);
       put_u32(f.index, item_at(f.index, leaf, 1) + 4,
               read_u32_le(reinterpret_cast<const uint8_t*>(&f.index[item_at(f.index, leaf, 0) + 4])));
     },
     {"duplicate_record", "missing_record", "key_mismatch"}},
    {"wrong_key",
     [](Files& f) {
       std::vector<test::NtxEntry> entries = sound_entries();
       entries[9].key = "N01 ";  // sorts where N010 would, but is not its record's key
       f.index = test::ntx_image(narrow_layout(), entries);
     },
     {"key_mismatch"}},
    {"entry_missing",
     [](Files& f) {
       std::vector<test::NtxEntry> entries = sound_entries();
       entries.erase(entries.begin() + 12);
       f.index = test::ntx_image(narrow_layout(), entries);
     },
     {"missing_record"}},
    {"no_entries", [](Files& f) { f.index = test::ntx_image(narrow_layout(), {}); }, {"missing_record"}},
    {"shared_block",
     [](Files& f) {
       const uint32_t root = root_of(f.index);
       put_u32(f.index, item_at(f.index, root, 1), child_of(f.index, root, 0));
     },
     {"shared_block", "missing_record"}},
    {"cycle",
     [](Files& f) {
       const uint32_t root = root_of(f.index);
       const uint32_t below = child_of(f.index, root, 0);
       put_u32(f.index, item_at(f.index, below, 0), root);
     },
     {"shared_block", "missing_record"}},
    {"leaf_depth",
     [](Files& f) {
       const uint32_t root = root_of(f.index);
       put_u32(f.index, item_at(f.index, root, 0), first_leaf(f.index));
     },
     {"leaf_depth", "missing_record"}},
    {"empty_leaf",
     [](Files& f) { put_u16(f.index, first_leaf(f.index), 0); },
     {"empty_block", "missing_record"}},
    {"unusable_block",
     [](Files& f) { put_u16(f.index, first_leaf(f.index), 600); },
     {"block", "missing_record"}},
};

// The same damage met by a dump in key order, both ways: the whole order with every record once
// (the sound order is the record order), or a message and exit 1, never a shorter or repeated
// walk without a word.
TEST_P(DamageTest, AWalkInKeyOrderIsWholeOrReported) {
  Files files = sound_files();
  GetParam().damage(files);
  ScratchDir dir(std::string("walk_") + GetParam().label);
  const std::string table = dir.write("t.dbf", files.table);
  const std::string index = dir.write("t.ntx", files.index);
  if (!files.memo.empty()) dir.write("t.dbt", files.memo);
  std::vector<std::string> sound_order;
  for (int n = 1; n <= record_count; ++n) sound_order.push_back(std::to_string(n));
  // On several threads the workers read the records of the walk; on one, the engine does.
  for (const std::string threads : {"1", "4"}) {
    for (const bool reverse : {false, true}) {
      std::vector<std::string> args = {"--no-group", "-i",  index,       "--recno", "-f", "NAME",
                                       "--format",   "tsv", "--threads", threads,   table};
      if (reverse) args.push_back("-r");
      DumpRun run = run_dump(args);
      const std::string walk = (reverse ? "reverse walk on " : "walk on ") + threads + " threads";
      if (!run.err.empty()) {
        EXPECT_EQ(run.exit_code, 1) << walk << ": " << run.err;
        continue;
      }
      ASSERT_EQ(run.exit_code, 0) << walk;
      std::vector<std::string> records = record_numbers(run);
      if (reverse) std::reverse(records.begin(), records.end());
      EXPECT_EQ(records, sound_order) << walk << " without a message";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageTest, ::testing::ValuesIn(damage_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// An index the engine refuses to open against the table is faulty itself: the refusal is the
// index's finding, and the table, which is sound, stays ok.
TEST(CheckRefusedIndexTest, TheRefusalIsTheIndexsFindingNotTheTables) {
  const struct {
    const char* label;
    std::function<void(std::string&)> damage;
    const char* message;
  } cases[] = {
      {"expression", [](std::string& index) { std::memcpy(&index[22], "UPPER(\0", 7); },
       "Right Bracket Missing"},
      {"key_size",
       [](std::string& index) {
         put_u16(index, 12,
                 static_cast<uint16_t>(read_u16_le(reinterpret_cast<const uint8_t*>(&index[12])) + 1));
         put_u16(index, 14,
                 static_cast<uint16_t>(read_u16_le(reinterpret_cast<const uint8_t*>(&index[14])) + 1));
       },
       "Not a Correct Index File"},
  };
  for (const auto& c : cases) {
    Files files = sound_files();
    c.damage(files.index);
    ScratchDir dir(std::string("refused_") + c.label);
    const std::string table = dir.write("REFUSED.DBF", files.table);
    dir.write("REFUSED.DBT", files.memo);
    const std::string index = dir.write("REFUSED.NTX", files.index);
    const DumpRun run = run_dump({"--check", "--no-group", table, "-i", index});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_NE(lines[0].find("table, 30 records: ok"), std::string::npos) << run.out;
    EXPECT_EQ(lines[1].rfind(index + ": ", 0), 0u) << run.out;
    EXPECT_NE(lines[1].find(c.message), std::string::npos) << run.out;
    EXPECT_NE(lines[2].find(": 1 findings"), std::string::npos) << run.out;
  }
}

// An index the group file names that is there but no usable file (empty, a directory) is that
// index's finding alone, named in the group or given with -i as well: the table stays ok and
// only the index is counted faulty. A name that leads to no file, or to the table's own memo
// file, is the group file's fault, a finding of the table.
TEST(CheckGroupTest, AnUnusableIndexOfTheGroupIsTheIndexsFindingAlone) {
  const struct {
    const char* label;
    std::function<void(const std::string& tlast)> spoil;
    bool also_named;
  } cases[] = {
      {"empty", [](const std::string& tlast) { ASSERT_TRUE(test::write_bytes(tlast, "")); }, false},
      {"empty_also_named", [](const std::string& tlast) { ASSERT_TRUE(test::write_bytes(tlast, "")); }, true},
      {"directory",
       [](const std::string& tlast) {
         std::remove(tlast.c_str());
         ASSERT_EQ(::mkdir(tlast.c_str(), 0700), 0);
       },
       false},
  };
  for (const auto& c : cases) {
    ScratchDir dir(std::string("group-index-") + c.label);
    const std::string table = dir.copy_fixture("test.dbf");
    dir.copy_fixture("test.cgp");
    dir.copy_fixture("tage.ntx");
    const std::string tlast = dir.copy_fixture("tlast.ntx");
    c.spoil(tlast);
    std::vector<std::string> args{"--check", table};
    if (c.also_named) args.insert(args.end(), {"-i", tlast});
    const DumpRun run = run_dump(args);
    EXPECT_EQ(run.exit_code, 1) << c.label;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty()) << c.label;
    EXPECT_NE(run.out.find(table + ": table, 500 records: ok"), std::string::npos) << c.label << ": " << run.out;
    EXPECT_NE(run.out.find("tage.ntx: index, 500 entries"), std::string::npos) << c.label << ": " << run.out;
    for (const std::string& line : lines)
      if (line.rfind(table + ": ", 0) == 0) {
        EXPECT_NE(line.find(": ok"), std::string::npos) << line;
      }
    EXPECT_NE(lines.back().find("in 1 of 3 files"), std::string::npos) << c.label << ": " << run.out;
  }

  const struct {
    const char* label;
    std::string named;
    const char* said;
  } group_faults[] = {
      {"missing", "NOSUCH.NTX", "names NOSUCH.NTX, which is not there"},
      {"the_memo_file", "BIG.DBT", "names BIG.DBT, a file of the table's own, as an index"},
  };
  for (const auto& c : group_faults) {
    ScratchDir dir(std::string("group-names-") + c.label);
    const std::string table = dir.copy_fixture("big.dbf");
    dir.copy_fixture("big.dbt");
    std::string group("\x01\x00", 2);
    group.push_back(static_cast<char>(c.named.size()));
    group.push_back('\0');
    group += c.named;
    dir.write("big.cgp", group);
    const DumpRun run = run_dump({"--check", table});
    EXPECT_EQ(run.exit_code, 1) << c.label;
    EXPECT_NE(run.out.find(table + ": the group file "), std::string::npos) << c.label << ": " << run.out;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << c.label << ": " << run.out;
    EXPECT_EQ(lines_of(run.out).back(), "FAULTY: 1 findings in 1 of 1 files") << c.label;
  }
}

// A byte the table's code page has no character for is named once per field, at the first
// record that holds one; in a code page that has it, the table is sound.
TEST(CheckTextTest, AByteTheCodePageLacksIsNamedOncePerField) {
  std::vector<DbfRecord> records = sound_records();
  records[1].values[0] = "M\x81ll";
  records[2].values[0] = "\x81\x81\x81\x81";
  ScratchDir dir("text");
  const std::string table = dir.write("TEXT.DBF", test::dbf_image(fields, records, version_with_memo));
  dir.write("TEXT.DBT", sound_files().memo);
  const DumpRun lacking = run_dump({"--check", "--codepage", "1252", table});
  EXPECT_EQ(lacking.exit_code, 1);
  EXPECT_EQ(lines_of(lacking.out).front(),
            table + ": record 2, field NAME: byte 0x81 has no character in CP1252")
      << lacking.out;
  EXPECT_EQ(lines_of(lacking.out).back(), "FAULTY: 1 findings in 1 of 1 files") << lacking.out;
  const DumpRun having = run_dump({"--check", "--codepage", "850", table});
  EXPECT_EQ(having.exit_code, 0) << having.out;
}

TEST(CheckListingTest, ListsAHundredOfAKindAndCountsTheRest) {
  std::vector<DbfRecord> records;
  for (int n = 1; n <= 250; ++n) records.push_back({{"A", "1x", "", "", ""}});
  const std::string table = scratch_path("many.dbf");
  ASSERT_TRUE(test::write_bytes(table, test::dbf_image(fields, records)));
  DumpRun run = run_dump({"--check", table});
  std::remove(table.c_str());
  EXPECT_EQ(run.exit_code, 1);
  size_t listed = 0;
  for (const std::string& line : lines_of(run.out))
    listed += line.find("does not read as a number") != std::string::npos;
  EXPECT_EQ(listed, 100u);
  EXPECT_NE(run.out.find("150 more findings of kind numeric_value not listed"), std::string::npos) << run.out;
  EXPECT_EQ(lines_of(run.out).back(), "FAULTY: 250 findings in 1 of 1 files");
}

TEST(CheckFormatTest, JsonGivesOneObjectPerFindingFileAndSummary) {
  Files files = sound_files();
  files.table[field_offset(4, 1) + 3] = 'x';
  const std::string table = scratch_path("json.dbf");
  const std::string memo = scratch_path("json.dbt");
  ASSERT_TRUE(test::write_bytes(table, files.table));
  ASSERT_TRUE(test::write_bytes(memo, files.memo));
  DumpRun run = run_dump({"--check", "--format", "json", table});
  std::remove(table.c_str());
  std::remove(memo.c_str());
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0],
            "{\"file\":\"" + table +
                "\",\"kind\":\"numeric_value\",\"record\":4,\"field\":\"QTY\",\"message\":\"does not read "
                "as a number\",\"stored\":\"   x8\"}");
  EXPECT_EQ(lines[1], "{\"file\":\"" + table + "\",\"role\":\"table\",\"records\":30,\"findings\":1}");
  EXPECT_EQ(lines[2], "{\"summary\":true,\"sound\":false,\"files\":1,\"faulty_files\":1,\"findings\":1}");
}

TEST(CheckFormatTest, KeysWithControlCharactersAreShownEscaped) {
  Files files = sound_files();
  std::vector<test::NtxEntry> entries = sound_entries();
  entries[0].key = std::string("N00\x07", 4);
  files.index = test::ntx_image(narrow_layout(), entries);
  const std::string table = scratch_path("escape.dbf");
  const std::string memo = scratch_path("escape.dbt");
  const std::string index = scratch_path("escape.ntx");
  ASSERT_TRUE(test::write_bytes(table, files.table));
  ASSERT_TRUE(test::write_bytes(memo, files.memo));
  ASSERT_TRUE(test::write_bytes(index, files.index));
  DumpRun run = run_dump({"--check", table, "-i", index});
  std::remove(table.c_str());
  std::remove(memo.c_str());
  std::remove(index.c_str());
  EXPECT_NE(run.out.find("(stored \"N00\\x07\", computed \"N001\")"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
}

TEST(CheckOptionsTest, RecordOptionsAreRefusedWithExitTwo) {
  for (const char* option : {"-s", "--where=NAME = A", "--seek=A"}) {
    DumpRun run = run_dump({"--check", option, "test.dbf"});
    EXPECT_EQ(run.exit_code, 2) << option;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CheckOptionsTest, AMissingTableIsAFinding) {
  DumpRun run = run_dump({"--check", "no-such-table.dbf"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("no-such-table.dbf: cannot be opened: No such file or directory"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace vx::dump_test
