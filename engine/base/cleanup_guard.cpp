/*
 * Sets a pending error aside so that each clean-up step starts with none.
 */
#include "engine/base/cleanup_guard.h"

#include "engine/base/error.h"

namespace vx {

CleanupGuard::CleanupGuard(DbContext* context) : context_(context), saved_(swap_error_code(context, 0)) {}

CleanupGuard::~CleanupGuard() { context_->error_code = first_failure_ != 0 ? first_failure_ : saved_; }

void CleanupGuard::step(int16_t result) {
  // The context's code outranks the result: -1 returned with -60 pending records -60, and a
  // positive result is no failure.
  const int16_t failure =
      context_->error_code != 0 ? context_->error_code : (result < 0 ? result : int16_t{0});
  if (first_failure_ == 0) first_failure_ = failure;
  swap_error_code(context_, 0);
}

}  // namespace vx
