// Balancing by a diagonal similarity of powers of two. Implemented in
// src/kernels/balancing.cpp.
#pragma once

#include <vector>

#include "la/float_kernels.hpp"
#include "ov/value.hpp"

namespace la {

// A diagonal similarity B = D^-1 A D, D = diag(2^exponents[i]), that makes the off-diagonal
// 1-norms of row i and column i alike for every i. Powers of two round nothing in the
// normal range, so the eigenvalues stay those of A, and the shifted QR steps, whose error
// is of the size of |B| rather than |A|, then find the eigenvalues of a graded matrix
// (one whose rows and columns differ in scale by many powers of ten) to the digits its
// entries hold.
struct DiagonalBalance {
  std::vector<int> exponents;  // empty when D = I
  // A bound on |B - D^-1 A D|_F: 0 unless entries fell below the normal range.
  double rounding = 0.0;
  bool identity() const { return exponents.empty(); }
};
// Balances A in place and returns D. D is chosen sweep by sweep on the exact entries of
// B: row i and column i are scaled by 2^-p and 2^p only where that lowers the sum of
// their off-diagonal norms by more than a twentieth, never so far that an entry
// overflows, and only as far as every entry they hold stays a normal double (one below
// the normal range only ever moves up) unless both norms stay of at least 2^-960: an
// entry that then falls below the normal range moves by less than 2^-115 of them, far
// beneath the rounding of any later step. B is then formed from A once, each entry
// rounded once, so every entry that lands in the normal range is exact. A matrix that is
// already balanced, a symmetric one among them, gets D = I and is left as it is, and so
// does one whose D would spread by at most 2^10 (largest over smallest entry): the QR
// steps on A then stay within 2^-42 of |B|_F, and its results are those of A itself.
ov::ScriptResultOf<DiagonalBalance> balance_matrix(DoubleMatrix& A);

}  // namespace la
