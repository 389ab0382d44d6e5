// Inverse iteration in MPFR on the exact entries of a matrix, at rising precision. Each
// precision balances E by a diagonal of powers of two, factors B - mu I once by Gaussian
// elimination with complete pivoting and solves with it until the iterate solves the
// eigen-equation at that precision; its eigenvalue, refined from the iterates, is the
// next precision's shift, so that every precision needs only a few steps, or, where that
// settles on a neighbour's vector, the eigenvalue narrowed in its interval to each
// precision is. Two precisions that agree settle the vector, where the solves place
// every entry finely enough for their agreement to mean something.
#include "la/exact_eigenvector.hpp"

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/balancing.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_sqrt.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/isolated_root.hpp"
#include "la/kept_on_thread.hpp"
#include "la/mp_matrix.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ExactInt;
using ov::ScriptResultOf;

namespace {

using Found = std::optional<std::vector<double>>;

// The precisions, rising: the first two a bit short of two and three 64-bit words, where
// MPFR's products and sums take their fast paths (at exactly 128 bits they do not), and
// then doubling to the last.
constexpr std::array<mpfr_prec_t, 8> kPrecisions{127, 191, 383, 767, 1535, 3071, 6143, 8192};
constexpr mpfr_prec_t kFirstBits = kPrecisions.front();
constexpr mpfr_prec_t kLastBits = kPrecisions.back();
// Steps at one precision: each shrinks the other eigenvectors' share of the iterate by
// the shift's distance from the eigenvalue over their gap, at least 2^-20 where the
// eigenvalue stands 1e-6 of itself apart.
constexpr int kMostSteps = 16;
// The iterate solves the equation once its residual is within 2^-(bits - kResidualSlack)
// of |E| + |lambda|: the rounding of a solve and of the residual's own sums.
constexpr long kResidualSlack = 24;
// An entry within 2^kNoiseSlack of the rounding a precision leaves in it is no larger
// than that rounding can make it.
constexpr long kNoiseSlack = 8;
// Two precisions agree on an entry within 2^-kSettledBits of itself.
constexpr long kSettledBits = 44;
// The shift lies within 2^-kNearBits of the eigenvalue sought: a double within 2^-40 of
// it, as the callers give, with room for the binades the test counts in. An eigenvalue as
// close to another shrinks the other's part by 2^-10 a step at least where the two stand
// 1e-6 of themselves apart.
constexpr long kNearBits = 30;

// The standard start's share of a given start: 2^-kStandardPartBits of its largest entry,
// small enough that an eigenvector the start already holds to a double's precision needs
// a step or two more, no more.
constexpr long kStandardPartBits = 24;

// The polynomial path serves where every integer of E takes at most this many bits: its
// integers then stay a few hundred bits long.
constexpr std::size_t kPolynomialPathBits = 128;

// The binade of a sum of no terms, below every other.
constexpr long kNoTerm = std::numeric_limits<long>::min() / 4;

// The iterate of one precision, its largest entry 1, and the eigenvalue it gives.
struct Level {
  explicit Level(mpfr_prec_t precision) : bits(precision), lambda(precision) {}
  mpfr_prec_t bits;
  std::vector<MpReal> v;
  MpReal lambda;
  // The binade of the rounding the solves leave in each entry of v: the precision's
  // rounding of the largest entry of D^-1 v, scaled back by D.
  std::vector<long> noise;
};

// Whether |x| <= 2^e |y|.
bool within(mpfr_srcptr x, mpfr_srcptr y, long e) {
  if (mpfr_zero_p(x)) return true;
  if (mpfr_zero_p(y)) return false;
  return mpfr_get_exp(x) < mpfr_get_exp(y) + e;
}

// B - mu I factored at the precision of B with complete pivoting, P (B - mu I) Q = L U,
// L's multipliers below the diagonal of `lu`: with rows and columns both chosen, the
// pivots that vanish are the last, one for each dimension of the null space, as rows
// alone do not ensure (a column without a pivot spends one). Each entry's size is kept
// beside it, the binade of the largest term that went into it (mu among them on the
// diagonal): a pivot is small where cancellation left it far below that, whatever the
// size of the rest of the matrix, and a zero pivot becomes 2^-bits of it, so that a
// shift that is the eigenvalue itself gives its eigenvector at once.
class ShiftedFactor {
 public:
  ShiftedFactor(MpMatrix B, const MpReal& mu)
      : n_(B.rows), lu_(std::move(B)), row_(n_), column_(n_), t_(lu_.precision()) {
    const mpfr_prec_t bits = lu_.precision();
    std::vector<long> size(n_ * n_, kNoTerm);
    auto binade = [](mpfr_srcptr x) { return mpfr_zero_p(x) ? kNoTerm : static_cast<long>(mpfr_get_exp(x)); };
    long matrix_size = binade(mu.get());
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::size_t j = 0; j < n_; ++j) {
        size[i * n_ + j] = binade(lu_(i, j).get());
        matrix_size = std::max(matrix_size, size[i * n_ + j]);
      }
      row_[i] = column_[i] = i;
      size[i * n_ + i] = std::max(size[i * n_ + i], binade(mu.get()));
      mpfr_sub(lu_(i, i).get(), lu_(i, i).get(), mu.get(), MPFR_RNDN);
    }
    if (matrix_size == kNoTerm) matrix_size = 1;
    for (std::size_t k = 0; k < n_; ++k) {
      std::size_t p = k, q = k;
      for (std::size_t i = k; i < n_; ++i) {
        for (std::size_t j = k; j < n_; ++j) {
          if (mpfr_cmpabs(lu_(i, j).get(), lu_(p, q).get()) > 0) {
            p = i;
            q = j;
          }
        }
      }
      if (p != k) {
        for (std::size_t j = 0; j < n_; ++j) {
          mpfr_swap(lu_(p, j).get(), lu_(k, j).get());
          std::swap(size[p * n_ + j], size[k * n_ + j]);
        }
        std::swap(row_[p], row_[k]);
      }
      if (q != k) {
        for (std::size_t i = 0; i < n_; ++i) {
          mpfr_swap(lu_(i, q).get(), lu_(i, k).get());
          std::swap(size[i * n_ + q], size[i * n_ + k]);
        }
        std::swap(column_[q], column_[k]);
      }
      mpfr_ptr pivot = lu_(k, k).get();
      long pivot_size = size[k * n_ + k];
      // No term at all: the rest of the matrix is 0 there, measured against its row.
      for (std::size_t j = k + 1; pivot_size == kNoTerm && j < n_; ++j) pivot_size = std::max(pivot_size, size[k * n_ + j]);
      // A row with no term at all is measured against the whole matrix.
      if (pivot_size == kNoTerm) pivot_size = matrix_size;
      if (mpfr_zero_p(pivot)) {
        mpfr_set_ui_2exp(pivot, 1, pivot_size - 1 - static_cast<long>(bits), MPFR_RNDN);
      }
      // A pivot lost in half the precision: B - mu I is singular there.
      if (static_cast<long>(mpfr_get_exp(pivot)) <= pivot_size - static_cast<long>(bits / 2)) ++small_pivots_;
      for (std::size_t i = k + 1; i < n_; ++i) {
        mpfr_ptr l = lu_(i, k).get();
        mpfr_div(l, l, pivot, MPFR_RNDN);
        const long l_size = binade(l);
        for (std::size_t j = k + 1; j < n_; ++j) {
          // A product and a difference, each rounded: MPFR's fused multiply-add costs several
          // times as much, and the precision is far beyond what the vector needs.
          mpfr_mul(t_.get(), l, lu_(k, j).get(), MPFR_RNDN);
          mpfr_sub(lu_(i, j).get(), lu_(i, j).get(), t_.get(), MPFR_RNDN);
          const long u_size = binade(lu_(k, j).get());
          if (l_size != kNoTerm && u_size != kNoTerm) size[i * n_ + j] = std::max(size[i * n_ + j], l_size + u_size);
        }
      }
    }
  }

  // How many pivots vanished to half the precision: one where mu is a simple eigenvalue
  // to that precision, more where its eigenvectors span more than a line.
  int small_pivots() const { return small_pivots_; }

  // y = (B - mu I)^-1 x; z is scratch.
  void solve(std::span<const MpReal> x, std::vector<MpReal>& y, std::vector<MpReal>& z) {
    for (std::size_t i = 0; i < n_; ++i) {
      mpfr_set(z[i].get(), x[row_[i]].get(), MPFR_RNDN);
      for (std::size_t j = 0; j < i; ++j) {
        mpfr_mul(t_.get(), lu_(i, j).get(), z[j].get(), MPFR_RNDN);
        mpfr_sub(z[i].get(), z[i].get(), t_.get(), MPFR_RNDN);
      }
    }
    for (std::size_t i = n_; i-- > 0;) {
      for (std::size_t j = i + 1; j < n_; ++j) {
        mpfr_mul(t_.get(), lu_(i, j).get(), z[j].get(), MPFR_RNDN);
        mpfr_sub(z[i].get(), z[i].get(), t_.get(), MPFR_RNDN);
      }
      mpfr_div(z[i].get(), z[i].get(), lu_(i, i).get(), MPFR_RNDN);
    }
    for (std::size_t i = 0; i < n_; ++i) mpfr_set(y[column_[i]].get(), z[i].get(), MPFR_RNDN);
  }

 private:
  std::size_t n_;
  MpMatrix lu_;
  std::vector<std::size_t> row_, column_;
  MpReal t_;
  int small_pivots_ = 0;
};

