// The evaluation routines of the operator and function table. Each one finds its arguments in
// the stack entries from `stack.top()` on (first argument first) and writes its result into the
// entry `stack.top()`: bytes, length and type letter.
#pragma once

namespace vx {

class EvalStack;

void op_true(EvalStack& stack);
void op_false(EvalStack& stack);
void op_not(EvalStack& stack);
void op_power(EvalStack& stack);
void op_ne(EvalStack& stack);
void op_ge(EvalStack& stack);
void op_le(EvalStack& stack);
void op_eq(EvalStack& stack);
void op_gt(EvalStack& stack);
void op_lt(EvalStack& stack);
void op_add(EvalStack& stack);
void op_concat(EvalStack& stack);
void op_subtract(EvalStack& stack);
void op_concat_trim(EvalStack& stack);
void op_multiply(EvalStack& stack);
void op_divide(EvalStack& stack);
void op_contains(EvalStack& stack);
void op_or(EvalStack& stack);
void op_and(EvalStack& stack);
void eval_stod(EvalStack& stack);
void eval_ctod(EvalStack& stack);
void eval_dtos(EvalStack& stack);
void eval_dtoc(EvalStack& stack);
void eval_date(EvalStack& stack);
void eval_day(EvalStack& stack);
void eval_month(EvalStack& stack);
void eval_year(EvalStack& stack);
void eval_deleted(EvalStack& stack);
void eval_del(EvalStack& stack);
void eval_iif(EvalStack& stack);
void eval_reccount(EvalStack& stack);
void eval_recno(EvalStack& stack);
void eval_str(EvalStack& stack);
void eval_substr(EvalStack& stack);
void eval_time(EvalStack& stack);
void eval_upper(EvalStack& stack);
void eval_val(EvalStack& stack);

}  // namespace vx
