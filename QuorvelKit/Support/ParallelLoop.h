#pragma once

#include <cstddef>
#include <functional>

namespace QuorvelKit {

// The number of threads a loop over files may use: the cores this process
// may run on (its CPU affinity), at least 1 and at most 16.
int parallelThreads();

// Runs `body(i)` for every i in [0, count), on the calling thread and up to
// `threads` − 1 threads of a shared pool, and returns once every call has
// returned. Calls run in no particular order and may overlap; `body` must
// not throw. With `threads` ≤ 1 or a single item everything runs on the
// calling thread, in order.
void inParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& body);

} // namespace QuorvelKit
