// The code page of the stored text: found for each table when --codepage is not given, named
// by --structure, and used both ways (stored text out, typed keys and conditions in).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

// A table of one NAME field holding the given bytes, with the language-driver byte set.
std::string one_name_table(const std::string& stored, uint8_t language_driver) {
  // The second record is plain ASCII, which reads the same in each code page used here, so only
  // the first one shows how the bytes were decoded.
  std::string image = test::dbf_image({{"NAME", 'C', 12, 0}}, {{{stored}}, {{"Bjorn"}}});
  image[29] = static_cast<char>(language_driver);
  return image;
}

// The label with its indent is 19 characters long, so the rest of the line is the value. The
// fallback text makes a failed comparison say that the line was absent.
std::string code_page_line(const DumpRun& run) {
  for (const std::string& line : lines_of(run.out))
    if (line.starts_with("        Code Page: ")) return line.substr(19);
  return "(no code page line)";
}

TEST(CodePage, StructureNamesItAndWhereItCameFrom) {
  ScratchDir dir("structure");
  const std::string with_sidecar = dir.copy_fixture("big.dbf");
  dir.write("big.cpg", "850\n");
  const std::string marked = dir.write("MARKED.DBF", one_name_table("x", 0x65));
  struct Case {
    std::vector<std::string> args;
    const char* environment;  // VANTORIX_CODEPAGE, null for none
    const char* line;
  };
  const std::vector<Case> cases = {
      {{"-s", "big.dbf"}, nullptr, "CP850 (found in the text)"},
      {{"-s", "--codepage", "437", with_sidecar}, "866", "CP437 (chosen by --codepage)"},
      {{"-s", with_sidecar}, "866", "CP866 (chosen by VANTORIX_CODEPAGE)"},
      {{"-s", with_sidecar}, nullptr, "CP850 (from big.cpg)"},
      {{"-s", marked}, nullptr, "CP866 (the table's language driver 0x65)"},
  };
  for (const Case& c : cases) {
    if (c.environment != nullptr) setenv("VANTORIX_CODEPAGE", c.environment, 1);
    DumpRun run = run_dump(c.args);
    unsetenv("VANTORIX_CODEPAGE");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(code_page_line(run), c.line) << c.args.back();
  }
}

// With nothing to name it, the code page is found in the text, and -v says so; "auto" is the
// same as giving none.
TEST(CodePage, FoundInTheTextItReadsRightAndVerboseSaysSo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-v", "--format", "tsv", "-w", "ID = 2", "-f", "NAME", "big.dbf"},
        std::vector<std::string>{"--verbose", "--codepage", "auto", "--format", "tsv", "-w", "ID = 2", "-f",
                                 "NAME", "big.dbf"}}) {
    DumpRun run = run_dump(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"NAME", "Nguyen, M\xC3\xBCller 5865"}));
    EXPECT_EQ(run.err, "vantorix-dump: big.dbf: code page CP850 (found in the text), also likely: CP437\n");
  }
}

// A byte the code page has no character for is never lost without a word: csv, tsv and json
// keep U+FFFD and say on standard error how many values held such bytes; the table format
// shows the byte as \xNN.
TEST(CodePage, BytesTheCodePageLacksAreToldOrShown) {
  ScratchDir dir("lacking");
  const std::string table = dir.write("LACKING.DBF", one_name_table("M\x81ller", 0));
  const char* const notice = "vantorix-dump: 1 value held bytes that CP1252 has no character for; ";
  for (const char* format : {"csv", "tsv", "json"}) {
    DumpRun run = run_dump({"--codepage", "1252", "--format", format, "--threads", "1", table});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("M\xEF\xBF\xBDller"), std::string::npos) << format << ": " << run.out;
    EXPECT_EQ(run.err, std::string(notice) + "they are written as U+FFFD\n") << format;
  }
  DumpRun many = run_dump({"--codepage", "1252", "--format", "csv", "--threads", "4", table});
  EXPECT_EQ(many.err, std::string(notice) + "they are written as U+FFFD\n");
  DumpRun shown = run_dump({"--codepage", "1252", "--format", "table", table});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.out.find("M\\x81ller"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.err, std::string(notice) + "they are shown as \\xNN\n");
  DumpRun defined = run_dump({"--codepage", "850", "--format", "csv", table});
  EXPECT_EQ(defined.err, "");
}

