// The principal square root and the polar factors of exact matrices, each entry the
// double nearest its exact value: rational ones proved exactly, the others settled entry
// by entry from an MPFR root whose distance from the exact one is proved.
#include "la/nearest_root.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/leading_part_across_gap.hpp"
#include "kernels/orthogonal_factor.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/cholesky.hpp"
#include "la/exact_kernels.hpp"
#include "la/own_scale.hpp"
#include "la/wide_double.hpp"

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

// The same for any interval lo <= hi: 0 / 1 where it holds 0.
template <class Number, class Int>
std::optional<std::pair<Int, Int>> simplest_between(const Number& lo, const Number& hi, const Int& largest) {
  if (!(lo <= hi)) return std::nullopt;
  if (lo <= Number(0) && Number(0) <= hi) return std::pair<Int, Int>(Int(0), Int(1));
  if (!(hi < Number(0))) return simplest_positive<Number, Int>(lo, hi, largest);
  std::optional<std::pair<Int, Int>> hk = simplest_positive<Number, Int>(-hi, -lo, largest);
  if (hk) hk->first = -hk->first;
  return hk;
}

// h / k in lowest terms (a continued fraction's convergents are).
Rational rational_of_pair(const std::pair<double, double>& hk) {
  Rational q;
  mpq_set_d(q.get_mpq_t(), hk.first);
  mpz_set_d(q.get_den_mpz_t(), hk.second);
  return q;
}
Rational rational_of_pair(const std::pair<ExactInt, ExactInt>& hk) { return Rational(hk.first, hk.second); }

// The candidate from entries found in doubles: each the simplest rational within
// `window(i, j)` of its double; nothing where one has none. A symmetric matrix's lower
// triangle mirrors its upper one.
template <class Window>
std::optional<ScaledMatrix> candidate_of_doubles(const DoubleMatrix& S, bool symmetric, Window window) {
  const std::size_t n = S.rows;
  // The integers first, so that an irrational entry costs no exact number.
  std::vector<std::pair<double, double>> hk(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = symmetric ? i : 0; j < n; ++j) {
      const double x = S(i, j), w = window(i, j);
      if (!std::isfinite(x) || !(w > 0) || !(std::fabs(x) + w < kSeedNumerator)) return std::nullopt;
      const std::optional<std::pair<double, double>> r = simplest_between(x - w, x + w, kSeedDenominator);
      if (!r) return std::nullopt;
      hk[i * n + j] = *r;
      if (symmetric) hk[j * n + i] = *r;
    }
  }
  std::vector<Rational> q(n * n);
  for (std::size_t k = 0; k < n * n; ++k) q[k] = rational_of_pair(hk[k]);
  return scale_matrix(q, n);
}

// Exact rationals past any candidate's denominator.
const ExactInt& no_denominator_bound() {
  static const ExactInt largest = ExactInt(1) << 65536;
  return largest;
}

// The candidate from entries each within `error` of an MPFR one: the simplest rational
// of each ball, with a denominator up to `largest`, an entry that the zeros of A make 0
// being 0. The ends are taken to `end_bits` bits, rounded outward: fewer than the
// entries' own where a candidate of few digits is sought, whose continued fraction then
// works on short numbers.
template <class Zero>
std::optional<ScaledMatrix> candidate_of_balls(const MpMatrix& Y, const MpReal& error, Zero zero,
                                               const ExactInt& largest, mpfr_prec_t end_bits) {
  MpReal end(end_bits);
  std::vector<Rational> q(Y.rows * Y.cols);
  for (std::size_t i = 0; i < Y.rows; ++i) {
    for (std::size_t j = 0; j < Y.cols; ++j) {
      if (zero(i, j)) continue;
      mpfr_sub(end.get(), Y(i, j).get(), error.get(), MPFR_RNDD);
      const Rational lo = rational_of(end.get());
      mpfr_add(end.get(), Y(i, j).get(), error.get(), MPFR_RNDU);
      const std::optional<std::pair<ExactInt, ExactInt>> r = simplest_between(lo, rational_of(end.get()), largest);
      if (!r) return std::nullopt;
      q[i * Y.cols + j] = rational_of_pair(*r);
    }
  }
  return scale_matrix(q, Y.cols);
}
template <class Zero>
std::optional<ScaledMatrix> candidate_of_balls(const MpMatrix& Y, const MpReal& error, Zero zero) {
  return candidate_of_balls(Y, error, zero, no_denominator_bound(), Y.precision() + 64);
}

