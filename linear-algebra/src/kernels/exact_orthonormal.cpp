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

#include <array>
#include <cstdint>
#include <utility>

#include "kernels/fraction_free_matrix.hpp"
#include "la/enclosure.hpp"
#include "la/exact_sqrt.hpp"
#include "la/prime_residues.hpp"
#include "la/scaled_integers.hpp"

namespace la {

namespace {

using ov::ExactInt;

// sign(x) sqrt(x^2 / d) for d > 0, rounded once; the root needs no lowest terms.
double signed_root(const ExactInt& x, const ExactInt& d) {
  const double e = sqrt_of_rational(ov::Rational(x * x, d));
  return sgn(x) < 0 ? -e : e;
}

// The Gram matrix N^T N, row by row, each entry exact.
std::vector<ExactInt> gram_integers(const ScaledMatrix& N) {
  const std::size_t m = N.rows, n = N.cols;
  std::vector<ExactInt> G(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      ExactInt& s = G[i * n + j];
      for (std::size_t r = 0; r < m; ++r) mpz_addmul(s.get_mpz_t(), N.at(r, i).get_mpz_t(), N.at(r, j).get_mpz_t());
      G[j * n + i] = s;
    }
  }
  return G;
}

// Loads [G | N^T] (or G alone) into W and eliminates it without row exchanges. False
// where a leading minor is 0: the columns are dependent.
bool eliminate_gram(FractionFreeMatrix& W, std::vector<ov::Rational>& entries, const std::vector<ExactInt>& G,
                    const ScaledMatrix& N, bool with_columns) {
  const std::size_t m = N.rows, n = N.cols, width = with_columns ? n + m : n;
  entries.assign(n * width, ov::Rational());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) entries[i * width + j].get_num() = G[i * n + j];
    for (std::size_t r = 0; with_columns && r < m; ++r) entries[i * width + n + r].get_num() = N.at(r, i);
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

// ---- The same elimination in enclosures ----------------------------------------------
//
// Its rational form, row k of [G | N^T] less multiples of the rows above, run in
// enclosures (enclosure.hpp): row k then encloses (U_kk, ..., U_kn | w_k), each entry of
// R and Q one quotient by sqrt(U_kk), and an entry whose enclosure rounds to one double
// has that double as its exact value rounded. Far cheaper than the integers, whose
// length grows with every step, wherever a few thousand bits hold the cancellation. An
// entry that is exactly 0 but not structurally so holds 0 at every precision, and is
// settled once its enclosure lies within 2^-1075 of 0; where none of the precisions
// brings it there, the integers decide.
// Precisions doubling from 128 bits: an attempt that fails costs at most what the next
// costs, and the one that settles holds at most twice the bits the cancellation needs.
// Past the last the integers are cheaper.
constexpr std::array<mpfr_prec_t, 8> kGramPrecisions = {128, 256, 512, 1024, 2048, 4096, 8192, 16384};
// The squares of R's diagonal are given to 2^-60 of their size: ample for a test of three
// digits and for telling a square below the normal range.
constexpr int kSquaresBits = 60;

// The rows of [G | N^T] (or G alone) eliminated in enclosures at `precision`; false
// where a pivot's enclosure holds 0.
bool eliminate_gram_enclosed(std::vector<Enclosure>& M, const std::vector<ExactInt>& G, const ScaledMatrix& N,
                             bool with_columns, mpfr_prec_t precision) {
  const std::size_t m = N.rows, n = N.cols, width = with_columns ? n + m : n;
  M.assign(n * width, Enclosure(precision));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) M[i * width + j].set(G[i * n + j].get_mpz_t());
    for (std::size_t r = 0; with_columns && r < m; ++r) M[i * width + n + r].set(N.at(r, i).get_mpz_t());
  }
  Enclosure f(precision), t(precision);
  for (std::size_t k = 0; k < n; ++k) {
    const Enclosure& pivot = M[k * width + k];
    if (pivot.holds_zero()) return false;
    for (std::size_t i = k + 1; i < n; ++i) {
      if (M[i * width + k].sign() == 0) continue;  // an exact zero: the row keeps what it has
      f.set_quotient(M[i * width + k], pivot);
      for (std::size_t j = k + 1; j < width; ++j) {
        if (M[k * width + j].sign() == 0) continue;
        t.set_product(f, M[k * width + j]);
        M[i * width + j].set_difference(M[i * width + j], t);
      }
    }
  }
  return true;
}

// Whether a leading minor of G is 0 modulo 2^61 - 1: then the columns are dependent, or
// the prime divides the minor by a chance of about 2^-61. Such a G goes to the integers
// at once, for no precision settles a pivot that is exactly 0.
bool minor_vanishes_modulo_prime(const std::vector<ExactInt>& G, std::size_t n) {
  constexpr std::uint64_t p = residues::kPrime;
  std::vector<std::uint64_t> M(n * n);
  for (std::size_t k = 0; k < n * n; ++k) M[k] = mpz_fdiv_ui(G[k].get_mpz_t(), p);
  for (std::size_t k = 0; k < n; ++k) {
    const std::optional<std::uint64_t> inverse = residues::inverse(M[k * n + k]);
    if (!inverse) return true;
    for (std::size_t i = k + 1; i < n; ++i) {
      const std::uint64_t f = residues::mul(M[i * n + k], *inverse);
      for (std::size_t j = k + 1; j < n; ++j) M[i * n + j] = residues::sub(M[i * n + j], residues::mul(f, M[k * n + j]));
    }
  }
  return false;
}

