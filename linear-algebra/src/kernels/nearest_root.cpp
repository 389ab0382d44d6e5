// The principal square root and the polar factors of exact matrices, each entry the
// double nearest its exact value: rational ones proved exactly, the others settled entry
// by entry from an MPFR root whose distance from the exact one is proved.
#include "la/nearest_root.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"
#include "la/own_scale.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;

namespace {

// ---- Rational candidates ------------------------------------------------------------------

// A continued fraction of more terms than this stands for no matrix typed by hand.
constexpr int kCandidateTerms = 64;
// The candidate of an entry found in doubles lies within this of the size of its row and
// column (of 1 for an orthogonal factor's entry), with a denominator up to
// kSeedDenominator: the doubles of a well-conditioned matrix carry its rational entries
// far closer, and an irrational entry has such a close rational of so small a
// denominator seldom (for about one entry in 2^40 / kSeedDenominator^2), so that a
// candidate to prove is rarely made in vain.
constexpr double kSeedWindow = 0x1p-40;
constexpr double kSeedDenominator = 0x1p12;
// The integers of a candidate found in doubles are held exactly in doubles.
constexpr double kSeedNumerator = 0x1p52;

double floor_of(double x) { return std::floor(x); }
ExactInt floor_of(const Rational& x) {
  ExactInt f;
  mpz_fdiv_q(f.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  return f;
}
double number_of(double f) { return f; }
Rational number_of(const ExactInt& f) { return Rational(f); }
bool within(double h, double k, double largest) { return std::fabs(k) <= largest && std::fabs(h) <= kSeedNumerator; }
bool within(const ExactInt&, const ExactInt& k, const ExactInt& largest) { return k <= largest; }

// h / k (k > 0) for the simplest rational in [lo, hi], 0 < lo <= hi: the one of least
// denominator, by the continued fraction the two ends share. At each term an integer in
// the interval ends it; otherwise the common integer part is taken and the rest of the
// interval inverted. Written once over doubles, for a guess from a double entry (its
// roundings can only cost the guess: the proof is exact), with integers held exactly in
// doubles, and over exact rationals. Nothing past kCandidateTerms terms or `largest`.
template <class Number, class Int>
std::optional<std::pair<Int, Int>> simplest_positive(Number lo, Number hi, const Int& largest) {
  Int h2(0), h1(1), k2(1), k1(0);
  for (int term = 0; term < kCandidateTerms; ++term) {
    const Int f = floor_of(lo);
    const Number whole = number_of(f);
    const bool integer_lo = whole == lo;
    const bool ends = integer_lo || number_of(Int(f + 1)) <= hi;
    const Int a = ends && !integer_lo ? Int(f + 1) : f;
    Int h = a * h1 + h2, k = a * k1 + k2;
    if (!within(h, k, largest)) return std::nullopt;
    if (ends) return std::pair<Int, Int>(std::move(h), std::move(k));
    h2 = std::move(h1);
    h1 = std::move(h);
    k2 = std::move(k1);
    k1 = std::move(k);
    Number next_lo = Number(1) / (hi - whole);
    hi = Number(1) / (lo - whole);
    lo = std::move(next_lo);
  }
  return std::nullopt;
}

// The same for any interval lo <= hi: 0 where it holds 0.
template <class Number, class Int>
std::optional<Rational> simplest_between(const Number& lo, const Number& hi, const Int& largest) {
  if (!(lo <= hi)) return std::nullopt;
  if (lo <= Number(0) && Number(0) <= hi) return Rational(0);
  const bool negative = hi < Number(0);
  const auto hk = negative ? simplest_positive<Number, Int>(-hi, -lo, largest) : simplest_positive<Number, Int>(lo, hi, largest);
  if (!hk) return std::nullopt;
  Rational q(Rational(hk->first) / Rational(hk->second));
  return negative ? Rational(-q) : q;
}

// The candidate from entries found in doubles: each the simplest rational within
// `window(i, j)` of its double; nothing where one has none. A symmetric matrix's lower
// triangle mirrors its upper one.
template <class Window>
std::optional<ScaledMatrix> candidate_of_doubles(const DoubleMatrix& S, bool symmetric, Window window) {
  const std::size_t n = S.rows;
  std::vector<Rational> q(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = symmetric ? i : 0; j < n; ++j) {
      const double x = S(i, j), w = window(i, j);
      if (!std::isfinite(x) || !(w > 0) || !(std::fabs(x) + w < kSeedNumerator)) return std::nullopt;
      const std::optional<Rational> r = simplest_between(x - w, x + w, kSeedDenominator);
      if (!r) return std::nullopt;
      q[i * n + j] = *r;
      if (symmetric) q[j * n + i] = *r;
    }
  }
  return scale_matrix(q, n);
}

// Exact rationals past any candidate's denominator.
const ExactInt& no_denominator_bound() {
  static const ExactInt largest = ExactInt(1) << 65536;
  return largest;
}

// The candidate from entries each within `error` of an MPFR one: the simplest rational
// of each ball, an entry that the zeros of A make 0 being 0.
template <class Zero>
std::optional<ScaledMatrix> candidate_of_balls(const MpMatrix& Y, const MpReal& error, Zero zero) {
  const std::size_t n = Y.rows;
  MpReal end(Y.precision() + 64);
  std::vector<Rational> q(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (zero(i, j)) continue;
      mpfr_sub(end.get(), Y(i, j).get(), error.get(), MPFR_RNDD);
      const Rational lo = rational_of(end.get());
      mpfr_add(end.get(), Y(i, j).get(), error.get(), MPFR_RNDU);
      const std::optional<Rational> r = simplest_between(lo, rational_of(end.get()), no_denominator_bound());
      if (!r) return std::nullopt;
      q[i * n + j] = *r;
    }
  }
  return scale_matrix(q, n);
}