// The index of the entry of largest magnitude, the first of equals.
std::size_t largest_entry(std::span<const MpReal> v) {
  std::size_t k = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (mpfr_cmpabs(v[i].get(), v[k].get()) > 0) k = i;
  }
  return k;
}

// Whether entry i of `fine` is shown as 0: its value, with the error the step from
// `coarse` suggests (their difference, shrunk by the bits the finer precision adds),
// lies below 2^-1075 of the largest entry, and so does the rounding the precision leaves
// in it, so that whatever the entry is, its unit vector's entry rounds to 0 (those are
// no larger, the largest being 1). A computed 0 at a lower precision proves nothing: a
// tiny entry stays hidden there until a precision sees it.
bool below_every_double(const Level& coarse, const Level& fine, std::size_t i) {
  if (!(fine.noise[i] + kNoiseSlack < ov::kHalfSubnormalExponent)) return false;
  const mpfr_prec_t bits = fine.bits;
  MpReal bound(bits), step(bits);
  mpfr_sub(step.get(), fine.v[i].get(), coarse.v[i].get(), MPFR_RNDU);
  mpfr_abs(step.get(), step.get(), MPFR_RNDU);
  mpfr_mul_2si(step.get(), step.get(), -static_cast<long>(fine.bits - coarse.bits) + kNoiseSlack, MPFR_RNDU);
  mpfr_abs(bound.get(), fine.v[i].get(), MPFR_RNDU);
  mpfr_add(bound.get(), bound.get(), step.get(), MPFR_RNDU);
  return mpfr_cmp_ui_2exp(bound.get(), 1, ov::kHalfSubnormalExponent) < 0;
}

