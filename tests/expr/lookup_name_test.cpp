/*
 * Checks how lookup_name finds a name in op_table and that the table's rows stay where they are. A
 * lookup scans one range of rows and returns the number of the first row that fits, or -1. With
 * length 0 a table name has to be a prefix of the text; with a length, that many characters have
 * to match a name or abbreviate it. The row number is also the opcode in compiled programs, so the
 * expected numbers here are part of that format.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/expr/op_table.h"

namespace vx {
namespace {

struct LookupCase {
  const char* text;
  int16_t length;  // 0: prefix mode over the text; above 0: exact mode over that many characters
  int16_t first_row;
  int16_t last_row;
  int16_t expected_row;
};

class LookupNameTest : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupNameTest, FindsTheFirstRowThatFits) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(lookup_name(c.text, c.length, c.first_row, c.last_row), c.expected_row) << c.text;
}

// The range decides what a text can mean: ".AND." is found among the operators but gives -1 among
// the words.
constexpr int16_t words_first = row_first_word;
constexpr int16_t words_last = row_last_word;
constexpr int16_t ops_first = row_first_operator;
constexpr int16_t ops_last = row_last_operator;
constexpr int16_t fns_first = row_first_function;
constexpr int16_t fns_last = row_table_end;

INSTANTIATE_TEST_SUITE_P(
    Words, LookupNameTest,
    testing::Values(LookupCase{".T..AND..F.", 0, words_first, words_last, 9},  // the prefix ".T." fits
                    LookupCase{".TRUE. ", 0, words_first, words_last, 8},
                    LookupCase{".t.", 0, words_first, words_last, 9},  // case does not matter
                    LookupCase{".F.", 0, words_first, words_last, 11},
                    LookupCase{".FALSE.", 0, words_first, words_last, 10},
                    LookupCase{".NOT.A", 0, words_first, words_last, row_not},
                    LookupCase{".AND.", 0, words_first, words_last, -1},  // an operator, not a word
                    LookupCase{".5", 0, words_first, words_last, -1},
                    LookupCase{"", 0, words_first, words_last, -1}));

// An operator has several rows, one per combination of operand types, and the lookup returns the
// first. "+" gives 26 here, while compiling picks 27 for a number plus a date and 29 for two
// texts. As the first fit wins, "**", "<>", "<=" and ">=" must stand before "*", "<" and ">".
INSTANTIATE_TEST_SUITE_P(
    Operators, LookupNameTest,
    testing::Values(
        LookupCase{"**2", 0, ops_first, ops_last, 14},  // before "*"
        LookupCase{"*2", 0, ops_first, ops_last, 34}, LookupCase{"^2", 0, ops_first, ops_last, 13},
        LookupCase{"<>B", 0, ops_first, ops_last, 16},  // before "<"
        LookupCase{"#B", 0, ops_first, ops_last, 15}, LookupCase{"<=B", 0, ops_first, ops_last, 23},
        LookupCase{">=B", 0, ops_first, ops_last, 20}, LookupCase{"<B", 0, ops_first, ops_last, 44},
        LookupCase{">B", 0, ops_first, ops_last, 41}, LookupCase{"=B", 0, ops_first, ops_last, 37},
        LookupCase{"+B", 0, ops_first, ops_last, 26}, LookupCase{"-B", 0, ops_first, ops_last, 30},
        LookupCase{"/B", 0, ops_first, ops_last, 35}, LookupCase{"$B", 0, ops_first, ops_last, 36},
        LookupCase{".or. X", 0, ops_first, ops_last, 47}, LookupCase{".AND.X", 0, ops_first, ops_last, 48},
        LookupCase{".T.", 0, ops_first, ops_last, -1}, LookupCase{"!B", 0, ops_first, ops_last, -1},
        LookupCase{"STR", 0, ops_first, ops_last, -1}));

// From four characters on, a text may abbreviate a longer name, so DELE finds row 62, while the
// three letters of DEL need the full name in row 63. Extra characters never fit: VALX does not
// find VAL.
INSTANTIATE_TEST_SUITE_P(
    Functions, LookupNameTest,
    testing::Values(
        LookupCase{"RECC", 4, fns_first, fns_last, 68},  // four letters abbreviate
        LookupCase{"RECCOUNT", 8, fns_first, fns_last, 68},
        LookupCase{"RECCOUNTS", 9, fns_first, fns_last, -1},  // longer than the name
        LookupCase{"SUBS", 4, fns_first, fns_last, 71},
        LookupCase{"SUB", 3, fns_first, fns_last, -1},  // shorter names must be whole
        LookupCase{"DAT", 3, fns_first, fns_last, -1}, LookupCase{"DATE", 4, fns_first, fns_last, 55},
        LookupCase{"DATES", 5, fns_first, fns_last, -1}, LookupCase{"DAY", 3, fns_first, fns_last, 56},
        LookupCase{"DEL", 3, fns_first, fns_last, 63},
        LookupCase{"DELE", 4, fns_first, fns_last, 62},  // abbreviates DELETED
        LookupCase{"DTOS", 4, fns_first, fns_last, 51}, LookupCase{"upper", 5, fns_first, fns_last, 73},
        LookupCase{"Str", 3, fns_first, fns_last, 70},
        LookupCase{"IIF(", 3, fns_first, fns_last, 64},  // exact mode reads only the length
        LookupCase{"VALX", 4, fns_first, fns_last, -1},
        LookupCase{"STRINGIFYSOMETHINGLONGER", 24, fns_first, fns_last, -1}));

// A row inserted or removed in the middle shifts the opcodes of all rows after it, which the later
// anchors would show.
TEST(OpTableTest, RowsKeepTheirOpcodes) {
  // The row number is the opcode of the compiled form: these rows anchor the ranges.
  struct Anchor {
    int16_t row;
    const char* name;
    int16_t group;
  };
  for (const Anchor& anchor : {Anchor{8, ".TRUE.", 8}, Anchor{12, ".NOT.", 12}, Anchor{13, "^", 17},
                               Anchor{48, ".AND.", 160}, Anchor{49, "STOD", 170}, Anchor{74, "VAL", 290}}) {
    EXPECT_STREQ(op_table[anchor.row].name, anchor.name);
    EXPECT_EQ(op_table[anchor.row].group, anchor.group);
  }
  // The end row is marked by group -1, and the operand rows, fields and constants, share group 0,
  // which sets them apart from the anchored names above.
  EXPECT_EQ(op_table[row_table_end].group, -1);
  for (int16_t row = row_char_field; row <= row_num_constant; ++row) EXPECT_EQ(op_table[row].group, 0);
}

}  // namespace
}  // namespace vx