std::vector<Rational> rationals_of(const ScaledMatrix& A) {
  std::vector<Rational> q(A.nums.size());
  for (std::size_t k = 0; k < q.size(); ++k) {
    q[k] = Rational(A.nums[k], A.den);
    q[k].canonicalize();
  }
  return q;
}

DoubleMatrix rounded(const ScaledMatrix& X) {
  DoubleMatrix out(X.rows, X.cols);
  for (std::size_t k = 0; k < X.nums.size(); ++k) out.entries[k] = signed_quotient_to_float(X.nums[k], X.den) + 0.0;
  return out;
}

// Whether the symmetric X is the principal root of A: X X = A exactly, and X positive
// definite (its leading minors, from the exact Cholesky factor). The positive definite
// root of a positive definite matrix is unique.
ov::ScriptResultOf<bool> is_principal_root(const ScaledMatrix& X, const ScaledMatrix& A) {
  const std::size_t n = X.rows;
  OV_TRY(charge_steps(2 * n * n * n));
  const ScaledMatrix square = multiply_scaled(X, X);
  for (std::size_t k = 0; k < n * n; ++k) {
    if (square.nums[k] * A.den != A.nums[k] * square.den) return false;
  }
  return OV_TRY(nearest_cholesky_factor(X)).has_value();
}

// P = U^T A where the rational U is A's orthogonal polar factor: U^T U = I exactly, and
// U^T A symmetric positive definite (A = U P with P so is the polar form, which is
// unique); nothing otherwise.
ov::ScriptResultOf<std::optional<ScaledMatrix>> stretch_of(const ScaledMatrix& U, const ScaledMatrix& A) {
  const std::size_t n = U.rows;
  OV_TRY(charge_steps(4 * n * n * n));
  const ScaledMatrix Ut = scaled_transpose(U);
  const ScaledMatrix gram = multiply_scaled(Ut, U);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (gram.at(i, j) != (i == j ? gram.den : ExactInt(0))) return std::optional<ScaledMatrix>();
    }
  }
  ScaledMatrix P = multiply_scaled(Ut, A);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (P.at(i, j) != P.at(j, i)) return std::optional<ScaledMatrix>();
    }
  }
  if (!OV_TRY(nearest_cholesky_factor(P))) return std::optional<ScaledMatrix>();
  return std::optional<ScaledMatrix>(std::move(P));
}

