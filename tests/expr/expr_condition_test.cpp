#include "engine/expr/expr_condition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "tests/expr/expr_fixture.h"

namespace vx::test {
namespace {

// One employee as the table holds it, for the direct computation of each condition.
struct Employee {
  std::string last;   // padded to the field's 10 characters, as a character field reads
  std::string state;  // 2 characters
  double salary;
  int hire_year;  // 0 for a blank date
  bool active;
  int record_number;
};

std::vector<Employee> employees() {
  const char* lasts[] = {"Smith", "smithers", "Jones", "Brown", "Osmin", "Lee", "Nguyen"};
  const char* states[] = {"CA", "NY", "TX", "CA", "WA"};
  std::vector<Employee> people;
  for (int i = 0; i < 240; ++i) {
    std::string last = lasts[(i * 7) % 7 == 0 ? i % 7 : (i * 3) % 7];
    last.resize(10, ' ');
    const int year = i % 11 == 0 ? 0 : 1970 + (i * 13) % 40;
    people.push_back(
        {last, states[(i * 5 + i / 7) % 5], 20000.0 + (i * 937) % 70000, year, i % 3 != 0, i + 1});
  }
  return people;
}

std::vector<DbfField> employee_fields() {
  return {{"LAST", 'C', 10, 0},
          {"STATE", 'C', 2, 0},
          {"SALARY", 'N', 9, 2},
          {"HIREDATE", 'D', 8, 0},
          {"ACTIVE", 'L', 1, 0}};
}

std::vector<DbfRecord> employee_records(const std::vector<Employee>& people) {
  std::vector<DbfRecord> records;
  for (const Employee& e : people) {
    char salary[16];
    std::snprintf(salary, sizeof salary, "%.2f", e.salary);
    const std::string date = e.hire_year == 0 ? "" : std::to_string(e.hire_year) + "0615";
    records.push_back({{e.last, e.state, salary, date, e.active ? "T" : "F"}, false});
  }
  return records;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct CountCase {
  std::string expression;
  std::function<bool(const Employee&)> meets;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.expression; }

class ExprConditionCountTest : public testing::TestWithParam<CountCase> {
 protected:
  std::vector<Employee> people = employees();
  ExprTable table{employee_fields(), employee_records(people), "staff"};
};

TEST_P(ExprConditionCountTest, AcceptsTheRecordsTheDirectComputationCounts) {
  const CountCase& c = GetParam();
  ExprCondition condition(table.data);
  ASSERT_TRUE(condition.compile(c.expression)) << describe_problem(condition.problem());
  int accepted = 0;
  int expected = 0;
  for (size_t i = 0; i < people.size(); ++i) {
    ASSERT_EQ(table.data.read_record(static_cast<int32_t>(i + 1)), 0);
    const int16_t answer = ExprCondition::predicate(&condition);
    ASSERT_TRUE(answer == res_keep_record || answer == res_skip_record) << answer;
    if (answer == res_keep_record) ++accepted;
    if (c.meets(people[i])) ++expected;
  }
  EXPECT_EQ(accepted, expected);
  EXPECT_GT(expected, 0);
  EXPECT_LT(expected, static_cast<int>(people.size()));
  EXPECT_EQ(table.recorder.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ExprConditionCountTest,
    testing::Values(
        CountCase{"SALARY > 50000 .AND. STATE = \"CA\"",
                  [](const Employee& e) { return e.salary > 50000 && e.state == "CA"; }},
        CountCase{"\"SMI\" $ UPPER(LAST)",
                  [](const Employee& e) { return upper(e.last).find("SMI") != std::string::npos; }},
        CountCase{"\"mit\" $ LAST",
                  [](const Employee& e) { return e.last.find("mit") != std::string::npos; }},
        CountCase{"YEAR(HIREDATE) < 1985", [](const Employee& e) { return e.hire_year < 1985; }},
        CountCase{"YEAR(HIREDATE) >= 1985 .OR. .NOT. ACTIVE",
                  [](const Employee& e) { return e.hire_year >= 1985 || !e.active; }},
        CountCase{"ACTIVE", [](const Employee& e) { return e.active; }},
        CountCase{"last = 'Sm'", [](const Employee& e) { return e.last.rfind("Sm", 0) == 0; }},
        CountCase{"(SALARY - 20000) * 2 <= 60000 .AND. STATE <> 'TX'",
                  [](const Employee& e) { return (e.salary - 20000) * 2 <= 60000 && e.state != "TX"; }},
        CountCase{"DTOS(HIREDATE) > '1999'", [](const Employee& e) { return e.hire_year > 1999; }},
        CountCase{"IIF(ACTIVE, SALARY, 0) > 40000",
                  [](const Employee& e) { return e.active && e.salary > 40000; }},
        CountCase{"SUBSTR(STATE, 2, 1) = 'A' .AND. RECNO() > 100",
                  [](const Employee& e) { return e.state[1] == 'A' && e.record_number > 100; }}));

struct ProblemCase {
  std::string expression;
  uint32_t position;     // offset of what the problem points at
  std::string what;      // the beginning of the failure's text
  std::string expected;  // a part of what was wanted there
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.expression; }

class ExprConditionProblemTest : public testing::TestWithParam<ProblemCase> {
 protected:
  ExprTable table{employee_fields(), employee_records(employees()), "staff"};
};

TEST_P(ExprConditionProblemTest, NamesThePlaceAndWhatWasWantedWithoutAMessage) {
  const ProblemCase& c = GetParam();
  ExprCondition condition(table.data);
  EXPECT_FALSE(condition.compile(c.expression));
  const ExprProblem& problem = condition.problem();
  EXPECT_EQ(problem.position, c.position) << describe_problem(problem);
  EXPECT_EQ(problem.what.rfind(c.what, 0), 0u) << problem.what;
  EXPECT_NE(problem.expected.find(c.expected), std::string::npos) << problem.expected;
  EXPECT_EQ(table.recorder.count(), 0u);
  EXPECT_EQ(table.context.error_code, 0);

  // The same condition object takes a sound expression afterwards.
  EXPECT_TRUE(condition.compile("ACTIVE")) << describe_problem(condition.problem());
}

INSTANTIATE_TEST_SUITE_P(
    Problems, ExprConditionProblemTest,
    testing::Values(ProblemCase{"SALARY > \"5\"", 7, "Sub-expression Type is Wrong", "a number and a number"},
                    ProblemCase{"SALARY > 5 .AND. STATE", 11, "Sub-expression Type is Wrong",
                                "a logical and a logical for \".AND.\""},
                    ProblemCase{"YEAR(LAST) < 1985", 0, "Sub-expression Type is Wrong",
                                "a date for \"YEAR\""},
                    ProblemCase{"SALARY >", 8, "Unrecognized Value", "a field name"},
                    ProblemCase{"SALARY ! 5", 7, "Unrecognized Operator", ".AND."},
                    ProblemCase{"STATE = \"CA", 8, "Unterminated String", "closing quote"},
                    ProblemCase{"(SALARY > 5 .AND. ACTIVE", 24, "Right Bracket Missing", "closing bracket"},
                    ProblemCase{"UPPER(LAST", 10, "Comma or Bracket Expected", "comma or a closing bracket"},
                    ProblemCase{"NOSUCH > 5", 0, "Unrecognized Field Name", "field of the table"},
                    ProblemCase{"LOWER(LAST) = 'a'", 0, "Unrecognized Function", "UPPER"},
                    ProblemCase{"STATE = 'CA' .AND. UPPER(LAST, 1)", 19, "Number of Parameters is Wrong",
                                "1 argument for \"UPPER\""},
                    ProblemCase{"STATE = 'CA') .AND. ACTIVE", 12, "A bracket or comma closes nothing",
                                "end of the expression"},
                    ProblemCase{"SALARY * 2", 0, "The expression's value is a number", "true or false"},
                    ProblemCase{"   ", 0, "The expression is empty", "an expression"}));

TEST(ExprConditionTest, AnEvaluationFailureStopsTheMovementWithItsCode) {
  // A condition on a table that has gone: the engine reports the failure to read.
  ExprTable table{employee_fields(), employee_records(employees()), "staff"};
  ExprCondition condition(table.data);
  ASSERT_TRUE(condition.compile("ACTIVE"));
  report_error(&table.context, err_reading_file, "test");
  EXPECT_LT(ExprCondition::predicate(&condition), 0);
}

}  // namespace
}  // namespace vx::test
