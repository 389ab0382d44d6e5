// The Gram-Schmidt process and the reduced QR decomposition in exact arithmetic, read off
// one elimination of the Gram matrix G = A^T A with A^T alongside. Rational elimination
// without row exchanges gives G = L D L^T's U = D L^T with U_ii = D_i / D_(i-1) (D_i the
// leading minors of G, all positive for independent columns) and, on the right,
// L^-1 A^T, whose row j is the w_j of Gram-Schmidt, of squared length U_jj. So
// R_ij = U_ij / sqrt(U_ii) and Q_rj = w_jr / sqrt(U_jj): each number shown is one quotient
// by a root, rounded once.
//
// The elimination runs first in enclosures (enclosure.hpp) of A's rationals, at
// precisions doubling from 128 bits: an entry whose enclosure rounds to one double has
// that double as its exact value rounded, and one that lies within 2^-1075 of 0 rounds to
// a zero. Far cheaper than the integers, whose length grows with every step, wherever a
// few thousand bits hold the cancellation. Past the last precision, for short integers
// (whose elimination costs less than the enclosures), and where a leading minor vanishes
// modulo a prime (an exact zero, which no precision settles), it runs fraction-free on
// the integers N = den A: the pivot row i is then D_(i-1) times the rational one, and each
// entry an integer over sqrt(D_(i-1) D_i), with no gcd of the vectors.
#include "la/exact_orthonormal.hpp"

#include <array>
#include <span>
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
using ov::Rational;

// Precisions doubling from 128 bits: an attempt that fails costs at most what the next
// costs, and the one that settles holds at most twice the bits the cancellation needs.
// Past the last the integers are cheaper.
constexpr std::array<mpfr_prec_t, 8> kGramPrecisions = {128, 256, 512, 1024, 2048, 4096, 8192, 16384};
// The squares of R's diagonal are given to 2^-50 of their size: ample for a test of three
// digits and for telling a square below the normal range.
constexpr int kSquaresBits = 50;

// sign(x) sqrt(x^2 / d) for d > 0, rounded once; the root needs no lowest terms.
double signed_root(const ExactInt& x, const ExactInt& d) {
  const double e = sqrt_of_rational(Rational(x * x, d));
  return sgn(x) < 0 ? -e : e;
}

// A's entries (m x n, row by row) and, formed only where the integers are needed,
// N = den A over one denominator and the Gram matrix N^T N.
class Columns {
 public:
  Columns(std::span<const Rational> a, std::size_t m, std::size_t n) : a_(a), m_(m), n_(n) {}
  std::size_t rows() const { return m_; }
  std::size_t cols() const { return n_; }
  const Rational& at(std::size_t i, std::size_t j) const { return a_[i * n_ + j]; }

  // Whether every numerator and denominator fits 16 bits: the integers' elimination then
  // costs less than enclosures at the least precision.
  bool short_integers() const {
    for (const Rational& x : a_) {
      if (mpz_sizeinbase(x.get_num_mpz_t(), 2) > 16 || mpz_sizeinbase(x.get_den_mpz_t(), 2) > 16) return false;
    }
    return true;
  }

  const ScaledMatrix& integers() {
    if (!N_) N_ = scale_matrix(a_, n_);
    return *N_;
  }

  const std::vector<ExactInt>& gram() {
    if (G_.empty()) {
      const ScaledMatrix& N = integers();
      G_.resize(n_ * n_);
      for (std::size_t i = 0; i < n_; ++i) {
        for (std::size_t j = i; j < n_; ++j) {
          ExactInt& s = G_[i * n_ + j];
          for (std::size_t r = 0; r < m_; ++r) mpz_addmul(s.get_mpz_t(), N.at(r, i).get_mpz_t(), N.at(r, j).get_mpz_t());
          G_[j * n_ + i] = s;
        }
      }
    }
    return G_;
  }

 private:
  std::span<const Rational> a_;
  std::size_t m_, n_;
  std::optional<ScaledMatrix> N_;
  std::vector<ExactInt> G_;
};

// ---- The integers ----------------------------------------------------------------------