// Whether the columns of N are independent, by fraction-free elimination of N itself,
// whose integers are half as long as those of N^T N: for a G with a minor that vanishes
// modulo the prime, which is most often a matrix of dependent columns.
bool columns_independent(const ScaledMatrix& N) {
  const std::size_t m = N.rows, n = N.cols;
  std::vector<ov::Rational> entries(m * n);
  for (std::size_t k = 0; k < m * n; ++k) entries[k].get_num() = N.nums[k];
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  W.load_rationals(entries, m, n);
  std::size_t rank = 0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t r = rank;
    while (r < m && W.is_zero(r, c)) ++r;
    if (r == m) return false;
    W.swap_rows(rank, r);
    if (rank + 1 < m) W.eliminate_below(rank, c);
    ++rank;
  }
  return true;
}

enum class Settled { kYes, kMorePrecision };

// The doubles of Q and R (where asked for) from the enclosed rows.
Settled round_enclosed(const std::vector<Enclosure>& M, const ScaledMatrix& N, bool with_R, mpfr_prec_t precision,
                       NearestQr& qr) {
  const std::size_t m = N.rows, n = N.cols, width = n + m;
  Enclosure root(precision), entry(precision), den(precision);
  den.set(N.den.get_mpz_t());
  // An entry exactly 0, or below the doubles' range, whose enclosure holds 0 is shown as
  // 0 once the enclosure lies within 2^-1075 of 0: every value in it rounds to a zero.
  auto place = [&](double& out) {
    if (const std::optional<double> x = entry.rounded()) {
      out = *x;
      return Settled::kYes;
    }
    if (entry.rounds_to_zero()) {
      out = 0.0;
      return Settled::kYes;
    }
    return Settled::kMorePrecision;
  };
  for (std::size_t k = 0; k < n; ++k) {
    root.set_sqrt(M[k * width + k]);
    if (root.holds_zero()) return Settled::kMorePrecision;
    for (std::size_t j = k; with_R && j < n; ++j) {
      entry.set_quotient(M[k * width + j], root);
      entry.set_quotient(entry, den);
      const Settled s = place(qr.R(k, j));
      if (s != Settled::kYes) return s;
    }
    for (std::size_t r = 0; r < m; ++r) {
      entry.set_quotient(M[k * width + n + r], root);
      const Settled s = place(qr.Q(r, k));
      if (s != Settled::kYes) return s;
    }
  }
  return Settled::kYes;
}

// Q, and R where asked for, of A = N / den: in enclosures first, from `from_precision`
// on, then exactly.
std::optional<NearestQr> factors_by_elimination(const ScaledMatrix& N, bool with_R, mpfr_prec_t from_precision) {
  const std::size_t m = N.rows, n = N.cols;
  const std::vector<ExactInt> G = gram_integers(N);
  NearestQr qr{DoubleMatrix(m, n), DoubleMatrix(with_R ? n : 0, with_R ? n : 0)};
  std::vector<Enclosure> M;
  const bool exactly = minor_vanishes_modulo_prime(G, n);
  for (const mpfr_prec_t precision : kGramPrecisions) {
    if (exactly || precision < from_precision || !eliminate_gram_enclosed(M, G, N, true, precision)) continue;
    const Settled s = round_enclosed(M, N, with_R, precision, qr);
    if (s == Settled::kYes) return qr;
  }
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  std::vector<ov::Rational> entries;
  if (!eliminate_gram(W, entries, G, N, true)) return std::nullopt;
  const std::vector<ExactInt> D = leading_minors(W);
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

std::optional<NearestQr> nearest_qr_by_elimination(const ScaledMatrix& N, mpfr_prec_t from_precision) {
  return factors_by_elimination(N, true, from_precision);
}

std::optional<DoubleMatrix> exact_gram_schmidt(const std::vector<std::vector<ov::Rational>>& vectors, std::size_t n) {
  const std::size_t k = vectors.size();
  std::vector<ov::Rational> columns(n * k);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t c = 0; c < n; ++c) columns[c * k + j] = vectors[j][c];
  }
  const std::optional<NearestQr> qr = factors_by_elimination(scale_matrix(columns, k), false, 0);
  if (!qr) return std::nullopt;
  return transpose(qr->Q);
}

std::optional<QrDiagonal> squared_qr_diagonal(const ScaledMatrix& N) {
  const std::size_t n = N.cols;
  const std::vector<ExactInt> G = gram_integers(N);
  QrDiagonal diagonal{std::vector<WideDouble>(n), 0};
  std::vector<Enclosure> M;
  const bool exactly = minor_vanishes_modulo_prime(G, n);
  if (exactly && !columns_independent(N)) return std::nullopt;
  for (const mpfr_prec_t precision : kGramPrecisions) {
    if (exactly || !eliminate_gram_enclosed(M, G, N, false, precision)) continue;
    Enclosure den_squared(precision), square(precision);
    den_squared.set(ExactInt(N.den * N.den).get_mpz_t());
    std::size_t k = 0;
    for (; k < n; ++k) {
      square.set_quotient(M[k * n + k], den_squared);
      const std::optional<WideDouble> value = square.narrow_value(kSquaresBits);
      if (!value) break;
      diagonal.squares[k] = *value;
    }
    if (k == n) {
      diagonal.precision = precision;
      return diagonal;
    }
  }
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  std::vector<ov::Rational> entries;
  if (!eliminate_gram(W, entries, G, N, false)) return std::nullopt;
  const std::vector<ExactInt> D = leading_minors(W);
  const ExactInt den_squared = N.den * N.den;
  for (std::size_t k = 0; k < n; ++k) {
    diagonal.squares[k] = wide_of_rational(ov::Rational(D[k + 1], D[k] * den_squared));
  }
  diagonal.precision = kExactly;
  return diagonal;
}

}  // namespace la
