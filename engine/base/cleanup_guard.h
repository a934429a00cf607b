// Clean-up that runs every step even after a failure.
//
// Close operations save and clear the context's pending error, run each step, remember the first
// failure, and put that failure back at the end (or the code that was pending before, when no step
// failed), so that one failing step does not stop the rest of the clean-up.
#pragma once

#include <cstdint>

#include "engine/base/db_context.h"

namespace vx {

// Runs clean-up steps with the context's error code cleared, remembering the first failure.
// When it goes out of scope the first failure (or else the code that was pending) is put back.
class CleanupGuard {
 public:
  explicit CleanupGuard(DbContext* context);
  ~CleanupGuard();
  CleanupGuard(const CleanupGuard&) = delete;
  CleanupGuard& operator=(const CleanupGuard&) = delete;

  // Notes the result of one step and clears the context's code so that the next step runs.
  void step(int16_t result);
  int16_t first_failure() const { return first_failure_; }

 private:
  DbContext* context_;
  int16_t saved_;
  int16_t first_failure_ = 0;
};

}  // namespace vx