// The unit vector of `fine`, each entry the double nearest to it, where `coarse` agrees
// with it closely enough to decide every rounding: the distance of an entry from the
// coarse one (or the finer precision's own rounding, where that is larger) bounds the
// error of the fine one, and the interval that wide about it must round to one double.
// The entries `zero` marks are 0. Both vectors are scaled to the same largest entry
// first. At the last precision (`last`) a vector whose every entry agrees within
// 2^-kSettledBits of the largest is taken, rounded from the fine one, where a rounding
// stays undecided. Nothing where they disagree.
std::optional<std::vector<double>> rounded_unit(const Level& coarse, const Level& fine, bool last,
                                                const std::vector<bool>& zero) {
  const std::size_t n = fine.v.size();
  const std::size_t k = largest_entry(fine.v);
  if (coarse.v[k].is_zero() || zero[k]) return std::nullopt;
  const mpfr_prec_t bits = fine.bits;
  // Entry i of each vector scaled to the same largest entry 1: fine_i / fine_k and
  // coarse_i (fine_k / coarse_k) / fine_k = coarse_i / coarse_k; then divided by its norm.
  MpReal fine_scale(bits), coarse_scale(bits), fine_norm(bits), coarse_norm(bits), v(bits), c(bits), t(bits), low(bits),
      high(bits);
  mpfr_ui_div(fine_scale.get(), 1, fine.v[k].get(), MPFR_RNDN);
  mpfr_ui_div(coarse_scale.get(), 1, coarse.v[k].get(), MPFR_RNDN);
  for (std::size_t i = 0; i < n; ++i) {
    if (zero[i]) continue;
    mpfr_mul(v.get(), fine.v[i].get(), fine_scale.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), v.get(), MPFR_RNDN);
    mpfr_add(fine_norm.get(), fine_norm.get(), t.get(), MPFR_RNDN);
    mpfr_mul(c.get(), coarse.v[i].get(), coarse_scale.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), c.get(), MPFR_RNDN);
    mpfr_add(coarse_norm.get(), coarse_norm.get(), t.get(), MPFR_RNDN);
  }
  mpfr_rec_sqrt(fine_norm.get(), fine_norm.get(), MPFR_RNDN);
  mpfr_rec_sqrt(coarse_norm.get(), coarse_norm.get(), MPFR_RNDN);
  mpfr_mul(fine_scale.get(), fine_scale.get(), fine_norm.get(), MPFR_RNDN);
  mpfr_mul(coarse_scale.get(), coarse_scale.get(), coarse_norm.get(), MPFR_RNDN);
  std::vector<double> unit(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (zero[i]) continue;
    // An entry the solves place no closer than 2^-kSettledBits of the largest, or one no
    // larger than their rounding, is not yet known, even where both precisions give the
    // same number for it (0 from a sum that cancelled, say): only one below every double
    // is settled that way.
    if (!last && (fine.noise[i] > -kSettledBits || mpfr_zero_p(fine.v[i].get()) ||
                  static_cast<long>(mpfr_get_exp(fine.v[i].get())) <= fine.noise[i] + kNoiseSlack)) {
      return std::nullopt;
    }
    mpfr_mul(v.get(), fine.v[i].get(), fine_scale.get(), MPFR_RNDN);
    mpfr_mul(c.get(), coarse.v[i].get(), coarse_scale.get(), MPFR_RNDN);
    mpfr_sub(t.get(), v.get(), c.get(), MPFR_RNDU);
    mpfr_abs(t.get(), t.get(), MPFR_RNDU);
    mpfr_mul_2si(low.get(), v.get(), -static_cast<long>(bits - kResidualSlack), MPFR_RNDU);
    mpfr_abs(low.get(), low.get(), MPFR_RNDU);
    if (mpfr_less_p(t.get(), low.get())) mpfr_set(t.get(), low.get(), MPFR_RNDU);
    unit[i] = mpfr_get_d(v.get(), MPFR_RNDN) + 0.0;
    if (!within(t.get(), v.get(), -kSettledBits)) {
      // Beside the largest entry (of the unit vector, at most 1 and at least 1 / sqrt(n))
      // the entry agrees at the last precision: shown as the fine one has it.
      if (last && mpfr_cmp_ui_2exp(t.get(), 1, -kSettledBits) <= 0) continue;
      return std::nullopt;
    }
    // Every value in [v - t, v + t] rounds to one double where both ends do.
    mpfr_sub(low.get(), v.get(), t.get(), MPFR_RNDD);
    mpfr_add(high.get(), v.get(), t.get(), MPFR_RNDU);
    if (mpfr_get_d(low.get(), MPFR_RNDN) != unit[i] || mpfr_get_d(high.get(), MPFR_RNDN) != unit[i]) {
      if (!last) return std::nullopt;
    }
  }
  return unit;
}

// E at `bits` balanced, B = D^-1 E D with D = diag(2^e_i), and |B|_inf: scaling by
// powers of two rounds nothing, and the solves' rounding errors, which are of the size
// of |B|, are then of the size of the eigenvalues rather than of the largest entries of
// a graded E.
struct Balanced {
  MpMatrix B;
  MpReal norm;
};

Balanced balanced_at(const ScaledMatrix& E, std::span<const int> exponents, mpfr_prec_t bits) {
  const std::size_t n = E.rows;
  Balanced b{MpMatrix(n, n, bits), MpReal(bits)};
  MpReal row_sum(bits), t(bits);
  for (std::size_t i = 0; i < n; ++i) {
    mpfr_set_zero(row_sum.get(), 1);
    for (std::size_t j = 0; j < n; ++j) {
      mpfr_ptr x = b.B(i, j).get();
      mpfr_set_z(x, E.at(i, j).get_mpz_t(), MPFR_RNDN);
      if (E.den != 1) mpfr_div_z(x, x, E.den.get_mpz_t(), MPFR_RNDN);
      if (!exponents.empty()) mpfr_mul_2si(x, x, exponents[j] - exponents[i], MPFR_RNDN);
      mpfr_abs(t.get(), x, MPFR_RNDN);
      mpfr_add(row_sum.get(), row_sum.get(), t.get(), MPFR_RNDU);
    }
    if (mpfr_cmp(row_sum.get(), b.norm.get()) > 0) mpfr_set(b.norm.get(), row_sum.get(), MPFR_RNDN);
  }
  return b;
}

