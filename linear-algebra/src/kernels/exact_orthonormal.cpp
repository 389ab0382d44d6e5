// The Gram-Schmidt process and the reduced QR decomposition in exact arithmetic, read off
// one fraction-free elimination of the Gram matrix G = N^T N of the integers N = den A,
// with N^T alongside. Rational elimination without row exchanges gives G = L D L^T's
// U = D L^T with U_ii = D_i / D_(i-1) (the leading minors of G, all positive for
// independent columns) and, on the right, L^-1 N^T, whose row j is the w_j of
// Gram-Schmidt, of squared length D_j / D_(j-1). The fraction-free pivot row i is
// D_(i-1) times the rational one, so R_ij = U_ij / sqrt(U_ii) / den and Q_rj = w_jr / |w_j|
// are each an integer over sqrt(D_(i-1) D_i): every number shown is the signed square root
// of an exact quotient, rounded once, with no gcd of the vectors.
#include "la/exact_orthonormal.hpp"

#include <utility>

#include "kernels/fraction_free_matrix.hpp"
#include "la/exact_sqrt.hpp"
#include "la/scaled_integers.hpp"

namespace la {

namespace {

using ov::ExactInt;

// sign(x) sqrt(x^2 / d) for d > 0, rounded once; the root needs no lowest terms.
double signed_root(const ExactInt& x, const ExactInt& d) {
  const double e = sqrt_of_rational(ov::Rational(x * x, d));
  return sgn(x) < 0 ? -e : e;
}

// Loads [N^T N | N^T] (or N^T N alone) into W and eliminates it without row exchanges.
// False where a leading minor is 0: the columns are dependent.
bool eliminate_gram(FractionFreeMatrix& W, std::vector<ov::Rational>& entries, const ScaledMatrix& N,
                    bool with_columns) {
  const std::size_t m = N.rows, n = N.cols, width = with_columns ? n + m : n;
  entries.assign(n * width, ov::Rational());
  ExactInt s;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      s = 0;
      for (std::size_t r = 0; r < m; ++r) mpz_addmul(s.get_mpz_t(), N.at(r, i).get_mpz_t(), N.at(r, j).get_mpz_t());
      entries[i * width + j].get_num() = s;
      entries[j * width + i].get_num() = s;
    }
    if (with_columns) {
      for (std::size_t r = 0; r < m; ++r) entries[i * width + n + r].get_num() = N.at(r, i);
    }
  }
  W.load_rationals(entries, n, width);
  for (std::size_t k = 0; k < n; ++k) {
    if (W.is_zero(k, k)) return false;
    if (k + 1 < n) W.eliminate_below(k, k);
  }
  return true;
}

// The leading minors D_0 = 1, D_1, ..., D_n of an eliminated Gram matrix.
std::vector<ExactInt> leading_minors(const FractionFreeMatrix& W) {
  std::vector<ExactInt> D(W.rows + 1);
  D[0] = 1;
  for (std::size_t k = 0; k < W.rows; ++k) W.entry_value(k, k, D[k + 1]);
  return D;
}

}  // namespace

namespace {

// Q, and R where asked for, of A = N / den.
std::optional<NearestQr> factors_by_elimination(const ScaledMatrix& N, bool with_R) {
  const std::size_t m = N.rows, n = N.cols;
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  std::vector<ov::Rational> entries;
  if (!eliminate_gram(W, entries, N, true)) return std::nullopt;
  const std::vector<ExactInt> D = leading_minors(W);
  NearestQr qr{DoubleMatrix(m, n), DoubleMatrix(with_R ? n : 0, with_R ? n : 0)};
  ExactInt x, product, scaled;
  const ExactInt den_squared = N.den * N.den;
  for (std::size_t i = 0; i < n; ++i) {
    product = D[i] * D[i + 1];
    scaled = product * den_squared;
    for (std::size_t j = i; with_R && j < n; ++j) {
      W.entry_value(i, j, x);
      qr.R(i, j) = signed_root(x, scaled);
    }
    for (std::size_t r = 0; r < m; ++r) {
      W.entry_value(i, n + r, x);
      qr.Q(r, i) = signed_root(x, product);
    }
  }
  return qr;
}

}  // namespace

std::optional<NearestQr> nearest_qr_by_elimination(const ScaledMatrix& N) { return factors_by_elimination(N, true); }

std::optional<DoubleMatrix> exact_gram_schmidt(const std::vector<std::vector<ov::Rational>>& vectors, std::size_t n) {
  const std::size_t k = vectors.size();
  std::vector<ov::Rational> columns(n * k);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t c = 0; c < n; ++c) columns[c * k + j] = vectors[j][c];
  }
  const std::optional<NearestQr> qr = factors_by_elimination(scale_matrix(columns, k), false);
  if (!qr) return std::nullopt;
  return transpose(qr->Q);
}

std::optional<std::vector<ov::Rational>> squared_qr_diagonal(const ScaledMatrix& N) {
  const std::size_t n = N.cols;
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  std::vector<ov::Rational> entries;
  if (!eliminate_gram(W, entries, N, false)) return std::nullopt;
  const std::vector<ExactInt> D = leading_minors(W);
  const ExactInt den_squared = N.den * N.den;
  std::vector<ov::Rational> squares(n);
  for (std::size_t k = 0; k < n; ++k) {
    squares[k] = ov::Rational(D[k + 1], D[k] * den_squared);
    squares[k].canonicalize();
  }
  return squares;
}

}  // namespace la
