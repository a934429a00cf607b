// A small table written to disk and opened in a data file of its own context, for the
// expression tests: the fields cover every operand form (character, memo, numeric with and
// without decimals, blank numeric, date, logical, and a type letter no operand reads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/expr/expr.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_dir.h"

namespace vx::test {

class ExprTable {
 public:
  // Writes the table as `<name>.dbf` in a directory of its own and opens it on record 1.
  ExprTable(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
            const std::string& name = "people");
  ~ExprTable();
  ExprTable(const ExprTable&) = delete;
  ExprTable& operator=(const ExprTable&) = delete;

  // The standard table: record 1 holds values of every kind, record 2 (deleted) other ones.
  static std::vector<DbfField> people_fields();
  static std::vector<DbfRecord> people_records();

  MessageRecorder recorder;
  DbContext context;
  DataFile data{&context};
  TempDir dir{"EXPR"};
  std::string path;
};

// What one expression gives: the type letter (or negative code) and the result's bytes.
struct Outcome {
  int16_t type;
  std::string bytes;
  bool operator==(const Outcome&) const = default;
};

enum class Form { raw, key, text };

// Compiles and evaluates `text` on the table's current record in the given form.
Outcome outcome_of(DataFile& data, const std::string& text, Form form);

// The 8 bytes of a double as the evaluator stores it.
std::string double_bytes(double value);
// The 2 bytes of a logical.
std::string logical_bytes(int16_t value);

}  // namespace vx::test
