// The nodes and weights of the n-point Gauss-Legendre rule on [-1, 1].
#pragma once

#include <cstdint>
#include <vector>

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The roots of P_n by Newton's method on the three-term recurrence, each with its
// weight 2 / ((1 - x^2) P_n'(x)^2); then ascending and made exactly symmetric: a pair's
// nodes are exact negatives, its weights equal, and the middle node of an odd n is 0.0.
// Every + - * / < <= charges the calling thread's step budget. n <= 0 gives no nodes.
// The callers bound n (1 to 40); the work grows as n squared.
ov::ScriptStatus gauss_legendre_nodes(std::int64_t n, std::vector<double>& nodes, std::vector<double>& weights);

// The same as the Tuple (nodes, weights) of two Lists of Floats, for an Int n.
ScriptResult compute_gauss_legendre_nodes(const ScriptValue& n);

}  // namespace la