// Inverse iteration at one precision from x (a vector of E, any scale) with the shift
// mu, on the balanced B: the iterate turned back into a vector of E and divided by its
// largest entry, once B w - lambda w is within rounding at that precision of
// (|B|_inf + |lambda|) |w|_inf, lambda = mu + x_k / y_k refined at each step. Nothing where
// the steps do not settle, or where mu is an eigenvalue whose eigenvectors span more than
// a line.
ScriptResultOf<std::optional<Level>> iterate_at(const Balanced& balanced, std::span<const int> exponents,
                                                 const MpReal& mu_given, std::span<const MpReal> start) {
  const MpMatrix& Bm = balanced.B;
  const std::size_t n = Bm.rows;
  const mpfr_prec_t bits = Bm.precision();
  const std::size_t per_operation = steps_per_operation(bits);
  OV_TRY(charge_steps(n * n * n * per_operation));
  MpReal mu(bits);
  mpfr_set(mu.get(), mu_given.get(), MPFR_RNDN);
  ShiftedFactor factor(Bm, mu);
  if (factor.small_pivots() > 1) return std::optional<Level>();
  MpReal t(bits), r(bits), worst(bits), bound(bits);
  // A shift rounded below the normal range lies up to a spacing of the subnormal doubles
  // from the eigenvalue (B has those of E), whatever its size: two spacings are allowed.
  MpReal subnormal_shift_error(bits);
  mpfr_set_ui_2exp(subnormal_shift_error.get(), 1, -1073, MPFR_RNDN);
  mpfr_srcptr norm = balanced.norm.get();
  auto scale_by_exponents = [&](std::vector<MpReal>& v, int sign) {
    if (exponents.empty()) return;
    for (std::size_t i = 0; i < n; ++i) mpfr_mul_2si(v[i].get(), v[i].get(), sign * exponents[i], MPFR_RNDN);
  };
  std::vector<MpReal> x(n, MpReal(bits)), y(n, MpReal(bits)), z(n, MpReal(bits));
  for (std::size_t i = 0; i < n; ++i) mpfr_set(x[i].get(), start[i].get(), MPFR_RNDN);
  scale_by_exponents(x, -1);  // w = D^-1 x
  Level level(bits);
  for (int step = 0; step < kMostSteps; ++step) {
    OV_TRY(charge_steps(4 * n * n * per_operation));
    factor.solve(x, y, z);
    const std::size_t k = largest_entry(y);
    if (y[k].is_zero() || y[k].is_nan()) return std::optional<Level>();
    mpfr_div(t.get(), x[k].get(), y[k].get(), MPFR_RNDN);
    mpfr_add(level.lambda.get(), mu.get(), t.get(), MPFR_RNDN);
    // The step moved the shift by x_k / y_k. The eigenpair sought has its eigenvalue within
    // 2^-kNearBits of the shift: an iterate that solves the equation for another (a start
    // near another eigenvector, which the steps have not yet turned) is no answer, and a
    // shift far from every eigenvalue hardly moves any start and proves nothing of it.
    const bool near = within(t.get(), mu.get(), -kNearBits) || mpfr_cmpabs(t.get(), subnormal_shift_error.get()) <= 0 ||
                      (mu.is_zero() && within(t.get(), norm, -static_cast<long>(bits / 2)));
    mpfr_ui_div(t.get(), 1, y[k].get(), MPFR_RNDN);
    for (MpReal& e : y) mpfr_mul(e.get(), e.get(), t.get(), MPFR_RNDN);
    x.swap(y);
    // |B x - lambda x|_inf against 2^-(bits - slack) (|B|_inf + |lambda|), |x|_inf = 1.
    mpfr_set_zero(worst.get(), 1);
    for (std::size_t i = 0; i < n; ++i) {
      mpfr_neg(r.get(), level.lambda.get(), MPFR_RNDN);
      mpfr_mul(r.get(), r.get(), x[i].get(), MPFR_RNDN);
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_mul(t.get(), Bm(i, j).get(), x[j].get(), MPFR_RNDN);
        mpfr_add(r.get(), r.get(), t.get(), MPFR_RNDN);
      }
      if (mpfr_cmpabs(r.get(), worst.get()) > 0) mpfr_abs(worst.get(), r.get(), MPFR_RNDN);
    }
    mpfr_abs(bound.get(), level.lambda.get(), MPFR_RNDN);
    mpfr_add(bound.get(), bound.get(), norm, MPFR_RNDN);
    mpfr_div_2ui(bound.get(), bound.get(), static_cast<unsigned long>(bits - kResidualSlack), MPFR_RNDN);
    if (near && mpfr_lessequal_p(worst.get(), bound.get())) {
      scale_by_exponents(x, 1);  // v = D w, |w|_inf = 1
      const mpfr_srcptr largest = x[largest_entry(x)].get();
      const long largest_exponent = static_cast<long>(mpfr_get_exp(largest));
      mpfr_ui_div(t.get(), 1, largest, MPFR_RNDN);
      for (MpReal& e : x) mpfr_mul(e.get(), e.get(), t.get(), MPFR_RNDN);
      level.noise.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        level.noise[i] = (exponents.empty() ? 0L : exponents[i]) - static_cast<long>(bits - kResidualSlack) -
                         largest_exponent + 1;
      }
      level.v = std::move(x);
      return std::optional<Level>(std::move(level));
    }
  }
  return std::optional<Level>();
}

// The exponents of a diagonal D = diag(2^e_i) that balances E (balance_matrix), chosen on
// the entries of E to a few digits (any D leaves the eigenvectors exact, and this one only
// keeps the rounding of the solves at the size of the eigenvalues): empty where E is
// balanced as it is.
ScriptResultOf<std::vector<int>> balancing_exponents(const ScaledMatrix& E) {
  DoubleMatrix M(E.rows, E.cols);
  long den_exponent = 0;
  const double den = mpz_get_d_2exp(&den_exponent, E.den.get_mpz_t());
  std::vector<long> exponents(E.nums.size(), 0);
  long top = std::numeric_limits<long>::min();
  for (std::size_t k = 0; k < E.nums.size(); ++k) {
    const double num = mpz_get_d_2exp(&exponents[k], E.nums[k].get_mpz_t());
    M.entries[k] = num / den;
    exponents[k] -= den_exponent;
    if (num != 0.0) top = std::max(top, exponents[k]);
  }
  // Only the entries' sizes beside one another matter, so where the largest would leave
  // the double range all of them move down together by one power of two, the largest to
  // 2^1000 (an entry then far below the range reads as 0 and leaves its row and column
  // as they are); otherwise each is the double of its value.
  const long shift = top > 1000 ? 1000 - top : 0;
  for (std::size_t k = 0; k < E.nums.size(); ++k) {
    M.entries[k] = std::ldexp(M.entries[k], static_cast<int>(std::clamp(exponents[k] + shift, -1100L, 1100L)));
  }
  return OV_TRY(balance_matrix(M)).exponents;
}

