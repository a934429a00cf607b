// A filter asked of copies of records, on several threads at once, answers for each record what
// the engine's evaluation of that record as the current one answers: for every operand form and
// record function, while the engine evaluates on its own thread too. A record the engine cannot
// evaluate is one the copies cannot be told of either, and the copies say nothing about it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/error.h"
#include "engine/data/record_condition.h"
#include "engine/expr/expr_condition.h"
#include "tests/expr/expr_fixture.h"

namespace vx::test {
namespace {

using Answer = RecordCondition::Answer;

constexpr int record_count = 300;
// A width that makes three texts of it together longer than an evaluation's room.
constexpr int too_wide = 12000;

std::string little_endian(uint64_t value, int bytes) {
  std::string text(static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) text[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
  return text;
}

std::vector<DbfField> fields() {
  return {{"NAME", 'C', 10, 0},  {"LAST", 'C', 8, 0},  {"AMOUNT", 'N', 9, 2}, {"QTY", 'N', 4, 0},
          {"WIDTH", 'N', 5, 0},  {"BORN", 'D', 8, 0},  {"SHORT", 'D', 6, 0}, {"PAID", 'L', 1, 0},
          {"MEMO", 'M', 10, 0},  {"COUNT", 'I', 4, 0}, {"PRICE", 'Y', 8, 4}, {"WEIGHT", 'B', 8, 0}};
}

// Values of every kind: blank and invalid dates, blank numbers, every logical letter, memo
// block numbers and none, negative binary numbers, deleted records.
std::vector<DbfRecord> records() {
  const char* names[] = {"abc Def", "Zed", "smith", "Brown", "osmin"};
  const char* lasts[] = {"Smith", "Jones", "12", "Lee"};
  const char* logicals[] = {"T", "F", "?", " ", "y"};
  std::vector<DbfRecord> rows;
  for (int i = 1; i <= record_count; ++i) {
    std::string born;
    if (i % 17 == 0) {
      born = "20231345";
    } else if (i % 11 != 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%04d%02d%02d", 1970 + i % 40, 1 + i % 12, 1 + i % 28);
      born = text;
    }
    rows.push_back({{names[i % 5] + std::to_string(i % 3), lasts[i % 4],
                     i % 13 == 0 ? "" : std::to_string(i * 37 % 2000 - 500) + ".25", std::to_string(i % 50),
                     std::to_string(i % 40 == 7 ? too_wide : i % 9), born, "199001", logicals[i % 5],
                     i % 3 == 0 ? "" : std::to_string(i), little_endian(static_cast<uint32_t>(i * 7 - 1000), 4),
                     little_endian(static_cast<uint64_t>(i) * 12345, 8), double_bytes(i * 0.5 - 40)},
                    i % 7 == 0});
  }
  return rows;
}

// What the engine answers of the current record, as an asker would say it.
Answer engine_answer(ExprCondition& condition, DbContext& context) {
  const int16_t answer = ExprCondition::predicate(&condition);
  if (answer == res_keep_record) return Answer::accepted;
  if (answer == res_skip_record) return Answer::rejected;
  EXPECT_LT(answer, 0);
  swap_error_code(&context, 0);
  return Answer::failed;
}

class ExprCopiesTest : public testing::TestWithParam<const char*> {
 protected:
  ExprTable table{fields(), records(), "people"};
};

TEST_P(ExprCopiesTest, EveryThreadAnswersWhatTheEngineAnswersOfTheCurrentRecord) {
  ExprCondition condition(table.data);
  ASSERT_TRUE(condition.compile(GetParam())) << describe_problem(condition.problem());
  ASSERT_TRUE(condition.asked_of_copies());
  std::vector<std::string> copies;
  std::vector<Answer> expected;
  for (int32_t n = 1; n <= record_count; ++n) {
    ASSERT_EQ(table.data.read_record(n), 0);
    copies.emplace_back(table.data.record.ptr(), table.data.record_length());
    expected.push_back(engine_answer(condition, table.context));
  }
  bool accepts_some = false;
  bool rejects_some = false;
  for (Answer answer : expected) {
    accepts_some = accepts_some || answer == Answer::accepted;
    rejects_some = rejects_some || answer == Answer::rejected;
  }
  EXPECT_TRUE(accepts_some && rejects_some) << "a case that answers one way shows little";

  // Each thread asks of every record three times, from a place of its own on.
  constexpr int threads = 4;
  std::vector<std::vector<Answer>> answers(threads, std::vector<Answer>(record_count));
  std::vector<std::thread> askers;
  for (int t = 0; t < threads; ++t) {
    askers.emplace_back([&, t] {
      const std::unique_ptr<RecordCondition::Asker> asker = condition.make_asker();
      for (int round = 0; round < 3; ++round)
        for (int k = 0; k < record_count; ++k) {
          const int i = (k + t * 71) % record_count;
          answers[static_cast<size_t>(t)][static_cast<size_t>(i)] =
              asker->ask(copies[static_cast<size_t>(i)].data(), i + 1);
        }
    });
  }
  // Meanwhile the engine evaluates on this thread, as a walk's does while its workers ask.
  std::vector<Answer> again;
  for (int32_t n = 1; n <= record_count; ++n) {
    if (table.data.read_record(n) != 0) break;
    again.push_back(engine_answer(condition, table.context));
  }
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(again, expected);
  for (int t = 0; t < threads; ++t) EXPECT_EQ(answers[static_cast<size_t>(t)], expected) << "thread " << t;
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, ExprCopiesTest,
    testing::Values(
        // Character and memo fields, and what is computed of text.
        "NAME = \"abc\"", "\"B\" $ UPPER(NAME)", "SUBSTR(LAST, 2, 3) = \"mit\"", "NAME - LAST = \"Zed1Jones\"",
        "NAME + LAST > \"o\"", "MEMO > \"        10\"", "VAL(LAST) = 12",
        // Numeric fields, as text and as numbers, blank ones too.
        "AMOUNT > 100", "AMOUNT + QTY * 2 >= 300 .OR. AMOUNT / 4 < -100", "STR(AMOUNT, 10, 1) > \"     500.0\"",
        "AMOUNT = 0", "QTY ^ 2 > 900", "IIF(AMOUNT > 0, AMOUNT, QTY) > 20",
        // Binary numbers: integer, currency, double.
        "COUNT > 0", "PRICE > 100", "WEIGHT < 0 .AND. COUNT < -500",
        // Dates, blank, invalid and narrow ones too, and the date picture.
        "YEAR(BORN) < 1990", "MONTH(BORN) = 3 .OR. DAY(BORN) > 20", "DTOS(BORN) > \"1990\"",
        "DTOC(BORN) = \"03/15/91\" .OR. BORN + 30 > CTOD(\"01/01/92\")", "BORN = STOD(\"\")",
        "SHORT = STOD(\"\") .AND. BORN > SHORT", "BORN < DATE() .AND. PAID",
        // Logicals, the deletion flag and the record number.
        "PAID", ".NOT. PAID .AND. DELETED()", "DEL() = \"*\" .OR. RECNO() > 250", "PAID = .T. .OR. RECNO() < 3",
        // The table's own alias.
        "PEOPLE->AMOUNT > 5",
        // A value longer than an evaluation's room on some records only: the engine fails there.
        "STR(1, WIDTH) + STR(1, WIDTH) + STR(1, WIDTH) <> \"x\" .AND. RECNO() < 290"));

TEST(ExprCopies, AFailedEvaluationOnACopySaysNothing) {
  ExprTable table{fields(), records(), "people"};
  ExprCondition condition(table.data);
  ASSERT_TRUE(condition.compile("STR(1, WIDTH) + STR(1, WIDTH) + STR(1, WIDTH) <> \"x\""));
  const int32_t failing = 7;  // its WIDTH is too wide
  ASSERT_EQ(table.data.read_record(failing), 0);
  const std::string copy(table.data.record.ptr(), table.data.record_length());
  const std::unique_ptr<RecordCondition::Asker> asker = condition.make_asker();
  EXPECT_EQ(asker->ask(copy.data(), failing), Answer::failed);
  EXPECT_EQ(table.recorder.count(), 0u);
  // The asker goes on with the next record; the engine's context holds no error of it.
  ASSERT_EQ(table.data.read_record(failing + 1), 0);
  const std::string next(table.data.record.ptr(), table.data.record_length());
  EXPECT_EQ(asker->ask(next.data(), failing + 1), Answer::accepted);
  EXPECT_EQ(table.context.error_code, 0);
  // The engine's evaluation of the record fails and says why.
  ASSERT_EQ(table.data.read_record(failing), 0);
  EXPECT_LT(ExprCondition::predicate(&condition), 0);
  EXPECT_EQ(table.recorder.count(), 1u);
}

TEST(ExprCopies, OnlyAnExpressionThatReadsNothingButTheRecordIsAskedOfCopies) {
  ExprTable table{fields(), records(), "people"};
  ExprTable other_table{{{"NAME", 'C', 10, 0}}, {{{"x"}, false}}, "extra"};
  DataFile extra(&table.context);
  ASSERT_EQ(extra.open(other_table.path.c_str()), 0);
  struct Case {
    const char* expression;
    bool asked_of_copies;
  };
  for (const Case& c : {Case{"RECNO() > 1 .AND. DELETED()", true}, Case{"PEOPLE->NAME = \"x\"", true},
                        Case{"RECCOUNT() > 1", false}, Case{"RECNO() > RECCOUNT() - 10", false},
                        Case{"EXTRA->NAME = \"x\"", false}, Case{"NAME = EXTRA->NAME", false}}) {
    ExprCondition condition(table.data);
    ASSERT_TRUE(condition.compile(c.expression)) << c.expression << ": " << describe_problem(condition.problem());
    EXPECT_EQ(condition.asked_of_copies(), c.asked_of_copies) << c.expression;
  }
  ExprCondition not_compiled(table.data);
  EXPECT_FALSE(not_compiled.asked_of_copies());
  extra.close();
}

}  // namespace
}  // namespace vx::test