// ---- Entries settled from MPFR balls ----------------------------------------------------------

// An MPFR matrix whose every entry lies within `error` of the exact one's, rounded: each
// entry whose ball rounds to one double, 0 where the zeros of A make it so; `short_by`
// the bits the precision lacks for the entry that lacks most (64 for one that sits on a
// rounding boundary, where more precision alone may never decide).
struct Settled {
  DoubleMatrix rounded;
  bool settled = true;
  double short_by = 0;
};

template <class Zero>
Settled settle(const MpMatrix& Y, const MpReal& error, Zero zero) {
  const std::size_t n = Y.rows;
  Settled s{DoubleMatrix(n, n)};
  MpReal end(Y.precision() + 64), boundary(64), distance(64);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (zero(i, j)) continue;
      const mpfr_srcptr y = Y(i, j).get();
      mpfr_sub(end.get(), y, error.get(), MPFR_RNDD);
      const double lo = mpfr_get_d(end.get(), MPFR_RNDN);
      mpfr_add(end.get(), y, error.get(), MPFR_RNDU);
      const double hi = mpfr_get_d(end.get(), MPFR_RNDN);
      // Rounding to nearest is monotonic: both ends rounding to one double settles the
      // whole ball, a 0 of either sign at both ends among them.
      if (lo == hi) {
        s.rounded(i, j) = lo + 0.0;
        continue;
      }
      s.settled = false;
      // The distance from y to the nearer midpoint between its double and a neighbour.
      const double x = mpfr_get_d(y, MPFR_RNDN);
      mpfr_set_inf(distance.get(), 1);
      for (double toward : {-INFINITY, INFINITY}) {
        const double next = std::nextafter(x, toward);
        if (!std::isfinite(next)) continue;
        mpfr_set_d(boundary.get(), x, MPFR_RNDN);
        mpfr_add_d(boundary.get(), boundary.get(), next, MPFR_RNDN);
        mpfr_div_2ui(boundary.get(), boundary.get(), 1, MPFR_RNDN);
        mpfr_sub(boundary.get(), boundary.get(), y, MPFR_RNDN);
        mpfr_abs(boundary.get(), boundary.get(), MPFR_RNDN);
        mpfr_min(distance.get(), distance.get(), boundary.get(), MPFR_RNDN);
      }
      const double bits = mpfr_zero_p(distance.get()) || mpfr_inf_p(distance.get())
                              ? 64.0
                              : static_cast<double>(mpfr_get_exp(error.get()) - mpfr_get_exp(distance.get()) + 2);
      s.short_by = std::max(s.short_by, bits);
    }
  }
  return s;
}

// One try at a precision: the answer where it settles, else the bits it lacks.
template <class Answer>
struct Attempt {
  std::optional<Answer> answer;
  double short_by = 0;
};

// Tries at rising precisions, from `first`, up to kLargestRootPrecision: after a try
// that tells the bits it lacks, what it lacked and a margin (the error falls with the
// precision bit for bit), at least a quarter more; after one that tells nothing (no
// bound shown at all), twice the last. At most some twenty are tried.
template <class Answer, class Try>
ov::ScriptResultOf<std::optional<Answer>> settle_at_rising_precisions(mpfr_prec_t first, Try attempt) {
  for (mpfr_prec_t p = first;;) {
    Attempt<Answer> a = OV_TRY(attempt(p));
    if (a.answer) return std::move(a.answer);
    if (p >= kLargestRootPrecision) return std::optional<Answer>();
    p = a.short_by > 0 ? std::max(p + p / 4, precision_of(static_cast<double>(p) + 1.125 * a.short_by + 32))
                       : std::min(2 * p, kLargestRootPrecision);
  }
}

// The precision Newton's method refines a double root at (newton_root).
constexpr mpfr_prec_t kNewtonPrecision = 128;

