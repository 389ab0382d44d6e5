// Rationals as integer numerators over one positive denominator, for exact loops: a
// loop that keeps its values so costs integer products and sums only, and the result
// is rounded once (ov::quotient_to_float) without a gcd anywhere. Decimal inputs have
// power-of-ten denominators, so the common one is found once and is small.
// Implemented in src/kernels/scaled_integers.cpp.
#pragma once

#include <span>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

struct ScaledIntegers {
  std::vector<ov::ExactInt> nums;  // value i is nums[i] / den
  ov::ExactInt den = 1;            // positive
};

// The values over their least common denominator.
ScaledIntegers scale_to_integers(std::span<const ov::Rational> values);
ScaledIntegers scale_to_integers(std::span<const ov::Rational* const> values);

// n_0 / d_0 + n_1 / d_1 + ... as one quotient n / d, the denominators multiplied
// together pairwise in a balanced tree (so the operands of each product are of like
// size) and nothing reduced. Both lists are consumed; the sum of an empty list is 0 / 1.
// The denominators must not be zero; their signs are kept, so d may be negative.
void sum_quotients(std::vector<ov::ExactInt>& nums, std::vector<ov::ExactInt>& dens, ov::ExactInt& n, ov::ExactInt& d);

// The double nearest to n / d for a nonzero d of either sign.
double signed_quotient_to_float(const ov::ExactInt& n, const ov::ExactInt& d);

// A matrix of rationals as integer numerators, row by row, over one denominator.
struct ScaledMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<ov::ExactInt> nums;
  ov::ExactInt den = 1;  // positive

  ov::ExactInt& at(std::size_t i, std::size_t j) { return nums[i * cols + j]; }
  const ov::ExactInt& at(std::size_t i, std::size_t j) const { return nums[i * cols + j]; }
};

// The rows x cols identity over the denominator 1.
ScaledMatrix scaled_identity(std::size_t n);
// A rectangular List of row Lists of Fractions, every row `cols` long, over the least
// common denominator of its entries.
ScaledMatrix scale_fraction_rows(const ov::ScriptValue& rows, std::size_t cols);
ScaledMatrix scaled_transpose(const ScaledMatrix& a);
// a b, entry by entry an integer dot product over a.den * b.den; the step budget is the
// caller's to charge.
ScaledMatrix multiply_scaled(const ScaledMatrix& a, const ScaledMatrix& b);
// The entries as Fractions in lowest terms, as a List of row Lists.
ov::ScriptValue scaled_fractions(const ScaledMatrix& a);
// The entries each rounded once to the nearest double (beyond the range: an
// infinity), as a List of row Lists of Floats; nothing is reduced.
ov::ScriptValue scaled_rounded(const ScaledMatrix& a);

}  // namespace la
