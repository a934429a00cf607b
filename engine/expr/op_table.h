// The operator and function table that the expression parser and evaluator share.
//
// Every row is one operand form, constant word, operator overload or function overload. The row
// number is the opcode of the compiled program, so the order of the rows is part of the compiled
// form: name lookup takes the first row that fits, and overload resolution walks forward from
// the row the name found while the group stays the same.
//
// Invariants:
//   - rows 0 to 7 are the operand forms (group 0, no name, no arguments);
//   - rows 8 to 12 are the words that begin with a full stop, rows 13 to 48 the infix
//     operators, rows 49 to 74 the functions; each name range is searched on its own;
//   - the overloads of one operator or function are adjacent and share a non-zero group;
//   - the last row has group -1 and ends every search;
//   - argument type slots beyond the argument count hold 0.
#pragma once

#include <cstdint>

namespace vx {

class EvalStack;

// Computes one row's result from the arguments on the stack and leaves it in the entry of the
// first argument (or, for a row without arguments, in the next free entry).
using EvalRoutine = void (*)(EvalStack& stack);

struct OpEntry {
  int16_t group;
  int16_t name_length;
  char name[12];
  EvalRoutine routine;
  int16_t precedence;
  int16_t result_type;
  int16_t argument_count;
  int16_t argument_types[3];
};

// Type letters of values and table rows.
inline constexpr int16_t type_char = 'C';
inline constexpr int16_t type_logical = 'L';
inline constexpr int16_t type_date = 'D';       // a day number held in a double
inline constexpr int16_t type_date_text = 'd';  // a date field's stored CCYYMMDD text
inline constexpr int16_t type_number = 'F';     // a double
inline constexpr int16_t type_num_text = 'n';   // a numeric field's stored text
inline constexpr int16_t type_num_key = 'c';    // a number in index-key form

// Row numbers with a meaning of their own in the compiled form.
enum OpRow : int16_t {
  row_char_field = 0,
  row_logical_field = 1,
  row_date_field_day = 2,
  row_date_field_text = 3,
  row_num_field_double = 4,
  row_num_field_text = 5,
  row_char_constant = 6,
  row_num_constant = 7,
  row_first_word = 8,
  row_not = 12,
  row_last_word = 12,
  row_first_operator = 13,
  row_last_operator = 48,
  row_first_function = 49,
  row_table_end = 75,
};

inline constexpr int16_t op_table_rows = row_table_end + 1;

extern const OpEntry op_table[op_table_rows];

// Finds the first row from `first_row` to `last_row` (or the end row, whichever comes first)
// whose name fits the word at `text`; -1 when none does. Names are matched without regard to
// case, on at most 19 characters of the word.
//
// Prefix mode (`length` 0 or less): the word runs to the first blank or NUL, and a row fits when
// the word begins with its name. Exact mode (`length` above 0): the word is `length` characters,
// and a row fits when the word is its name, or is at least four characters long and the name
// begins with it ("RECC" is "RECCOUNT").
int16_t lookup_name(const char* text, int16_t length, int16_t first_row, int16_t last_row);

}  // namespace vx
