// An overload set of lambdas for std::visit: one case per alternative, so a variant that gains an
// alternative no case takes fails to compile at every visit.
#pragma once

namespace report {

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Spelled out: clang before 17 does not deduce an aggregate's template arguments by itself.
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace report
