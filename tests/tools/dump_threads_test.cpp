// Formatting on several threads writes exactly what one thread writes, for every format and
// for every walk: the one that reads whole records in runs, the one that walks an index alone
// and leaves the records to the workers, and the one that goes through the engine; a damaged
// index stops each of them after the same records with the same message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/little_endian.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

struct ThreadCase {
  const char* label;
  std::vector<std::string> args;
};

class ThreadsTest : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadsTest, OutputIsTheSameForEveryThreadCount) {
  std::vector<std::string> one{"--threads", "1"};
  one.insert(one.end(), GetParam().args.begin(), GetParam().args.end());
  const DumpRun single = run_dump(one);
  ASSERT_EQ(single.exit_code, 0) << single.err;
  ASSERT_GT(single.out.size(), 1000u);
  for (const char* threads : {"2", "3", "8"}) {
    std::vector<std::string> many{"--threads", threads};
    many.insert(many.end(), GetParam().args.begin(), GetParam().args.end());
    const DumpRun threaded = run_dump(many);
    EXPECT_EQ(threaded.exit_code, 0) << threaded.err;
    EXPECT_TRUE(threaded.out == single.out) << GetParam().label << " on " << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ThreadsTest,
    ::testing::Values(
        // Whole records in runs.
        ThreadCase{"csv_runs", {"--format", "csv", "--no-memo", "big.dbf"}},
        ThreadCase{"tsv_runs", {"--format", "tsv", "--no-memo", "--recno", "--deleted", "big.dbf"}},
        ThreadCase{"json_runs", {"--format", "json", "--no-memo", "big.dbf"}},
        ThreadCase{"limit_inside_a_block", {"--format", "csv", "--no-memo", "-n", "9000", "big.dbf"}},
        ThreadCase{"some_fields", {"--format", "json", "--fields", "HIREDATE,LAST", "test.dbf"}},
        // Through the engine: memo texts, an index, a filter, reversed.
        ThreadCase{"csv_memo_texts", {"--format", "csv", "big.dbf"}},
        ThreadCase{"json_memo_texts", {"--format", "json", "big.dbf"}},
        ThreadCase{"index_with_key", {"--format", "tsv", "-i", "bname", "--key", "--recno", "big.dbf"}},
        // An index's order, the index walked alone and the records read by the workers.
        ThreadCase{"csv_index_order", {"--format", "csv", "--no-memo", "-i", "bname", "big.dbf"}},
        ThreadCase{"tsv_index_order",
                   {"--format", "tsv", "--no-memo", "--recno", "--deleted", "-i", "bcity", "big.dbf"}},
        ThreadCase{"json_index_order_reversed",
                   {"--format", "json", "--no-memo", "-r", "-i", "bamount", "big.dbf"}},
        ThreadCase{"index_order_from_a_seek",
                   {"--format", "csv", "--no-memo", "--recno", "-i", "bname", "-k", "M", "big.dbf"}},
        ThreadCase{"index_order_reversed_from_a_seek_limited",
                   {"--format", "csv", "--no-memo", "-r", "-n", "5000", "-i", "bname", "-k", "M", "big.dbf"}},
        ThreadCase{"index_order_limited",
                   {"--format", "csv", "--no-memo", "-n", "8193", "-i", "bdue", "big.dbf"}},
        ThreadCase{"index_order_some_fields",
                   {"--format", "csv", "--fields", "LAST,HIREDATE", "-i", "tlast", "test.dbf"}},
        ThreadCase{"filter", {"--format", "csv", "-w", "AMOUNT > 500", "big.dbf"}},
        ThreadCase{"filter_limited",
                   {"--format", "csv", "--no-memo", "-n", "3000", "-w", "AMOUNT > 500", "big.dbf"}},
        // A condition tested by the workers: in record order, and in an index's order.
        ThreadCase{"filter_on_workers", {"--format", "csv", "--no-memo", "-w", "AMOUNT > 500", "big.dbf"}},
        ThreadCase{"filter_on_workers_by_date",
                   {"--format", "tsv", "--no-memo", "--recno", "-w", "DUE < 01/01/95", "big.dbf"}},
        ThreadCase{"filter_in_index_order",
                   {"--format", "csv", "--no-memo", "--recno", "-i", "bname", "-w", "name >= m", "big.dbf"}},
        ThreadCase{"filter_in_index_order_reversed",
                   {"--format", "json", "--no-memo", "-r", "-i", "bcity", "-w", "AMOUNT < 0", "big.dbf"}},
        // An expression asked by the workers, of every operand form the table has and of the
        // record's number and deletion flag; and on one thread, where it counts the records,
        // where a limit or a seek ends the walk or where memo texts are written.
        ThreadCase{"expression_on_workers",
                   {"--format", "csv", "--no-memo", "--filter",
                    "AMOUNT > 500 .AND. \"A\" $ UPPER(NAME) .OR. .NOT. PAID .AND. CITY = \"B\"", "big.dbf"}},
        ThreadCase{"expression_on_workers_by_date_and_record",
                   {"--format", "tsv", "--no-memo", "--recno", "--deleted", "--filter",
                    "YEAR(DUE) < 1995 .OR. RECNO() > 19000 .OR. DELETED() .OR. NOTE > \"      1000\"", "big.dbf"}},
        ThreadCase{"expression_in_index_order",
                   {"--format", "csv", "--no-memo", "--recno", "-i", "bname", "--filter",
                    "NAME >= \"M\" .AND. .NOT. PAID", "big.dbf"}},
        ThreadCase{"expression_in_index_order_reversed",
                   {"--format", "json", "--no-memo", "-r", "-i", "bcity", "--filter", "AMOUNT < 0", "big.dbf"}},
        ThreadCase{"expression_in_index_order_some_fields",
                   {"--format", "csv", "--fields", "LAST,HIREDATE", "-i", "tlast", "--filter",
                    "YEAR(HIREDATE) > 1960", "test.dbf"}},
        // Few records accepted, the first far into the order: the workers look for it.
        ThreadCase{"expression_accepting_few",
                   {"--format", "csv", "--no-memo", "--recno", "--filter", "ID > 19000 .AND. AMOUNT > 0", "big.dbf"}},
        ThreadCase{"expression_accepting_few_in_index_order_reversed",
                   {"--format", "tsv", "--no-memo", "--recno", "-r", "-i", "bamount", "--filter",
                    "ID < 3000 .AND. PAID", "big.dbf"}},
        ThreadCase{"expression_counting_records",
                   {"--format", "csv", "--no-memo", "--filter", "RECNO() > RECCOUNT() - 3000", "big.dbf"}},
        ThreadCase{"expression_limited",
                   {"--format", "csv", "--no-memo", "-n", "3000", "--filter", "AMOUNT > 500", "big.dbf"}},
        ThreadCase{"expression_from_a_seek",
                   {"--format", "csv", "--no-memo", "--recno", "-i", "bname", "-k", "M", "--filter",
                    "AMOUNT > 500", "big.dbf"}},
        ThreadCase{"expression_with_memo_texts", {"--format", "json", "--filter", "AMOUNT > 500", "big.dbf"}},
        ThreadCase{"reversed", {"--format", "json", "-r", "--no-memo", "big.dbf"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A --filter the engine cannot evaluate on one record (its value would be longer than an
// evaluation may build): far into the walk, every thread count writes the records before it,
// and reports the engine's message and exits 1, as one thread does on meeting it; and on the
// blank record at the end of the file, which a forward walk of the filtered view evaluates
// once it has stepped off the last record, after writing every record. The table is read in a
// code page that lacks some of its bytes: the count of values that held one is of the values
// written alone.
TEST(ExpressionFailingOnARecord, EveryThreadCountStopsWhereOneThreadDoes) {
  constexpr size_t place = 12000;  // in the walk's order
  const std::string end_of_file = "20001";
  struct Walk {
    std::vector<std::string> order;
    bool fails_at_end_of_file;  // a walk back ends on the first record
  };
  const std::vector<Walk> walks = {{{}, true}, {{"-i", "bname"}, true}, {{"-r", "-i", "bname"}, false}};
  for (const Walk& walk : walks) {
    std::vector<std::string> args{"--format", "tsv", "--no-memo", "--recno", "--codepage", "1252"};
    args.insert(args.end(), walk.order.begin(), walk.order.end());
    std::vector<std::string> listing = args;
    listing.push_back("big.dbf");
    const std::vector<std::string> numbers = record_numbers(run_dump(listing));
    ASSERT_GT(numbers.size(), place);
    for (const std::string& failing : {numbers[place], end_of_file}) {
      const std::string label = (walk.order.empty() ? "record order" : walk.order[0]) + " failing on " + failing;
      const std::string text = "STR(1, IIF(RECNO() = " + failing + ", 12000, 1))";
      std::vector<std::string> filtered = args;
      filtered.insert(filtered.end(), {"--filter", text + " + " + text + " + " + text + " <> \"x\"", "big.dbf"});
      std::vector<std::string> one{"--threads", "1"};
      one.insert(one.end(), filtered.begin(), filtered.end());
      const DumpRun single = run_dump(one);
      const bool fails = failing != end_of_file || walk.fails_at_end_of_file;
      EXPECT_EQ(single.exit_code, fails ? 1 : 0) << label;
      EXPECT_EQ(single.err.find("Out of Memory") != std::string::npos, fails) << label << ": " << single.err;
      EXPECT_NE(single.err.find("has no character for"), std::string::npos) << label << ": " << single.err;
      const std::vector<std::string> written = record_numbers(single);
      ASSERT_EQ(written.size(), failing == end_of_file ? numbers.size() : place) << label;
      EXPECT_TRUE(std::equal(written.begin(), written.end(), numbers.begin())) << label;
      for (const char* threads : {"2", "3", "8"}) {
        std::vector<std::string> many{"--threads", threads};
        many.insert(many.end(), filtered.begin(), filtered.end());
        const DumpRun threaded = run_dump(many);
        EXPECT_EQ(threaded.exit_code, single.exit_code) << label << " on " << threads << " threads";
        EXPECT_EQ(threaded.err, single.err) << label << " on " << threads << " threads";
        EXPECT_TRUE(threaded.out == single.out) << label << " on " << threads << " threads";
      }
    }
  }
}

// A table of 30,000 records whose NAME order visits them out of record order, with an index
// that a case damages at the entry of one key: far enough into the walk that several blocks of
// records have gone to the workers, and in a leaf.
class DamagedIndexTest : public ::testing::Test {
 protected:
  static constexpr int records = 30000;

  static std::string key_of(int record) {
    char key[16];
    std::snprintf(key, sizeof key, "N%09d", (record * 7919) % 30011);
    return key;
  }

  void SetUp() override {
    std::vector<test::DbfField> fields = {{"NAME", 'C', 10, 0}, {"SIZE", 'N', 6, 0}};
    std::vector<test::DbfRecord> rows;
    std::vector<test::NtxEntry> entries;
    for (int record = 1; record <= records; ++record) {
      rows.push_back({{key_of(record), std::to_string(record % 977)}, record % 7 == 0});
      entries.push_back({key_of(record), record});
    }
    table_ = dir_.write("names.dbf", test::dbf_image(fields, rows));
    test::NtxLayout layout;
    layout.expression = "NAME";
    layout.key_size = 10;
    index_ = test::ntx_image(layout, entries);
    std::sort(entries.begin(), entries.end(),
              [](const test::NtxEntry& a, const test::NtxEntry& b) { return a.key < b.key; });
    // The first entry from the 20,000th on in key order that lies in a leaf (its child is 0),
    // and the first after it that is a branch key.
    const auto child_before = [this](size_t key_at) {
      return read_u32_le(reinterpret_cast<const uint8_t*>(index_.data() + key_at - 8));
    };
    for (damaged_rank_ = 20000; damaged_rank_ < records; ++damaged_rank_) {
      damaged_key_at_ = index_.find(entries[static_cast<size_t>(damaged_rank_)].key);
      ASSERT_NE(damaged_key_at_, std::string::npos);
      if (child_before(damaged_key_at_) == 0) break;
    }
    for (int rank = damaged_rank_; rank < records && branch_key_at_ == 0; ++rank) {
      const size_t at = index_.find(entries[static_cast<size_t>(rank)].key);
      if (child_before(at) != 0) branch_key_at_ = at;
    }
    ASSERT_NE(branch_key_at_, 0u);
    first_record_ = entries.front().record;
  }

  ScratchDir dir_{"damaged-index"};
  std::string table_;
  std::string index_;
  int damaged_rank_ = 0;  // the damaged entry's place in key order
  // Where its key lies in the index image: its record number is the four bytes before it, and
  // its leaf's count the first two bytes of the leaf.
  size_t damaged_key_at_ = 0;
  size_t branch_key_at_ = 0;  // of the first branch key after it
  int first_record_ = 0;      // of the first entry in key order
};

TEST_F(DamagedIndexTest, EveryThreadCountWritesTheSameRecordsAndReportsTheSameDamage) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    // The exit status of a whole walk; of a walk limited to end right before the damaged entry,
    // which still steps onto it; and of one limited to end before that.
    int exit_code;
    int exit_at_the_limit;
    int exit_before_the_limit;
  };
  const size_t at = damaged_key_at_;
  const size_t branch_at = branch_key_at_;
  const std::vector<Case> cases = {
      {"a key below the keys before it", [at](std::string& image) { image.replace(at, 3, "!!!"); }, 1, 1, 0},
      {"an entry past the last record",
       [at](std::string& image) { test::put_u32(image, at - 4, records + 1); }, 1, 1, 0},
      {"an entry of record 0", [at](std::string& image) { test::put_u32(image, at - 4, 0); }, 1, 1, 0},
      {"a leaf that cannot be used",
       [at](std::string& image) { test::put_u16(image, at / 1024 * 1024, 999); }, 1, 1, 0},
      // The records it hides only a walk of the whole order shows.
      {"a leaf without keys", [at](std::string& image) { test::put_u16(image, at / 1024 * 1024, 0); }, 1, 0,
       0},
      // A branch key after the damaged entry, in the branch that the walk enters on its way
      // down to that entry.
      {"a branch key below the keys before it",
       [branch_at](std::string& image) { image.replace(branch_at, 3, "!!!"); }, 1, 0, 0},
      {"a branch that cannot be used",
       [branch_at](std::string& image) { test::put_u16(image, branch_at / 1024 * 1024, 999); }, 1, 1, 0},
      // Every step is in order, but one record comes twice and another never.
      {"an entry of the first entry's record",
       [at, first = first_record_](std::string& image) {
         test::put_u32(image, at - 4, static_cast<uint32_t>(first));
       },
       1, 0, 0},
  };
  for (const Case& c : cases) {
    std::string image = index_;
    c.damage(image);
    const std::string index = dir_.write("names.ntx", image);
    // Forward and back; through the engine (a key column); a limit that ends right before the
    // damaged entry, where the walk still steps onto it, and one that ends before that; from
    // a seek a third of the way in, which walks on one thread as the data file moves; and
    // sifted by conditions the workers ask.
    const std::vector<std::vector<std::string>> walks = {
        {},
        {"-r"},
        {"--key"},
        {"-n", std::to_string(damaged_rank_)},
        {"-n", std::to_string(damaged_rank_ - 1)},
        {"-k", "N00001"},
        {"-w", "SIZE >= 0"},
        {"--filter", "SIZE >= 0 .OR. DELETED()"},
        // Conditions that accept few records or none: the workers ask them of every record
        // from the first on, where one thread looks for the first accepted record itself.
        {"-w", "SIZE = 976"},
        {"--filter", "SIZE = 976"},
        {"--filter", "SIZE < 0"},
    };
    for (const std::vector<std::string>& walk : walks) {
      std::vector<std::string> args{"--format", "tsv", "--recno", "--deleted", "-i", index};
      args.insert(args.end(), walk.begin(), walk.end());
      args.push_back(table_);
      std::vector<std::string> one{"--threads", "1"};
      one.insert(one.end(), args.begin(), args.end());
      const DumpRun single = run_dump(one);
      const std::string label = std::string(c.what) + (walk.empty() ? "" : " " + walk[0]);
      const int exit_code = walk.size() < 2                            ? c.exit_code
                            : walk[1] == std::to_string(damaged_rank_) ? c.exit_at_the_limit
                                                                       : c.exit_before_the_limit;
      // From a seek, and under a condition, only what a step meets is damage: the threads must
      // write what one does.
      const bool steps_only = !walk.empty() && (walk[0] == "-k" || walk[0] == "-w" || walk[0] == "--filter");
      if (!steps_only) {
        EXPECT_EQ(single.exit_code, exit_code) << label << ": " << single.err;
      }
      if (single.exit_code != 0) {
        EXPECT_NE(single.err.find("names.ntx"), std::string::npos) << single.err;
      }
      const bool accepts_few = walk.size() > 1 && (walk[1] == "SIZE = 976" || walk[1] == "SIZE < 0");
      if (!accepts_few) {
        ASSERT_GT(lines_of(single.out).size(), 4096u) << label;
      }
      for (const char* threads : {"2", "3", "8"}) {
        std::vector<std::string> many{"--threads", threads};
        many.insert(many.end(), args.begin(), args.end());
        const DumpRun threaded = run_dump(many);
        EXPECT_EQ(threaded.exit_code, single.exit_code) << label << " on " << threads << " threads";
        EXPECT_EQ(threaded.err, single.err) << label << " on " << threads << " threads";
        EXPECT_TRUE(threaded.out == single.out) << label << " on " << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace vx::dump_test
