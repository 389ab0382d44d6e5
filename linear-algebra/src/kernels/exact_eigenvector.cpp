// Inverse iteration in MPFR on the exact entries of a matrix, at rising precision. Each
// precision balances E by a diagonal of powers of two, factors B - mu I once by Gaussian
// elimination with complete pivoting and solves with it until the iterate solves the
// eigen-equation at that precision; its eigenvalue, refined from the iterates, is the
// next precision's shift, so that every precision needs only a few steps. Two
// precisions that agree settle the vector.
#include "la/exact_eigenvector.hpp"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kernels/exact_support.hpp"
#include "la/balancing.hpp"
#include "la/float_kernels.hpp"
#include "la/kept_on_thread.hpp"
#include "la/mp_matrix.hpp"
#include "ov/exact.hpp"

namespace la {

using ov::ScriptResultOf;

namespace {

using Found = std::optional<std::vector<double>>;

constexpr mpfr_prec_t kFirstBits = 128;
constexpr mpfr_prec_t kLastBits = 8192;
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
        mpfr_neg(t_.get(), l, MPFR_RNDN);
        const long l_size = binade(l);
        for (std::size_t j = k + 1; j < n_; ++j) {
          mpfr_fma(lu_(i, j).get(), t_.get(), lu_(k, j).get(), lu_(i, j).get(), MPFR_RNDN);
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
        mpfr_neg(t_.get(), lu_(i, j).get(), MPFR_RNDN);
        mpfr_fma(z[i].get(), t_.get(), z[j].get(), z[i].get(), MPFR_RNDN);
      }
    }
    for (std::size_t i = n_; i-- > 0;) {
      for (std::size_t j = i + 1; j < n_; ++j) {
        mpfr_neg(t_.get(), lu_(i, j).get(), MPFR_RNDN);
        mpfr_fma(z[i].get(), t_.get(), z[j].get(), z[i].get(), MPFR_RNDN);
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

// The unit vector of `fine`, each entry the double nearest to it, where `coarse` agrees
// with it closely enough to decide every rounding: the distance of an entry from the
// coarse one (or the finer precision's own rounding, where that is larger) bounds the
// error of the fine one, and the interval that wide about it must round to one double.
// An entry no larger than the rounding the finer precision leaves in it, and shrinking
// by half the bits that precision adds, is 0: an entry merely far below the largest,
// but above that rounding, must settle like any other. Both vectors are scaled to the
// same largest entry first. At the last precision (`last`) a vector whose every entry
// agrees within 2^-kSettledBits of the largest is taken, rounded from the fine one,
// where a rounding stays undecided. Nothing where they disagree.
std::optional<std::vector<double>> rounded_unit(const Level& coarse, const Level& fine, bool last) {
  const std::size_t n = fine.v.size();
  const std::size_t k = largest_entry(fine.v);
  if (coarse.v[k].is_zero()) return std::nullopt;
  const mpfr_prec_t bits = fine.bits;
  MpReal scale(bits), t(bits), fine_norm(bits), coarse_norm(bits), low(bits), high(bits);
  mpfr_div(scale.get(), fine.v[k].get(), coarse.v[k].get(), MPFR_RNDN);
  std::vector<MpReal> v = fine.v, c(n, MpReal(bits));
  const long added = static_cast<long>(fine.bits - coarse.bits);
  for (std::size_t i = 0; i < n; ++i) {
    mpfr_div(v[i].get(), v[i].get(), fine.v[k].get(), MPFR_RNDN);
    mpfr_mul(c[i].get(), coarse.v[i].get(), scale.get(), MPFR_RNDN);
    mpfr_div(c[i].get(), c[i].get(), fine.v[k].get(), MPFR_RNDN);
    const bool vanishing = (v[i].is_zero() || static_cast<long>(mpfr_get_exp(v[i].get())) <= fine.noise[i] + kNoiseSlack) &&
                           (c[i].is_zero() || within(v[i].get(), c[i].get(), -added / 2));
    if (vanishing) {
      mpfr_set_zero(v[i].get(), 1);
      mpfr_set_zero(c[i].get(), 1);
    }
    mpfr_fma(fine_norm.get(), v[i].get(), v[i].get(), fine_norm.get(), MPFR_RNDN);
    mpfr_fma(coarse_norm.get(), c[i].get(), c[i].get(), coarse_norm.get(), MPFR_RNDN);
  }
  mpfr_sqrt(fine_norm.get(), fine_norm.get(), MPFR_RNDN);
  mpfr_sqrt(coarse_norm.get(), coarse_norm.get(), MPFR_RNDN);
  std::vector<double> unit(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (v[i].is_zero()) continue;
    mpfr_div(v[i].get(), v[i].get(), fine_norm.get(), MPFR_RNDN);
    mpfr_div(c[i].get(), c[i].get(), coarse_norm.get(), MPFR_RNDN);
    mpfr_sub(t.get(), v[i].get(), c[i].get(), MPFR_RNDU);
    mpfr_abs(t.get(), t.get(), MPFR_RNDU);
    mpfr_mul_2si(low.get(), v[i].get(), -static_cast<long>(bits - kResidualSlack), MPFR_RNDU);
    mpfr_abs(low.get(), low.get(), MPFR_RNDU);
    if (mpfr_less_p(t.get(), low.get())) mpfr_set(t.get(), low.get(), MPFR_RNDU);
    unit[i] = mpfr_get_d(v[i].get(), MPFR_RNDN);
    if (!within(t.get(), v[i].get(), -kSettledBits)) {
      // Beside the largest entry (of the unit vector, at most 1 and at least 1 / sqrt(n))
      // the entry agrees at the last precision: shown as the fine one has it.
      if (last && mpfr_cmp_ui_2exp(t.get(), 1, -kSettledBits) <= 0) continue;
      return std::nullopt;
    }
    // Every value in [v - t, v + t] rounds to one double where both ends do.
    mpfr_sub(low.get(), v[i].get(), t.get(), MPFR_RNDD);
    mpfr_add(high.get(), v[i].get(), t.get(), MPFR_RNDU);
    if (mpfr_get_d(low.get(), MPFR_RNDN) != unit[i] || mpfr_get_d(high.get(), MPFR_RNDN) != unit[i]) {
      if (!last) return std::nullopt;
    }
  }
  return unit;
}

// E at `bits` balanced, B = D^-1 E D with D = diag(2^e_i): scaling by powers of two
// rounds nothing, and the solves' rounding errors, which are of the size of |B|, are
// then of the size of the eigenvalues rather than of the largest entries of a graded E.
MpMatrix balanced_at(const ScaledMatrix& E, std::span<const int> exponents, mpfr_prec_t bits) {
  const std::size_t n = E.rows;
  MpMatrix B(n, n, bits);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      mpfr_ptr x = B(i, j).get();
      mpfr_set_z(x, E.at(i, j).get_mpz_t(), MPFR_RNDN);
      mpfr_div_z(x, x, E.den.get_mpz_t(), MPFR_RNDN);
      if (!exponents.empty()) mpfr_mul_2si(x, x, exponents[j] - exponents[i], MPFR_RNDN);
    }
  }
  return B;
}

// Inverse iteration at one precision from x (a vector of E, any scale) with the shift
// mu, on the balanced B: the iterate turned back into a vector of E and divided by its
// largest entry, once B w - lambda w is within rounding at that precision of
// (|B|_inf + |lambda|) |w|_inf, lambda = mu + x_k / y_k refined at each step. Nothing where
// the steps do not settle, or where mu is an eigenvalue whose eigenvectors span more than
// a line.
ScriptResultOf<std::optional<Level>> iterate_at(const ScaledMatrix& E, std::span<const int> exponents,
                                                 const MpReal& mu_given, std::span<const MpReal> start,
                                                 mpfr_prec_t bits) {
  const std::size_t n = E.rows;
  const std::size_t per_operation = steps_per_operation(bits);
  OV_TRY(charge_steps(n * n * n * per_operation));
  MpReal mu(bits);
  mpfr_set(mu.get(), mu_given.get(), MPFR_RNDN);
  ShiftedFactor factor(balanced_at(E, exponents, bits), mu);
  if (factor.small_pivots() > 1) return std::optional<Level>();
  MpReal t(bits), r(bits), worst(bits), bound(bits);
  // A shift rounded below the normal range lies up to a spacing of the subnormal doubles
  // from the eigenvalue (B has those of E), whatever its size: two spacings are allowed.
  MpReal subnormal_shift_error(bits);
  mpfr_set_ui_2exp(subnormal_shift_error.get(), 1, -1073, MPFR_RNDN);
  // B and |B|_inf, for the residual: made once a step needs them.
  std::optional<MpMatrix> B;
  MpReal norm(bits), row_sum(bits);
  auto balanced = [&]() -> const MpMatrix& {
    if (B) return *B;
    B = balanced_at(E, exponents, bits);
    for (std::size_t i = 0; i < n; ++i) {
      mpfr_set_zero(row_sum.get(), 1);
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_abs(t.get(), (*B)(i, j).get(), MPFR_RNDN);
        mpfr_add(row_sum.get(), row_sum.get(), t.get(), MPFR_RNDU);
      }
      if (mpfr_cmp(row_sum.get(), norm.get()) > 0) mpfr_set(norm.get(), row_sum.get(), MPFR_RNDN);
    }
    return *B;
  };
  auto balanced_size = [&]() -> mpfr_srcptr {
    balanced();
    return norm.get();
  };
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
                      (mu.is_zero() && within(t.get(), balanced_size(), -static_cast<long>(bits / 2)));
    mpfr_set(t.get(), y[k].get(), MPFR_RNDN);
    for (MpReal& e : y) mpfr_div(e.get(), e.get(), t.get(), MPFR_RNDN);
    x.swap(y);
    // |B x - lambda x|_inf against 2^-(bits - slack) (|B|_inf + |lambda|), |x|_inf = 1.
    const MpMatrix& Bm = balanced();
    mpfr_set_zero(worst.get(), 1);
    for (std::size_t i = 0; i < n; ++i) {
      mpfr_neg(r.get(), level.lambda.get(), MPFR_RNDN);
      mpfr_mul(r.get(), r.get(), x[i].get(), MPFR_RNDN);
      for (std::size_t j = 0; j < n; ++j) mpfr_fma(r.get(), Bm(i, j).get(), x[j].get(), r.get(), MPFR_RNDN);
      if (mpfr_cmpabs(r.get(), worst.get()) > 0) mpfr_abs(worst.get(), r.get(), MPFR_RNDN);
    }
    mpfr_abs(bound.get(), level.lambda.get(), MPFR_RNDN);
    mpfr_add(bound.get(), bound.get(), norm.get(), MPFR_RNDN);
    mpfr_div_2ui(bound.get(), bound.get(), static_cast<unsigned long>(bits - kResidualSlack), MPFR_RNDN);
    if (near && mpfr_lessequal_p(worst.get(), bound.get())) {
      scale_by_exponents(x, 1);  // v = D w, |w|_inf = 1
      mpfr_set(t.get(), x[largest_entry(x)].get(), MPFR_RNDN);
      for (MpReal& e : x) mpfr_div(e.get(), e.get(), t.get(), MPFR_RNDN);
      level.noise.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        level.noise[i] = (exponents.empty() ? 0L : exponents[i]) - static_cast<long>(bits - kResidualSlack) -
                         static_cast<long>(mpfr_get_exp(t.get())) + 1;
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
  for (std::size_t k = 0; k < E.nums.size(); ++k) {
    long exponent = 0;
    const double num = mpz_get_d_2exp(&exponent, E.nums[k].get_mpz_t());
    M.entries[k] = std::ldexp(num / den, static_cast<int>(std::clamp(exponent - den_exponent, -2000L, 2000L)));
  }
  return OV_TRY(balance_matrix(M)).exponents;
}

ScriptResultOf<Found> compute_eigenvector(const ScaledMatrix& E, double sigma, std::span<const double> start) {
  const std::size_t n = E.rows;
  std::vector<MpReal> x, standard;
  const bool started = start.size() == n && std::any_of(start.begin(), start.end(), [](double e) { return e != 0.0; }) &&
                       std::all_of(start.begin(), start.end(), [](double e) { return std::isfinite(e); });
  for (std::size_t i = 0; i < n; ++i) {
    standard.emplace_back(1.0 + static_cast<double>(i) / (2.0 * static_cast<double>(n)), kFirstBits);
    x.emplace_back(started ? start[i] : 0.0, kFirstBits);
  }
  if (!started) x = standard;
  const std::vector<int> exponents = OV_TRY(balancing_exponents(E));
  const MpReal shift(sigma, kFirstBits);
  std::optional<Level> coarse;
  for (mpfr_prec_t bits = kFirstBits; bits <= kLastBits; bits *= 2) {
    // A shift of 0 stays 0: an eigenvalue that rounds to 0 is 0 (a singular E) or lies
    // below the doubles, and the refined one there is rounding noise, far from it
    // relative to its own size.
    std::optional<Level> fine = OV_TRY(iterate_at(E, exponents, coarse && sigma != 0.0 ? coarse->lambda : shift,
                                                  coarse ? std::span<const MpReal>(coarse->v) : x, bits));
    if (!fine && !coarse && started) {
      // A start with no part along the eigenvector, as a vector of another eigenvalue of a
      // matrix with exact zeros keeps: the steps never turn it. The standard start has one.
      fine = OV_TRY(iterate_at(E, exponents, shift, standard, bits));
    }
    if (!fine) continue;
    if (coarse) {
      if (auto unit = rounded_unit(*coarse, *fine, bits == kLastBits)) return Found(std::move(*unit));
    }
    coarse = std::move(fine);
  }
  return Found();
}

}  // namespace

