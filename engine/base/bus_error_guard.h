// A guard for copies out of a memory-mapped file that another program may cut
// short: touching a mapped page past the file's new end raises SIGBUS, and
// run_guarded turns that into a false result instead of the end of the
// program.
//
// Invariants:
// - The SIGBUS handler is installed by install_bus_error_handler, which keeps
//   the action that was in place before it; installing again while it is in
//   place changes nothing.
// - The handler jumps out of a fault only while the faulting thread is inside
//   run_guarded (its thread-local jump buffer is set). Any other SIGBUS goes
//   to the previous action: the handler puts that action back and returns, so
//   a faulting instruction runs again under it, and a signal that was sent
//   rather than caused by a fault is sent again.
// - No signal mask is saved or restored: the handler runs with SA_NODEFER, so
//   SIGBUS is never blocked when it jumps out.
#pragma once

namespace vx {

// Installs the handler unless it is already the current SIGBUS action.
// False if the system refused it; guarded copies must not be made then.
bool install_bus_error_handler();

// Runs work(state), which reads from a mapping; false if a read raised
// SIGBUS, in which case work stopped at an unknown point. Work must not
// allocate, lock or hold anything that needs undoing.
bool run_guarded(void (*work)(void* state), void* state);

}  // namespace vx