// The tables python3-dbf wrote (tests/fixtures/codepages): each language in each code page
// its writers use reads right, by its language driver, and with the driver byte 0 by its text
// alone (in the code page it was written in, or one that reads its bytes the same); a .cpg
// that names the wrong code page gives way to the option.
TEST(CodePage, TablesOfAnIndependentWriterReadRightByDriverAndByText) {
  std::ifstream expected(fixture("codepages/expected.txt"));
  ASSERT_TRUE(expected.good());
  std::string line, table, code_page;
  std::vector<std::string> lines;
  int by_text = 0, found_exactly = 0;
  const auto judge = [&] {
    if (table.empty()) return;
    const std::string path = "codepages/" + table;
    DumpRun run = run_dump({"--format", "tsv", "--threads", "1", path});
    ASSERT_EQ(run.exit_code, 0) << path << ": " << run.err;
    std::vector<std::string> want{"NAME"};
    want.insert(want.end(), lines.begin(), lines.end());
    EXPECT_EQ(lines_of(run.out), want) << path;
    EXPECT_EQ(run.err, "") << path;
    if (table.find("_nodriver") != std::string::npos) {
      ++by_text;
      std::string engine_name = code_page;
      for (char& c : engine_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      found_exactly +=
          code_page_line(run_dump({"-s", path})).starts_with(engine_name + " (found in the text)");
    }
  };
  while (std::getline(expected, line)) {
    if (line.starts_with("  ")) {
      lines.push_back(line.substr(2));
      continue;
    }
    judge();
    table = line.substr(0, line.find(' '));
    code_page = line.substr(line.find(' ') + 1);
    lines.clear();
  }
  judge();
  std::printf("%d of %d tables without a language driver found exactly in their code page\n", found_exactly,
              by_text);

  EXPECT_EQ(code_page_line(run_dump({"-s", "codepages/wrongcpg.dbf"})), "CP1251 (from wrongcpg.cpg)");
  DumpRun chosen = run_dump({"--codepage", "850", "--format", "tsv", "codepages/wrongcpg.dbf"});
  ASSERT_EQ(chosen.exit_code, 0) << chosen.err;
  EXPECT_EQ(lines_of(chosen.out)[1], "M\xC3\xBCller, J\xC3\xBCrgen");
}

TEST(CodePage, SidecarAndLanguageDriverDecodeTheText) {
  ScratchDir dir("decode");
  const std::string big = dir.copy_fixture("big.dbf");
  // The upper-case name must be found for big.dbf too, here without a line end after the number.
  dir.write("BIG.CPG", "850");
  DumpRun run = run_dump({"--format", "tsv", "-w", "ID = 2", "-f", "NAME", big});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"NAME", "Nguyen, M\xC3\xBCller 5865"}));

  // Byte 0x81 is the u with umlaut in the DOS code pages, and only the driver byte tells that,
  // since DOS.DBF has no sidecar.
  const std::string dos = dir.write("DOS.DBF", one_name_table("M\x81ller", 0x02));
  run = run_dump({"--format", "tsv", dos});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"NAME", "M\xC3\xBCller", "Bjorn"}));
}

TEST(CodePage, TypedTextIsComparedInTheTablesCodePage) {
  ScratchDir dir("typed");
  const std::string big = dir.copy_fixture("big.dbf");
  dir.write("big.cpg", "850");
  // The key is typed in UTF-8, where the umlaut takes two bytes, but the index holds one. The seek
  // finds record 2 only if the key is converted first.
  DumpRun seek = run_dump({"-i", "bname", "-k", "Nguyen, M\xC3\xBCller 5865", "--exact", "-n", "1",
                           "--format", "tsv", "-f", "ID", "--no-group", big});
  ASSERT_EQ(seek.exit_code, 0) << seek.err;
  EXPECT_EQ(lines_of(seek.out), (std::vector<std::string>{"ID", "2"}));

  DumpRun lacking = run_dump({"-w", "NAME = 5 \xE2\x82\xAC", big});  // 850 has no euro sign
  // A character the code page lacks is refused with exit code 2 instead of quietly matching
  // nothing.
  EXPECT_EQ(lacking.exit_code, 2);
  EXPECT_NE(lacking.err.find("cannot be written in code page CP850, which has no '\xE2\x82\xAC'"),
            std::string::npos)
      << lacking.err;
}

TEST(CodePage, Utf8TablesAlignByCharacters) {
  ScratchDir dir("utf8");
  const std::string table = dir.write("WORDS.DBF", one_name_table("M\xC3\xBCller", 0));
  dir.write("WORDS.CPG", "UTF-8");
  DumpRun run = run_dump({"--format", "table", table});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"NAME", "------------", "M\xC3\xBCller", "Bjorn"}));
  // The condition gives only the first two letters, with a small m, and must still match: it
  // compares the beginning and ignores case.
  DumpRun where = run_dump({"--format", "tsv", "-w", "NAME = m\xC3\xBC", table});
  ASSERT_EQ(where.exit_code, 0) << where.err;
  EXPECT_EQ(lines_of(where.out), (std::vector<std::string>{"NAME", "M\xC3\xBCller"}));
}

}  // namespace
}  // namespace vx::dump_test