ScriptResultOf<Found> exact_eigenvector(const ScaledMatrix& E, double sigma, std::span<const double> start) {
  const std::size_t n = E.rows;
  if (n == 0 || E.cols != n || !std::isfinite(sigma)) return Found();
  // Every nonzero number is a 1 x 1 matrix's eigenvector; no shift is needed to find one.
  if (n == 1) return Found(std::vector<double>{1.0});
  // The answers for the last matrix on this thread, one for each shift asked, found or
  // not: a body finds them and its check asks for the same ones.
  struct Kept {
    double sigma = 0.0;
    bool found = false;
    std::vector<double> vector;
  };
  thread_local KeptOnThread<ScaledMatrix, std::vector<Kept>> kept_for_matrix;
  std::vector<Kept>* kept = kept_for_matrix.find(E);
  if (!kept) kept = &kept_for_matrix.keep(E, {});
  auto known = std::find_if(kept->begin(), kept->end(), [sigma](const Kept& k) { return k.sigma == sigma; });
  if (known == kept->end()) {
    const Found found = OV_TRY(compute_eigenvector(E, sigma, start));
    kept->push_back(Kept{sigma, found.has_value(), found ? *found : std::vector<double>()});
    known = kept->end() - 1;
  }
  if (!known->found) return Found();
  return Found(known->vector);
}

}  // namespace la