// Each entry rounded once (nearest_doubles), its 0s unsigned. `rounded_to_zero`, where
// given, is set where a nonzero entry rounds to 0.
DoubleMatrix rounded(const ScaledMatrix& X, bool* rounded_to_zero = nullptr) {
  DoubleMatrix out(X.rows, X.cols);
  nearest_doubles(X.nums, X.den, out.entries, rounded_to_zero);
  for (double& x : out.entries) x += 0.0;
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
// rounding boundary, where more precision alone may never decide). Of the entries shown
// as 0 that A's zeros do not make so: `rounded_to_zero` where one's ball leaves 0 out (a
// nonzero value below the double range), `zero_undecided` where one's ball holds 0 (an
// exact 0, or a value below what the precision tells). `held`: of the entries whose ball
// holds a point where rounding changes, the most bits of its own size one holds (as in
// GapColumns).
struct Settled {
  DoubleMatrix rounded;
  bool settled = true;
  double short_by = 0;
  bool rounded_to_zero = false;
  bool zero_undecided = false;
  double held = -INFINITY;
};

// Each entry within a radius of its own, `radius(i, j)`; settle takes one for all.
template <class Radius, class Zero>
Settled settle_within(const MpMatrix& Y, Radius radius, Zero zero) {
  Settled s{DoubleMatrix(Y.rows, Y.cols)};
  MpReal end(Y.precision() + 64), boundary(64), distance(64);
  for (std::size_t i = 0; i < Y.rows; ++i) {
    for (std::size_t j = 0; j < Y.cols; ++j) {
      if (zero(i, j)) continue;
      const MpReal& error = radius(i, j);
      const mpfr_srcptr y = Y(i, j).get();
      mpfr_sub(end.get(), y, error.get(), MPFR_RNDD);
      const double lo = mpfr_get_d(end.get(), MPFR_RNDN);
      const bool above_zero = mpfr_sgn(end.get()) > 0;
      mpfr_add(end.get(), y, error.get(), MPFR_RNDU);
      const double hi = mpfr_get_d(end.get(), MPFR_RNDN);
      const bool below_zero = mpfr_sgn(end.get()) < 0;
      // Rounding to nearest is monotonic: both ends rounding to one double settles the
      // whole ball, a 0 of either sign at both ends among them.
      if (lo == hi) {
        s.rounded(i, j) = lo + 0.0;
        if (lo == 0.0) {
          if (above_zero || below_zero) {
            s.rounded_to_zero = true;
          } else {
            s.zero_undecided = true;
          }
        }
        continue;
      }
      s.settled = false;
      // The error lies below 2^exp(error), and y's size is 2^(exp(y) - 1) or more.
      const std::optional<long> size = mpfr_zero_p(y) ? std::nullopt : std::optional<long>(mpfr_get_exp(y) - 1);
      s.held = std::max(s.held, bits_a_ball_holds(size, mpfr_get_exp(error.get())));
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

template <class Zero>
Settled settle(const MpMatrix& Y, const MpReal& error, Zero zero) {
  return settle_within(Y, [&](std::size_t, std::size_t) -> const MpReal& { return error; }, zero);
}

// The same from pairs of doubles whose sums, times 2^exponent, lie within `error` of
// the exact entries, decided in double arithmetic: each entry whose ball lies inside its
// high double's rounding cell by a margin for the arithmetic's own roundings (and for
// the losses of subnormal scaled parts). Nothing where one is left in doubt or a high
// double leaves the normal range, for settle to decide.
template <class Zero>
std::optional<DoubleMatrix> settle_pairs(const DoublePairs& pairs, int exponent, const MpReal& error, Zero zero) {
  const std::size_t n = pairs.high.rows;
  MpReal w(64);
  mpfr_mul_2si(w.get(), error.get(), -exponent, MPFR_RNDU);
  const double radius = std::ldexp(mpfr_get_d(w.get(), MPFR_RNDU), exponent);
  if (!std::isfinite(radius)) return std::nullopt;
  constexpr double kInside = 1.0 - 0x1p-50;
  DoubleMatrix out(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (zero(i, j)) continue;
      const double high = std::ldexp(pairs.high(i, j), exponent), low = std::ldexp(pairs.low(i, j), exponent);
      if (!std::isfinite(high) || is_subnormal(high)) return std::nullopt;
      const double slack = radius + 2 * kSubnormalSpacing;
      const double up = std::nextafter(high, INFINITY) - high, down = high - std::nextafter(high, -INFINITY);
      if (!(low + slack < 0.5 * up * kInside && low - slack > -0.5 * down * kInside)) return std::nullopt;
      out(i, j) = high + 0.0;
    }
  }
  return out;
}

// One try at a precision: the answer where it settles, else the bits it lacks;
// `zero_undecided` where the answer shows a 0 whose ball holds 0 and none that it proves
// nonzero, so that whether the answer shows a nonzero value as 0 is not yet told.
// `on_a_tie`: no answer, and none at any precision: an entry is proved to be a tie of two
// doubles, which the tries end on.
template <class Answer>
struct Attempt {
  std::optional<Answer> answer;
  double short_by = 0;
  bool zero_undecided = false;
  bool on_a_tie = false;
};

// The work of a try at precision p that charged `steps`, in products of two 64-bit words:
// each of its operations on numbers of p bits charges steps_per_operation(p) steps and
// costs some (p / 64)^1.5 word products, as GMP multiplies numbers of some dozens to some
// hundreds of words. The steps count the operations the try made, its rotations' sweeps
// among them, which the size of the matrix alone does not tell.
double try_work(std::uint64_t steps, mpfr_prec_t p) {
  const double words = static_cast<double>(p) / 64;
  return static_cast<double>(steps) / static_cast<double>(steps_per_operation(p)) * words * std::sqrt(words);
}

// The work the tries may take together where no account of the whole answer is open
// (exact_support.hpp): some 0.4 s on a desktop core, as much as one try at
// kLargestRootPrecision on a 10 x 10 matrix whose entries span the double range and a
// little more. Where one is open, the tries take what the answer's other stages left.
constexpr double kSettleWork = 1.5e8;

// A try's work as the answer's account counts it (exact_support.hpp): MPFR's products of
// some dozens of words cost about this many times (p / 64)^1.5 word products.
constexpr double kTryWorkInAnswer = 2.5;

// The most precise try after one at p of work `last`, in whole words of 64 bits, up to
// kLargestSettlePrecision, whose work, foreseen as the last one's on numbers q / p times
// as long, fits in `left`: p itself where none longer does.
mpfr_prec_t precision_within(mpfr_prec_t p, double last, double left) {
  for (mpfr_prec_t q = kLargestSettlePrecision / 64 * 64; q > p; q -= 64) {
    const double ratio = static_cast<double>(q) / static_cast<double>(p);
    if (last * ratio * std::sqrt(ratio) <= left) return q;
  }
  return p;
}

// The bits a try's bound at precision p lies above 2^-p of the entry it bounds, at most,
// where that entry is as large as any: its rounding counts, margins and the 2 that
// `held` leaves aside.
constexpr double kBoundOwnBits = 16;

// Tries at rising precisions, from `first`, up to `last` (kLargestSettlePrecision unless
// the caller has another way past a lower one) and never past it, so that a refusal's
// bound is the last precision tried: after a try that tells the bits it lacks, what it
// lacked and a margin (the error falls with the precision bit for bit), at least a
// quarter more; after one that tells nothing (no bound shown at all),
// twice the last. At most some twenty are tried. Each try's work is charged to the
// answer's account, and the tries after the first reach only as far as what is left of
// it lets them (of kSettleWork, all of them together, where none is open), each foreseen
// from the one before; a try short by more bits than are left below that reach says
// that the next would be short too: none is tried after it. A try that proves an entry a
// tie of two doubles ends them: no precision settles it. Where the work stopped the tries
// before the digits did, the outcome says so (`out_of_work`). An answer that shows a 0 whose
// exact value the precision cannot tell from 0 is tried again at twice the precision,
// up to kZeroProofFactor times the one that settled it (kZeroProofPrecision at least)
// and within the same reach less kZeroProofReserve (not held to `last`), until one such
// 0 is proved nonzero;
// the entries do not change, only what is known of them, and a 0 never proved is taken
// for the exact 0. The reserve is left to the stages after the tries (a low-rank
// answer's errors, placed on the Gram polynomial, and every answer's check): a try that
// would only tell a 0 must not take the work that an answer already settled needs to be
// given.
constexpr mpfr_prec_t kZeroProofFactor = 4;
constexpr mpfr_prec_t kZeroProofPrecision = 4096;
constexpr double kZeroProofReserve = kAnswerWork / 64;
template <class Answer, class Try>
ov::ScriptResultOf<SettledOrLast<Answer>> settle_at_rising_precisions(mpfr_prec_t first, Try attempt,
                                                                      mpfr_prec_t last = kLargestSettlePrecision) {
  SettledOrLast<Answer> outcome;
  double spent = 0;
  mpfr_prec_t proof_cap = 0;  // the precision the tries that tell a 0 stop at, once settled
  for (mpfr_prec_t p = std::min(first, last);;) {
    const std::uint64_t before = uncounted_steps();
    Attempt<Answer> a = OV_TRY(attempt(p));
    const std::uint64_t steps = uncounted_steps() - before;
    const double work = try_work(steps, p) * (answer_work_open() ? kTryWorkInAnswer : 1.0);
    spent += work;
    charge_work(work, steps);
    const double answer_left = answer_work_left();
    const double left = std::isfinite(answer_left) ? answer_left : kSettleWork - spent;
    const mpfr_prec_t reach = std::min(precision_within(p, work, left), std::max(p, last));
    const mpfr_prec_t proof_reach = std::isfinite(answer_left) ? precision_within(p, work, left - kZeroProofReserve)
                                                                : precision_within(p, work, left);
    if (proof_cap > 0) {
      // A try after the answer: it tells a 0, or leaves the answer as it was.
      if (a.answer && !a.zero_undecided) {
        outcome.answer = std::move(a.answer);
        return outcome;
      }
      if (!a.answer || std::min(proof_reach, proof_cap) <= p) return outcome;
      p = std::min({2 * p, proof_reach, proof_cap});
      continue;
    }
    outcome.last_precision = p;
    if (a.answer) {
      outcome.answer = std::move(a.answer);
      if (!a.zero_undecided) return outcome;
      proof_cap = std::min(std::max(kZeroProofFactor * p, kZeroProofPrecision), kLargestSettlePrecision);
      if (std::min(proof_reach, proof_cap) <= p) return outcome;
      p = std::min({2 * p, proof_reach, proof_cap});
      continue;
    }
    if (a.on_a_tie) return outcome;
    const mpfr_prec_t unbounded = std::max(p, last / 64 * 64);
    const double wanted = static_cast<double>(p) + a.short_by;
    if (p >= reach || wanted > static_cast<double>(reach)) {
      outcome.out_of_work = reach < unbounded && wanted <= static_cast<double>(unbounded);
      return outcome;
    }
    p = a.short_by > 0 ? std::max(p + p / 4, precision_of(wanted + 0.125 * a.short_by + 32)) : 2 * p;
    p = std::min(p, reach);
  }
}

// The root of A with its bound at precision p: by Newton's method from the seed's start
// at kNewtonPrecision, by the rotations otherwise. Where Newton's method does not settle,
// the bits the seed's estimate asks beyond it.
ov::ScriptResultOf<std::optional<PreciseRoot>> root_at(const ScaledMatrix& A, const RootSeed& seed, mpfr_prec_t p,
                                                       double& short_by) {
  short_by = 0;
  if (seed.start && p == kNewtonPrecision) {
    std::optional<PreciseRoot> root = OV_TRY(newton_root(decimals_at(A, p), *seed.start));
    if (!root) short_by = static_cast<double>(seed.estimated - p);
    return root;
  }
  return rotated_root_at(decimals_at(A, p));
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

}  // namespace

ov::ScriptResultOf<std::optional<NearestRoot>> nearest_square_root(const ScaledMatrix& A, const RootSeed& seed) {
  const std::size_t n = A.rows;
  if (seed.S.rows == n && seed.S.cols == n) {
    const DoubleMatrix& S = seed.S;
    const std::optional<ScaledMatrix> X = candidate_of_doubles(
        S, true, [&](std::size_t i, std::size_t j) { return kSeedWindow * std::sqrt(S(i, i) * S(j, j)); });
    if (X && OV_TRY(is_principal_root(*X, A))) {
      NearestRoot root;
      root.S = rounded(*X, &root.rounded_to_zero);
      return std::optional<NearestRoot>(std::move(root));
    }
  }
  const RootBlocks blocks(A);
  const auto zero = [&](std::size_t i, std::size_t j) { return blocks.apart(i, j); };
  const double bits = seed.S.rows == n ? bits_below(seed.S, smallest_diagonal(seed.S), zero) : 0;
  const SettledOrLast<NearestRoot> root = OV_TRY(settle_at_rising_precisions<NearestRoot>(
      first_precision(seed, bits), [&](mpfr_prec_t p) -> ov::ScriptResultOf<Attempt<NearestRoot>> {
        Attempt<NearestRoot> attempt;
        const std::optional<PreciseRoot> root = OV_TRY(root_at(A, seed, p, attempt.short_by));
        if (!root) return attempt;
        // The pairs cannot tell a 0 they show from the exact 0, which it is taken for.
        if (root->unit_pairs) {
          if (std::optional<DoubleMatrix> d = settle_pairs(*root->unit_pairs, root->unit_exponent, root->error, zero)) {
            attempt.answer = NearestRoot{std::move(*d)};
            return attempt;
          }
        }
        Settled s = settle(root->Y, root->error, zero);
        if (s.settled) {
          attempt.answer = NearestRoot{std::move(s.rounded), s.rounded_to_zero};
          return attempt;
        }
        // An entry that no precision settles alone (an exact 0 inside a block of A, or a
        // tie between two doubles) may belong to a rational root.
        const std::optional<ScaledMatrix> X = candidate_of_balls(root->Y, root->error, zero);
        if (X && OV_TRY(is_principal_root(*X, A))) {
          NearestRoot rational;
          rational.S = rounded(*X, &rational.rounded_to_zero);
          attempt.answer = std::move(rational);
        }
        attempt.short_by = s.short_by;
        return attempt;
      }));
  return root.answer;
}

// ---- The polar factors ---------------------------------------------------------------------
//
// What the tries work from: A, its Gram matrix, the seed, the entries A's zeros make 0
// in P and in U, and, where one exact Newton step is taken (orthogonal_factor.hpp), the
// step B and its Gram matrix, whose root gives U, and P = U^T A.
struct PolarProblem {
  ScaledMatrix A, G;
  PolarSeed seed;
  std::vector<char> p_zero, u_zero;
  std::optional<ScaledMatrix> B, GB;
};

// What settled P: P itself where it is rational, else an MPFR matrix within a proved
// distance of it, found at `precision` from `problem`, which finds it again at another.
struct StretchBall {
  std::optional<ScaledMatrix> exact;
  MpBall ball;
  mpfr_prec_t precision = 0;
  std::shared_ptr<const PolarProblem> problem;
};

namespace {

using Problem = std::shared_ptr<const PolarProblem>;

NearestPolar polar_of(const ScaledMatrix& U, ScaledMatrix&& P) {
  NearestPolar f;
  f.U = rounded(U, &f.U_rounded_to_zero);
  f.P = rounded(P, &f.P_rounded_to_zero);
  f.settled_P = std::make_shared<const StretchBall>(StretchBall{std::move(P), MpBall{}, 0, nullptr});
  return f;
}

std::shared_ptr<const StretchBall> stretch_ball(MpBall&& P, mpfr_prec_t p, const Problem& problem) {
  return std::make_shared<const StretchBall>(StretchBall{std::nullopt, std::move(P), p, problem});
}

// P's ball at precision p, as the tries that settled the factors found it.
ov::ScriptResultOf<std::optional<MpBall>> stretch_ball_at(const PolarProblem& problem, mpfr_prec_t p) {
  if (problem.GB) {
    std::optional<StepBalls> balls = OV_TRY(step_balls(problem.A, *problem.B, *problem.GB, p));
    if (!balls) return std::optional<MpBall>();
    return std::optional<MpBall>(std::move(balls->P));
  }
  double short_by = 0;
  std::optional<PreciseRoot> root = OV_TRY(root_at(problem.G, problem.seed.P, p, short_by));
  if (!root) return std::optional<MpBall>();
  return std::optional<MpBall>(MpBall{std::move(root->Y), root->error, {}});
}

// P's ball times 2^k, settled; A's zeros make their entries 0 at any scale.
Settled settle_scaled(MpBall ball, int k, const std::vector<char>& zero) {
  for (MpReal& y : ball.Y.entries) mpfr_mul_2si(y.get(), y.get(), k, MPFR_RNDN);
  mpfr_mul_2si(ball.error.get(), ball.error.get(), k, MPFR_RNDU);
  for (MpReal& r : ball.radius) mpfr_mul_2si(r.get(), r.get(), k, MPFR_RNDU);
  const std::size_t n = ball.Y.rows;
  return settle_within(
      ball.Y, [&](std::size_t i, std::size_t j) -> const MpReal& { return ball.radius_at(i, j); },
      [&](std::size_t i, std::size_t j) { return zero[i * n + j] != 0; });
}

// The answer from U within `error` of X and P within its ball: each entry settled, or
// the factors proved rational from the simplest rationals of U's balls, or the bits the
// entries lack.
ov::ScriptResultOf<Attempt<NearestPolar>> settled_attempt(const Problem& problem, const MpMatrix& X,
                                                          const MpReal& error, MpBall&& P) {
  const std::size_t n = problem->A.rows;
  const auto p_zero = [&](std::size_t i, std::size_t j) { return problem->p_zero[i * n + j] != 0; };
  const auto u_zero = [&](std::size_t i, std::size_t j) { return problem->u_zero[i * n + j] != 0; };
  Attempt<NearestPolar> attempt;
  Settled sp = settle_within(
      P.Y, [&](std::size_t i, std::size_t j) -> const MpReal& { return P.radius_at(i, j); }, p_zero);
  Settled su = settle(X, error, u_zero);
  if (sp.settled && su.settled) {
    // A 0 is told from the exact 0 only for the line on numbers below the double range,
    // which a factor that shows a subnormal (or, for P, a 0 on its diagonal, where every
    // entry is positive) is named in already.
    const auto said = [](const DoubleMatrix& M, bool diagonal) {
      if (std::any_of(M.entries.begin(), M.entries.end(), is_subnormal)) return true;
      for (std::size_t i = 0; diagonal && i < M.rows; ++i)
        if (M(i, i) == 0.0) return true;
      return false;
    };
    attempt.zero_undecided = (su.zero_undecided && !su.rounded_to_zero && !said(su.rounded, false)) ||
                             (sp.zero_undecided && !sp.rounded_to_zero && !said(sp.rounded, true));
    const mpfr_prec_t p = X.precision();
    attempt.answer = NearestPolar{std::move(su.rounded), std::move(sp.rounded), su.rounded_to_zero,
                                  sp.rounded_to_zero, stretch_ball(std::move(P), p, problem)};
    return attempt;
  }
  if (const std::optional<ScaledMatrix> candidate = candidate_of_balls(X, error, u_zero)) {
    if (std::optional<ScaledMatrix> exact = OV_TRY(stretch_of(*candidate, problem->A)))
      attempt.answer = polar_of(*candidate, std::move(*exact));
  }
  attempt.short_by = std::max(sp.short_by, su.short_by);
  return attempt;
}

// A try on the roots of A^T A at precision p.
ov::ScriptResultOf<Attempt<NearestPolar>> direct_attempt(const Problem& problem, mpfr_prec_t p) {
  const ScaledMatrix& A = problem->A;
  const PolarSeed& seed = problem->seed;
  const std::size_t n = A.rows;
  const auto p_zero = [&](std::size_t i, std::size_t j) { return problem->p_zero[i * n + j] != 0; };
  const auto u_zero = [&](std::size_t i, std::size_t j) { return problem->u_zero[i * n + j] != 0; };
  Attempt<NearestPolar> attempt;
  std::optional<PreciseRoot> root = OV_TRY(root_at(problem->G, seed.P, p, attempt.short_by));
  if (!root) return attempt;
  const MpMatrix Ap = decimals_at(A, root->Y.precision());
  const UnitPairs unit = unit_pairs(*root, Ap);
  // From the double factor where Newton's method refined the double root, else from the
  // root's Cholesky factor.
  std::optional<DoublePairs> X_pairs;
  std::optional<MpMatrix> X;
  if (seed.P.start && p == kNewtonPrecision && seed.U.rows == n) X_pairs = OV_TRY(inverse_by_step(unit, seed.U, *seed.P.start));
  if (!X_pairs) X = OV_TRY(inverse_by_factor(Ap, root->Y));
  if (!X_pairs && !X) return attempt;
  const std::optional<MpReal> U_error =
      OV_TRY(orthogonal_error(Ap, *root, X ? &*X : nullptr, X_pairs ? &*X_pairs : nullptr, unit));
  if (!U_error) return attempt;
  if (root->unit_pairs && X_pairs) {
    std::optional<DoubleMatrix> P = settle_pairs(*root->unit_pairs, root->unit_exponent, root->error, p_zero);
    std::optional<DoubleMatrix> U = P ? settle_pairs(*X_pairs, 0, *U_error, u_zero) : std::nullopt;
    // A 0 there that A's zeros do not make so is told from the exact 0 in MPFR.
    auto shows_zero = [](const DoubleMatrix& X, auto zero) {
      for (std::size_t i = 0; i < X.rows; ++i)
        for (std::size_t j = 0; j < X.cols; ++j)
          if (X(i, j) == 0.0 && !zero(i, j)) return true;
      return false;
    };
    if (P && U && !shows_zero(*P, p_zero) && !shows_zero(*U, u_zero)) {
      attempt.answer = NearestPolar{std::move(*U), std::move(*P), false, false,
                                    stretch_ball(MpBall{std::move(root->Y), root->error, {}}, p, problem)};
      return attempt;
    }
  }
  MpReal error = *U_error;
  if (!X) {
    // The pairs' sums rounded to p bits, each within 2^-p of an entry no larger than
    // about 1.
    X = matrix_of_pairs(*X_pairs, p);
    MpReal rounding(64);
    mpfr_set_ui_2exp(rounding.get(), 1, 2 - static_cast<long>(p), MPFR_RNDU);
    mpfr_add(error.get(), error.get(), rounding.get(), MPFR_RNDU);
  }
  Attempt<NearestPolar> settled =
      OV_TRY(settled_attempt(problem, *X, error, MpBall{std::move(root->Y), root->error, {}}));
  if (!settled.answer) settled.short_by = std::max(settled.short_by, attempt.short_by);
  return settled;
}

// A try on the root of the step's Gram matrix at precision p.
ov::ScriptResultOf<Attempt<NearestPolar>> stepped_attempt(const Problem& problem, mpfr_prec_t p) {
  std::optional<StepBalls> balls = OV_TRY(step_balls(problem->A, *problem->B, *problem->GB, p));
  if (!balls) return Attempt<NearestPolar>();
  return settled_attempt(problem, balls->X, balls->error, std::move(balls->P));
}

// The roots of A^T A are tried up to this precision, where they cost less than the exact
// Newton step, its inverse and the longer integers of its Gram matrix; past it A's
// condition number passes some 2^1400, and the step, which at least halves the binades
// the roots ask, is worth its exact numbers: most of all where A is nearly singular in
// one direction only.
constexpr mpfr_prec_t kStepPrecision = 3072;

}  // namespace

ov::ScriptResultOf<SettledOrLast<NearestPolar>> nearest_polar_factors(const ScaledMatrix& A, const PolarSeed& seed) {
  using Found = SettledOrLast<NearestPolar>;
  const std::size_t n = A.rows;
  if (seed.U.rows == n && seed.U.cols == n) {
    const std::optional<ScaledMatrix> U =
        candidate_of_doubles(seed.U, false, [](std::size_t, std::size_t) { return kSeedWindow; });
    if (U) {
      if (std::optional<ScaledMatrix> P = OV_TRY(stretch_of(*U, A))) return Found{polar_of(*U, std::move(*P)), 0};
    }
  }
  OV_TRY(charge_steps(n * n * n));
  if (answer_work_open()) charge_work(work_of_steps(2 * n * n * n, longest_bits(A.nums)), n * n * n);
  auto problem = std::make_shared<PolarProblem>(PolarProblem{A, multiply_scaled(scaled_transpose(A), A), seed, {}, {}, std::nullopt, std::nullopt});
  // P's zeros are those of the root of G. U = A P^-1 is 0 at (i, j) where no column that
  // row i of A touches is joined to column j: columns joined by a row of A that touches
  // both share a block of G, and P^-1 with it, whatever G's own entries cancel to.
  const RootBlocks blocks(problem->G);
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
  problem->p_zero.resize(n * n);
  problem->u_zero.resize(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      problem->p_zero[i * n + j] = blocks.apart(i, j);
      problem->u_zero[i * n + j] = row_block[i] != columns.block(j);
    }
  }
  const auto p_zero = [&](std::size_t i, std::size_t j) { return problem->p_zero[i * n + j] != 0; };
  const auto u_zero = [&](std::size_t i, std::size_t j) { return problem->u_zero[i * n + j] != 0; };
  // The error of U is about that of P over its smallest eigenvalue, as large as the
  // bound holds P's entries of that size.
  const double u_bits = seed.U.rows == n ? bits_below(seed.U, 1.0, u_zero) : 0;
  const double bits =
      std::max(u_bits, seed.P.S.rows == n ? bits_below(seed.P.S, smallest_diagonal(seed.P.S), p_zero) : 0.0);
  // The step's tries, from the precision the bits that U's small entries ask.
  std::optional<ScaledMatrix> inverse;
  const auto stepped = [&]() -> ov::ScriptResultOf<Found> {
    if (!inverse) inverse = OV_TRY(exact_inverse(A));
    problem->B = OV_TRY(polar_step(A, *inverse));
    OV_TRY(charge_steps(n * n * n));
    if (answer_work_open()) charge_work(work_of_steps(2 * n * n * n, longest_bits(problem->B->nums)), n * n * n);
    problem->GB = multiply_scaled(scaled_transpose(*problem->B), *problem->B);
    const Problem shared = problem;
    return settle_at_rising_precisions<NearestPolar>(precision_for_condition(u_bits), [&](mpfr_prec_t p) {
      return stepped_attempt(shared, p);
    });
  };
  // The roots of A^T A where they would start below kStepPrecision, as the seed's
  // condition says or, where the doubles found none, as ||A||_F ||A^-1||_F from A's exact
  // inverse does (from above within n^2, and within n of the condition number), and
  // settle there; the step otherwise, and where their tries met A's nearness to singular
  // in one direction only.
  double direct_first = static_cast<double>(seed.P.estimated) + bits;
  if (std::isnan(seed.log2_gram_condition)) {
    inverse = OV_TRY(exact_inverse(A));
    const double log2_condition = static_cast<double>(largest_entry_log2(A) + largest_entry_log2(*inverse) + 2) +
                                  2 * std::log2(static_cast<double>(n));
    direct_first = static_cast<double>(precision_for_condition(2 * log2_condition)) + bits;
  }
  if (direct_first < static_cast<double>(kStepPrecision)) {
    const Problem shared = problem;
    Found direct = OV_TRY(settle_at_rising_precisions<NearestPolar>(
        first_precision(seed.P, bits), [&](mpfr_prec_t p) { return direct_attempt(shared, p); }, kStepPrecision));
    if (direct.answer || direct.out_of_work) return direct;
  }
  return stepped();
}

ov::ScriptResultOf<std::optional<DoubleMatrix>> nearest_scaled_stretch(const NearestPolar& factors, int k) {
  using Found = std::optional<DoubleMatrix>;
  const StretchBall* settled = factors.settled_P.get();
  if (settled == nullptr) return Found();
  if (settled->exact) {
    ScaledMatrix P = *settled->exact;
    if (k >= 0) {
      for (ExactInt& x : P.nums) mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
    } else {
      mpz_mul_2exp(P.den.get_mpz_t(), P.den.get_mpz_t(), static_cast<mp_bitcnt_t>(-k));
    }
    return Found(rounded(P));
  }
  const PolarProblem& problem = *settled->problem;
  Settled s = settle_scaled(settled->ball, k, problem.p_zero);
  if (s.settled) return Found(std::move(s.rounded));
  // The same tries at the precisions the scaled entries ask, within what the answer has
  // left.
  const mpfr_prec_t first = precision_of(static_cast<double>(settled->precision) + s.short_by + 32);
  const SettledOrLast<DoubleMatrix> scaled = OV_TRY(settle_at_rising_precisions<DoubleMatrix>(
      first, [&](mpfr_prec_t p) -> ov::ScriptResultOf<Attempt<DoubleMatrix>> {
        Attempt<DoubleMatrix> attempt;
        const std::optional<MpBall> ball = OV_TRY(stretch_ball_at(problem, p));
        if (!ball) return attempt;
        Settled at_scale = settle_scaled(*ball, k, problem.p_zero);
        if (at_scale.settled) {
          attempt.answer = std::move(at_scale.rounded);
        } else {
          attempt.short_by = at_scale.short_by;
        }
        return attempt;
      }));
  return scaled.answer;
}

// ---- The leading part of a matrix ---------------------------------------------------------------
//
// The projector onto the eigenvalues of G = A^T A above c is (I + sign(H)) / 2 for
// H = G - c I, and sign(H) is H's orthogonal polar factor, H |H|^-1: it comes with the
// proved bound of the polar factors, ||sign(H) - X||_2 <= e, and each entry of
// A (I + X) / 2 then lies within ||row of A||_2 e / 2 of A_k's, beside the roundings of
// its fused sum, (q + 3) 2^(1-p) of the terms' magnitudes.

namespace {

// A candidate for a block's columns of A_k is sought among rationals of denominators up
// to 2^kLeadingCandidateBits, from the balls' ends to kLeadingCandidateEndBits: a
// matrix typed by hand whose A_k is rational (a tie of two doubles among its entries
// most of all) has one of few digits, and an irrational A_k stops the search at its
// first entry, after some forty terms on short numbers.
constexpr unsigned kLeadingCandidateBits = 128;
constexpr mpfr_prec_t kLeadingCandidateEndBits = 384;

// Whether the rational X is exactly the block's columns of A_k, N P / D with P the
// projector (I + S) / 2 and S = sign(H), for the block's columns N of A (integers over
// D) and H the block of a positive multiple of A^T A - c I. Where N has full column rank
// P is the one matrix with N P = D X, P = D (N^T N)^-1 N^T X; S = 2 P - I is H's sign
// where it is symmetric, S S = I, S H = H S and S H is positive definite: S and H share
// their eigenvectors, and on each S's eigenvalue (1 or -1) has the sign of H's.
ov::ScriptResultOf<bool> is_leading_block(const ScaledMatrix& X, const ScaledMatrix& N, const ExactInt& D,
                                          const ScaledMatrix& H) {
  const std::size_t m = N.rows, b = N.cols;
  OV_TRY(charge_steps(4 * m * b * b + 6 * b * b * b));
  if (answer_work_open())
    charge_work(work_of_steps(4 * m * b * b + 6 * b * b * b, longest_bits(X.nums) + longest_bits(N.nums)),
                4 * m * b * b + 6 * b * b * b);
  const ScaledMatrix Nt = scaled_transpose(N);
  ScaledMatrix NtX = multiply_scaled(Nt, X);
  for (ExactInt& x : NtX.nums) x *= D;
  ov::ScriptResultOf<ScaledMatrix> solved = counted_stage(
      [&] { return static_cast<double>(b) * (longest_bits(N.nums) + longest_bits(X.nums)); },
      [&] { return solve_exact_scaled(multiply_scaled(Nt, N), NtX); });
  if (!solved.ok() && solved.error().kind() == ov::ErrorKind::Value) return false;
  const ScaledMatrix P = OV_TRY(std::move(solved));
  const ScaledMatrix NP = multiply_scaled(N, P);
  for (std::size_t k = 0; k < NP.nums.size(); ++k) {
    if (NP.nums[k] * X.den != D * X.nums[k] * NP.den) return false;
  }
  ScaledMatrix S = P;
  for (ExactInt& x : S.nums) x *= 2;
  for (std::size_t i = 0; i < b; ++i) S.at(i, i) -= S.den;
  for (std::size_t i = 0; i < b; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (S.at(i, j) != S.at(j, i)) return false;
  const ScaledMatrix SS = multiply_scaled(S, S);
  for (std::size_t i = 0; i < b; ++i)
    for (std::size_t j = 0; j < b; ++j)
      if (SS.at(i, j) != (i == j ? SS.den : ExactInt(0))) return false;
  const ScaledMatrix SH = multiply_scaled(S, H), HS = multiply_scaled(H, S);
  if (SH.nums != HS.nums) return false;
  return OV_TRY(nearest_cholesky_factor(SH)).has_value();
}

// Whether an entry of the rational X but those `decided` is a tie: a point where rounding
// to nearest changes, halfway between two doubles.
template <class Decided>
bool holds_a_tie(const ScaledMatrix& X, Decided decided) {
  for (std::size_t i = 0; i < X.rows; ++i) {
    for (std::size_t j = 0; j < X.cols; ++j) {
      if (decided(i, j)) continue;
      const Rational x(X.at(i, j), X.den);
      const double nearest = nearest_double(X.at(i, j), X.den, nullptr);
      if (!std::isfinite(nearest)) continue;
      const RoundingCell cell = rounding_cell(nearest);
      if (x == cell.lo || x == cell.hi) return true;
    }
  }
  return false;
}

}  // namespace

ov::ScriptResultOf<SettledOrLast<NearestLeadingPart>> nearest_leading_part(const ScaledMatrix& A, const Rational& c,
                                                                    std::size_t above, double log2_condition,
                                                                    const std::optional<EigenvaluesApart>& apart) {
  const std::size_t m = A.rows, q = A.cols;
  OV_TRY(charge_steps(2 * q * q * m));
  if (answer_work_open()) charge_work(work_of_steps(2 * q * q * m, longest_bits(A.nums)), 2 * q * q * m);
  // H = b N^T N - a D^2 I for c = a / b and A = N / D: a positive multiple of G - c I.
  ScaledMatrix H = multiply_scaled(scaled_transpose(A), A);
  const ExactInt shift = c.get_num() * H.den;
  H.den = 1;
  for (ExactInt& x : H.nums) x *= c.get_den();
  for (std::size_t i = 0; i < q; ++i) H.at(i, i) -= shift;
  // The projector is 0 between blocks of H, and on a block whose eigenvalues all lie on
  // one side of c it is the identity (above) or 0 (below): there A_k's column is A's
  // own or 0, decided exactly.
  const RootBlocks blocks(H);
  enum class Side { kBoth, kAbove, kBelow };
  std::vector<Side> side(q, Side::kBoth);
  for (std::size_t j = 0; j < q; ++j) {
    if (j != blocks.block(j)) continue;
    std::vector<std::size_t> members;
    for (std::size_t l = 0; l < q; ++l)
      if (blocks.block(l) == j) members.push_back(l);
    ScaledMatrix B{members.size(), members.size(), std::vector<ExactInt>(members.size() * members.size()), 1};
    for (std::size_t u = 0; u < members.size(); ++u)
      for (std::size_t v = 0; v < members.size(); ++v) B.at(u, v) = H.at(members[u], members[v]);
    Side s = Side::kBoth;
    if (OV_TRY(nearest_cholesky_factor(B))) {
      s = Side::kAbove;
    } else {
      for (ExactInt& x : B.nums) x = -x;
      if (OV_TRY(nearest_cholesky_factor(B))) s = Side::kBelow;
    }
    for (const std::size_t l : members) side[l] = s;
  }
  std::vector<std::size_t> row_block(m);
  std::vector<bool> row_touches(m * q, false);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t l = 0; l < q; ++l)
      if (sgn(A.at(i, l)) != 0) row_touches[i * q + blocks.block(l)] = true;
  const auto decided = [&](std::size_t i, std::size_t j) {
    return side[j] != Side::kBoth || !row_touches[i * q + blocks.block(j)];
  };
  DoubleMatrix fixed(m, q);
  const DoubleMatrix whole = rounded(A);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < q; ++j)
      if (side[j] == Side::kAbove) fixed(i, j) = whole(i, j);
  const bool all_decided = std::none_of(side.begin(), side.end(), [](Side s) { return s == Side::kBoth; });
  // A_k as the blocks settle it, and the highest precision a block's tries reached; a block
  // that no try settles refuses the whole, with its own precisions and its own reason.
  NearestLeadingPart leading{std::move(fixed)};
  mpfr_prec_t last_precision = 0;
  if (all_decided) return SettledOrLast<NearestLeadingPart>{std::move(leading), last_precision};
  // Where one block lies on both sides of c, it holds what the blocks above c leave of
  // the eigenvalues above it.
  std::size_t blocks_on_both_sides = 0, above_elsewhere = 0;
  for (std::size_t j = 0; j < q; ++j) {
    blocks_on_both_sides += j == blocks.block(j) && side[j] == Side::kBoth;
    above_elsewhere += side[j] == Side::kAbove;
  }
  // The projector of each block on both sides of c is the sign of that block of H alone,
  // whose condition is at most its own norm over c's distance from the nearest eigenvalue:
  // a small block beside a large one (1e307 beside 1e-301) asks the digits of its own
  // entries, not those of the whole. Each block's columns of A_k are A's columns of the
  // block times it, settled by their own tries.
  const double whole_size = longest_bits(H.nums);
  for (std::size_t root = 0; root < q; ++root) {
    if (root != blocks.block(root) || side[root] != Side::kBoth) continue;
    std::vector<std::size_t> members;
    for (std::size_t l = 0; l < q; ++l)
      if (blocks.block(l) == root) members.push_back(l);
    const std::size_t b = members.size();
    ScaledMatrix HB{b, b, std::vector<ExactInt>(b * b), 1};
    for (std::size_t u = 0; u < b; ++u)
      for (std::size_t v = 0; v < b; ++v) HB.at(u, v) = H.at(members[u], members[v]);
    ScaledMatrix NB{m, b, std::vector<ExactInt>(m * b), 1};
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t u = 0; u < b; ++u) NB.at(i, u) = A.at(i, members[u]);
    const auto decided_in_block = [&](std::size_t i, std::size_t u) { return decided(i, members[u]); };
    const auto take = [&](const NearestLeadingPart& part) {
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t u = 0; u < b; ++u)
          if (!decided(i, members[u])) leading.Ak(i, members[u]) = part.Ak(i, u);
      leading.rounded_to_zero = leading.rounded_to_zero || part.rounded_to_zero;
    };
    // Where the eigenvalues above c that the block holds are as many as its rank, those
    // below c are all 0: A_k's columns of the block are A's own, exactly, 0s and all.
    if (blocks_on_both_sides == 1 &&
        OV_TRY(counted_stage([&] { return static_cast<double>(b) * longest_bits(NB.nums); },
                             [&] { return exact_rank_scaled(NB); })) == above - above_elsewhere) {
      NearestLeadingPart own{DoubleMatrix(m, b)};
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t u = 0; u < b; ++u) own.Ak(i, u) = whole(i, members[u]);
      take(own);
      continue;
    }
    const double block_condition = log2_condition - 2 * (whole_size - longest_bits(HB.nums));
    const RootSeed seed{DoubleMatrix(), std::nullopt,
                        precision_for_condition(std::isnan(log2_condition) ? log2_condition : std::max(block_condition, 0.0))};
    // Across a wide gap the columns come from an exact approximation, without a try: first
    // at its first order where that settles them and the tries would start high, else at
    // rising orders where the tries fail. Where its first order leaves a 0 untold, the
    // tries may tell it for less than its higher orders, and it stands where they fail.
    // Where the block holds one eigenvalue below c (as many above it as it has columns,
    // less one), the approximation beside one value takes the filter's place, all of its
    // orders at once: they cost products alone.
    const bool told = shows_below_range(leading.Ak);
    const bool one_value =
        blocks_on_both_sides == 1 && above - above_elsewhere + 1 == b && apart && apart_for_one_value(*apart);
    std::vector<bool> decided_mask(m * b);
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t u = 0; u < b; ++u) decided_mask[i * b + u] = decided_in_block(i, u);
    const auto across_gap = [&](long first_order) {
      return one_value ? leading_part_beside_one_value(NB, A.den, *apart, told, decided_mask)
                       : leading_part_across_gap(NB, A.den, *apart, told, first_order, kFilterOrders, decided_mask);
    };
    GapColumns across;
    bool across_tried = false;
    if (apart && across_gap_first(*apart, seed.estimated, one_value)) {
      across = OV_TRY(across_gap(1));
      if (across.part && !across.zero_undecided) {
        take(*across.part);
        continue;
      }
      across_tried = one_value;
    }
    // An entry that the exact approximation left within 2^-kLargestSettlePrecision of its
    // size from a point where rounding changes is one that no try settles.
    if (across.held >= static_cast<double>(kLargestSettlePrecision)) {
      return SettledOrLast<NearestLeadingPart>{std::nullopt, kLargestSettlePrecision};
    }
    OV_TRY(charge_steps(2 * b * b * b));
    if (answer_work_open()) charge_work(work_of_steps(2 * b * b * b, longest_bits(HB.nums)), 2 * b * b * b);
    const ScaledMatrix H2 = multiply_scaled(HB, HB);
    double held = across.held;
    bool on_a_tie = false;
    const SettledOrLast<NearestLeadingPart> columns = OV_TRY(settle_at_rising_precisions<NearestLeadingPart>(
        seed.estimated, [&](mpfr_prec_t p) -> ov::ScriptResultOf<Attempt<NearestLeadingPart>> {
          Attempt<NearestLeadingPart> attempt;
          const std::optional<PreciseRoot> root_of_square = OV_TRY(root_at(H2, seed, p, attempt.short_by));
          if (!root_of_square) return attempt;
          const MpMatrix Hp = decimals_at(HB, root_of_square->Y.precision());
          const std::optional<MpMatrix> X = OV_TRY(inverse_by_factor(Hp, root_of_square->Y));
          if (!X) return attempt;
          const std::optional<MpReal> sign_error =
              OV_TRY(orthogonal_error(Hp, *root_of_square, &*X, nullptr, UnitPairs{}));
          if (!sign_error) return attempt;
          OV_TRY(charge_steps(m * b * b * steps_per_operation(p)));
          const MpMatrix Np = decimals_at(NB, p);
          MpMatrix Z(m, b, p);
          const WideDouble margin(kWideMargin);
          const WideDouble x_norm = frobenius_up(*X), e = magnitude_up(sign_error->get());
          const WideDouble rounding(static_cast<double>(b + 3), 1 - static_cast<std::int64_t>(p));
          WideDouble worst;
          for (std::size_t i = 0; i < m; ++i) {
            WideDouble row2, largest;
            for (std::size_t l = 0; l < b; ++l) {
              const WideDouble a = magnitude_up(Np(i, l).get());
              row2 = row2 + a * a;
              if (smaller_magnitude(largest, a)) largest = a;
            }
            const WideDouble row = sqrt(row2) * margin;
            const WideDouble bound = (row * e + rounding * (row * x_norm + largest)) * margin;
            if (smaller_magnitude(worst, bound)) worst = bound;
            for (std::size_t j = 0; j < b; ++j) {
              MpReal& z = Z(i, j);
              z = Np(i, j);
              for (std::size_t l = 0; l < b; ++l) add_product(z, Np(i, l), (*X)(l, j));
            }
          }
          // Z = N (I + X), A_k = Z / (2 D): the division rounded once, its bound rounded up.
          MpReal twice_den(p);
          mpfr_set_z(twice_den.get(), A.den.get_mpz_t(), MPFR_RNDN);
          mpfr_mul_2ui(twice_den.get(), twice_den.get(), 1, MPFR_RNDN);
          for (MpReal& z : Z.entries) mpfr_div(z.get(), z.get(), twice_den.get(), MPFR_RNDN);
          const WideDouble den_down = positive_down(twice_den.get()) / margin;
          MpReal error = bound_up(worst / den_down * margin);
          // The quotient's own rounding, within 2^-p of the largest entry.
          MpReal largest_entry(64);
          for (const MpReal& z : Z.entries) {
            if (mpfr_cmpabs(z.get(), largest_entry.get()) > 0) mpfr_abs(largest_entry.get(), z.get(), MPFR_RNDU);
          }
          mpfr_mul_2si(largest_entry.get(), largest_entry.get(), 1 - static_cast<long>(p), MPFR_RNDU);
          mpfr_add(error.get(), error.get(), largest_entry.get(), MPFR_RNDU);
          Settled s = settle(Z, error, decided_in_block);
          attempt.short_by = s.short_by;
          held = std::max(held, s.held);
          if (s.settled) {
            attempt.answer = NearestLeadingPart{std::move(s.rounded), s.rounded_to_zero};
            attempt.zero_undecided = s.zero_undecided && !s.rounded_to_zero && !told && !shows_below_range(s.rounded);
            return attempt;
          }
          // An entry that no precision settles alone (a tie of two doubles) may belong to a
          // rational A_k: proved, it is settled from its exact value, or it is refused on
          // the tie at once, however wide the tries' balls about it.
          const std::optional<ScaledMatrix> exact = candidate_of_balls(
              Z, error, decided_in_block, ExactInt(1) << kLeadingCandidateBits, kLeadingCandidateEndBits);
          if (exact && OV_TRY(is_leading_block(*exact, NB, A.den, HB))) {
            on_a_tie = holds_a_tie(*exact, decided_in_block);
            attempt.on_a_tie = on_a_tie;
            if (!on_a_tie) {
              NearestLeadingPart part;
              part.Ak = rounded(*exact, &part.rounded_to_zero);
              attempt.answer = std::move(part);
            }
          }
          return attempt;
        }));
    if (!columns.answer && !on_a_tie && apart && !across.part && !across_tried) {
      // The filter's first order, where it came before the tries, is not tried again.
      across = OV_TRY(across_gap(across_gap_first(*apart, seed.estimated, one_value) ? 2 : 1));
      held = std::max(held, across.held);
    }
    if (!columns.answer && across.part) {
      take(*across.part);
      continue;
    }
    if (!columns.answer) {
      // A tie is settled by no precision, which the refusal says with the bound that
      // no try passes. Elsewhere it names the precisions this block was tried at, and
      // says that the digits stopped them only where the work did not (the tries' own
      // record) and an entry was left within 2^-N of its size from a point where
      // rounding changes, N the last of them, less the few bits a try's bound at N
      // spends on its own factors: a try whose bound the condition of H left wider than
      // that would be told more by a more precise one.
      if (on_a_tie) return SettledOrLast<NearestLeadingPart>{std::nullopt, kLargestSettlePrecision, false};
      const bool placed = held + kBoundOwnBits >= static_cast<double>(columns.last_precision);
      return SettledOrLast<NearestLeadingPart>{std::nullopt, columns.last_precision, columns.out_of_work || !placed};
    }
    last_precision = std::max(last_precision, columns.last_precision);
    take(*columns.answer);
  }
  return SettledOrLast<NearestLeadingPart>{std::move(leading), last_precision};
}

}  // namespace la
