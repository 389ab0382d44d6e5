// Orthonormal vectors of exact data, each entry the double nearest its exact value: the
// Gram-Schmidt process in exact arithmetic, and the reduced QR decomposition it gives.
// Implemented in src/kernels/exact_orthonormal.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "la/float_kernels.hpp"
#include "ov/exact.hpp"

namespace la {

// The orthonormal vectors e_j of the exact process on the given vectors (each of n
// rationals), row j of the result, each entry correctly rounded. Nothing where the
// vectors are dependent.
std::optional<DoubleMatrix> exact_gram_schmidt(const std::vector<std::vector<ov::Rational>>& vectors, std::size_t n);

// Q and R of the reduced QR decomposition of the m x n matrix whose columns are the
// given vectors (each of m rationals), R with a positive diagonal: column j of Q is the
// e_j of the process above and R_ij = e_i . a_j, each entry correctly rounded. Nothing
// where the columns are dependent.
struct NearestQr {
  DoubleMatrix Q, R;
};
std::optional<NearestQr> nearest_qr_factors(const std::vector<std::vector<ov::Rational>>& columns, std::size_t m);

}  // namespace la
