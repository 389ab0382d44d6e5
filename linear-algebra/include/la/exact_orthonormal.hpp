// Orthonormal vectors of exact data, each entry the double nearest its exact value: the
// Gram-Schmidt process in exact arithmetic, and the reduced QR decomposition it gives.
// Implemented in src/kernels/exact_orthonormal.cpp.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"

namespace la {

// The orthonormal vectors e_j of the exact process on the given vectors (each of n
// rationals), row j of the result, each entry correctly rounded. Nothing where the
// vectors are dependent.
std::optional<DoubleMatrix> exact_gram_schmidt(const std::vector<std::vector<ov::Rational>>& vectors, std::size_t n);

// Q and R of the reduced QR decomposition, R with a positive diagonal, each entry
// correctly rounded.
struct NearestQr {
  DoubleMatrix Q, R;
};

// The factors of A = N / den (N an m x n matrix of integers), from one fraction-free
// elimination of [N^T N | N^T] without row exchanges: its pivot rows hold the leading
// principal minors D_k of N^T N on the diagonal, D_(i-1) D_i (R_ij den)^2 as the squares
// of the rest of row i, and D_(j-1) D_j Q_rj^2 as those of the columns N^T brought along.
// The elimination runs first in enclosures of a few thousand bits, the integers only where
// those leave an entry undecided. Nothing where the columns are dependent. The caller
// charges the work.
// From `from_precision` on: the precision at which the squares of the diagonal settled
// (below), for the factors need no fewer bits.
std::optional<NearestQr> nearest_qr_by_elimination(const ScaledMatrix& N, mpfr_prec_t from_precision = 0);

// The squares of R's diagonal of A = N / den, R_kk^2 = D_k / (D_(k-1) den^2), each within
// 2^-60 of its size, from the elimination of N^T N alone, with the precision of the
// enclosures that settled them (kExactly where the integers did); nothing where the
// columns are dependent. The caller charges the work.
inline constexpr mpfr_prec_t kExactly = MPFR_PREC_MAX;
struct QrDiagonal {
  std::vector<WideDouble> squares;
  mpfr_prec_t precision;
};
std::optional<QrDiagonal> squared_qr_diagonal(const ScaledMatrix& N);

}  // namespace la
