// The reduced QR decomposition by Householder reflections, written once for doubles and
// for doubles whose exponent has no bound.
#pragma once

#include <cstddef>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/result.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The Tuple (Q, R) of a List of m rows of n numbers, m >= n >= 1 and equal row
// lengths (the caller validates this): Q is m x n with orthonormal columns, R is n x n
// upper triangular with its diagonal made non-negative by flipping signs (a row of R
// flipped keeps its zeros left of the diagonal as -0.0). A column with nothing left to
// reflect records no reflector. A row more than 2^20 times smaller at its step than a
// row below it (a zero among them) is first exchanged with the largest of those, so that
// its digits are not lost to their rounding; the exchange is undone in Q's rows and
// leaves R as it is. Every inner product and norm is a correctly rounded sum, taken of A
// scaled to a largest entry in [1, 2) (R scaled back); A is not modified.
ScriptResult householder_qr(const ScriptValue& A);

// The same factorization of a matrix of doubles whose exponent has no bound (m >= n >= 1),
// every step rounded as the double one is, so that nothing underflows or overflows on
// the way: Q (m x n) and R (n x n, its diagonal made non-negative by the same sign fix).
// For data the double kernel scales into range it gives the same digits; for data whose
// magnitudes span more than a double's exponent range (1e200 beside 1e-200) it keeps the
// small entries that the double kernel would lose. Charged as householder_qr is.
struct WideQr {
  WideMatrix Q;
  WideMatrix R;
};
ov::ScriptResultOf<WideQr> householder_qr_wide(const WideMatrix& A);

// The same with complete pivoting, as a first step towards the singular values of data
// whose rows and columns are both scaled far apart: at each step the remaining column of
// largest length and, within it, the row of largest magnitude are brought to the
// diagonal. A(:, columns[k]) is column k of Q R; R's rows then fall in size, and R^T has
// its sizes spread across its columns, where one-sided rotations keep them.
struct PivotedWideQr {
  WideMatrix Q;
  WideMatrix R;
  std::vector<std::size_t> columns;
};
ov::ScriptResultOf<PivotedWideQr> householder_qr_pivoted_wide(const WideMatrix& A);

}  // namespace la