// ---- The eigenvector as a polynomial in its eigenvalue ----------------------------------
//
// For a simple eigenvalue lambda of A and a vector b, g(A) b with g(x) = p(x) / (x - lambda)
// is an eigenvector of lambda, or 0: (A - lambda I) g(A) b = p(A) b = 0. With A = N / D,
// N integer, mu = D lambda is a simple root of P(y) = det(y I - N) = D^n p(y / D), and
// g(N) b = sum_m mu^m w_m with w_m = sum_{i < n - m} P_i N^(n-1-i-m) b (P_i the
// coefficient of y^(n-i)): integer vectors, the same for every eigenvalue. Evaluated at
// mu in MPFR at two precisions, each mu refined there by Newton's steps on P, it needs no
// factorisation and no iteration; where the terms cancel too far for the two to agree
// (a graded or far from normal A), inverse iteration takes over.

// The vectors w_m for b = e_j, w[m][i], exactly and as MPFR numbers at the first two
// precisions.
struct KrylovForm {
  std::vector<std::vector<ExactInt>> w;
  std::array<std::vector<std::vector<MpReal>>, 2> rounded;
};

KrylovForm krylov_form(const ScaledMatrix& E, std::span<const ExactInt> P, std::size_t j) {
  const std::size_t n = E.rows;
  // K_k = N^k e_j for k = 0 .. n - 1.
  std::vector<std::vector<ExactInt>> K(n, std::vector<ExactInt>(n, ExactInt(0)));
  K[0][j] = 1;
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t r = 0; r < n; ++r) {
      ExactInt& sum = K[k][r];
      for (std::size_t c = 0; c < n; ++c) {
        if (sgn(K[k - 1][c]) != 0) mpz_addmul(sum.get_mpz_t(), E.at(r, c).get_mpz_t(), K[k - 1][c].get_mpz_t());
      }
    }
  }
  KrylovForm form;
  form.w.assign(n, std::vector<ExactInt>(n, ExactInt(0)));
  for (std::size_t m = 0; m < n; ++m) {
    for (std::size_t i = 0; i + m < n; ++i) {
      const std::vector<ExactInt>& k = K[n - 1 - i - m];
      for (std::size_t r = 0; r < n; ++r) {
        if (sgn(k[r]) != 0) mpz_addmul(form.w[m][r].get_mpz_t(), P[i].get_mpz_t(), k[r].get_mpz_t());
      }
    }
  }
  for (std::size_t level = 0; level < 2; ++level) {
    form.rounded[level].assign(n, std::vector<MpReal>(n, MpReal(kPrecisions[level])));
    for (std::size_t m = 0; m < n; ++m) {
      for (std::size_t r = 0; r < n; ++r) mpfr_set_z(form.rounded[level][m][r].get(), form.w[m][r].get_mpz_t(), MPFR_RNDN);
    }
  }
  return form;
}

// g(N) e_j at mu as a level of mu's precision: its largest entry 1, and each entry's
// noise the rounding of its terms (terms[r], the binade of sum_m |w_m| |mu|^m). Nothing
// where every entry lies within its terms' rounding: e_j has no part along the
// eigenvector.
std::optional<Level> polynomial_level(const std::vector<std::vector<MpReal>>& w, const MpReal& mu,
                                      std::span<const long> terms) {
  const std::size_t n = w.size();
  const mpfr_prec_t bits = mu.precision();
  Level level(bits);
  level.v.assign(n, MpReal(bits));
  for (std::size_t r = 0; r < n; ++r) {
    mpfr_ptr v = level.v[r].get();
    for (std::size_t m = n; m-- > 0;) {
      mpfr_mul(v, v, mu.get(), MPFR_RNDN);
      mpfr_add(v, v, w[m][r].get(), MPFR_RNDN);
    }
  }
  const std::size_t k = largest_entry(level.v);
  if (level.v[k].is_zero()) return std::nullopt;
  const long largest = static_cast<long>(mpfr_get_exp(level.v[k].get()));
  bool above_noise = false;
  level.noise.resize(n);
  for (std::size_t r = 0; r < n; ++r) {
    const long rounding = terms[r] - static_cast<long>(bits - kResidualSlack);
    if (!level.v[r].is_zero() && static_cast<long>(mpfr_get_exp(level.v[r].get())) > rounding + kNoiseSlack) above_noise = true;
    level.noise[r] = rounding - largest + 1;
  }
  if (!above_noise) return std::nullopt;
  MpReal reciprocal(bits);
  mpfr_ui_div(reciprocal.get(), 1, level.v[k].get(), MPFR_RNDN);
  for (MpReal& e : level.v) mpfr_mul(e.get(), e.get(), reciprocal.get(), MPFR_RNDN);
  return level;
}

// The binade of sum_m |w_m| |mu|^m for each entry, the size of the terms whose sum the
// entry is.
std::vector<long> term_sizes(const KrylovForm& form, const MpReal& mu) {
  const std::size_t n = form.w.size();
  std::vector<long> terms(n);
  MpReal size(64), magnitude(64), term(64);
  mpfr_abs(magnitude.get(), mu.get(), MPFR_RNDU);
  for (std::size_t r = 0; r < n; ++r) {
    mpfr_set_zero(size.get(), 1);
    for (std::size_t m = n; m-- > 0;) {
      mpfr_set_z(term.get(), form.w[m][r].get_mpz_t(), MPFR_RNDU);
      mpfr_abs(term.get(), term.get(), MPFR_RNDU);
      mpfr_mul(size.get(), size.get(), magnitude.get(), MPFR_RNDU);
      mpfr_add(size.get(), size.get(), term.get(), MPFR_RNDU);
    }
    terms[r] = size.is_zero() ? kNoTerm : static_cast<long>(mpfr_get_exp(size.get()));
  }
  return terms;
}

