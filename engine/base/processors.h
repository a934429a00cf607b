// How many threads a program's work may keep busy at once.
#pragma once

namespace vx {

// The processors this process may run on: its CPU affinity, so that `taskset` and a container's
// CPU set are honoured; at least 1.
int usable_processors();

}  // namespace vx
