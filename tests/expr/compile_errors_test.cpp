#include <gtest/gtest.h>

#include <string>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/expr/expr.h"
#include "tests/expr/expr_fixture.h"

namespace vx::test {
namespace {

struct FailureCase {
  std::string expression;
  int16_t code;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.expression.substr(0, 60); }

// 1+(1+(1+ ... (1+1) ... )) with `operands` operands: all of them are pending at once.
std::string nested_sum(int operands) {
  std::string text = "1";
  for (int i = 1; i < operands; ++i) text = "1+(" + text + ")";
  return text;
}

class CompileErrorTest : public testing::TestWithParam<FailureCase> {
 protected:
  ExprTable table{ExprTable::people_fields(), ExprTable::people_records()};
};

TEST_P(CompileErrorTest, ReportsTheCodeAndLeavesNoCode) {
  const FailureCase& c = GetParam();
  Expr expr(table.data);
  expr.set_source(StrPtr(c.expression.c_str()));
  EXPECT_EQ(expr.compile(), -1);
  EXPECT_EQ(table.context.error_code, c.code);
  EXPECT_FALSE(expr.is_compiled());
  EXPECT_EQ(expr.result_type(), 0);
  EXPECT_EQ(table.recorder.count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CompileErrorTest,
    testing::Values(
        FailureCase{"UPPER(NAME", -400},  // the text ends after an argument
        FailureCase{"UPPER(NAME;", -480}, FailureCase{"SUBSTR(NAME 2)", -480},
        FailureCase{"NOSUCH->NAME", -420}, FailureCase{"STR(1,2,3,4)", -430}, FailureCase{"STR()", -430},
        FailureCase{"UPPER(NAME,NAME)", -430}, FailureCase{"DATE(1)", -430},
        FailureCase{nested_sum(19), -440}, FailureCase{std::string(5000, '('), -440},  // nesting is bounded
        FailureCase{std::string(3000, '(') + "1" + std::string(3000, ')'), -440},
        FailureCase{"UPPER(UPPER(UPPER(" + std::string(4000, '(') + "NAME", -440},
        FailureCase{[] {
                      std::string text;
                      for (int i = 0; i < 2000; ++i) text += ".NOT. ";
                      return text + ".T.";
                    }(),
                    -440},
        FailureCase{"UPPER(", -450}, FailureCase{"STR(1,", -450}, FailureCase{"(1+2", -450},
        FailureCase{"(1+2]", -480},
        FailureCase{"DTOS(BORN) + QTY", -460},  // a computed text does not convert
        FailureCase{"1 + 'A'", -460}, FailureCase{".NOT. 1", -460}, FailureCase{"UPPER(QTY)", -460},
        FailureCase{"DTOS('19910315')", -460}, FailureCase{"PAID .AND. 1", -460},
        FailureCase{"ODD", -460},  // a type letter that no operand row reads
        FailureCase{"DAT()", -470}, FailureCase{"DATES()", -470}, FailureCase{"NAME()", -470},
        FailureCase{"NAME NAME", -480}, FailureCase{"-NAME", -480},  // a sign belongs to a number constant
        FailureCase{"1E5", -480}, FailureCase{"NAME !", -480}, FailureCase{"", -490},
        FailureCase{"   ", -490}, FailureCase{"NAME +", -490},
        FailureCase{"NAMEXXXXXXX", -490},  // 11 characters
        FailureCase{"@", -490}, FailureCase{"(", -490}, FailureCase{"UPPER(,NAME)", -490},
        FailureCase{"'abc", -500}, FailureCase{"\"it's", -500}, FailureCase{"NOSUCH", -210},
        FailureCase{"NAME.AND.X", -210},  // one name of ten characters
        FailureCase{"PEOPLE->NOSUCH", -210}));

struct MessageCase {
  const char* expression;
  const char* message;
};

TEST(CompileMessageTest, NamesTheSourceAndTheCulprit) {
  const MessageCase cases[] = {
      {"UPPER(NAME", "Error #-400\nComma or Bracket Expected\nUPPER(NAME\n"},
      {"NOSUCH->NAME", "Error #-420\nData File Name not Located\nNOSUCH\nNOSUCH->NAME\n"},
      {"STR(1,2,3,4)", "Error #-430\nNumber of Parameters is Wrong\nSTR(1,2,3,4)\nFunction\nSTR\n"},
      {"SUBS(NAME)", "Error #-430\nNumber of Parameters is Wrong\nSUBS(NAME)\nFunction\nSUBSTR\n"},
      {"UPPER(", "Error #-450\nRight Bracket Missing\nUPPER(\n"},
      {"1 + 'A'", "Error #-460\nSub-expression Type is Wrong\nExpression:\n1 + 'A'\n\nFunction:\n+\n"},
      {"'A' # 1", "Error #-460\nSub-expression Type is Wrong\nExpression:\n'A' # 1\n\nFunction:\n#\n"},
      {"ODD", "Error #-460\nSub-expression Type is Wrong\nExpression:\nODD\n\nField:\nODD\n"},
      {"DAT()", "Error #-470\nUnrecognized Function\nDAT()\n"},
      {"NAME NAME", "Error #-480\nUnrecognized Operator\nNAME NAME\n"},
      {"NAME +", "Error #-490\nUnrecognized Value\nNAME +\n"},
      {"'abc", "Error #-500\nUnterminated String\n'abc\n"},
      {"NOSUCH", "Error #-210\nUnrecognized Field Name\nNOSUCH\n"},
      {"UPPER("
       "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((",
       "Error #-440\nOverflow while Evaluating Expression\nUPPER("
       "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
       "\n"},
  };
  for (const MessageCase& c : cases) {
    ExprTable table{ExprTable::people_fields(), ExprTable::people_records()};
    Expr expr(table.data);
    expr.set_source(StrPtr(c.expression));
    EXPECT_EQ(expr.compile(), -1) << c.expression;
    EXPECT_EQ(table.recorder.last_text(), c.message) << c.expression;
  }
}

class CompileTest : public testing::Test {
 protected:
  ExprTable table{ExprTable::people_fields(), ExprTable::people_records()};
};

TEST_F(CompileTest, EighteenPendingValuesStillCompile) {
  EXPECT_EQ(outcome_of(table.data, nested_sum(18), Form::key), (Outcome{'c', "0000000018"}));
  EXPECT_EQ(table.recorder.count(), 0u);
}

TEST_F(CompileTest, DeepButNarrowNestingCompiles) {
  const std::string text = std::string(40, '(') + "NAME" + std::string(40, ')');
  EXPECT_EQ(outcome_of(table.data, text, Form::key), (Outcome{'C', "abc Def   "}));
}

TEST_F(CompileTest, UnknownFieldStaysQuietWhenTheContextSaysSo) {
  table.context.err_on_field_name = 0;
  Expr expr(table.data);
  expr.set_source(StrPtr("UPPER(NOSUCH)"));
  EXPECT_EQ(expr.compile(), -1);
  EXPECT_EQ(table.context.error_code, 0);
  EXPECT_EQ(table.recorder.count(), 0u);
  EXPECT_FALSE(expr.is_compiled());
}

TEST_F(CompileTest, FailedProgramIsCompiledAgainOnNextUse) {
  Expr expr(table.data);
  expr.set_source(StrPtr("NAME +"));
  StrAlloc result(&table.context);
  EXPECT_EQ(expr.key_value(result), -1);
  EXPECT_EQ(swap_error_code(&table.context, 0), -490);
  EXPECT_EQ(expr.key_value(result), -1);  // compiles again, fails again
  EXPECT_EQ(table.recorder.count(), 2u);
  swap_error_code(&table.context, 0);

  expr.set_source(StrPtr("LAST"));
  EXPECT_EQ(expr.key_value(result), 'C');
  EXPECT_EQ(std::string(result.ptr(), result.len()), "Smith   ");
}

TEST_F(CompileTest, ResultTypeIsKnownAfterCompiling) {
  const struct {
    const char* expression;
    int16_t type;
  } cases[] = {{"NAME", 'C'}, {"AMOUNT", 'n'}, {"AMOUNT+1", 'F'},   {"BORN", 'd'},          {"BORN+1", 'D'},
               {"PAID", 'L'}, {"QTY>1", 'L'},  {"DTOS(BORN)", 'C'}, {"IIF(PAID,1,2)", 'F'}, {"DATE()", 'D'}};
  for (const auto& c : cases) {
    Expr expr(table.data);
    expr.set_source(StrPtr(c.expression));
    ASSERT_EQ(expr.compile(), 0) << c.expression;
    EXPECT_EQ(expr.result_type(), c.type) << c.expression;
  }
}

}  // namespace
}  // namespace vx::test