// What every eigenvalue of one matrix shares: the exponents that balance it, made once,
// and the balanced matrix at each precision, made when first needed; and the answers
// found, one for each shift asked.
struct MatrixForms {
  struct Answer {
    IsolatedRoot lambda;
    Found vector;
  };
  std::optional<std::vector<int>> exponents;
  std::vector<Balanced> balanced;  // at kPrecisions[0], kPrecisions[1], ...
  std::vector<Answer> answers;
  // The characteristic polynomial as integers, whose roots the eigenvalues are held by.
  std::vector<ExactInt> roots_of;
  // For the eigenvector as a polynomial in its eigenvalue: P, empty where it does not
  // serve, and w for each b = e_j tried.
  std::optional<std::vector<ExactInt>> P;
  std::vector<std::optional<KrylovForm>> krylov;
};

// The coefficients of P(y) = det(y I - N), P_i = D^i p_i, where the integers of E are
// short enough for the polynomial path to be cheap; empty otherwise.
std::vector<ExactInt> integer_characteristic_polynomial(const ScaledMatrix& E, std::span<const ov::Rational> p) {
  if (p.size() != E.rows + 1) return {};
  for (const ExactInt& x : E.nums) {
    if (mpz_sizeinbase(x.get_mpz_t(), 2) > kPolynomialPathBits) return {};
  }
  std::vector<ExactInt> P;
  ov::Rational power = 1;
  for (const ov::Rational& c : p) {
    const ov::Rational scaled = c * power;
    if (scaled.get_den() != 1) return {};
    P.push_back(scaled.get_num());
    power *= E.den;
  }
  return P;
}

// mu = D lambda where it is a whole number, as it is for every rational eigenvalue of A (a
// rational root of the monic integer P is whole): the only whole number in mu's interval,
// narrower than 1, where it is a root of P.
ScriptResultOf<std::optional<ExactInt>> whole_root(const std::vector<ExactInt>& P, const IsolatedRoot& mu) {
  using Whole = std::optional<ExactInt>;
  if (mu.exact()) return mu.lo.get_den() == 1 ? Whole(mu.lo.get_num()) : Whole();
  if (mu.hi - mu.lo >= 1) return Whole();
  ExactInt whole;
  mpz_cdiv_q(whole.get_mpz_t(), mu.lo.get_num_mpz_t(), mu.lo.get_den_mpz_t());
  if (Rational(whole) > mu.hi || OV_TRY(integer_polynomial_sign(P, Rational(whole))) != 0) return Whole();
  return Whole(std::move(whole));
}

// ---- The eigenvector of a rational eigenvalue, exactly ----------------------------------
//
// A rational eigenvalue r has the null vector of E - r I for its eigenvector: exact
// elimination finds it at any size of E's integers, and each entry is rounded once. No
// shift then stands off the eigenvalue: an iteration's shift, off it by its rounding,
// sees the vectors of neighbours too, and for a matrix far from normal (entries of 1
// beside eigenvalues of 1e-272, say) the solves carry those far above the eigenvector
// until the shift is closer than any neighbour's pull, thousands of bits on.

// The unit null vector of E - r I where it is a line, each entry v_i / |v| the double
// nearest to it (the root of the exact v_i^2 / |v|^2, rounded once, with v_i's sign):
// the free column of the reduced form, with -1 times its entries at the pivot columns.
// Nothing where the null space is not a line.
ScriptResultOf<Found> exact_null_vector(const ScaledMatrix& E, const Rational& r) {
  const std::size_t n = E.rows;
  ov::ValueVec rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ov::ValueVec row;
    row.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
      Rational x(E.at(i, j), E.den);
      x.canonicalize();
      if (i == j) x -= r;
      row.push_back(ov::new_fraction_value(std::move(x)));
    }
    rows.push_back(ov::value_new_list(std::move(row)));
  }
  const ScriptValue reduced = OV_TRY(compute_exact_rref(ov::value_new_list(std::move(rows))));
  const ov::ValueVec& parts = *sequence_items(reduced);
  const ov::ValueVec& R = *sequence_items(parts[0]);
  const ov::ValueVec& pivot_list = *sequence_items(parts[1]);
  if (pivot_list.size() + 1 != n) return Found();
  std::vector<bool> pivot(n, false);
  for (const ScriptValue& c : pivot_list) pivot[static_cast<std::size_t>(c.as_int())] = true;
  const auto free_column = static_cast<std::size_t>(std::find(pivot.begin(), pivot.end(), false) - pivot.begin());
  std::vector<Rational> v(n, Rational(0));
  v[free_column] = 1;
  for (std::size_t k = 0; k < pivot_list.size(); ++k) {
    v[static_cast<std::size_t>(pivot_list[k].as_int())] = -exact_value((*sequence_items(R[k]))[free_column]);
  }
  Rational length = 0;
  for (const Rational& x : v) length += x * x;
  std::vector<double> unit(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (sgn(v[i]) == 0) continue;
    const double magnitude = sqrt_of_rational(v[i] * v[i] / length);
    unit[i] = sgn(v[i]) > 0 ? magnitude : -magnitude;
  }
  return Found(std::move(unit));
}

// Whether entry r of g(N) e_j is exactly 0 at mu = D lambda (not a whole number), held
// alone in its interval among the roots of P: W_r(y) = sum_m w_m[r] y^m is the zero
// polynomial, or gcd(W_r, P), whose roots are simple roots of P, has mu as a root, a
// change of sign across its interval.
ScriptResultOf<bool> exactly_zero(const KrylovForm& form, std::size_t r, std::span<const ExactInt> P,
                                  const IsolatedRoot& mu) {
  const std::size_t n = form.w.size();
  std::vector<ov::Rational> W;
  for (std::size_t m = n; m-- > 0;) W.emplace_back(form.w[m][r]);
  const RationalPolynomial w = trimmed(W);
  if (w.empty()) return true;
  OV_TRY(charge_steps(4 * n * n));
  RationalPolynomial Pq;
  for (const ExactInt& c : P) Pq.emplace_back(c);
  const RationalPolynomial g = OV_TRY(polynomial_gcd(w, Pq));
  if (g.size() < 2) return false;
  const std::vector<ExactInt> integers = scale_to_integers(g).nums;
  if (mu.exact()) return OV_TRY(integer_polynomial_sign(integers, mu.lo)) == 0;
  return changes_sign(integers, mu.lo, mu.hi);
}

