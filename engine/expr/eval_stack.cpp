#include "engine/expr/eval_stack.h"

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/str.h"

namespace vx {

namespace {

// The final NUL must still fit behind the longest value in a 16-bit length.
constexpr uint32_t max_buffer_length = 65533;

}  // namespace

EvalStack::EvalStack(Str& buffer, const EvalRecord& record, DataFile& data_file, DbContext& context)
    : buffer_(buffer),
      chars_(buffer.ptr()),
      buffer_length_(buffer.len()),
      record_(record),
      data_file_(data_file),
      context_(context) {
  entries_[0] = EvalEntry{0, 0, 0};
}

int16_t EvalStack::overflow() { return report_error(&context_, err_expr_overflow); }

int16_t EvalStack::pop() {
  --top_;
  if (top_ < 0 || top_ >= max_pending) return overflow();
  return 0;
}

bool EvalStack::grow(uint32_t length) {
  if (length > max_buffer_length) {
    report_error(&context_, err_expr_overflow, "Allocating space for expression evaluation.");
    return false;
  }
  if (buffer_.set_len(static_cast<uint16_t>(length)) != 0 || buffer_.len() < length) {
    // A string that could not take a block has already said so.
    if (context_.error_code == 0)
      report_error(&context_, err_expr_overflow, "Allocating space for expression evaluation.");
    return false;
  }
  chars_ = buffer_.ptr();
  buffer_length_ = buffer_.len();
  return true;
}

}  // namespace vx
