// Memo fields carry their texts in csv, tsv and json (null for a record without one), and show
// "memo" or "MEMO" in a table; --no-memo writes the stored block numbers as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/memo_writer.h"
#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

using vx::test::MemoLayout;

// Texts the formats must quote or escape, a byte of code page 850 and kept outer blanks.
const std::vector<std::string> memo_texts = {"say \"hi\", then\r\nleave", "tab\there \\ back", " M\x81ller "};

struct Table {
  std::string path;
  std::string memo_path;
};

// Records 1, 3 and 4 have the memos; record 2 has none.
Table write_table(const ScratchDir& dir, MemoLayout layout, uint8_t version, const char* memo_name) {
  const vx::test::MemoImage image = vx::test::memo_image(layout, memo_texts, 64);
  const std::vector<uint32_t> blocks = {image.blocks[0], 0, image.blocks[1], image.blocks[2]};
  std::vector<vx::test::DbfRecord> records;
  for (size_t i = 0; i < blocks.size(); ++i)
    records.push_back({{std::to_string(i + 1), vx::test::memo_field_text(blocks[i])}});
  const std::string dbf = vx::test::dbf_image({{"ID", 'N', 3, 0}, {"NOTES", 'M', 10, 0}}, records, version);
  return {dir.write("MEMOS.DBF", dbf), dir.write(memo_name, image.bytes)};
}

std::string dir_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

DumpRun dump(const Table& table, std::vector<std::string> args) {
  args.insert(args.end(), {"--codepage", "850", table.path});
  return run_dump(args);
}

TEST(MemoTexts, EveryFormatOfEveryLayout) {
  const struct {
    MemoLayout layout;
    uint8_t version;
    const char* memo_name;
  } layouts[] = {{MemoLayout::dbase3, 0x83, "memos.dbt"},
                 {MemoLayout::dbase4, 0x8B, "MEMOS.DBT"},
                 {MemoLayout::foxpro, 0xF5, "Memos.fpt"}};
  for (const auto& l : layouts) {
    ScratchDir dir("memo-formats");
    const Table table = write_table(dir, l.layout, l.version, l.memo_name);
    SCOPED_TRACE(l.memo_name);

    DumpRun csv = dump(table, {"--format", "csv"});
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "ID,NOTES\r\n"
              "1,\"say \"\"hi\"\", then\r\nleave\"\r\n"
              "2,\r\n"
              "3,tab\there \\ back\r\n"
              "4, M\xC3\xBCller \r\n");

    DumpRun tsv = dump(table, {"--format", "tsv"});
    ASSERT_EQ(tsv.exit_code, 0) << tsv.err;
    EXPECT_EQ(tsv.out,
              "ID\tNOTES\n"
              "1\tsay \"hi\", then\\r\\nleave\n"
              "2\t\n"
              "3\ttab\\there \\\\ back\n"
              "4\t M\xC3\xBCller \n");

    DumpRun json = dump(table, {"--format", "json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"ID\":1,\"NOTES\":\"say \\\"hi\\\", then\\r\\nleave\"}\n"
              "{\"ID\":2,\"NOTES\":null}\n"
              "{\"ID\":3,\"NOTES\":\"tab\\there \\\\ back\"}\n"
              "{\"ID\":4,\"NOTES\":\" M\xC3\xBCller \"}\n");

    DumpRun shown = dump(table, {"--format", "table"});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_EQ(lines_of(shown.out), (std::vector<std::string>{" ID  NOTES", "---  -----", "  1  MEMO",
                                                             "  2  memo", "  3  MEMO", "  4  MEMO"}));
  }
}