// The eigenvector as a polynomial in its eigenvalue, at the first two precisions, for
// b = e_0, e_1, ... until one has a part along it; an entry as small as its terms'
// rounding is 0 only where it is exactly. Nothing where the two precisions do not settle
// it, or where such an entry is not exactly 0.
ScriptResultOf<Found> polynomial_eigenvector(const ScaledMatrix& E, std::span<const ov::Rational> p, MatrixForms& forms,
                                             const IsolatedRoot& lambda) {
  if (!forms.P) {
    forms.P = integer_characteristic_polynomial(E, p);
  }
  if (forms.P->empty()) return Found();
  // mu = D lambda, a root of P alone in D times lambda's interval.
  IsolatedRoot mu = scaled_root(lambda, Rational(E.den));
  // A whole mu, as the eigenvalues of most matrices written by hand are, needs no
  // narrowing where its interval is already narrower than 1.
  if (const auto whole = OV_TRY(whole_root(*forms.P, mu))) return exact_null_vector(E, Rational(*whole, E.den));
  // mu at the second precision, its interval narrowed to that; and rounded to the first
  // for the coarse level. An interval that narrow holds one whole number at most.
  MpReal fine_mu(kPrecisions[1]);
  const bool was_wide = mu.hi - mu.lo >= 1;
  OV_TRY(root_at_precision(*forms.P, mu, fine_mu.get()));
  if (was_wide) {
    if (const auto whole = OV_TRY(whole_root(*forms.P, mu))) return exact_null_vector(E, Rational(*whole, E.den));
  }
  MpReal coarse_mu(kPrecisions[0]);
  mpfr_set(coarse_mu.get(), fine_mu.get(), MPFR_RNDN);
  const std::size_t n = E.rows;
  forms.krylov.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    if (!forms.krylov[j]) forms.krylov[j] = krylov_form(E, *forms.P, j);
    const KrylovForm& form = *forms.krylov[j];
    const std::vector<long> terms = term_sizes(form, fine_mu);
    const std::optional<Level> coarse = polynomial_level(form.rounded[0], coarse_mu, terms);
    if (!coarse) continue;
    const std::optional<Level> fine = polynomial_level(form.rounded[1], fine_mu, terms);
    if (!fine) return Found();
    std::vector<bool> zero(n, false);
    for (std::size_t r = 0; r < n; ++r) {
      const mpfr_srcptr v = fine->v[r].get();
      if (!mpfr_zero_p(v) && static_cast<long>(mpfr_get_exp(v)) > fine->noise[r] + kNoiseSlack) continue;
      if (!OV_TRY(exactly_zero(form, r, *forms.P, mu))) return Found();
      zero[r] = true;
    }
    return rounded_unit(*coarse, *fine, false, zero);
  }
  return Found();
}

const Balanced& balanced_for(const ScaledMatrix& E, MatrixForms& forms, std::size_t level) {
  while (forms.balanced.size() <= level) {
    forms.balanced.push_back(balanced_at(E, *forms.exponents, kPrecisions[forms.balanced.size()]));
  }
  return forms.balanced[level];
}

// How the shift of each precision is chosen: from the double shown and then the eigenvalue
// the precision before refined (the steps settle in few iterations from an ordinary start
// and fill in every entry it lacks), or the eigenvalue itself narrowed in its interval to
// each precision, which no neighbour can draw the steps to, however close.
enum class Shifts { FromTheDouble, FromTheInterval };

// Whether the eigenvalue `found` refined at a precision lies in lambda's interval, clear of
// its ends by more than that precision's rounding: then the steps settled on lambda's
// eigenvector, the interval holding no other eigenvalue.
bool inside(const IsolatedRoot& lambda, const Level& found) {
  if (lambda.exact()) return true;
  if (!mpfr_number_p(found.lambda.get())) return false;
  const ov::Rational at = rational_of(found.lambda.get());
  ov::Rational margin = abs(at);
  mpq_div_2exp(margin.get_mpq_t(), margin.get_mpq_t(), static_cast<mp_bitcnt_t>(found.bits - kResidualSlack - 8));
  return lambda.lo + margin < at && at + margin < lambda.hi;
}

// Inverse iteration at rising precision from `x` (or the standard start where the steps
// never turn that one), the shifts as `shifts` says, sigma the double nearest lambda; the
// vector where two precisions settle it.
ScriptResultOf<Found> iterated_eigenvector(const ScaledMatrix& E, MatrixForms& forms, IsolatedRoot lambda, double sigma,
                                           std::span<const MpReal> x, std::span<const MpReal> standard, bool started,
                                           Shifts shifts) {
  const std::size_t n = E.rows;
  const std::vector<int>& exponents = *forms.exponents;
  std::optional<Level> coarse;
  for (std::size_t level = 0; level < kPrecisions.size(); ++level) {
    const mpfr_prec_t bits = kPrecisions[level];
    const Balanced& balanced = balanced_for(E, forms, level);
    MpReal shift(bits);
    if (shifts == Shifts::FromTheInterval) {
      OV_TRY(root_at_precision(forms.roots_of, lambda, shift.get()));
    } else if (coarse && sigma != 0.0) {
      mpfr_set(shift.get(), coarse->lambda.get(), MPFR_RNDN);
    } else {
      // A shift of 0 stays 0: an eigenvalue that rounds to 0 is 0 (a singular E) or lies
      // below the doubles, and the refined one there is rounding noise, far from it
      // relative to its own size.
      mpfr_set_d(shift.get(), sigma, MPFR_RNDN);
    }
    std::optional<Level> fine = OV_TRY(iterate_at(balanced, exponents, shift, coarse ? std::span<const MpReal>(coarse->v) : x));
    if (!fine && !coarse && started) {
      // A start whose part along the eigenvector is too small for the steps of one
      // precision to bring out: the standard start alone has one of its own size.
      fine = OV_TRY(iterate_at(balanced, exponents, shift, standard));
    }
    if (!fine) continue;
    if (coarse) {
      std::vector<bool> zero(n, false);
      for (std::size_t i = 0; i < n; ++i) zero[i] = below_every_double(*coarse, *fine, i);
      if (auto unit = rounded_unit(*coarse, *fine, bits == kLastBits, zero)) {
        if (shifts == Shifts::FromTheDouble && !inside(lambda, *fine)) return Found();
        return Found(std::move(*unit));
      }
    }
    coarse = std::move(fine);
  }
  return Found();
}

