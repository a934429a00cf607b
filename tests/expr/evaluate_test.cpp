#include <gtest/gtest.h>

#include <string>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/data/field.h"
#include "engine/expr/expr.h"
#include "tests/expr/expr_fixture.h"

namespace vx::test {
namespace {

// Day numbers of 15 and 16 March 1991.
constexpr double march_15_1991 = 2448331;
constexpr double march_16_1991 = 2448332;

struct EvalCase {
  const char* expression;
  Form form;
  int16_t type;
  std::string bytes;
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.expression; }

class EvaluateTest : public testing::TestWithParam<EvalCase> {
 protected:
  ExprTable table{ExprTable::people_fields(), ExprTable::people_records()};
};

TEST_P(EvaluateTest, GivesTypeAndBytes) {
  const EvalCase& c = GetParam();
  const Outcome outcome = outcome_of(table.data, c.expression, c.form);
  EXPECT_EQ(outcome.type, c.type) << c.expression;
  EXPECT_EQ(outcome.bytes, c.bytes) << c.expression;
  EXPECT_EQ(table.recorder.count(), 0u) << table.recorder.last_text();
  // An evaluation changes the context's default decimals only while it runs.
  EXPECT_EQ(table.context.default_decimals, 0);
}

// Record 1: NAME "abc Def", LAST "Smith", AMOUNT -12.50 (9,2), QTY 42 (4), BLANKN blank (5),
// BORN 19910315, PAID T, MEMO "17        ", NOTES 70 times "n".
INSTANTIATE_TEST_SUITE_P(
    Raw, EvaluateTest,
    testing::Values(
        EvalCase{"NAME", Form::raw, 'C', "abc Def   "}, EvalCase{"AMOUNT", Form::raw, 'n', "   -12.50"},
        EvalCase{"QTY", Form::raw, 'n', "  42"}, EvalCase{"BORN", Form::raw, 'd', "19910315"},
        EvalCase{"PAID", Form::raw, 'L', logical_bytes(1)}, EvalCase{"MEMO", Form::raw, 'C', "17        "},
        EvalCase{"1+1", Form::raw, 'F', double_bytes(2)},
        // Binary numbers read as the numbers they hold.
        EvalCase{"COUNT*2", Form::raw, 'F', double_bytes(84)},
        EvalCase{"PRICE", Form::raw, 'F', double_bytes(12345.6789)},
        EvalCase{"WEIGHT+QTY", Form::raw, 'F', double_bytes(44.5)},
        EvalCase{"STR(PRICE,10,4)", Form::raw, 'C', "12345.6789"},
        EvalCase{"BORN+1", Form::raw, 'D', double_bytes(march_16_1991)},
        EvalCase{"1+BORN", Form::raw, 'D', double_bytes(march_16_1991)},
        EvalCase{"BORN-1+1", Form::raw, 'D', double_bytes(march_15_1991)},
        EvalCase{"BORN-CTOD('03/01/91')", Form::raw, 'F', double_bytes(14)},
        EvalCase{"DAY(BORN)", Form::raw, 'F', double_bytes(15)},
        EvalCase{"MONTH(BORN)", Form::raw, 'F', double_bytes(3)},
        EvalCase{"YEAR(BORN)", Form::raw, 'F', double_bytes(1991)},
        EvalCase{"YEAR(STOD('20001231'))", Form::raw, 'F', double_bytes(2000)},
        // The parts of a date of few digits of year, of a leap day, and past year 9999, whose
        // text holds asterisks and so reads as 0.
        EvalCase{"YEAR(STOD('04000229'))", Form::raw, 'F', double_bytes(400)},
        EvalCase{"DAY(STOD('04000229'))", Form::raw, 'F', double_bytes(29)},
        EvalCase{"MONTH(STOD('99991231')-30)", Form::raw, 'F', double_bytes(12)},
        EvalCase{"YEAR(STOD('99991231')+1)", Form::raw, 'F', double_bytes(0)},
        EvalCase{"DAY(STOD(''))", Form::raw, 'F', double_bytes(0)},
        EvalCase{"STOD('1991')", Form::raw, 'D', double_bytes(-1)},  // too short: blank-padded
        EvalCase{"STOD('')", Form::raw, 'D', double_bytes(0)},
        EvalCase{"DATE()-DATE()", Form::raw, 'F', double_bytes(0)},
        EvalCase{"VAL('12.25')*4", Form::raw, 'F', double_bytes(49)},
        EvalCase{"VAL('  -3x')", Form::raw, 'F', double_bytes(-3)},
        EvalCase{"2^3^2", Form::raw, 'F', double_bytes(64)},  // left-associative
        EvalCase{"2**3", Form::raw, 'F', double_bytes(8)},
        EvalCase{"10-4-3", Form::raw, 'F', double_bytes(3)},
        EvalCase{"2+3*4", Form::raw, 'F', double_bytes(14)},
        EvalCase{"(2+3)*4", Form::raw, 'F', double_bytes(20)},
        EvalCase{"1.2.3", Form::raw, 'F', double_bytes(1.2)},
        EvalCase{"RECNO()", Form::raw, 'F', double_bytes(1)},
        EvalCase{"RECC()", Form::raw, 'F', double_bytes(2)},
        EvalCase{".T.", Form::raw, 'L', logical_bytes(1)},
        EvalCase{"'A'#'C'", Form::raw, 'L', logical_bytes('A' - 'C')},  // the comparison value
        EvalCase{"IIF(PAID,QTY,AMOUNT)", Form::raw, 'F', double_bytes(42)},
        EvalCase{"IIF(.F.,BORN,BORN+1)", Form::raw, 'D', double_bytes(march_16_1991)},
        EvalCase{"IIF(.F.,.F.,PAID)", Form::raw, 'L', logical_bytes(1)}, EvalCase{"''", Form::raw, 'C', ""}));

INSTANTIATE_TEST_SUITE_P(
    Keys, EvaluateTest,
    testing::Values(
        EvalCase{"NAME", Form::key, 'C', "abc Def   "}, EvalCase{"UPPER(NAME)", Form::key, 'C', "ABC DEF   "},
        EvalCase{"UPPER('a1-b?z{~')", Form::key, 'C', "A1-B?Z{~"},  // only a to z change
        EvalCase{"LAST+NAME", Form::key, 'C', "Smith   abc Def   "},
        EvalCase{"LAST-NAME", Form::key, 'C', "Smithabc Def      "},  // blanks move to the end
        EvalCase{"'AB  '-'CD'", Form::key, 'C', "ABCD  "}, EvalCase{"BORN", Form::key, 'd', "19910315"},
        EvalCase{"CTOD('03/15/91')", Form::key, 'd', "19910315"},
        EvalCase{"CTOD('02/30/91')", Form::key, 'd', "        "},  // not a date
        EvalCase{"STOD('19910315')", Form::key, 'd', "19910315"},
        EvalCase{"STOD('1991')", Form::key, 'd', "        "}, EvalCase{"BORN+1", Form::key, 'd', "19910316"},
        EvalCase{"DTOS(BORN)", Form::key, 'C', "19910315"},
        EvalCase{"DTOS(BORN+1)", Form::key, 'C', "19910316"},
        EvalCase{"DTOS(1+BORN)", Form::key, 'C', "19910316"},
        EvalCase{"DTOS(BORN-1)", Form::key, 'C', "19910314"},
        EvalCase{"DTOC(BORN)", Form::key, 'C', "03/15/91"},
        EvalCase{"DTOC(BORN+1)", Form::key, 'C', "03/16/91"},
        EvalCase{"LAST+DTOS(BORN)", Form::key, 'C', "Smith   19910315"},
        EvalCase{"AMOUNT", Form::key, 'c', ",,,,+*.',"},  // "   -12.50": zeros, then 92 - c
        EvalCase{"QTY", Form::key, 'c', "0042"}, EvalCase{"BLANKN", Form::key, 'c', "00000"},
        EvalCase{"42", Form::key, 'c', "0000000042"}, EvalCase{"-5", Form::key, 'c', ",,,,,,,,,'"},
        EvalCase{"-0.4", Form::key, 'c', "0000000000"},  // rounds to zero, which has no sign
        EvalCase{"STR(0.285,10,2)", Form::key, 'C', "      0.29"},
        EvalCase{"STR(-0.125,6,0)", Form::key, 'C', "     0"},
        EvalCase{"QTY+1", Form::key, 'c', "0000000043"},
        EvalCase{"AMOUNT*2", Form::key, 'c', ",,,,,,,,*'.,,"},  // -25.00 with the field's 2 decimals
        EvalCase{"AMOUNT+QTY", Form::key, 'c', "0000000029.50"},
        EvalCase{"QTY+AMOUNT", Form::key, 'c', "0000000029.50"},
        EvalCase{"IIF(PAID,QTY,AMOUNT)", Form::key, 'c', "0000000042.00"},
        EvalCase{"DAY(BORN)", Form::key, 'c', "0000000015"},
        EvalCase{"YEAR(BORN)", Form::key, 'c', "0000001991"},
        EvalCase{"DAY(STOD(''))", Form::key, 'c', "0000000000"},
        EvalCase{"7/4", Form::key, 'c', "0000000002"},
        EvalCase{"12345678901", Form::key, 'c', "**********"},  // integer digits do not fit
        EvalCase{"1/0", Form::key, 'c', "**********"}, EvalCase{"-1/0", Form::key, 'c', "**********"},
        EvalCase{"0/0", Form::key, 'c', "**********"}, EvalCase{"(-8)^(1/3)", Form::key, 'c', "**********"},
        EvalCase{"DTOS(CTOD('01/01/91')+1/0)", Form::key, 'C', "********"},
        EvalCase{"STR(3.14159,6,2)", Form::key, 'C', "  3.14"},
        EvalCase{"STR(1234,3)", Form::key, 'C', "***"}, EvalCase{"STR(42)", Form::key, 'C', "        42"},
        EvalCase{"STR(QTY,)", Form::key, 'C', "        42"},  // a trailing comma: one argument
        EvalCase{"STR(AMOUNT,8,1)", Form::key, 'C', "   -12.5"},
        EvalCase{"STR(QTY,6)", Form::key, 'C', "    42"}, EvalCase{"STR(42,-3)", Form::key, 'C', ""},
        EvalCase{"STR(42,0)", Form::key, 'C', ""},
        EvalCase{"STR(42,70000)", Form::key, 'C', ""},  // beyond 16 bits
        EvalCase{"STR(1/0,5)", Form::key, 'C', "*****"},
        EvalCase{"SUBSTR('ABCDEF',0,2)", Form::key, 'C', "AB"},
        EvalCase{"SUBSTR('ABC',5,2)", Form::key, 'C', ""},
        EvalCase{"SUBSTR('ABCDEF',3)", Form::key, 'C', "CDEF"},
        EvalCase{"SUBSTR('ABCDEF',2,-1)", Form::key, 'C', ""},
        EvalCase{"SUBSTR('ABCDEF',-5,3)", Form::key, 'C', "ABC"},
        EvalCase{"SUBSTR('ABCDEF',2,100000)", Form::key, 'C', "BCDEF"},
        EvalCase{"SUBS(NAME,5,3)", Form::key, 'C', "Def"}, EvalCase{"IIF(.T.,'A','BC')", Form::key, 'C', "A"},
        EvalCase{"IIF(.F.,'A','BC')", Form::key, 'C', "BC"},
        EvalCase{"'<'+IIF(PAID,'A','BC')+'>'", Form::key, 'C', "<A>"},
        EvalCase{"STR(1,2)+STR(3,2)", Form::key, 'C', " 1 3"}, EvalCase{"'x'+DEL()", Form::key, 'C', "x "},
        EvalCase{"PAID", Form::key, 'L', logical_bytes(1)}, EvalCase{"MEMO", Form::key, 'C', "17        "},
        EvalCase{"\"it's\"", Form::key, 'C', "it's"}, EvalCase{"'say \"hi\"'", Form::key, 'C', "say \"hi\""},
        EvalCase{"NAME)XYZ", Form::key, 'C', "abc Def   "},  // the rest of the text is ignored
        EvalCase{"  UPPER \t(NAME)", Form::key, 'C', "ABC DEF   "},
        EvalCase{"people->LAST", Form::key, 'C', "Smith   "},
        EvalCase{"PEOPLE->AMOUNT", Form::key, 'c', ",,,,+*.',"}));

INSTANTIATE_TEST_SUITE_P(
    Texts, EvaluateTest,
    testing::Values(
        EvalCase{"'AB'$'XABY'", Form::text, 'L', "Y"}, EvalCase{"'AC'$'XABY'", Form::text, 'L', "N"},
        EvalCase{"''$'XABY'", Form::text, 'L', "Y"}, EvalCase{"'AB'='ABC'", Form::text, 'L', "N"},
        EvalCase{"'ABC'='AB'", Form::text, 'L', "Y"},  // a text equals its prefixes
        EvalCase{"'AB'=''", Form::text, 'L', "Y"}, EvalCase{"'AB'>'A'", Form::text, 'L', "N"},
        EvalCase{"'AB'>='A'", Form::text, 'L', "Y"}, EvalCase{"'A'<'B'", Form::text, 'L', "Y"},
        EvalCase{"'b'<'B'", Form::text, 'L', "N"}, EvalCase{"'A'<'AB'", Form::text, 'L', "Y"},
        EvalCase{"'AB'<='AB'", Form::text, 'L', "Y"}, EvalCase{"'AB'<>'AB'", Form::text, 'L', "N"},
        EvalCase{"'AB'#'AC'", Form::text, 'L', "Y"},
        EvalCase{"'\xe9'>'z'", Form::text, 'L', "Y"},  // bytes compare unsigned
        EvalCase{"1<2", Form::text, 'L', "Y"}, EvalCase{"2<=2", Form::text, 'L', "Y"},
        EvalCase{"3>=4", Form::text, 'L', "N"}, EvalCase{"1=1.0", Form::text, 'L', "Y"},
        EvalCase{"1<>2", Form::text, 'L', "Y"}, EvalCase{".T..AND..F.", Form::text, 'L', "N"},
        EvalCase{".T..OR..F.", Form::text, 'L', "Y"}, EvalCase{".NOT..F.", Form::text, 'L', "Y"},
        EvalCase{".NOT. .T. .AND. .F.", Form::text, 'L', "Y"},           // negates the conjunction
        EvalCase{".T. .AND. .NOT. .F. .OR. .T.", Form::text, 'L', "N"},  // A and not (B or C)
        EvalCase{"(.NOT. .T.) .OR. .T.", Form::text, 'L', "Y"},
        EvalCase{"QTY=42.AND.PAID", Form::text, 'L', "Y"},  // the number stops before .AND.
        EvalCase{"AMOUNT < 0", Form::text, 'L', "Y"}, EvalCase{"NAME = 'abc'", Form::text, 'L', "Y"},
        EvalCase{"BORN = CTOD('03/15/91')", Form::text, 'L', "Y"},
        EvalCase{"BORN > CTOD('01/01/91') .AND. BORN < CTOD('12/31/91')", Form::text, 'L', "Y"},
        EvalCase{"PAID = .T.", Form::text, 'L', "Y"}, EvalCase{"PAID <> .F.", Form::text, 'L', "Y"},
        EvalCase{"DELETED()", Form::text, 'L', "N"}, EvalCase{"AMOUNT", Form::text, 'n', "   -12.50"},
        EvalCase{"BORN", Form::text, 'd', "19910315"}, EvalCase{"BORN+0", Form::text, 'd', "19910315"},
        EvalCase{"42", Form::text, 'n', "0000000042"}, EvalCase{"42.4", Form::text, 'n', "0000000042"},
        EvalCase{"-5", Form::text, 'n', ",,,,,,,,,'"}, EvalCase{"NAME", Form::text, 'C', "abc Def   "}));

class RecordTest : public testing::Test {
 protected:
  ExprTable table{ExprTable::people_fields(), ExprTable::people_records()};
};

TEST_F(RecordTest, FollowsTheCurrentRecord) {
  // Record 2 is deleted; QTY holds -7, BORN is blank, AMOUNT 1234.50.
  ASSERT_EQ(table.data.read_record(2), 0);
  const struct {
    const char* expression;
    Form form;
    Outcome expected;
  } cases[] = {
      {"DELETED()", Form::text, {'L', "Y"}},
      {"DEL()", Form::key, {'C', "*"}},
      {"RECNO()", Form::key, {'c', "0000000002"}},
      {"QTY", Form::key, {'c', ",,,%"}},  // "  -7"
      {"AMOUNT", Form::key, {'c', "001234.50"}},
      {"BORN", Form::key, {'d', "        "}},
      {"DTOS(BORN)", Form::key, {'C', "        "}},
      {"DTOC(BORN)", Form::key, {'C', "  /  /  "}},
      {"PAID", Form::text, {'L', "N"}},
      {"NAME+LAST", Form::key, {'C', "Zed       Jones   "}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome_of(table.data, c.expression, c.form), c.expected) << c.expression;
}

TEST_F(RecordTest, ReusesOneResultStringAndCompilesOnce) {
  Expr expr(table.data);
  expr.set_source(StrPtr("IIF(RECNO()=1,NOTES,LAST)"));
  StrAlloc result(&table.context);
  ASSERT_EQ(expr.key_value(result), 'C');
  EXPECT_EQ(std::string(result.ptr(), result.len()), std::string(70, 'n'));
  EXPECT_TRUE(expr.is_compiled());
  EXPECT_EQ(expr.result_type(), 'C');
  ASSERT_EQ(table.data.read_record(2), 0);
  ASSERT_EQ(expr.key_value(result), 'C');
  EXPECT_EQ(std::string(result.ptr(), result.len()), "Jones   ");
  EXPECT_EQ(result.ptr()[result.len()], '\0');
}

TEST_F(RecordTest, NumberValueReadsEveryType) {
  const struct {
    const char* expression;
    double expected;
  } cases[] = {
      {"AMOUNT", -12.5},         {"AMOUNT*2", -25}, {"'  7.5'", 7.5},     {"BORN", march_15_1991},
      {"BORN+1", march_16_1991}, {"PAID", 0},       {"STOD('1991')", -1},
  };
  for (const auto& c : cases) {
    Expr expr(table.data);
    expr.set_source(StrPtr(c.expression));
    EXPECT_DOUBLE_EQ(expr.number_value(), c.expected) << c.expression;
  }
  EXPECT_EQ(table.context.error_code, 0);
}

TEST_F(RecordTest, TrueValueOfLogicalsOnly) {
  const struct {
    const char* expression;
    int16_t expected;
  } cases[] = {{".T.", 1}, {".F.", 0}, {"QTY>40", 1}, {"QTY>50", 0}, {"'A'#'B'", 1}, {"'B'#'A'", 1}};
  StrAlloc result(&table.context);
  for (const auto& c : cases) {
    Expr expr(table.data);
    expr.set_source(StrPtr(c.expression));
    EXPECT_EQ(expr.true_value(result), c.expected) << c.expression;
  }

  Expr number(table.data);
  number.set_source(StrPtr("1+1"));
  EXPECT_EQ(number.true_value(result), -950);
  EXPECT_EQ(table.recorder.last_text(),
            "Error #-950\nUnexpected Result\nExpr::true()\nExpecting logical result.\n");
}

TEST_F(RecordTest, DefaultDecimalsComeBackAfterEveryEvaluation) {
  table.context.default_decimals = 3;
  // A field without decimals takes the context's; one with decimals keeps its own.
  EXPECT_EQ(outcome_of(table.data, "QTY+1", Form::key), (Outcome{'c', "0000000043.000"}));
  EXPECT_EQ(outcome_of(table.data, "AMOUNT*2", Form::key), (Outcome{'c', ",,,,,,,,*'.,,"}));
  EXPECT_EQ(table.context.default_decimals, 3);
}

TEST_F(RecordTest, NumberWidthSetsTheTextWidth) {
  table.context.number_width = 4;
  EXPECT_EQ(outcome_of(table.data, "QTY*2", Form::key), (Outcome{'c', "0084"}));
  EXPECT_EQ(outcome_of(table.data, "QTY*1000", Form::key), (Outcome{'c', "****"}));
}

TEST_F(RecordTest, ResultThatCannotGrowIsAnOverflow) {
  Expr expr(table.data);
  expr.set_source(StrPtr("NOTES+NOTES+NOTES+NOTES"));  // 280 characters
  Str255 small;
  EXPECT_EQ(expr.evaluate(small), -1);
  EXPECT_EQ(table.context.error_code, -440);
  EXPECT_EQ(
      table.recorder.last_text(),
      "Error #-440\nOverflow while Evaluating Expression\nAllocating space for expression evaluation.\n");
}

TEST_F(RecordTest, RefusesWhileAnErrorIsPending) {
  table.context.error_code = -70;
  Expr expr(table.data);
  expr.set_source(StrPtr("NAME"));
  StrAlloc result(&table.context);
  EXPECT_EQ(expr.evaluate(result), -1);
  EXPECT_EQ(expr.key_value(result), -1);
  EXPECT_EQ(expr.text_value(result), -1);
  EXPECT_EQ(expr.true_value(result), -1);
  EXPECT_EQ(expr.number_value(), 0);
  EXPECT_FALSE(expr.is_compiled());
  EXPECT_EQ(table.recorder.count(), 0u);
}

TEST_F(RecordTest, QualifiedNamesReadAnotherOpenFile) {
  DataFile other(&table.context);
  ASSERT_EQ(other.open((std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf").c_str()), 0);
  ASSERT_EQ(other.read_record(3), 0);
  const Field* last = other.field_by_name(StrPtr("LAST"));
  ASSERT_NE(last, nullptr);
  const std::string other_last(last->ptr(), last->len());
  EXPECT_EQ(outcome_of(table.data, "TEST->LAST+LAST", Form::key), (Outcome{'C', other_last + "Smith   "}));
  EXPECT_EQ(outcome_of(table.data, "test->RECNO", Form::key).type, -1);  // no such field there
}

TEST_F(RecordTest, TimeIsEightCharacters) {
  const Outcome time = outcome_of(table.data, "TIME()", Form::key);
  ASSERT_EQ(time.type, 'C');
  ASSERT_EQ(time.bytes.size(), 8u);
  EXPECT_EQ(time.bytes[2], ':');
  EXPECT_EQ(time.bytes[5], ':');
  const Outcome today = outcome_of(table.data, "DTOS(DATE())", Form::key);
  ASSERT_EQ(today.bytes.size(), 8u);
  EXPECT_EQ(today.bytes.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace vx::test
