// The integrity check as a library: its findings as data (what the dump prints is tried on the
// program, tests/tools/dump_check_test.cpp), its progress and its stop, and its running on
// threads of its own beside another thread's engine objects.
#include "engine/check/integrity_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace vx::check {
namespace {

std::string fixture(const std::string& name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a report holds, one line each, to compare two reports.
std::string summary(const CheckReport& report) {
  std::string text;
  for (const FileFindings& file : report.files()) {
    text += file.name + " " + file.role + " " + std::to_string(file.findings);
    for (const auto& [name, value] : file.facts) text += " " + name + "=" + std::to_string(value);
    text += "\n";
    for (const auto& [kind, count] : file.kinds) text += "  " + kind + " x" + std::to_string(count) + "\n";
    for (const Finding& finding : file.listed) {
      text += "  " + finding.kind + " r" + (finding.record ? std::to_string(*finding.record) : "-") + " b" +
              (finding.block ? std::to_string(*finding.block) : "-") + " " + finding.field + " " +
              finding.message + " " + finding.stored.value_or("") + " " + finding.computed.value_or("") +
              "\n";
    }
  }
  return text + (report.stopped() ? "stopped\n" : "");
}

// big.dbf with its memo file and its NAME index, damaged where the check must compute with the
// engine: the names of records 5 and 700 changed (their keys no longer match), the memo block
// of record 7 past the memo file's end.
class DamagedBig {
 public:
  DamagedBig() {
    std::string table = read_bytes(fixture("big.dbf"));
    constexpr size_t header = 258, record = 88, name_at = 1 + 6;
    for (const size_t n : {5, 700}) table.replace(header + (n - 1) * record + name_at, 4, "ZZZZ");
    constexpr size_t note_at = 1 + 6 + 30 + 20 + 12 + 8 + 1;
    table.replace(header + 6 * record + note_at, 10, "   9999999");
    table_ = dir_.write("big.dbf", table);
    dir_.write("big.dbt", read_bytes(fixture("big.dbt")));
    index_ = dir_.write("bname.ntx", read_bytes(fixture("bname.ntx")));
  }
  CheckRequest request() const { return {.table = table_, .indexes = {index_}, .open_group = false}; }

 private:
  test::TempDir dir_{"check"};
  std::string table_;
  std::string index_;
};

TEST(IntegrityCheckTest, FindsTheDamageThatNeedsTheEngineAsData) {
  DamagedBig files;
  const CheckReport report = run_integrity_check(files.request());
  ASSERT_EQ(report.files().size(), 2u);
  const FileFindings& table = report.files()[0];
  const FileFindings& index = report.files()[1];
  EXPECT_EQ(table.role, "table");
  EXPECT_EQ(table.kinds, (std::map<std::string, int64_t>{{"memo_block", 1}}));
  ASSERT_EQ(table.listed.size(), 1u);
  EXPECT_EQ(table.listed[0].record, 7);
  EXPECT_EQ(table.listed[0].field, "NOTE");
  EXPECT_EQ(index.role, "index");
  EXPECT_EQ(index.kinds, (std::map<std::string, int64_t>{{"key_mismatch", 2}}));
  for (const Finding& finding : index.listed) {
    EXPECT_TRUE(finding.block.has_value());
    EXPECT_EQ(finding.computed.value_or("").substr(0, 4), "ZZZZ") << finding.message;
  }
  EXPECT_EQ(index.facts.front(), (std::pair<std::string, int64_t>{"entries", 20000}));
  EXPECT_FALSE(report.sound());
  EXPECT_EQ(report.faulty_files(), 2);
  EXPECT_FALSE(report.stopped());
}

struct Step {
  int32_t file;
  std::string stage;
  int64_t done;
  int64_t total;
};

TEST(IntegrityCheckProgressTest, ReportsEveryStageOfEveryFileAndChangesNothing) {
  const CheckRequest request{
      .table = fixture("big.dbf"), .indexes = {fixture("bname.ntx")}, .open_group = false};
  std::vector<Step> steps;
  const CheckReport report = run_integrity_check(request, [&](const CheckProgress& progress) {
    steps.push_back({progress.file, std::string(progress.stage), progress.done, progress.total});
    EXPECT_LE(progress.done, progress.total) << progress.stage;
    EXPECT_EQ(progress.path.empty(), false);
    return true;
  });
  EXPECT_EQ(summary(report), summary(run_integrity_check(request)));
  std::map<std::string, Step> last;  // by file and stage
  for (const Step& step : steps) {
    const std::string at = std::to_string(step.file) + " " + step.stage;
    if (last.count(at) != 0) {
      EXPECT_GT(step.done, last[at].done) << at;
    }
    last[at] = step;
  }
  ASSERT_EQ(last.count("0 records"), 1u);
  EXPECT_EQ(last["0 records"].total, 20000);
  ASSERT_EQ(last.count("0 memo blocks"), 1u);
  EXPECT_EQ(last["0 memo blocks"].total, 20000);
  ASSERT_EQ(last.count("1 index blocks"), 1u);
  EXPECT_EQ(last["1 index blocks"].total, 858112 / 1024);
  EXPECT_EQ(steps.front().file, 0);
  EXPECT_EQ(steps.back().file, 1);
}

// Told to stop in a stage, the check stops there: no later stage, no later file, and nothing
// that only a whole walk may say (a record that no entry was seen for is not missing when the
// walk did not end).
struct StopCase {
  const char* stage;
  size_t files;
};

class IntegrityCheckStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(IntegrityCheckStopTest, StopsInTheStageWithoutLaterFindings) {
  const CheckRequest request{
      .table = fixture("big.dbf"), .indexes = {fixture("bname.ntx")}, .open_group = false};
  bool asked_to_stop = false;
  bool called_after_stop = false;
  const CheckReport report = run_integrity_check(request, [&](const CheckProgress& progress) {
    called_after_stop = called_after_stop || asked_to_stop;
    if (progress.stage == GetParam().stage && progress.done > 0) asked_to_stop = true;
    return !asked_to_stop;
  });
  EXPECT_TRUE(asked_to_stop);
  EXPECT_FALSE(called_after_stop);
  EXPECT_TRUE(report.stopped());
  EXPECT_EQ(report.files().size(), GetParam().files);
  EXPECT_EQ(report.findings(), 0) << summary(report);
}

INSTANTIATE_TEST_SUITE_P(Stages, IntegrityCheckStopTest,
                         ::testing::Values(StopCase{"records", 1}, StopCase{"memo blocks", 1},
                                           StopCase{"index blocks", 2}),
                         [](const auto& info) {
                           std::string name = info.param.stage;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// The viewer checks its table on a thread of its own while its own thread goes on with its
// engine objects: each check gives the report of a check alone, the other thread's walks are
// whole, and no message of a check reaches the other thread's presenter. Both sides open and
// close their files again and again, taking and giving back the units of the engine's pools.
TEST(IntegrityCheckThreadsTest, ChecksBesideAnotherThreadsEngineGiveTheReportOfACheckAlone) {
  DamagedBig files;
  const CheckRequest small{.table = fixture("test.dbf"),
                           .indexes = {fixture("tname.ntx"), fixture("tage.ntx"), fixture("tstate.ntx")}};
  const std::string alone = summary(run_integrity_check(files.request()));
  const std::string small_alone = summary(run_integrity_check(small));
  test::MessageRecorder recorder;
  std::vector<std::vector<std::string>> reports(3);
  std::vector<std::thread> checks;
  for (std::vector<std::string>& report : reports) {
    checks.emplace_back([&] {
      for (int round = 0; round < 10; ++round) report.push_back(summary(run_integrity_check(small)));
      report.push_back(summary(run_integrity_check(files.request())));
    });
  }
  std::vector<int> walked;
  for (int round = 0; round < 100; ++round) {
    DbContext context;
    context.lock_before_read = 0;
    IndexedDataFile data(&context);
    ASSERT_EQ(data.open(fixture("test.dbf").c_str()), 0);
    Index index(data);
    ASSERT_EQ(index.open(fixture("tname.ntx").c_str()), 0);
    data.select_index(&index);
    walked.push_back(0);
    for (int16_t result = data.top(); result == 0; result = data.skip()) ++walked.back();
    index.close();
    data.close();
  }
  for (std::thread& check : checks) check.join();

  EXPECT_EQ(walked, std::vector<int>(100, 500));
  for (const std::vector<std::string>& report : reports) {
    ASSERT_EQ(report.size(), 11u);
    for (int round = 0; round < 10; ++round) EXPECT_EQ(report[round], small_alone);
    EXPECT_EQ(report.back(), alone);
  }
  EXPECT_EQ(recorder.count(), 0u) << recorder.last_text();
}

// The engine's messages met on the way (here: a header the engine refuses) are findings of the
// file, and the thread's own presenter is back afterwards.
TEST(IntegrityCheckThreadsTest, TheEnginesMessagesAreFindingsAndThePresenterIsPutBack) {
  test::TempDir dir("check");
  std::string index = read_bytes(fixture("tage.ntx"));
  index[0] = 7;  // no signature the engine reads
  const CheckRequest request{
      .table = fixture("test.dbf"), .indexes = {dir.write("tage.ntx", index)}, .open_group = false};
  test::MessageRecorder recorder;
  const CheckReport report = run_integrity_check(request);
  ASSERT_EQ(report.files().size(), 2u);
  // The engine's refusal is the index's finding; the table is sound.
  EXPECT_TRUE(report.files()[0].kinds.empty()) << summary(report);
  ASSERT_EQ(report.files()[1].kinds.count("engine"), 1u) << summary(report);
  EXPECT_NE(report.files()[1].listed[0].message.find("Not a Correct Index File"), std::string::npos);
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_EQ(&message_presenter(), &recorder);
}

// The records and keys are checked on workers, stretch by stretch and run by run, and a sound
// tree is walked on them subtree by subtree: the report is the one thread's to the letter, on a
// table long enough for many stretches and runs, damaged in many of them (more faults of a kind
// than are listed, bytes the code page lacks in two fields, keys that no longer match), with an
// index whose tree is sound, and one that also has a record with two entries and one with none,
// and one out of range (which the walk on one thread reports), and one whose every key differs.
TEST(IntegrityCheckThreadsTest, EveryThreadCountGivesTheReportOfOneThread) {
  const std::vector<test::DbfField> fields = {{"NAME", 'C', 12, 0}, {"N", 'N', 6, 0}, {"CITY", 'C', 8, 0}};
  std::vector<test::DbfRecord> records;
  std::vector<test::NtxEntry> sound_tree, damaged_tree, near_twice, far_twice, other_keys;
  constexpr int32_t count = 40000;
  for (int32_t n = 1; n <= count; ++n) {
    std::string name = "K" + std::to_string((n * 7919) % count);
    std::string city = n % 4000 == 17 ? "Br\x81nn" : "Graz";
    if (n == 33333) name = "M\x81ller";
    records.push_back({{name, n % 97 == 0 ? "12a" : std::to_string(n % 1000), city}});
    name.resize(12, ' ');
    if (n % 211 == 0) name.replace(0, 4, "ZZZZ");
    sound_tree.push_back({name, n});
    other_keys.push_back({"X" + name.substr(0, 11), n});
    int32_t record = n;
    if (n == 20000) record = 20001;      // 20001 has two entries, 20000 none
    if (n == 30000) record = count + 5;  // out of range
    damaged_tree.push_back({name, record});
    // A record with a second entry and no other fault: 7679 (key K10001) also under K10002 beside
    // it, in one leaf; 20001 also far from it.
    near_twice.push_back({name, n == 25358 ? 7679 : n});
    far_twice.push_back({name, n == 20000 ? 20001 : n});
  }
  test::TempDir dir("check");
  const std::string table = dir.write("many.dbf", test::dbf_image(fields, records));
  test::NtxLayout layout;
  layout.expression = "NAME";
  layout.key_size = 12;
  layout.fill = 20;  // a deep tree: many subtrees
  const std::string sound = dir.write("sound.ntx", test::ntx_image(layout, sound_tree));
  const std::string damaged = dir.write("damaged.ntx", test::ntx_image(layout, damaged_tree));
  const std::string near = dir.write("near.ntx", test::ntx_image(layout, near_twice));
  const std::string far = dir.write("far.ntx", test::ntx_image(layout, far_twice));
  const std::string other = dir.write("other.ntx", test::ntx_image(layout, other_keys));
  CheckRequest request{
      .table = table, .indexes = {sound, damaged, near, far, other}, .open_group = false, .code_page = "1252"};
  request.threads = 1;
  const CheckReport alone = run_integrity_check(request);
  ASSERT_EQ(alone.files().size(), 6u);
  EXPECT_EQ(alone.files()[0].kinds,
            (std::map<std::string, int64_t>{{"code_page", 2}, {"numeric_value", count / 97}}));
  std::vector<std::string> named;  // each field once, at its first such byte, in record order
  for (const Finding& finding : alone.files()[0].listed)
    if (finding.kind == "code_page") named.push_back(std::to_string(*finding.record) + " " + finding.field);
  EXPECT_EQ(named, (std::vector<std::string>{"17 CITY", "33333 NAME"}));
  EXPECT_EQ(alone.files()[1].kinds, (std::map<std::string, int64_t>{{"key_mismatch", count / 211}}));
  EXPECT_EQ(alone.files()[2].kinds, (std::map<std::string, int64_t>{{"duplicate_record", 1},
                                                                    // and record 20000's key on 20001
                                                                    {"key_mismatch", count / 211 + 1},
                                                                    {"missing_record", 2},
                                                                    {"record_range", 1}}));
  for (const size_t twice : {3, 4})
    EXPECT_EQ(alone.files()[twice].kinds, (std::map<std::string, int64_t>{{"duplicate_record", 1},
                                                                         {"key_mismatch", count / 211 + 1},
                                                                         {"missing_record", 1}}));
  EXPECT_EQ(alone.files()[5].kinds, (std::map<std::string, int64_t>{{"key_mismatch", count}}));
  for (const int threads : {2, 3, 8}) {
    request.threads = threads;
    EXPECT_EQ(summary(run_integrity_check(request)), summary(alone)) << threads << " threads";
  }
}

}  // namespace
}  // namespace vx::check