// [G | N^T] (or G alone) loaded into W and eliminated without row exchanges. False where a
// leading minor is 0: the columns are dependent.
bool eliminate_gram(FractionFreeMatrix& W, std::vector<Rational>& entries, Columns& A, bool with_columns) {
  const std::size_t m = A.rows(), n = A.cols(), width = with_columns ? n + m : n;
  const std::vector<ExactInt>& G = A.gram();
  const ScaledMatrix& N = A.integers();
  entries.assign(n * width, Rational());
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

// Whether a leading minor of G is 0 modulo 2^61 - 1 (or a denominator of A is): then the
// columns are dependent, or the prime divides the minor by a chance of about 2^-61. Such
// a G goes to the integers at once, for no precision settles a pivot that is exactly 0.
bool minor_vanishes_modulo_prime(const Columns& A) {
  const std::size_t m = A.rows(), n = A.cols();
  std::vector<std::uint64_t> a(m * n), M(n * n, 0);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const std::optional<std::uint64_t> residue = residues::of(A.at(i, j));
      if (!residue) return true;
      a[i * n + j] = *residue;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t r = 0; r < m; ++r) M[i * n + j] = residues::add(M[i * n + j], residues::mul(a[r * n + i], a[r * n + j]));
    }
  }
  return residues::elimination_stops(M, n, /*exchange_rows=*/false);
}

// Whether the columns are independent, by fraction-free elimination of N itself, whose
// integers are half as long as those of N^T N: for a G with a minor that vanishes modulo
// the prime, which is most often a matrix of dependent columns.
bool columns_independent(Columns& A) {
  const std::size_t m = A.rows(), n = A.cols();
  const ScaledMatrix& N = A.integers();
  std::vector<Rational> entries(m * n);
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

// ---- The enclosures --------------------------------------------------------------------

// The rows of [G | A^T] (or G alone) eliminated in enclosures at `precision`, G = A^T A
// formed there from A's rationals; false where a pivot's enclosure holds 0.
bool eliminate_gram_enclosed(std::vector<Enclosure>& M, const Columns& A, bool with_columns, mpfr_prec_t precision) {
  const std::size_t m = A.rows(), n = A.cols(), width = with_columns ? n + m : n;
  std::vector<Enclosure> a(m * n, Enclosure(precision));
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) a[i * n + j].set(A.at(i, j));
  }
  M.assign(n * width, Enclosure(precision));
  Enclosure t(precision);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      Enclosure& s = M[i * width + j];
      for (std::size_t r = 0; r < m; ++r) {
        if (a[r * n + i].sign() == 0 || a[r * n + j].sign() == 0) continue;
        t.set_product(a[r * n + i], a[r * n + j]);
        s.set_sum(s, t);
      }
      M[j * width + i] = s;
    }
    for (std::size_t r = 0; with_columns && r < m; ++r) M[i * width + n + r] = a[r * n + i];
  }
  return eliminate_enclosed(
      M, n, width, [](std::size_t k) { return k; }, [&](std::size_t k) { return !M[k * width + k].holds_zero(); });
}

// What the enclosed rows gave the doubles of Q and R: all of them, or not all at this
// precision, or a 0 that may be an exact zero or a nonzero entry rounded, which no
// precision tells apart.
enum class Rounding { kSettled, kUnsettled, kZeroUntold };

// The doubles of Q and R (where asked for) from the enclosed rows, and, where
// `tell_zeros`, which zeros are nonzero entries rounded.
Rounding round_enclosed(const std::vector<Enclosure>& M, std::size_t m, std::size_t n, bool with_R, bool tell_zeros,
                        mpfr_prec_t precision, NearestQr& qr) {
  const std::size_t width = n + m;
  Enclosure root(precision), entry(precision);
  Rounding result = Rounding::kSettled;
  // An entry exactly 0, or below the doubles' range, whose enclosure holds 0 is shown as
  // 0 once the enclosure lies within 2^-1075 of 0: every value in it rounds to a zero.
  auto place = [&](double& out, bool& rounded_to_zero) {
    if (const std::optional<double> x = entry.rounded()) {
      out = *x;
      if (out == 0.0 && entry.sign() != 0) {
        if (entry.holds_zero()) {
          result = Rounding::kZeroUntold;
        } else {
          rounded_to_zero = true;
        }
      }
      return true;
    }
    out = 0.0;
    if (!entry.rounds_to_zero()) return false;
    if (entry.sign() != 0) result = Rounding::kZeroUntold;
    return true;
  };
  for (std::size_t k = 0; k < n; ++k) {
    root.set_sqrt(M[k * width + k]);
    if (root.holds_zero()) return Rounding::kUnsettled;
    for (std::size_t j = k; with_R && j < n; ++j) {
      entry.set_quotient(M[k * width + j], root);
      if (!place(qr.R(k, j), qr.R_rounded_to_zero)) return Rounding::kUnsettled;
    }
    for (std::size_t r = 0; r < m; ++r) {
      entry.set_quotient(M[k * width + n + r], root);
      if (!place(qr.Q(r, k), qr.Q_rounded_to_zero)) return Rounding::kUnsettled;
    }
  }
  return tell_zeros ? result : Rounding::kSettled;
}

