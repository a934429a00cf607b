// A dBase expression bound to the fields of one data file: the source text, compiled once into
// a postfix program, and evaluated on the data file's current record as often as needed.
//
// Compiled form (`code`): a packed run of items, each a 16-bit opcode (a row of `op_table`)
// followed by its data, in postfix order (operands before the operator that takes them,
// arguments in source order), ended by the opcode -1:
//   0 to 5   a field operand: the `Field*` (pointer-sized, unaligned);
//   6        a character constant: 16-bit length n, then the n bytes;
//   7        a numeric constant: an 8-byte IEEE double (unaligned);
//   8 and up a constant word, operator or function: nothing.
// Multi-byte data is native-endian; the program lives only in memory. After compilation every
// operator item names the overload chosen and every field operand the form in which its value
// is needed ("n" and "d" fields that feed arithmetic, comparisons or date functions are read as
// doubles). An empty code string means "not compiled": every evaluation compiles it first, and a
// failed compilation leaves it empty. The program refers to the data file's `Field` objects, so
// it is valid only while that file stays open on the same table.
//
// Threads: a compiled program is only read while it runs, so any number of threads may run it
// at once on copies of records (true_value_of), each with a context and a room for the values
// of its own, as long as it reads nothing but the record (reads_only_the_record).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/str.h"
#include "engine/data/field_value.h"

namespace vx {

class DataFile;
class Field;
struct DbContext;

// The record an evaluation reads the fields of its own data file from, DELETED() and DEL() its
// deletion flag and RECNO() its number: the data file's current record, or a copy of one.
struct EvalRecord {
  const char* bytes = nullptr;  // the whole record, the deletion flag first
  uint16_t length = 0;          // 0: there is no record (DELETED() is false)
  int32_t number = 0;
};

class Expr {
 public:
  explicit Expr(DataFile& data_file);
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;

  // The expression text. Whoever changes it through `source()` calls `clear_code()` after.
  StrAlloc& source() { return source_; }
  // Sets the text and empties the compiled code; the result of the assignment (0 or -1).
  int16_t set_source(const Str& text);
  void clear_code();

  // Compiles the source: 0, or -1 after a failure that has been reported (an unknown field
  // name stays quiet when the context's `err_on_field_name` is off).
  int16_t compile();
  bool is_compiled() const;
  // After a failed compilation: the offset in the source of what could not be taken, and the
  // operator or function row whose arguments did not fit (-1 for other failures). After a
  // successful one: parsed_length() is how much of the source the program was read from.
  uint32_t failure_position() const { return failure_position_; }
  int16_t failure_row() const { return failure_row_; }
  uint32_t parsed_length() const { return parsed_length_; }
  // The result type letter of the compiled program ("C", "L", "D", "d", "F", "n"), 0 before.
  int16_t result_type() const { return result_type_; }
  // The decimals that numbers become text with, as the last evaluation left them.
  int16_t decimals() const { return decimals_; }

  // The raw value: its type letter or -1. `result` holds exactly the value's bytes and a NUL.
  int16_t evaluate(Str& result);
  // The value as index-key text: "C", "d" (CCYYMMDD), "c" (numeric key) or "L", or a negative
  // code.
  int16_t key_value(Str& result);
  // The value as text: "C", "d", "n" (numbers, computed ones too), "L" ("Y" or "N"), or a
  // negative code.
  int16_t text_value(Str& result);
  // The value as a double; 0 for a logical and on failure (the context's error code tells).
  double number_value();
  // The logical value (1 or 0), or a negative code; -950 for a result that is not logical.
  int16_t true_value(Str& result);
  // The logical value of the compiled program on a copy of one of the data file's records, as
  // true_value gives it on the current record: context takes the code and message of a failure
  // and gives the date picture, room holds the values. Only for a program that
  // reads_only_the_record(); on any thread, each with a context and a room of its own.
  int16_t true_value_of(const EvalRecord& record, DbContext& context, Str& room) const;
  // Whether the compiled program reads nothing but the record evaluated: neither RECCOUNT(),
  // which asks the data file, nor a field of another data file (ALIAS->FIELD), which is read
  // from that file's current record. False before compilation.
  bool reads_only_the_record() const;

  DataFile& data_file() const { return *data_file_; }
  DbContext& context() const { return *context_; }
  const StrAlloc& code() const { return code_; }

 private:
  friend class ExprParser;

  // A binary-number field (integer, double, currency) the program reads, and where its value
  // lies in a record of its data file: listed once compiled.
  struct BinaryOperand {
    const Field* field;
    RecordValues value;
  };

  // The raw value of the compiled program on the record (evaluate's result), failures reported
  // to the context; decimals as evaluate leaves them.
  int16_t run(const EvalRecord& record, DbContext& context, Str& result, int16_t& decimals) const;
  // A numeric field's value as a double: a decimal field through its text, a binary number
  // through the exact text of what it holds; null reads as 0, as a blank decimal field does.
  double field_number(const Field& field, const char* chars, const char* record) const;
  // The value of type `type` that evaluate has just left in result, turned into text as
  // text_value describes.
  int16_t as_text(int16_t type, Str& result);

  StrAlloc source_;
  DataFile* data_file_;
  DbContext* context_;
  int16_t decimals_ = 0;
  StrAlloc code_;
  int16_t result_type_ = 0;
  uint32_t failure_position_ = 0;
  int16_t failure_row_ = -1;
  uint32_t parsed_length_ = 0;
  std::vector<BinaryOperand> binary_operands_;
};

}  // namespace vx
