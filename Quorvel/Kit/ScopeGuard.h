#pragma once

namespace Quorvel {

// Runs `done` when it goes out of scope, on every path.
template <typename F>
struct ScopeGuard {
    F done;
    ~ScopeGuard() { done(); }
};
template <typename F>
ScopeGuard(F) -> ScopeGuard<F>;

} // namespace Quorvel
