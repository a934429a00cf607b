// Failures: engine errors are printed with the engine's message and exit 1; bad options exit 2
// with the usage line; nothing is written to standard output in either case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

const char usage_start[] = "usage: vantorix-dump [OPTIONS] FILE[.DBF]";

struct BadOptionCase {
  const char* label;
  std::vector<std::string> args;
};

class BadOptionTest : public ::testing::TestWithParam<BadOptionCase> {};

TEST_P(BadOptionTest, ExitsTwoWithTheUsageLine) {
  DumpRun run = run_dump(GetParam().args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(usage_start), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadOptionTest,
    ::testing::Values(BadOptionCase{"unknown_long", {"--bogus", "test.dbf"}},
                      BadOptionCase{"unknown_short", {"-z", "test.dbf"}},
                      BadOptionCase{"missing_value", {"test.dbf", "--limit"}},
                      BadOptionCase{"limit_not_a_number", {"-n", "ten", "test.dbf"}},
                      BadOptionCase{"negative_limit", {"-n", "-1", "test.dbf"}},
                      BadOptionCase{"no_threads", {"--threads", "0", "test.dbf"}},
                      BadOptionCase{"threads_not_a_number", {"--threads", "many", "test.dbf"}},
                      BadOptionCase{"unknown_format", {"--format", "xml", "test.dbf"}},
                      BadOptionCase{"no_file", {"--recno"}},
                      BadOptionCase{"two_files", {"test.dbf", "big.dbf"}},
                      BadOptionCase{"exact_without_seek", {"--exact", "test.dbf"}},
                      BadOptionCase{"empty_field_list", {"-f", "LAST,,FIRST", "test.dbf"}},
                      BadOptionCase{"unknown_code_page", {"--codepage", "NO-SUCH-PAGE", "test.dbf"}},
                      BadOptionCase{"where_without_operator", {"-w", "LAST Smith", "test.dbf"}},
                      BadOptionCase{"where_without_field", {"-w", ">= 3", "test.dbf"}},
                      BadOptionCase{"key_without_index", {"--key", "--no-group", "test.dbf"}},
                      BadOptionCase{"seek_without_index", {"-k", "A", "--no-group", "test.dbf"}},
                      BadOptionCase{"key_not_in_code_page",
                                    {"-k", "\xE2\x82\xAC", "--codepage", "437", "-i", "tlast", "test.dbf"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct EngineErrorCase {
  const char* label;
  std::vector<std::string> args;
  std::vector<std::string> message;  // the engine's lines
};

class EngineErrorTest : public ::testing::TestWithParam<EngineErrorCase> {};

TEST_P(EngineErrorTest, PrintsTheEngineMessageAndExitsOne) {
  DumpRun run = run_dump(GetParam().args);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(lines_of(run.err), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineErrorTest,
    ::testing::Values(EngineErrorCase{"missing_table",
                                      {"nothere.dbf"},
                                      {"Error # -60", "Opening File", "File Name:", "nothere.dbf",
                                       "No such file or directory"}},
                      EngineErrorCase{"missing_index",
                                      {"-i", "nothere", "test.dbf"},
                                      {"Error # -60", "Opening File", "File Name:", "nothere.ntx",
                                       "No such file or directory"}},
                      EngineErrorCase{"directory_as_table",
                                      {"."},
                                      {"Error # -60", "Opening File", "File Name:", ".", "Is a directory"}},
                      EngineErrorCase{"index_as_table",
                                      {"tlast.ntx"},
                                      {"Error #-200", "File is not a Data File", "tlast.ntx",
                                       "version byte 0x06 is no table of the dBase/FoxPro family (known: 0x02 "
                                       "0x03 0x04 0x05 0x30 0x31 0x32 0x43 0x63 0x7B 0x83 0x84 0x8B 0x8C 0x8E "
                                       "0xCB 0xF5 0xFB)"}},
                      EngineErrorCase{"table_as_index",
                                      {"-i", "test.dbf", "test.dbf"},
                                      {"Error #-310", "Not a Correct Index File", "test.dbf"}},
                      EngineErrorCase{"index_of_another_table",
                                      {"-i", "bname", "test.dbf"},
                                      {"Error #-210", "Unrecognized Field Name", "NAME",
                                       "Index File:", "bname.ntx", "Data File:", "test.dbf"}},
                      EngineErrorCase{"unknown_field",
                                      {"-f", "LAST,NOPE", "test.dbf"},
                                      {"Error #-210", "Unrecognized Field Name", "NOPE"}},
                      EngineErrorCase{"unknown_condition_field",
                                      {"-w", "NOPE = 1", "test.dbf"},
                                      {"Error #-210", "Unrecognized Field Name", "NOPE"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A damaged table: a copy of test.dbf whose header claims a record length the fields do not
// give, and one cut inside its field descriptors.
TEST(DamagedTable, GetsTheEngineMessage) {
  const std::string image = read_whole_file(fixture("test.dbf"));
  struct Damage {
    std::string name;
    std::string bytes;
    std::string message_start;
  };
  std::string wrong_length = image;
  vx::test::put_u16(wrong_length, 10, 199);
  std::vector<Damage> damages = {
      {scratch_path("wrong-length.dbf"), wrong_length, "Error #-200\nFile is not a Data File\n"},
      {scratch_path("cut.dbf"), image.substr(0, 100), "Error # -70\nReading File\n"},
      {scratch_path("no-header.dbf"), std::string(), "Error # -70\nReading File\n"},
  };
  for (const Damage& damage : damages) {
    ASSERT_TRUE(vx::test::write_bytes(damage.name, damage.bytes));
    DumpRun run = run_dump({damage.name});
    EXPECT_EQ(run.exit_code, 1) << damage.name;
    EXPECT_EQ(run.out, "") << damage.name;
    EXPECT_EQ(run.err.rfind(damage.message_start, 0), 0u) << damage.name << ": " << run.err;
    std::remove(damage.name.c_str());
  }
}

TEST(Help, ListsTheOptionsAndExitsZero) {
  DumpRun run = run_dump({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.rfind(usage_start, 0), 0u);
  for (const char* option :
       {"--structure", "--index", "--reverse", "--seek", "--exact", "--where", "--limit", "--fields",
        "--recno", "--deleted", "--format", "--key", "--codepage", "--no-group"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  DumpRun version = run_dump({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("vantorix-dump ", 0), 0u);
}

// Bytes from files reach the terminal with their control characters escaped: a field name in
// -s and in the table's header, a file name in an engine message.
TEST(Escaping, ControlBytesFromFilesAreShownEscaped) {
  const std::string table = scratch_path("esc.dbf");
  ASSERT_TRUE(vx::test::write_bytes(table, vx::test::dbf_image({{"A\x1b[2J", 'C', 4, 0}}, {{{"x"}}})));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-s", table}, std::vector<std::string>{"--format", "table", table}}) {
    DumpRun run = run_dump(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("A\\x1b[2J"), std::string::npos) << run.out;
  }
  std::remove(table.c_str());

  const std::string short_table = scratch_path("bell\x07.dbf");
  ASSERT_TRUE(vx::test::write_bytes(short_table, "x"));
  DumpRun run = run_dump({short_table});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\\x07"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("File is shorter than its header"), std::string::npos) << run.err;
  std::remove(short_table.c_str());
}

// Every value the table format shows is escaped as names are: a date that is no date, with an
// escape sequence in it, text with DEL, and a C1 control of a code page that has them.
TEST(Escaping, ValuesInTheTableFormatAreShownEscaped) {
  ScratchDir dir("escaped-values");
  const std::string table = dir.write(
      "VALUES.DBF", vx::test::dbf_image({{"WHEN", 'D', 8, 0}, {"NAME", 'C', 6, 0}},
                                        {{{"1999\x1b" "c01", "a\x7f" "b"}}, {{"2000\x1b[01", "c\x9b" "1m"}}}));
  for (const char* code_page : {"1252", "ISO-8859-1"}) {
    const DumpRun run = run_dump_on_terminal({"--codepage", code_page, table});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    for (const char* raw : {"\x1b", "\x7f", "\xc2\x9b"}) EXPECT_EQ(run.out.find(raw), std::string::npos) << code_page;
    // Through the grid's picture MM/DD/YY, as the viewer shows a date.
    EXPECT_NE(run.out.find("\\x1bc/01/99"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\\x1b[/01/00"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("a\\x7fb"), std::string::npos) << run.out;
  }
  const DumpRun latin = run_dump_on_terminal({"--codepage", "ISO-8859-1", table});
  EXPECT_NE(latin.out.find("c\\xc2\\x9b1m"), std::string::npos) << latin.out;
}

// A line feed in a file's name is written out in the engine's messages and in the check's
// report, where it differs from the four characters \x0a; the check's JSON keeps the real name.
TEST(Escaping, ALineFeedInAFileNameIsNotTheFourCharactersOfItsEscape) {
  ScratchDir dir("line-feed-names");
  const std::string with_line_feed = dir.write("new\nline.dbf", "x");
  const std::string with_escape_text = dir.write("new\\x0aline.dbf", "x");
  const DumpRun fed = run_dump({with_line_feed});
  const DumpRun written = run_dump({with_escape_text});
  EXPECT_EQ(fed.exit_code, 1);
  const std::string folder = with_line_feed.substr(0, with_line_feed.rfind('/') + 1);
  EXPECT_NE(fed.err.find("\n" + folder + "new\\x0aline.dbf\n"), std::string::npos) << fed.err;
  EXPECT_NE(written.err.find("\n" + folder + "new\\\\x0aline.dbf\n"), std::string::npos) << written.err;

  const DumpRun fed_check = run_dump({"--check", with_line_feed});
  const DumpRun written_check = run_dump({"--check", with_escape_text});
  EXPECT_EQ(lines_of(fed_check.out).size(), lines_of(written_check.out).size());
  EXPECT_NE(fed_check.out.find(folder + "new\\x0aline.dbf: "), std::string::npos) << fed_check.out;
  EXPECT_NE(written_check.out.find(folder + "new\\\\x0aline.dbf: "), std::string::npos) << written_check.out;
  const DumpRun json = run_dump({"--check", "--format", "json", with_line_feed});
  EXPECT_NE(json.out.find("{\"file\":\"" + folder + "new\\nline.dbf\""), std::string::npos) << json.out;
}

// Messages that name the file at fault. An index whose key expression does not compile against
// the table (a field it lacks, a field of another type, text that is no expression) is the
// index's fault, or the table's, and the message says which index it is; a table cut short
// under its header's record count is the table's fault when an index names a record it lost.
TEST(FileAtFault, IsNamedInTheMessage) {
  ScratchDir dir("file-at-fault");
  std::string unknown_field = read_whole_file(fixture("tlast.ntx"));
  unknown_field.replace(22, 6, std::string("NOSUCH", 6));
  std::string no_expression = read_whole_file(fixture("tlast.ntx"));
  no_expression.replace(22, 5, std::string("LAST+", 5));
  std::string other_type = read_whole_file(fixture("test.dbf"));
  // LAST, which tlast.ntx's key names, as a varchar of a Visual FoxPro table: of no type the
  // key takes.
  other_type[0] = 0x30;
  other_type[32 + 32 * 1 + 11] = 'G';
  std::string date_type = read_whole_file(fixture("test.dbf"));
  date_type[32 + 32 * 1 + 11] = 'D';  // LAST as a date makes keys of 8 bytes, not the index's 20
  const std::string table = read_whole_file(fixture("test.dbf"));
  const std::string cut_table = table.substr(0, 386 + 200 * 100);  // the header still says 500
  struct Case {
    const char* what;
    std::string table;
    std::string index;
    const char* named;
    const char* then;  // what the message says after it
  } cases[] = {
      {"a field the table lacks", table, unknown_field, "Index File:\n", "t.ntx"},
      {"no expression", table, no_expression, "Index File:\n", "t.ntx"},
      // The key's failure to compile is the index's or the table's: both are named.
      {"a field of another type", other_type, read_whole_file(fixture("tlast.ntx")), "Index File:\n",
       "t.ntx\nData File:\n"},
      {"a field whose keys do not fit", date_type, read_whole_file(fixture("tlast.ntx")),
       "Not a Correct Index File\n", "t.ntx\nData File:\n"},
      {"a table cut short", cut_table, read_whole_file(fixture("tlast.ntx")), "Reading File\n",
       "t.dbf\nFile holds fewer records than its header counts"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("t.dbf", c.table);
    const std::string index = dir.write("t.ntx", c.index);
    // On one thread the engine walks; on several the dump walks the index itself.
    for (const char* threads : {"1", "4"}) {
      DumpRun run = run_dump({"--no-group", "-i", index, "--format", "csv", "--threads", threads, path});
      EXPECT_EQ(run.exit_code, 1) << c.what;
      const size_t named = run.err.find(c.named);
      EXPECT_NE(named, std::string::npos) << c.what << ": " << run.err;
      EXPECT_NE(run.err.find(c.then, named), std::string::npos)
          << c.what << " on " << threads << ": " << run.err;
    }
  }
}

}  // namespace
}  // namespace vx::dump_test

namespace vx::dump_test {
namespace {

// Standard output that is a file the run reads (the table, its memo file, an index) is refused
// before anything is written, and the file stays as it was.
TEST(OutputOntoInput, IsRefusedAsCatRefusesIt) {
  ScratchDir dir("onto-input");
  const std::string table = dir.copy_fixture("big.dbf");
  const std::string memo = dir.copy_fixture("big.dbt");
  const std::string index = dir.copy_fixture("bname.ntx");
  const struct {
    std::string output;
    std::vector<std::string> args;
  } cases[] = {
      {table, {"--threads", "1", "--format", "csv", table}},
      {table, {"--threads", "8", "--format", "csv", table}},
      {table, {"-s", table}},
      {table, {"--check", table}},
      {memo, {"--format", "json", table}},
      {memo, {"--check", table}},
      {index, {"-i", index, "--format", "csv", table}},
      {index, {"--check", "-i", index, table}},
  };
  for (const auto& c : cases) {
    const std::string before = read_whole_file(c.output);
    const int fd = ::open(c.output.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const DumpRun run = run_dump_onto(c.args, fd);
    ::close(fd);
    EXPECT_EQ(run.exit_code, 2) << c.args[0] << " onto " << c.output;
    EXPECT_EQ(run.err, "vantorix-dump: " + c.output + ": input file is output file\n");
    EXPECT_TRUE(read_whole_file(c.output) == before) << c.output;
  }
}

// What is not a regular file (a FIFO nobody writes, a directory) is refused where it is opened,
// with the engine's reason, before the open could wait: the table, an index, a memo file, a
// group file, in the check as in the dump, named with or without its extension.
TEST(NotARegularFile, IsRefusedWithoutWaiting) {
  ScratchDir dir("not-regular");
  const std::string table = dir.copy_fixture("test.dbf");
  const std::string fifo_table = table.substr(0, table.rfind('/') + 1) + "FIFO.DBF";
  ASSERT_EQ(::mkfifo(fifo_table.c_str(), 0600), 0);
  const std::string base = fifo_table.substr(0, fifo_table.size() - 4);
  const std::string fifo_index = base + "I.NTX";
  ASSERT_EQ(::mkfifo(fifo_index.c_str(), 0600), 0);
  const std::string group_table = dir.write("GROUPED.DBF", read_whole_file(fixture("test.dbf")));
  ASSERT_EQ(::mkfifo((group_table.substr(0, group_table.size() - 4) + ".CGP").c_str(), 0600), 0);
  const std::string walled = dir.write("WALLED.DBF", read_whole_file(fixture("test.dbf")));
  ASSERT_EQ(::mkdir((walled.substr(0, walled.size() - 4) + ".CGP").c_str(), 0700), 0);
  const struct {
    std::vector<std::string> args;
    bool check;
    const char* reason;
  } cases[] = {
      {{fifo_table}, false, "Not a regular file"},
      {{base}, false, "Not a regular file"},
      {{"--check", fifo_table}, true, "Not a regular file"},
      {{"--check", base}, true, "Not a regular file"},
      {{"-i", fifo_index, table}, false, "Not a regular file"},
      {{"--check", "-i", fifo_index, table}, true, "Not a regular file"},
      {{"--check", "-i", base + "I", table}, true, "Not a regular file"},
      {{group_table}, false, "Not a regular file"},
      {{"--check", group_table}, true, "Not a regular file"},
      {{walled}, false, "Is a directory"},
  };
  for (const auto& c : cases) {
    const DumpRun run = run_dump(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args.back();
    const std::string& said = c.check ? run.out : run.err;
    EXPECT_NE(said.find(c.reason), std::string::npos) << c.args.back() << ": " << said;
    if (!c.check) {
      EXPECT_EQ(run.out, "") << c.args.back();
    }
  }
}

// A table of a million 20-byte records: ID 1 to a million.
std::string million_table() {
  constexpr int32_t records = 1'000'000;
  std::string bytes = test::dbf_header({{"ID", 'N', 8, 0}, {"NAME", 'C', 11, 0}}, records);
  bytes.reserve(bytes.size() + size_t{records} * 20 + 1);
  char record[32];  // room for any int the format could be given
  for (int32_t n = 1; n <= records; ++n) {
    std::snprintf(record, sizeof record, " %8d%-11s", n, "Name");
    bytes.append(record, 20);
  }
  return bytes + '\x1a';
}

// A table changed under a walk in record order, while the output waits for a slow reader: the
// walk is of the records counted at its start on any number of threads, and a table that no
// longer holds them is said to be cut short, as a walk in an index's order says it.
TEST(TableChangedUnderTheWalk, IsWalkedAsCountedAtTheStartOrReported) {
  const std::string image = million_table();
  const size_t header = image.size() - 1 - size_t{1'000'000} * 20;
  const struct {
    const char* label;
    std::function<void(const std::string& path)> change;
    bool cut;
  } changes[] = {
      {"cut_to_half", [&](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), header + 500'000 * 20), 0); },
       true},
      {"cut_to_the_header", [&](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), header), 0); }, true},
      {"cut_to_nothing", [&](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); }, true},
      {"two_appended",
       [&](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         const std::string more = " 1000001Appended    " " 1000002Appended    ";
         ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
         ::close(fd);
       },
       false},
  };
  for (const auto& change : changes) {
    for (const std::vector<std::string>& walk :
         {std::vector<std::string>{"--threads", "1"}, std::vector<std::string>{"--threads", "8"},
          std::vector<std::string>{"--threads", "1", "-w", "ID > 0"},
          std::vector<std::string>{"--threads", "1", "-r"}, std::vector<std::string>{"--threads", "1", "-r", "-w", "ID > 0"}}) {
      ScratchDir dir(std::string("changed-") + change.label);
      const std::string table = dir.write("T.DBF", image);
      std::vector<std::string> args = walk;
      args.insert(args.end(), {"--format", "tsv", "--fields", "ID", table});
      PipedDump dump(args);
      dump.read_at_least(64 * 1024);  // the walk has begun and waits for the reader
      change.change(table);
      const DumpRun run = dump.finish();
      std::string where = std::string(change.label) + " on " + walk[1];
      for (size_t i = 2; i < walk.size(); ++i) where += " " + walk[i];
      const std::vector<std::string> rows = lines_of(run.out);
      ASSERT_FALSE(rows.empty()) << where;
      const bool backwards = std::find(walk.begin(), walk.end(), "-r") != walk.end();
      // Every row written is a record the table held whole, each once; forwards, the record of its
      // place. Backwards, a walk from a record cut off goes on from the last one left.
      std::set<std::string> met;
      for (size_t n = 1; n < rows.size(); ++n) {
        ASSERT_TRUE(met.insert(rows[n]).second) << where << ": " << rows[n] << " twice";
        if (!backwards) {
          ASSERT_EQ(rows[n], std::to_string(n)) << where;
        }
      }
      if (change.cut) {
        EXPECT_EQ(run.exit_code, 1) << where;
        if (!backwards) {
          EXPECT_LT(rows.size(), 1'000'001u) << where;
        }
        EXPECT_NE(run.err.find("File holds fewer records than its header counts"), std::string::npos)
            << where << ": " << run.err;
      } else {
        EXPECT_EQ(run.exit_code, 0) << where << ": " << run.err;
        EXPECT_EQ(rows.size(), 1'000'001u) << where;  // the header and the million counted at the start
      }
    }
  }
}

}  // namespace
}  // namespace vx::dump_test
