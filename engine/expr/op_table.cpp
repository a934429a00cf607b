/*
 * Maps the spelling of words, operators and functions to opcodes: a constant table in which each
 * row's index is its opcode, and a linear search over a range of its rows. The search ignores
 * argument types; it gives the first row that fits, and the group number links that row to the
 * overloads after it, so "+" yields row 26 and its overloads run to row 29. Row order therefore
 * carries meaning: "**", "<>", "<=" and ">=" must stand before "*", "<" and ">", with which they
 * begin. Inserting a row shifts every later opcode and the bounds in `OpRow`.
 */
#include "engine/expr/op_table.h"

#include "engine/base/str.h"
#include "engine/expr/eval_routines.h"

namespace vx {

// The field operand rows carry no routine: the evaluator reads fields and constants itself.
const OpEntry op_table[op_table_rows] = {
    {0, 0, "", nullptr, 0, 'C', 0, {0, 0, 0}},                    // 0: character or memo field
    {0, 0, "", nullptr, 0, 'L', 0, {0, 0, 0}},                    // 1: logical field
    {0, 0, "", nullptr, 0, 'D', 0, {0, 0, 0}},                    // 2: date field, converted
    {0, 0, "", nullptr, 0, 'd', 0, {0, 0, 0}},                    // 3: date field, as stored
    {0, 0, "", nullptr, 0, 'F', 0, {0, 0, 0}},                    // 4: numeric field, converted
    {0, 0, "", nullptr, 0, 'n', 0, {0, 0, 0}},                    // 5: numeric field, as stored
    {0, 0, "", nullptr, 0, 'C', 0, {0, 0, 0}},                    // 6: character constant
    {0, 0, "", nullptr, 0, 'F', 0, {0, 0, 0}},                    // 7: numeric constant
    {8, 6, ".TRUE.", op_true, 0, 'L', 0, {0, 0, 0}},              // 8
    {8, 3, ".T.", op_true, 0, 'L', 0, {0, 0, 0}},                 // 9
    {10, 7, ".FALSE.", op_false, 0, 'L', 0, {0, 0, 0}},           // 10
    {10, 3, ".F.", op_false, 0, 'L', 0, {0, 0, 0}},               // 11
    {12, 5, ".NOT.", op_not, 5, 'L', 1, {'L', 0, 0}},             // 12
    {17, 1, "^", op_power, 9, 'F', 2, {'F', 'F', 0}},             // 13
    {17, 2, "**", op_power, 9, 'F', 2, {'F', 'F', 0}},            // 14
    {19, 1, "#", op_ne, 6, 'L', 2, {'C', 'C', 0}},                // 15
    {19, 2, "<>", op_ne, 6, 'L', 2, {'C', 'C', 0}},               // 16
    {19, 2, "<>", op_ne, 6, 'L', 2, {'F', 'F', 0}},               // 17
    {19, 2, "<>", op_ne, 6, 'L', 2, {'D', 'D', 0}},               // 18
    {19, 2, "<>", op_ne, 6, 'L', 2, {'L', 'L', 0}},               // 19
    {21, 2, ">=", op_ge, 6, 'L', 2, {'C', 'C', 0}},               // 20
    {21, 2, ">=", op_ge, 6, 'L', 2, {'F', 'F', 0}},               // 21
    {21, 2, ">=", op_ge, 6, 'L', 2, {'D', 'D', 0}},               // 22
    {23, 2, "<=", op_le, 6, 'L', 2, {'C', 'C', 0}},               // 23
    {23, 2, "<=", op_le, 6, 'L', 2, {'F', 'F', 0}},               // 24
    {23, 2, "<=", op_le, 6, 'L', 2, {'D', 'D', 0}},               // 25
    {25, 1, "+", op_add, 7, 'F', 2, {'F', 'F', 0}},               // 26
    {25, 1, "+", op_add, 7, 'D', 2, {'F', 'D', 0}},               // 27
    {25, 1, "+", op_add, 7, 'D', 2, {'D', 'F', 0}},               // 28
    {25, 1, "+", op_concat, 7, 'C', 2, {'C', 'C', 0}},            // 29
    {30, 1, "-", op_subtract, 7, 'F', 2, {'F', 'F', 0}},          // 30
    {30, 1, "-", op_subtract, 7, 'F', 2, {'D', 'D', 0}},          // 31
    {30, 1, "-", op_subtract, 7, 'D', 2, {'D', 'F', 0}},          // 32
    {30, 1, "-", op_concat_trim, 7, 'C', 2, {'C', 'C', 0}},       // 33
    {40, 1, "*", op_multiply, 8, 'F', 2, {'F', 'F', 0}},          // 34
    {50, 1, "/", op_divide, 8, 'F', 2, {'F', 'F', 0}},            // 35
    {70, 1, "$", op_contains, 6, 'L', 2, {'C', 'C', 0}},          // 36
    {80, 1, "=", op_eq, 6, 'L', 2, {'C', 'C', 0}},                // 37
    {80, 1, "=", op_eq, 6, 'L', 2, {'F', 'F', 0}},                // 38
    {80, 1, "=", op_eq, 6, 'L', 2, {'D', 'D', 0}},                // 39
    {80, 1, "=", op_eq, 6, 'L', 2, {'L', 'L', 0}},                // 40
    {100, 1, ">", op_gt, 6, 'L', 2, {'C', 'C', 0}},               // 41
    {100, 1, ">", op_gt, 6, 'L', 2, {'F', 'F', 0}},               // 42
    {100, 1, ">", op_gt, 6, 'L', 2, {'D', 'D', 0}},               // 43
    {110, 1, "<", op_lt, 6, 'L', 2, {'C', 'C', 0}},               // 44
    {110, 1, "<", op_lt, 6, 'L', 2, {'F', 'F', 0}},               // 45
    {110, 1, "<", op_lt, 6, 'L', 2, {'D', 'D', 0}},               // 46
    {150, 4, ".OR.", op_or, 3, 'L', 2, {'L', 'L', 0}},            // 47
    {160, 5, ".AND.", op_and, 4, 'L', 2, {'L', 'L', 0}},          // 48
    {170, 4, "STOD", eval_stod, 0, 'D', 1, {'C', 0, 0}},          // 49
    {175, 4, "CTOD", eval_ctod, 0, 'D', 1, {'C', 0, 0}},          // 50
    {180, 4, "DTOS", eval_dtos, 0, 'C', 1, {'d', 0, 0}},          // 51
    {180, 4, "DTOS", eval_dtos, 0, 'C', 1, {'D', 0, 0}},          // 52
    {185, 4, "DTOC", eval_dtoc, 0, 'C', 1, {'d', 0, 0}},          // 53
    {185, 4, "DTOC", eval_dtoc, 0, 'C', 1, {'D', 0, 0}},          // 54
    {190, 4, "DATE", eval_date, 0, 'D', 0, {0, 0, 0}},            // 55
    {194, 3, "DAY", eval_day, 0, 'F', 1, {'D', 0, 0}},            // 56
    {194, 3, "DAY", eval_day, 0, 'F', 1, {'d', 0, 0}},            // 57
    {196, 5, "MONTH", eval_month, 0, 'F', 1, {'D', 0, 0}},        // 58
    {196, 5, "MONTH", eval_month, 0, 'F', 1, {'d', 0, 0}},        // 59
    {198, 4, "YEAR", eval_year, 0, 'F', 1, {'D', 0, 0}},          // 60
    {198, 4, "YEAR", eval_year, 0, 'F', 1, {'d', 0, 0}},          // 61
    {200, 7, "DELETED", eval_deleted, 0, 'L', 0, {0, 0, 0}},      // 62
    {210, 3, "DEL", eval_del, 0, 'C', 0, {0, 0, 0}},              // 63
    {220, 3, "IIF", eval_iif, 0, 'C', 3, {'L', 'C', 'C'}},        // 64
    {220, 3, "IIF", eval_iif, 0, 'F', 3, {'L', 'F', 'F'}},        // 65
    {220, 3, "IIF", eval_iif, 0, 'L', 3, {'L', 'L', 'L'}},        // 66
    {220, 3, "IIF", eval_iif, 0, 'D', 3, {'L', 'D', 'D'}},        // 67
    {230, 8, "RECCOUNT", eval_reccount, 0, 'F', 0, {0, 0, 0}},    // 68
    {240, 5, "RECNO", eval_recno, 0, 'F', 0, {0, 0, 0}},          // 69
    {250, 3, "STR", eval_str, 0, 'C', 3, {'F', 'F', 'F'}},        // 70
    {260, 6, "SUBSTR", eval_substr, 0, 'C', 3, {'C', 'F', 'F'}},  // 71
    {270, 4, "TIME", eval_time, 0, 'C', 0, {0, 0, 0}},            // 72
    {280, 5, "UPPER", eval_upper, 0, 'C', 1, {'C', 0, 0}},        // 73
    {290, 3, "VAL", eval_val, 0, 'F', 1, {'C', 0, 0}},            // 74
    {-1, 0, "", nullptr, 0, 0, 0, {0, 0, 0}},                     // 75: end of table
};

// Folds the word to upper case into a local buffer first, then compares it with the rows in order.
// The caller picks the row range, which keeps a text from being taken for another kind of name: in
// rows 13 to 48 only an infix operator can be found.
int16_t lookup_name(const char* text, int16_t length, int16_t first_row, int16_t last_row) {
  // The longest name has 8 characters, so cutting a word at 19 cannot create a false match: in
  // exact mode 19 is longer than any name, and in prefix mode only the beginning counts.
  constexpr int16_t max_word = 19;
  char word[max_word];
  int16_t word_length = 0;
  if (length <= 0) {
    // Only a blank or NUL ends the word, so an operator needs no blank after it: at ">=5" the word
    // is ">=5", and row 20 still fits its first two characters.
    while (word_length < max_word && text[word_length] != ' ' && text[word_length] != '\0') {
      word[word_length] = ascii_upper(text[word_length]);
      ++word_length;
    }
  } else {
    // No NUL is looked for here, so `length` characters, or the first 19 of them, must be readable
    // at `text`.
    word_length = length < max_word ? length : max_word;
    for (int16_t i = 0; i < word_length; ++i) word[i] = ascii_upper(text[i]);
  }
  // Text that starts with a blank or NUL gives an empty word in prefix mode; without this return
  // the loop would read `word[0]` before anything was stored there.
  if (word_length == 0) return -1;

  const bool prefix_mode = length <= 0;
  // The end row stops the search even when `last_row` lies beyond the table.
  for (int16_t row = first_row; row <= last_row && op_table[row].group != -1; ++row) {
    const OpEntry& entry = op_table[row];
    if (entry.name[0] != word[0]) continue;
    const int16_t name_length = entry.name_length;
    bool fits = false;
    if (prefix_mode) {
      // The word must be at least as long as the name, or the comparison would run into unfilled
      // characters of `word`.
      fits = name_length > 0 && name_length <= word_length;
      for (int16_t i = 0; fits && i < name_length; ++i) fits = word[i] == entry.name[i];
    } else if (word_length == name_length || (word_length >= 4 && word_length < name_length)) {
      // Three letters never abbreviate: "DEL" passes over DELETED in row 62 and finds row 63,
      // while "DELE" stops at row 62.
      fits = true;
      for (int16_t i = 0; fits && i < word_length; ++i) fits = word[i] == entry.name[i];
    }
    // For an overloaded name this is its lowest row, whatever the arguments are: "IIF" gives 64.
    // "<>" gives 16, and the rows after it in group 19 still cover numbers, dates and logicals.
    if (fits) return row;
  }
  return -1;
}

}  // namespace vx