// The root of A (its rationals `a`) with its bound at precision p: by Newton's method
// from the seed's start at the first precision, by the rotations otherwise. Where Newton's
// method does not settle, the bits the seed's estimate asks beyond it.
ov::ScriptResultOf<std::optional<PreciseRoot>> root_at(std::span<const Rational> a, std::size_t n, const RootSeed& seed,
                                                       mpfr_prec_t p, double& short_by) {
  short_by = 0;
  if (seed.start && p == kNewtonPrecision) {
    std::optional<PreciseRoot> root = OV_TRY(newton_root(a, n, *seed.start));
    if (!root) short_by = static_cast<double>(seed.estimated - p);
    return root;
  }
  return root_at_precision(a, n, p);
}

// The bits that the entries of M, other than those A's zeros make 0, ask beyond an
// error bound at `scale`: log2(scale / |m_ij|) for the smallest.
template <class Zero>
double bits_below(const DoubleMatrix& M, double scale, Zero zero) {
  double bits = 0;
  for (std::size_t i = 0; i < M.rows; ++i) {
    for (std::size_t j = 0; j < M.cols; ++j) {
      const double m = std::fabs(M(i, j));
      if (!zero(i, j) && m > 0 && std::isfinite(m)) bits = std::max(bits, std::log2(scale) - std::log2(m));
    }
  }
  return bits;
}

// The smallest diagonal entry of a positive definite M: no smaller than its smallest
// eigenvalue.
double smallest_diagonal(const DoubleMatrix& M) {
  double d = INFINITY;
  for (std::size_t i = 0; i < M.rows; ++i) d = std::fmin(d, M(i, i));
  return d;
}

// The first precision: Newton's where the seed has a start; else the seed's estimate,
// which holds the root's entries of the size of its smallest eigenvalue, and the
// `bits` its smaller entries ask beyond it.
mpfr_prec_t first_precision(const RootSeed& seed, double bits) {
  return seed.start ? kNewtonPrecision : precision_of(static_cast<double>(seed.estimated) + bits);
}

// ---- The orthogonal polar factor ----------------------------------------------------------------
//
// With Y within e of P (2-norm), Z an approximate inverse of Y and F = I - Y Z, so that
// Y^-1 = Z (I - F)^-1 and ||Y^-1|| <= ||Z|| / (1 - ||F||) =: y:
//   U - A Z = A P^-1 (Y - P) Y^-1 + A Y^-1 F,
// and ||A P^-1|| = ||U|| = 1, so ||U - A Z|| <= y (e + ||A|| ||F||). The entries of F and
// A Z are fused sums of n products, each off by at most n 2^-p of the products' sizes,
// and A's decimals were rounded to p bits: their share, with the norms' own roundings,
// is taken with a factor (n + 2) 2^(1-p).

struct OrthogonalFactor {
  MpMatrix U;
  MpReal error{64};
};

// The Frobenius norm of M, rounded up.
MpReal frobenius_up(const MpMatrix& M) {
  MpReal sum(M.precision()), square(M.precision());
  for (const MpReal& x : M.entries) {
    mpfr_sqr(square.get(), x.get(), MPFR_RNDU);
    mpfr_add(sum.get(), sum.get(), square.get(), MPFR_RNDU);
  }
  mpfr_sqrt(sum.get(), sum.get(), MPFR_RNDU);
  return sum;
}

