// An overload set of lambdas for std::visit: one case per alternative, so a variant that gains an
// alternative no case takes fails to compile at every visit.
#pragma once

namespace report {

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

}  // namespace report