TEST(MemoTexts, NoMemoKeepsTheBlockNumbersAndAMissingFileGivesNone) {
  ScratchDir dir("memo-missing");
  const Table table = write_table(dir, MemoLayout::dbase3, 0x83, "MEMOS.DBT");
  DumpRun stored = dump(table, {"--format", "json", "--no-memo", "-n", "2"});
  ASSERT_EQ(stored.exit_code, 0) << stored.err;
  EXPECT_EQ(stored.out, "{\"ID\":1,\"NOTES\":1}\n{\"ID\":2,\"NOTES\":null}\n");

  std::remove(table.memo_path.c_str());
  DumpRun unknown = dump(table, {"--format", "json", "-n", "2"});
  ASSERT_EQ(unknown.exit_code, 0) << unknown.err;
  // Said once, with the name of the file the table needs; not when no memo field is written.
  EXPECT_EQ(unknown.err,
            "vantorix-dump: The table's memo file " + dir_of(table.path) +
                "MEMOS.DBT is missing: its memo fields show no text.\n");
  EXPECT_EQ(unknown.out, "{\"ID\":1,\"NOTES\":null}\n{\"ID\":2,\"NOTES\":null}\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-f", "ID"}, std::vector<std::string>{"--no-memo"}}) {
    DumpRun without = dump(table, args);
    EXPECT_EQ(without.exit_code, 0);
    EXPECT_EQ(without.err, "") << args[0];
  }
}

// A memo file that is there but cannot be read as one is the memo file's fault, said with its
// name; the dump never writes the memos as empty without a word.
TEST(MemoTexts, AMemoFileThatIsNoFileOrIsCutIsNamed) {
  const struct {
    const char* label;
    std::function<void(const std::string& memo_path)> spoil;
    const char* message;
  } cases[] = {
      {"fifo",
       [](const std::string& memo) {
         std::remove(memo.c_str());
         ASSERT_EQ(::mkfifo(memo.c_str(), 0600), 0);
       },
       "Not a regular file"},
      {"directory",
       [](const std::string& memo) {
         std::remove(memo.c_str());
         ASSERT_EQ(::mkdir(memo.c_str(), 0700), 0);
       },
       "Is a directory"},
      // Cut inside the last memo, before its end mark.
      {"cut", [](const std::string& memo) { ASSERT_EQ(::truncate(memo.c_str(), 512 * 3 + 3), 0); },
       "Reading File"},
  };
  for (const auto& c : cases) {
    ScratchDir dir(std::string("memo-spoilt-") + c.label);
    const Table table = write_table(dir, MemoLayout::dbase3, 0x83, "MEMOS.DBT");
    c.spoil(table.memo_path);
    for (const char* threads : {"1", "4"}) {
      DumpRun run = dump(table, {"--format", "csv", "--threads", threads});
      EXPECT_EQ(run.exit_code, 1) << c.label;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.label << ": " << run.err;
      EXPECT_NE(run.err.find("MEMOS.DBT"), std::string::npos) << c.label << ": " << run.err;
    }
    DumpRun check = run_dump({"--check", table.path});
    EXPECT_EQ(check.exit_code, 1) << c.label;
    EXPECT_NE(check.out.find(c.message), std::string::npos) << c.label << ": " << check.out;
    EXPECT_EQ(check.out.find("has no memo file"), std::string::npos) << c.label << ": " << check.out;
  }
}

TEST(MemoTexts, BigHasANoteOnEverySeventhRecord) {
  DumpRun run = run_dump({"--format", "tsv", "-f", "ID,NOTE", "big.dbf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 20001u);
  for (size_t record = 1; record < lines.size(); ++record) {
    const std::string note = record % 7 == 0 ? "Note for record " + std::to_string(record) : "";
    ASSERT_EQ(lines[record], std::to_string(record) + "\t" + note);
  }
}

// The engine names the memo file; the dump says which record and field named the memo.
TEST(MemoTexts, ADamagedMemoStopsTheDumpWithTheEnginesMessage) {
  ScratchDir dir("memo-damaged");
  Table table = write_table(dir, MemoLayout::dbase4, 0x8B, "MEMOS.DBT");
  std::string bytes = read_whole_file(table.memo_path);
  bytes[64 + 5] = '\x7F';  // the first memo's length runs far past the end of the file
  dir.write("MEMOS.DBT", bytes);
  DumpRun run = dump(table, {"--format", "csv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Reading File"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("MEMOS.DBT"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("MEMOS.DBF: record 1, field NOTES: its memo (block 1) is not inside the memo file"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace vx::dump_test
