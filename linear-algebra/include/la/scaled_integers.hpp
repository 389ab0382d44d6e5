// Rationals as integer numerators over one positive denominator, for exact loops: a
// loop that keeps its values so costs integer products and sums only, and the result
// is rounded once (ov::quotient_to_float) without a gcd anywhere. Decimal inputs have
// power-of-ten denominators, so the common one is found once and is small.
// Implemented in src/kernels/scaled_integers.cpp.
#pragma once

#include <span>
#include <vector>

#include "ov/exact.hpp"

namespace la {

struct ScaledIntegers {
  std::vector<ov::ExactInt> nums;  // value i is nums[i] / den
  ov::ExactInt den = 1;            // positive
};

// The values over their least common denominator.
ScaledIntegers scale_to_integers(std::span<const ov::Rational> values);

// n_0 / d_0 + n_1 / d_1 + ... as one quotient n / d, the denominators multiplied
// together pairwise in a balanced tree (so the operands of each product are of like
// size) and nothing reduced. Both lists are consumed; the sum of an empty list is 0 / 1.
// The denominators must not be zero; their signs are kept, so d may be negative.
void sum_quotients(std::vector<ov::ExactInt>& nums, std::vector<ov::ExactInt>& dens, ov::ExactInt& n, ov::ExactInt& d);

// The double nearest to n / d for a nonzero d of either sign.
double signed_quotient_to_float(const ov::ExactInt& n, const ov::ExactInt& d);

}  // namespace la
