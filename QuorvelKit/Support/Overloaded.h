#pragma once

namespace QuorvelKit {

// The visitor of `std::visit` made of several lambdas.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace QuorvelKit
