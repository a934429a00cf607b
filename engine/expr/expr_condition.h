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
//
// As a RecordCondition (record_condition.h) it is asked on copies of records, on any thread,
// when its expression reads nothing but the record (asked_of_copies): each asker evaluates with
// a context and a room for the values of its own, and keeps the engine's messages of a failed
// evaluation to itself, the engine's own evaluation of that record being the one to say why.
// A memo field reads as what the record stores for it (its block number), as on the current
// record, so the memo file is never read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/str.h"
#include "engine/data/record_condition.h"
#include "engine/expr/expr.h"

namespace vx {

class DataFile;

struct ExprProblem {
  uint32_t position = 0;  // offset in the text of what could not be taken
  std::string what;       // the engine's text of the failure
  std::string expected;   // what would have fitted there
};

class ExprCondition final : public RecordCondition {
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

  // Whether make_asker may be used: the expression is compiled and reads nothing but the
  // record (no RECCOUNT(), no field of another table).
  bool asked_of_copies() const { return expr_.reads_only_the_record(); }
  // Only when asked_of_copies(). Takes the date picture of the data file's context, which
  // nothing may change while askers are made.
  std::unique_ptr<Asker> make_asker() const override;

 private:
  bool refuse(uint32_t position, std::string what, std::string expected);

  Expr expr_;
  StrAlloc result_;
  ExprProblem problem_;
};

// "at character 12: Unrecognized Operator; expected ..." (characters counted from 1).
std::string describe_problem(const ExprProblem& problem);

}  // namespace vx
