/*
 * Compiles small expressions on the people table and checks the resulting program item by item.
 * items_of walks the code buffer from its start to the end opcode and turns each item into one
 * text, which the test compares with the list in its LayoutCase. The program is postfix: operands
 * stand before the operator or function that uses them, and the opcodes are row numbers of the
 * operator table.
 */
#include "engine/expr/compiled_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/str.h"
#include "engine/data/field.h"
#include "engine/expr/expr.h"
#include "tests/expr/expr_fixture.h"

namespace vx::test {
namespace {

// The items of a compiled program, one text each: the opcode, then ":" and the field name, the
// text or the number it carries.
std::vector<std::string> items_of(const Expr& expr) {
  std::vector<std::string> items;
  const char* item = expr.code().ptr();
  for (;;) {
    const int16_t opcode = read_code<int16_t>(item);
    std::string text = std::to_string(opcode);
    if (is_field_opcode(opcode)) {
      // The operand follows the 2-byte opcode directly, so a pointer or a double may lie at an
      // unaligned address; read_code fetches it instead of a plain cast.
      text.append(":").append(read_code<Field*>(item + 2)->name.ptr());
    } else if (opcode == row_char_constant) {
      text.append(":").append(item + 4, read_code<uint16_t>(item + 2));
    } else if (opcode == row_num_constant) {
      text.append(":").append(std::to_string(static_cast<long>(read_code<double>(item + 2))));
    }
    items.push_back(text);
    if (opcode == opcode_end) return items;
    // The step has to cover the opcode and its whole operand, or the next opcode would be read
    // from the middle of a pointer, number or text.
    item += sizeof(int16_t) + item_data_size(item);
  }
}

struct LayoutCase {
  const char* expression;
  std::vector<std::string> items;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.expression; }

class CompiledCodeTest : public testing::TestWithParam<LayoutCase> {
 protected:
  ExprTable table{ExprTable::people_fields(), ExprTable::people_records()};
};

TEST_P(CompiledCodeTest, IsPostfixWithTheChosenRows) {
  const LayoutCase& c = GetParam();
  Expr expr(table.data);
  expr.set_source(StrPtr(c.expression));
  ASSERT_EQ(expr.compile(), 0) << table.recorder.last_text();
  EXPECT_EQ(items_of(expr), c.items);
}

// One field takes different rows by use: BORN is 3 as stored text and 2 where a day number is
// needed, AMOUNT is 5 alone and 4 in arithmetic. Precedence shows in the order: 1+2*3 has 34
// before 26, so the product is formed before the sum.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CompiledCodeTest,
    testing::Values(
        LayoutCase{"AMOUNT", {"5:AMOUNT", "-1"}},  // a field alone stays in its stored form
        LayoutCase{"BORN", {"3:BORN", "-1"}},
        LayoutCase{"SUBS(NAME,2)", {"0:NAME", "7:2", "7:32767", "71", "-1"}},  // the default count
        LayoutCase{"STR(AMOUNT)", {"4:AMOUNT", "7:10", "7:0", "70", "-1"}},    // length and decimals
        LayoutCase{"STR(QTY,8)", {"4:QTY", "7:8", "7:0", "70", "-1"}},
        LayoutCase{"DTOS(BORN)", {"3:BORN", "51", "-1"}},  // the text row fits as it stands
        LayoutCase{"DAY(BORN)", {"2:BORN", "56", "-1"}},   // the day-number row comes first
        LayoutCase{"BORN = BORN", {"2:BORN", "2:BORN", "39", "-1"}},
        LayoutCase{"'ab'+NAME", {"6:ab", "0:NAME", "29", "-1"}},
        LayoutCase{"AMOUNT+BORN", {"4:AMOUNT", "2:BORN", "27", "-1"}},
        LayoutCase{"BORN-1", {"2:BORN", "7:1", "32", "-1"}},
        LayoutCase{"PAID .AND. .NOT. PAID", {"1:PAID", "1:PAID", "12", "48", "-1"}},
        LayoutCase{".NOT. PAID .AND. PAID", {"1:PAID", "1:PAID", "48", "12", "-1"}},
        LayoutCase{"1+2*3", {"7:1", "7:2", "7:3", "34", "26", "-1"}},
        LayoutCase{"2^3^2", {"7:2", "7:3", "13", "7:2", "13", "-1"}},
        LayoutCase{"'a'#'b'", {"6:a", "6:b", "15", "-1"}}, LayoutCase{"1<>2", {"7:1", "7:2", "17", "-1"}},
        LayoutCase{"IIF(PAID,BORN,BORN)", {"1:PAID", "2:BORN", "2:BORN", "67", "-1"}},
        LayoutCase{".T.", {"9", "-1"}}));

}  // namespace
}  // namespace vx::test