// Q, and R where asked for: in enclosures first, from `from_precision` on, then exactly,
// at once where `tell_zeros` asks which zeros are nonzero entries rounded and the
// enclosures cannot tell.
std::optional<NearestQr> factors_by_elimination(Columns& A, bool with_R, bool tell_zeros, mpfr_prec_t from_precision) {
  const std::size_t m = A.rows(), n = A.cols();
  NearestQr qr{DoubleMatrix(m, n), DoubleMatrix(with_R ? n : 0, with_R ? n : 0)};
  std::vector<Enclosure> M;
  const bool exactly = A.short_integers() || minor_vanishes_modulo_prime(A);
  for (const mpfr_prec_t precision : kGramPrecisions) {
    if (exactly || precision < from_precision || !eliminate_gram_enclosed(M, A, true, precision)) continue;
    qr.Q_rounded_to_zero = qr.R_rounded_to_zero = false;
    const Rounding rounding = round_enclosed(M, m, n, with_R, tell_zeros, precision, qr);
    if (rounding == Rounding::kSettled) return qr;
    if (rounding == Rounding::kZeroUntold) break;
  }
  qr.Q_rounded_to_zero = qr.R_rounded_to_zero = false;
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  std::vector<Rational> entries;
  if (!eliminate_gram(W, entries, A, true)) return std::nullopt;
  const std::vector<ExactInt> D = leading_minors(W);
  const ExactInt& den = A.integers().den;
  ExactInt x, product, scaled;
  for (std::size_t i = 0; i < n; ++i) {
    product = D[i] * D[i + 1];
    scaled = product * den * den;
    for (std::size_t j = i; with_R && j < n; ++j) {
      W.entry_value(i, j, x);
      qr.R(i, j) = signed_root(x, scaled);
      qr.R_rounded_to_zero = qr.R_rounded_to_zero || (qr.R(i, j) == 0.0 && sgn(x) != 0);
    }
    for (std::size_t r = 0; r < m; ++r) {
      W.entry_value(i, n + r, x);
      qr.Q(r, i) = signed_root(x, product);
      qr.Q_rounded_to_zero = qr.Q_rounded_to_zero || (qr.Q(r, i) == 0.0 && sgn(x) != 0);
    }
  }
  return qr;
}

}  // namespace

std::optional<NearestQr> nearest_qr_by_elimination(std::span<const Rational> A, std::size_t m, std::size_t n,
                                                   mpfr_prec_t from_precision) {
  Columns columns(A, m, n);
  return factors_by_elimination(columns, true, /*tell_zeros=*/true, from_precision);
}

std::optional<NearestBasis> exact_gram_schmidt(const std::vector<std::vector<Rational>>& vectors, std::size_t n) {
  const std::size_t k = vectors.size();
  std::vector<Rational> entries(n * k);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t c = 0; c < n; ++c) entries[c * k + j] = vectors[j][c];
  }
  Columns columns(entries, n, k);
  const std::optional<NearestQr> qr = factors_by_elimination(columns, false, /*tell_zeros=*/true, 0);
  if (!qr) return std::nullopt;
  return NearestBasis{transpose(qr->Q), qr->Q_rounded_to_zero};
}

std::optional<QrDiagonal> squared_qr_diagonal(std::span<const Rational> A, std::size_t m, std::size_t n) {
  Columns columns(A, m, n);
  QrDiagonal diagonal{std::vector<WideDouble>(n), 0};
  const bool short_integers = columns.short_integers();
  const bool vanishes = !short_integers && minor_vanishes_modulo_prime(columns);
  if (vanishes && !columns_independent(columns)) return std::nullopt;
  std::vector<Enclosure> M;
  for (const mpfr_prec_t precision : kGramPrecisions) {
    if (short_integers || vanishes || !eliminate_gram_enclosed(M, columns, false, precision)) continue;
    std::size_t k = 0;
    for (; k < n; ++k) {
      const std::optional<WideDouble> value = M[k * n + k].narrow_value(kSquaresBits);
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
  std::vector<Rational> entries;
  if (!eliminate_gram(W, entries, columns, false)) return std::nullopt;
  const std::vector<ExactInt> D = leading_minors(W);
  const WideDouble den = leading_bits(columns.integers().den);
  for (std::size_t k = 0; k < n; ++k) diagonal.squares[k] = leading_bits(D[k + 1]) / (leading_bits(D[k]) * den * den);
  diagonal.precision = kExactly;
  return diagonal;
}

}  // namespace la
