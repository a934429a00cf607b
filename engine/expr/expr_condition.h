// A logical dBase expression as the condition of a filtered view (record_filter.h): typed by
// a person, so it is compiled without a message box, and what is wrong with it is told as a
// place in the text and what was wanted there, before any record is read through it.
//
// Contract: `compile` leaves the context's error code as it found it (0) and shows no message;
// it accepts only an expression whose value is logical and that the parser read to its end
// (a ")" or "," that closes nothing is refused rather than ignored). `predicate` then
// evaluates it on the data file's current record; an evaluation failure is reported by the
// engine as usual and stops the movement. The condition refers to the data file's fields: it
// is valid while that file stays open on the same table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/str.h"
#include "engine/expr/expr.h"

namespace vx {

class DataFile;

struct ExprProblem {
  uint32_t position = 0;  // offset in the text of what could not be taken
  std::string what;       // the engine's text of the failure
  std::string expected;   // what would have fitted there
};

class ExprCondition {
 public:
  explicit ExprCondition(DataFile& data_file);
  ExprCondition(const ExprCondition&) = delete;
  ExprCondition& operator=(const ExprCondition&) = delete;

  // The text is in the table's code page. True when it is a logical expression; else false
  // with problem() saying why.
  bool compile(std::string_view text);
  const ExprProblem& problem() const { return problem_; }

  // res_keep_record, res_skip_record, or the negative code of a failed evaluation.
  static int16_t predicate(void* condition);

 private:
  bool refuse(uint32_t position, std::string what, std::string expected);

  Expr expr_;
  StrAlloc result_;
  ExprProblem problem_;
};

// "at character 12: Unrecognized Operator; expected ..." (characters counted from 1).
std::string describe_problem(const ExprProblem& problem);

}  // namespace vx
