// --where: each operator on a text, a numeric and a date field, with the viewer's comparison:
// text partially and ignoring case unless asked otherwise, numbers as numbers, dates typed
// MM/DD/YY compared in calendar order.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"

namespace vx::dump_test {
namespace {

int sign(int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

struct Operator {
  const char* word;
  const char* symbol;
  std::function<bool(int)> accepts;
};

const std::vector<Operator> operators = {
    {"EQ", "=", [](int o) { return o == 0; }},  {"NE", "<>", [](int o) { return o != 0; }},
    {"GT", ">", [](int o) { return o > 0; }},   {"LT", "<", [](int o) { return o < 0; }},
    {"LE", "<=", [](int o) { return o <= 0; }}, {"GE", ">=", [](int o) { return o >= 0; }},
};

struct ConditionCase {
  const char* field;
  const char* typed;                                      // the value as typed
  std::function<int(const std::string& stored)> outcome;  // the record against the value
};

// The three fields and what the comparison must find, from the stored bytes.
const std::vector<ConditionCase> conditions = {
    // LAST C 20, value "sim": the first three characters, ignoring case.
    {"LAST", "sim", [](const std::string& stored) { return sign(upper(stored).compare(0, 3, "SIM")); }},
    // AGE N 2, value 28 (record 2's).
    {"AGE", "28", [](const std::string& stored) { return sign(std::atoi(stored.c_str()) - 28); }},
    // HIREDATE D, value 05/23/89: 23 May 1989 (record 3's).
    {"HIREDATE", "05/23/89", [](const std::string& stored) { return sign(stored.compare("19890523")); }},
};

TEST(Where, EveryOperatorOnTextNumberAndDate) {
  const DbfBytes dbf = read_dbf(fixture("test.dbf"));
  for (const ConditionCase& condition : conditions) {
    for (const Operator& op : operators) {
      std::vector<std::string> expected;
      for (int32_t n = 1; n <= dbf.record_count; ++n)
        if (op.accepts(condition.outcome(dbf.value(n, condition.field))))
          expected.push_back(std::to_string(n));
      ASSERT_FALSE(expected.empty()) << "a case that finds nothing shows little";
      for (const char* name : {op.word, op.symbol}) {
        std::string where = std::string(condition.field) + " " + name + " " + condition.typed;
        DumpRun run = run_dump({"--no-group", "-w", where, "--format", "tsv", "--recno", "test.dbf"});
        ASSERT_EQ(run.exit_code, 0) << where << ": " << run.err;
        EXPECT_EQ(record_numbers(run), expected) << where;
      }
    }
  }
}

struct MatchCase {
  const char* label;
  std::vector<std::string> args;
  std::function<bool(const std::string& last)> keeps;
};

TEST(Where, MatchStyleAndCase) {
  const DbfBytes dbf = read_dbf(fixture("test.dbf"));
  const std::string padded = "Simpson" + std::string(13, ' ');  // the field's whole width
  const std::vector<MatchCase> cases = {
      {"partial_ignoring_case",
       {"-w", "LAST EQ simp"},
       [](const std::string& s) { return upper(s).rfind("SIMP", 0) == 0; }},
      {"partial_case_sensitive",
       {"-w", "LAST EQ simp", "--case-sensitive"},
       [](const std::string&) { return false; }},
      {"partial_same_case",
       {"-w", "LAST EQ Simp", "--case-sensitive"},
       [](const std::string& s) { return s.rfind("Simp", 0) == 0; }},
      // Exact match takes the field's trailing blanks into account.
      {"exact_short_value",
       {"-w", "LAST EQ Simpson", "--exact-match"},
       [](const std::string&) { return false; }},
      {"exact_padded_value",
       {"-w", "LAST EQ " + padded, "--exact-match"},
       [&](const std::string& s) { return upper(s) == upper(padded); }},
      {"exact_greater",
       {"-w", "LAST GT " + padded, "--exact-match", "--case-sensitive"},
       [&](const std::string& s) { return s > padded; }},
      {"no_blanks_around_symbol", {"-w", "last>=y"}, [](const std::string& s) { return upper(s) >= "Y"; }},
      // A string constant as dBase writes it: the quotes are no part of the value.
      {"double_quoted",
       {"-w", "LAST EQ \"Simpson\""},
       [](const std::string& s) { return upper(s).rfind("SIMPSON", 0) == 0; }},
      {"single_quoted",
       {"-w", "LAST = 'Simpson'"},
       [](const std::string& s) { return upper(s).rfind("SIMPSON", 0) == 0; }},
      {"quoted_with_blanks",
       {"-w", "LAST = \"" + padded + "\"", "--exact-match"},
       [&](const std::string& s) { return upper(s) == upper(padded); }},
      {"a_quote_inside", {"-w", "LAST = O'B"}, [](const std::string& s) { return upper(s).rfind("O'B", 0) == 0; }},
  };
  for (const MatchCase& c : cases) {
    std::vector<std::string> expected;
    for (int32_t n = 1; n <= dbf.record_count; ++n)
      if (c.keeps(dbf.value(n, "LAST"))) expected.push_back(std::to_string(n));
    std::vector<std::string> args = {"--no-group", "--format", "tsv", "--recno"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("test.dbf");
    DumpRun run = run_dump(args);
    ASSERT_EQ(run.exit_code, 0) << c.label << ": " << run.err;
    EXPECT_EQ(record_numbers(run), expected) << c.label;
  }
}

// A value that cannot be read for its field's type is refused, never compared as text: the
// condition would match nothing (or everything) without a word.
TEST(Where, AValueTheFieldsTypeCannotReadIsRefused) {
  const struct {
    const char* condition;
    const char* why;
  } refused[] = {
      {"AGE = abc", "is no number"},
      {"AGE = 1.2.3", "is no number"},
      {"AGE > 3x", "is no number"},
      {"SALARY = \"lots\"", "is no number"},
      {"HIREDATE = 13/45/89", "is no date typed MM/DD/YY"},
      {"HIREDATE GE 1989-05-23", "is no date typed MM/DD/YY"},
      {"MARRIED = yes", "is no logical value"},
      {"LAST = \"Simpson", "has no closing \""},
      {"LAST = 'Simpson", "has no closing '"},
  };
  for (const auto& c : refused) {
    const DumpRun run = run_dump({"--no-group", "-w", c.condition, "test.dbf"});
    EXPECT_EQ(run.exit_code, 2) << c.condition;
    EXPECT_EQ(run.out, "") << c.condition;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << c.condition << ": " << run.err;
  }
  for (const char* read : {"AGE = 28", "AGE = \"28\"", "AGE > -1.5e1", "HIREDATE = '05/23/89'", "MARRIED = t"}) {
    const DumpRun run = run_dump({"--no-group", "--format", "csv", "-w", read, "test.dbf"});
    EXPECT_EQ(run.exit_code, 0) << read << ": " << run.err;
    EXPECT_GT(lines_of(run.out).size(), 1u) << read;
  }
}

// The condition works in any order and direction, and with a seek.
TEST(Where, WithAnIndexReverseAndSeek) {
  const DbfBytes dbf = read_dbf(fixture("test.dbf"));
  std::vector<std::string> expected;
  std::vector<StoredKey> keys = read_ntx_keys(fixture("tage.ntx"));
  for (auto entry = keys.rbegin(); entry != keys.rend(); ++entry)
    if (std::atoi(dbf.value(entry->record, "AGE").c_str()) >= 80)
      expected.push_back(std::to_string(entry->record));
  DumpRun reverse = run_dump(
      {"--no-group", "-i", "tage", "-r", "-w", "AGE GE 80", "--format", "tsv", "--recno", "test.dbf"});
  ASSERT_EQ(reverse.exit_code, 0) << reverse.err;
  EXPECT_EQ(record_numbers(reverse), expected);

  // In record order backwards, down to a first record that meets the condition: every record
  // once, and the walk ends there (it once took record 1 again without end).
  std::vector<std::string> all_backwards;
  for (int32_t n = dbf.record_count; n >= 1; --n) all_backwards.push_back(std::to_string(n));
  for (const char* threads : {"1", "4"}) {
    DumpRun backwards = run_dump(
        {"--no-group", "--threads", threads, "-r", "-w", "AGE > 0", "--format", "tsv", "--recno", "test.dbf"});
    ASSERT_EQ(backwards.exit_code, 0) << backwards.err;
    EXPECT_EQ(record_numbers(backwards), all_backwards) << threads;
  }

  // Seeking among the records that meet the condition: the first Simpson of state IL.
  std::vector<std::string> simpsons_in_il;
  for (const StoredKey& entry : read_ntx_keys(fixture("tlast.ntx")))
    if (trimmed(entry.key) == "Simpson" && dbf.value(entry.record, "STATE") == "IL")
      simpsons_in_il.push_back(std::to_string(entry.record));
  ASSERT_FALSE(simpsons_in_il.empty());
  DumpRun seek = run_dump({"--no-group", "-i", "tlast", "-k", "Simpson", "--exact", "-w", "STATE = IL", "-n",
                           "1", "--format", "tsv", "--recno", "test.dbf"});
  ASSERT_EQ(seek.exit_code, 0) << seek.err;
  EXPECT_EQ(record_numbers(seek), std::vector<std::string>{simpsons_in_il[0]});

  // A condition that no record meets gives the header alone.
  DumpRun none = run_dump({"--no-group", "-w", "AGE > 1000", "--format", "tsv", "test.dbf"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(lines_of(none.out).size(), 1u);
}

// A stored date that is no day of the calendar meets no comparison with a date but NE (nor does
// one with a blank among its digits, which would read as another day), a blank one stays less
// than every date, and a narrower date field is blank.
TEST(Where, DatesThatAreNoDates) {
  using vx::test::DbfField;
  using vx::test::DbfRecord;
  const std::vector<DbfField> fields = {{"WHEN", 'D', 8, 0}, {"SHORT", 'D', 6, 0}, {"NOTE", 'C', 4, 0}};
  const std::vector<DbfRecord> records = {
      {{"19910315", "199103", "1"}}, {{"abcdefgh", "", "2"}}, {{"20231345", "", "3"}},
      {{"20230230", "", "4"}},       {{"", "", "5"}},         {{"19890101", "", "6"}},
      {{"2023 101", "", "7"}},       {{" 1991031", "", "8"}},
  };
  const std::string path = scratch_path("nodates.dbf");
  ASSERT_TRUE(vx::test::write_bytes(path, vx::test::dbf_image(fields, records)));
  const auto met = [&](const std::string& condition) {
    return record_numbers(run_dump({"-w", condition, "--format", "tsv", "--recno", path}));
  };
  using Records = std::vector<std::string>;
  EXPECT_EQ(met("WHEN > 01/01/90"), (Records{"1"}));
  EXPECT_EQ(met("WHEN >= 01/01/90"), (Records{"1"}));
  // A blank date (5) is null: neither before nor after a date.
  EXPECT_EQ(met("WHEN < 01/01/90"), (Records{"6"}));
  EXPECT_EQ(met("WHEN <= 01/01/90"), (Records{"6"}));
  EXPECT_EQ(met("WHEN = 03/15/91"), (Records{"1"}));
  EXPECT_EQ(met("WHEN <> 03/15/91"), (Records{"2", "3", "4", "5", "6", "7", "8"}));
  // The six bytes of SHORT and the next field's do not make a date: every one is null.
  EXPECT_EQ(met("SHORT ="), (Records{}));
  EXPECT_EQ(met("SHORT <>"), (Records{"1", "2", "3", "4", "5", "6", "7", "8"}));
  std::remove(path.c_str());
}

// A blank date is null: it meets no comparison but NE, an empty value's included.
TEST(Where, BlankDates) {
  const DbfBytes dbf = read_dbf(fixture("big.dbf"));
  std::vector<std::string> blank;
  for (int32_t n = 1; n <= dbf.record_count; ++n)
    if (trimmed(dbf.value(n, "DUE")).empty()) blank.push_back(std::to_string(n));
  ASSERT_FALSE(blank.empty());
  EXPECT_TRUE(
      record_numbers(run_dump({"--no-group", "-w", "DUE =", "--format", "tsv", "--recno", "big.dbf"})).empty());
  const std::vector<std::string> before = record_numbers(
      run_dump({"--no-group", "-w", "DUE < 01/01/00", "--format", "tsv", "--recno", "big.dbf"}));
  for (const std::string& n : blank)
    EXPECT_EQ(std::find(before.begin(), before.end(), n), before.end()) << n;
  const std::vector<std::string> unequal =
      record_numbers(run_dump({"--no-group", "-w", "DUE <> 01/01/00", "--format", "tsv", "--recno", "big.dbf"}));
  for (const std::string& n : blank)
    EXPECT_NE(std::find(unequal.begin(), unequal.end(), n), unequal.end()) << n;
}

}  // namespace
}  // namespace vx::dump_test