// lambda where it is a decimal: the shortest decimal of the double nearest to it, or
// that double's own value, where either is a root of p in lambda's interval. An
// eigenvalue of a matrix of decimals is often one (an entry of a triangular matrix, or
// of a block of one), whatever the size of the matrix's integers.
ScriptResultOf<std::optional<Rational>> decimal_eigenvalue(const MatrixForms& forms, const IsolatedRoot& lambda) {
  using Decimal = std::optional<Rational>;
  if (lambda.exact()) return Decimal(lambda.lo);
  const double sigma = ov::rational_to_float((lambda.lo + lambda.hi) / 2);
  if (!std::isfinite(sigma)) return Decimal();
  for (const Rational& r : {shortest_decimal_rational(sigma), Rational(sigma)}) {
    if (r < lambda.lo || lambda.hi < r) continue;
    if (OV_TRY(integer_polynomial_sign(forms.roots_of, r)) == 0) return Decimal(r);
  }
  return Decimal();
}

ScriptResultOf<Found> compute_eigenvector(const ScaledMatrix& E, std::span<const ov::Rational> p, MatrixForms& forms,
                                          IsolatedRoot lambda, std::span<const double> start) {
  const std::size_t n = E.rows;
  OV_TRY(charge_steps(4 * n * n * n));
  if (Found v = OV_TRY(polynomial_eigenvector(E, p, forms, lambda))) return v;
  if (const auto r = OV_TRY(decimal_eigenvalue(forms, lambda))) return exact_null_vector(E, *r);
  std::vector<MpReal> x, standard;
  const bool started = start.size() == n && std::any_of(start.begin(), start.end(), [](double e) { return e != 0.0; }) &&
                       std::all_of(start.begin(), start.end(), [](double e) { return std::isfinite(e); });
  for (std::size_t i = 0; i < n; ++i) {
    standard.emplace_back(1.0 + static_cast<double>(i) / (2.0 * static_cast<double>(n)), kFirstBits);
    x.emplace_back(started ? start[i] : 0.0, kFirstBits);
  }
  if (!started) x = standard;
  // The start has a small part of the standard one added: a start with no part along
  // the eigenvector (one in a subspace that another eigenvalue's vectors span and the
  // matrix keeps) is never turned towards it, and one whose part is only rounding is
  // turned towards whatever the rounding favours.
  if (started) {
    double largest = 0.0;
    for (const double e : start) largest = std::max(largest, std::abs(e));
    MpReal part(kFirstBits);
    for (std::size_t i = 0; i < n; ++i) {
      mpfr_mul_d(part.get(), standard[i].get(), std::ldexp(largest, -kStandardPartBits), MPFR_RNDN);
      mpfr_add(x[i].get(), x[i].get(), part.get(), MPFR_RNDN);
    }
  }
  if (!forms.exponents) forms.exponents = OV_TRY(balancing_exponents(E));
  // From the double shown first, where its cell holds the eigenvalue and so nothing else:
  // the steps must then settle on a refined eigenvalue inside the interval, and where they
  // settle on a neighbour's, lying as near that double, the interval's own shifts follow.
  const double sigma = ov::rational_to_float((lambda.lo + lambda.hi) / 2);
  if (std::isfinite(sigma) && !lambda.exact()) {
    const RoundingCell cell = rounding_cell(sigma);
    if (lambda.lo <= cell.lo && cell.hi <= lambda.hi) {
      if (Found v = OV_TRY(iterated_eigenvector(E, forms, lambda, sigma, x, standard, started, Shifts::FromTheDouble))) return v;
    }
  }
  return iterated_eigenvector(E, forms, lambda, sigma, x, standard, started, Shifts::FromTheInterval);
}

}  // namespace

ScriptResultOf<Found> exact_eigenvector(const ScaledMatrix& E, std::span<const ov::Rational> p, const IsolatedRoot& lambda,
                                        std::span<const double> start) {
  const std::size_t n = E.rows;
  if (n == 0 || E.cols != n) return Found();
  // Every nonzero number is a 1 x 1 matrix's eigenvector; no shift is needed to find one.
  if (n == 1) return Found(std::vector<double>{1.0});
  // What the last matrix on this thread shares among its eigenvalues, with the answer
  // for each shift asked, found or not: a body finds them and its check asks for the
  // same ones.
  thread_local KeptOnThread<ScaledMatrix, MatrixForms> kept;
  MatrixForms* forms = kept.find(E);
  if (!forms) {
    forms = &kept.keep(E, MatrixForms{});
    forms->roots_of = scale_to_integers(p).nums;
  }
  auto known = std::find_if(forms->answers.begin(), forms->answers.end(), [&lambda](const MatrixForms::Answer& a) {
    return a.lambda.lo == lambda.lo && a.lambda.hi == lambda.hi;
  });
  if (known != forms->answers.end()) return known->vector;
  Found found = OV_TRY(compute_eigenvector(E, p, *forms, lambda, start));
  forms->answers.push_back({lambda, found});
  return found;
}

}  // namespace la
