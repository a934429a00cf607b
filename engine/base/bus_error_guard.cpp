#include "engine/base/bus_error_guard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace vx {

namespace {

// The jump buffer of the guarded run this thread is making, if any.
thread_local sigjmp_buf* active_run = nullptr;

// The SIGBUS action that was in place before ours.
struct sigaction previous_action;

void on_bus_error(int signal, siginfo_t* info, void*) {
  sigjmp_buf* const run = active_run;
  if (run != nullptr) {
    active_run = nullptr;
    siglongjmp(*run, 1);
  }
  ::sigaction(SIGBUS, &previous_action, nullptr);
  // A fault runs its instruction again once we return; a sent signal would
  // be lost, so it is sent again to the action now in place.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

}  // namespace

bool install_bus_error_handler() {
  static std::mutex installing;
  const std::lock_guard<std::mutex> lock(installing);
  struct sigaction current;
  if (::sigaction(SIGBUS, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == on_bus_error) return true;
  // Kept before ours is in place, so the handler never sees it half written.
  previous_action = current;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGBUS, &action, nullptr) == 0;
}

bool run_guarded(void (*work)(void* state), void* state) {
  sigjmp_buf env;
  if (sigsetjmp(env, 0) != 0) return false;  // the handler cleared active_run
  active_run = &env;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  work(state);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  active_run = nullptr;
  return true;
}

}  // namespace vx
