// Orthonormal vectors of exact data, each entry the double nearest its exact value: the
// Gram-Schmidt process in exact arithmetic, and the reduced QR decomposition it gives.
// Implemented in src/kernels/exact_orthonormal.cpp.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"

namespace la {

// The orthonormal vectors e_j of the exact process on the given vectors (each of n
// rationals), row j of `vectors`, each entry correctly rounded, and whether some 0 among
// them is a nonzero exact entry rounded. Nothing where the vectors are dependent.
struct NearestBasis {
  DoubleMatrix vectors;
  bool rounded_to_zero = false;
};
std::optional<NearestBasis> exact_gram_schmidt(const std::vector<std::vector<ov::Rational>>& vectors, std::size_t n);

// Q and R of the reduced QR decomposition, R with a positive diagonal, each entry
// correctly rounded, and whether some 0 in Q or in R is a nonzero exact entry rounded.
struct NearestQr {
  DoubleMatrix Q, R;
  bool Q_rounded_to_zero = false, R_rounded_to_zero = false;
};

// Q and R of the m x n matrix A given row by row (independent columns), from one
// elimination of [A^T A | A^T] without row exchanges: its rows hold U = D L^T of
// A^T A = L D L^T, whose diagonal is R's squared, and the w_j of Gram-Schmidt. It runs
// first in enclosures of a few thousand bits, from `from_precision` on (the precision at
// which the squares of the diagonal settled, below, for the factors need no fewer bits),
// the integers only where those leave an entry undecided. Nothing where the columns are
// dependent. The caller charges the work.
std::optional<NearestQr> nearest_qr_by_elimination(std::span<const ov::Rational> A, std::size_t m, std::size_t n,
                                                   mpfr_prec_t from_precision = 0);

// The squares of R's diagonal, R_kk^2 = D_k / D_(k-1) for the leading minors D_k of
// A^T A, each within 2^-50 of its size, from the elimination of A^T A alone, with the
// precision of the enclosures that settled them (kExactly where the integers did);
// nothing where the columns are dependent. The caller charges the work.
inline constexpr mpfr_prec_t kExactly = MPFR_PREC_MAX;
struct QrDiagonal {
  std::vector<WideDouble> squares;
  mpfr_prec_t precision;
};
std::optional<QrDiagonal> squared_qr_diagonal(std::span<const ov::Rational> A, std::size_t m, std::size_t n);

}  // namespace la