ov::ScriptResultOf<std::optional<OrthogonalFactor>> orthogonal_factor(const MpMatrix& Ap, const PreciseRoot& root) {
  const MpMatrix& Y = root.Y;
  const std::size_t n = Y.rows;
  const mpfr_prec_t p = Y.precision();
  OV_TRY(charge_steps(4 * n * n * n * steps_per_operation(p)));
  MpMatrix L, W;
  if (!OV_TRY(cholesky_lower<MpReal>(Y, L, {CholeskySums::kRunning}))) return std::optional<OrthogonalFactor>();
  lower_triangular_inverse(L, W);
  // Z = W^T W, from the columns of W.
  const MpMatrix Wt = transpose(W);
  MpMatrix Z(n, n, p), F(n, n, p), U(n, n, p);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      Z(i, j) = fused_dot(Wt.row(i), Wt.row(j));
      if (j != i) Z(j, i) = Z(i, j);
    }
  }
  // Z is symmetric: its row j is its column j.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      F(i, j) = number_like(Y(i, j), i == j ? 1.0 : 0.0) - fused_dot(Y.row(i), Z.row(j));
      U(i, j) = fused_dot(Ap.row(i), Z.row(j));
    }
  }
  const MpReal z = frobenius_up(Z), y_norm = frobenius_up(Y), a_norm = frobenius_up(Ap);
  MpReal f = frobenius_up(F), w(p), rounding(p);
  // rounding = (n + 2) 2^(1-p).
  mpfr_set_ui_2exp(rounding.get(), static_cast<unsigned long>(n + 2), 1 - static_cast<long>(p), MPFR_RNDU);
  mpfr_mul(w.get(), y_norm.get(), z.get(), MPFR_RNDU);
  mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDU);
  mpfr_mul(w.get(), w.get(), rounding.get(), MPFR_RNDU);
  mpfr_add(f.get(), f.get(), w.get(), MPFR_RNDU);
  if (mpfr_cmp_d(f.get(), 0.5) >= 0) return std::optional<OrthogonalFactor>();
  // y = ||Z|| / (1 - ||F||), and ||A|| from its rounded decimals.
  MpReal inverse(p), a(p), error(p);
  mpfr_ui_sub(w.get(), 1, f.get(), MPFR_RNDD);
  mpfr_div(inverse.get(), z.get(), w.get(), MPFR_RNDU);
  mpfr_add_ui(w.get(), rounding.get(), 1, MPFR_RNDU);
  mpfr_mul(a.get(), a_norm.get(), w.get(), MPFR_RNDU);
  mpfr_mul(error.get(), a.get(), f.get(), MPFR_RNDU);
  mpfr_add(error.get(), error.get(), root.error.get(), MPFR_RNDU);
  mpfr_mul(error.get(), error.get(), inverse.get(), MPFR_RNDU);
  mpfr_mul(w.get(), a.get(), z.get(), MPFR_RNDU);
  mpfr_mul(w.get(), w.get(), rounding.get(), MPFR_RNDU);
  mpfr_add(error.get(), error.get(), w.get(), MPFR_RNDU);
  // The bound's own roundings, each within 2^-p.
  mpfr_set_ui_2exp(w.get(), 1, 4 - static_cast<long>(p), MPFR_RNDU);
  mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDU);
  OrthogonalFactor out{std::move(U)};
  mpfr_mul(out.error.get(), error.get(), w.get(), MPFR_RNDU);
  return std::optional<OrthogonalFactor>(std::move(out));
}

}  // namespace

ov::ScriptResultOf<std::optional<DoubleMatrix>> nearest_square_root(const ScaledMatrix& A, const RootSeed& seed) {
  const std::size_t n = A.rows;
  if (seed.S.rows == n && seed.S.cols == n) {
    const DoubleMatrix& S = seed.S;
    const std::optional<ScaledMatrix> X = candidate_of_doubles(
        S, true, [&](std::size_t i, std::size_t j) { return kSeedWindow * std::sqrt(S(i, i) * S(j, j)); });
    if (X && OV_TRY(is_principal_root(*X, A))) return std::optional<DoubleMatrix>(rounded(*X));
  }
  const std::vector<Rational> a = rationals_of(A);
  const RootBlocks blocks(A);
  const auto zero = [&](std::size_t i, std::size_t j) { return blocks.apart(i, j); };
  const double bits = seed.S.rows == n ? bits_below(seed.S, smallest_diagonal(seed.S), zero) : 0;
  return settle_at_rising_precisions<DoubleMatrix>(
      first_precision(seed, bits), [&](mpfr_prec_t p) -> ov::ScriptResultOf<Attempt<DoubleMatrix>> {
        Attempt<DoubleMatrix> attempt;
        const std::optional<PreciseRoot> root = OV_TRY(root_at(a, n, seed, p, attempt.short_by));
        if (!root) return attempt;
        Settled s = settle(root->Y, root->error, zero);
        if (s.settled) {
          attempt.answer = std::move(s.rounded);
          return attempt;
        }
        // An entry that no precision settles alone (an exact 0 inside a block of A, or a
        // tie between two doubles) may belong to a rational root.
        const std::optional<ScaledMatrix> X = candidate_of_balls(root->Y, root->error, zero);
        if (X && OV_TRY(is_principal_root(*X, A))) attempt.answer = rounded(*X);
        attempt.short_by = s.short_by;
        return attempt;
      });
}

ov::ScriptResultOf<std::optional<NearestPolar>> nearest_polar_factors(const ScaledMatrix& A, const PolarSeed& seed) {
  const std::size_t n = A.rows;
  if (seed.U.rows == n && seed.U.cols == n) {
    const std::optional<ScaledMatrix> U =
        candidate_of_doubles(seed.U, false, [](std::size_t, std::size_t) { return kSeedWindow; });
    if (U) {
      if (const std::optional<ScaledMatrix> P = OV_TRY(stretch_of(*U, A))) {
        return std::optional<NearestPolar>(NearestPolar{rounded(*U), rounded(*P)});
      }
    }
  }
  OV_TRY(charge_steps(n * n * n));
  const ScaledMatrix G = multiply_scaled(scaled_transpose(A), A);
  const std::vector<Rational> g = rationals_of(G), a = rationals_of(A);
  // P's zeros are those of the root of G. U = A P^-1 is 0 at (i, j) where no column that
  // row i of A touches is joined to column j: columns joined by a row of A that touches
  // both share a block of G, and P^-1 with it, whatever G's own entries cancel to.
  const RootBlocks blocks(G);
  const RootBlocks columns(n, [&](std::size_t j, std::size_t k) {
    for (std::size_t i = 0; i < n; ++i)
      if (sgn(A.at(i, j)) != 0 && sgn(A.at(i, k)) != 0) return true;
    return false;
  });
  std::vector<std::size_t> row_block(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      if (sgn(A.at(i, j)) != 0) row_block[i] = columns.block(j);
  }
  const auto p_zero = [&](std::size_t i, std::size_t j) { return blocks.apart(i, j); };
  const auto u_zero = [&](std::size_t i, std::size_t j) { return row_block[i] != columns.block(j); };
  // The error of U is about that of P over its smallest eigenvalue, as large as the
  // bound holds P's entries of that size.
  double bits = 0;
  if (seed.U.rows == n) bits = bits_below(seed.U, 1.0, u_zero);
  if (seed.P.S.rows == n) bits = std::max(bits, bits_below(seed.P.S, smallest_diagonal(seed.P.S), p_zero));
  return settle_at_rising_precisions<NearestPolar>(
      first_precision(seed.P, bits), [&](mpfr_prec_t p) -> ov::ScriptResultOf<Attempt<NearestPolar>> {
        Attempt<NearestPolar> attempt;
        const std::optional<PreciseRoot> root = OV_TRY(root_at(g, n, seed.P, p, attempt.short_by));
        if (!root) return attempt;
        const std::optional<OrthogonalFactor> U = OV_TRY(orthogonal_factor(decimals_at(a, n, root->Y.precision()), *root));
        if (!U) return attempt;
        Settled sp = settle(root->Y, root->error, p_zero), su = settle(U->U, U->error, u_zero);
        if (sp.settled && su.settled) {
          attempt.answer = NearestPolar{std::move(su.rounded), std::move(sp.rounded)};
          return attempt;
        }
        const std::optional<ScaledMatrix> candidate = candidate_of_balls(U->U, U->error, u_zero);
        if (candidate) {
          if (const std::optional<ScaledMatrix> P = OV_TRY(stretch_of(*candidate, A))) {
            attempt.answer = NearestPolar{rounded(*candidate), rounded(*P)};
          }
        }
        attempt.short_by = std::max(sp.short_by, su.short_by);
        return attempt;
      });
}

}  // namespace la
