// The real root of extreme modulus, decided in these steps, each exact:
// 1. the seed's double, where its cell holds a root that a circle count leaves alone at
//    the extreme (most answers end here);
// 2. the extreme positive and the extreme negative root, each isolated by Sturm counts
//    on its own half line; r and -r both roots (a root of gcd(p(x), p(-x))) or a repeated
//    root take the extreme real modulus twice, and otherwise the two are narrowed until
//    their moduli part;
// 3. counts of the roots inside circles closing in on the candidate's modulus m, from
//    the other real roots' bound on one side and from just past m on the other, which
//    end wherever the circles fall between m and the nearest other modulus: all other
//    roots inside (outside, for the smallest), or a complex pair beyond;
// 4. only a complex pair z, conj(z) of modulus m itself keeps them from ending, and it
//    makes m^2 = z conj(z) a product of two roots: the polynomial of the products of
//    pairs of roots shares the root m^2 with the polynomial of the squares (G, G(x^2) =
//    +-p(x) p(-x)) exactly where some pair's product is m^2, which needs a root of
//    modulus m besides the real one or one beyond it, whichever of the two the extreme
//    is; tried once the first circles have not decided;
// 5. the root rounded once by the signs of p at the ends of a double's cell;
// 6. where the candidate of step 2 is a multiple root, whether it alone takes the extreme
//    modulus among the distinct roots, a different refusal: at once where every root is
//    real, and for a rational candidate r by bounds on the other roots' polynomial g
//    (sharpened by Graeffe's steps), a gcd that finds roots of g of the modulus |r|, and
//    a count inside the circle through r; otherwise by steps 1 to 5 on p's square-free
//    part. A simple candidate tied with another root is tied among the distinct roots
//    too, and goes no further.
#include "la/extreme_real_root.hpp"

#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/modular_gcd.hpp"
#include "kernels/newton_identities.hpp"
#include "kernels/rational_polynomials.hpp"
#include "kernels/root_halving.hpp"
#include "la/circle_root_count.hpp"
#include "la/mp_matrix.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/prime_residues.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

// How far the circles close in on the real root: 2^-k of the way from where they start.
constexpr std::array<long, 7> kClosingSteps{1, 4, 16, 64, 256, 1024, 4096};
// Halvings that isolate the extreme root on a half line: two real roots of one sign
// closer than 2^-kMostHalvings of their size are taken as too close to tell apart.
constexpr long kMostHalvings = 2200;
// What the halvings may spend, in limb products: a halving evaluates the Sturm sequence
// at a point, where the members beside a root, f among them, need their exact values,
// at about the limbs of f's coefficients times those of the point. A polynomial of
// ordinary entries gets every halving, one of 10 x 10 entries near 1e308 beside 1e-310 a
// few hundred.
constexpr std::size_t kHalvingWork = std::size_t{1} << 24;
// The extreme positive and negative roots are narrowed until their moduli part, or to
// 2^-kMostPartingBits of their size.
constexpr long kMostPartingBits = 2048;
// Graeffe's steps that sharpen the bounds on the moduli of the roots beside a repeated
// root before they are counted inside a circle.
constexpr int kBoundSquarings = 3;
// The precision at which the seed is refined before its cell is tried.
constexpr mpfr_prec_t kSeedBits = 128;

using Integers = std::vector<ExactInt>;

// A root below the least subnormal of either sign shows as 0.
ExtremeRealRoot single(const IsolatedRoot& root, double nearest) {
  return ExtremeRealRoot{ExtremeVerdict::Single, root, nearest + 0.0, 0};
}
ExtremeRealRoot no_single() { return ExtremeRealRoot{}; }
// The bits to which a and b > 0 agree: floor(-log2 |a - b| / min(a, b)).
long closeness_bits(const Rational& a, const Rational& b) {
  if (a == b) return 0;
  const Rational gap = abs(a - b) / (a < b ? a : b);
  return std::max(0L, static_cast<long>(std::floor(-log2_magnitude(gap))));
}

ExtremeRealRoot too_close(long bits) { return ExtremeRealRoot{ExtremeVerdict::TooClose, {}, 0.0, bits}; }

// q (no root 0) as a monic integer polynomial Q whose roots are L times those of q, L > 0
// as small as the primes of a decimal point let it be: Q_i = L^i q_i / q_0 must be whole,
// and for 2 and 5 the least power that makes every one whole is taken, a negative one
// where the roots are all large, while the other primes of the denominators are taken as
// their least common multiple has them. A decimal matrix scaled by a power of ten then
// has the monic form of the matrix unscaled, and the work on Q, whose integers grow with
// the roots' sizes (the products of pairs of roots most of all), does not depend on the
// scale.
struct MonicForm {
  Integers Q;
  Rational L;
};
MonicForm monic_form(const RationalPolynomial& q) {
  const std::size_t n = q.size() - 1;
  std::vector<Rational> a(n + 1);
  ExactInt others = 1, rest, scratch;
  constexpr std::array<unsigned long, 2> kDecimalPrimes{2, 5};
  std::array<long, 2> least{std::numeric_limits<long>::min(), std::numeric_limits<long>::min()};
  for (std::size_t i = 1; i <= n; ++i) {
    a[i] = q[i] / q[0];
    if (sgn(a[i]) == 0) continue;
    rest = a[i].get_den();
    const auto count = static_cast<long>(i);
    for (std::size_t k = 0; k < kDecimalPrimes.size(); ++k) {
      const ExactInt prime(kDecimalPrimes[k]);
      const auto up = static_cast<long>(mpz_remove(scratch.get_mpz_t(), a[i].get_num_mpz_t(), prime.get_mpz_t()));
      const auto down = static_cast<long>(mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), prime.get_mpz_t()));
      // The least e with i e + up - down >= 0.
      const long needed = down - up;
      least[k] = std::max(least[k], needed >= 0 ? (needed + count - 1) / count : -(-needed / count));
    }
    mpz_lcm(others.get_mpz_t(), others.get_mpz_t(), rest.get_mpz_t());
  }
  MonicForm form{Integers(n + 1), Rational(others)};
  for (std::size_t k = 0; k < kDecimalPrimes.size(); ++k) {
    ExactInt power;
    mpz_ui_pow_ui(power.get_mpz_t(), kDecimalPrimes[k], static_cast<unsigned long>(std::abs(least[k])));
    form.L = least[k] >= 0 ? Rational(form.L * power) : Rational(form.L / power);
  }
  form.L.canonicalize();
  form.Q[0] = 1;
  Rational power = 1;
  for (std::size_t i = 1; i <= n; ++i) {
    power *= form.L;
    const Rational Qi = a[i] * power;
    form.Q[i] = Qi.get_num();  // whole by the choice of L
  }
  return form;
}

std::vector<Rational> as_rationals(const Integers& c) { return std::vector<Rational>(c.begin(), c.end()); }

// The extreme positive root of f (integer coefficients, f(0) != 0) isolated: an interval
// (lo, hi) in which f changes sign and has no other root, or lo == hi, the root. Found by
// Sturm counts, first about `hint`, else by the root's binade and halving within it, as
// many halvings as the length of f's coefficients affords (kHalvingWork). Nothing where
// f has no positive root; `too_close` (with the halvings done, the bits to which two
// positive roots agree) where they ran out before the two parted.
struct Isolation {
  std::optional<IsolatedRoot> root;
  long too_close = 0;
  // Where they ran out: an interval that holds two roots or more and none lies beyond.
  std::optional<IsolatedRoot> cluster;
  // Every other positive root lies at or below it (above it, for the smallest), where
  // known.
  std::optional<Rational> others;
};
ScriptResultOf<Isolation> extreme_positive_root(const Integers& f, const SturmSequence& S, std::optional<Rational> hint,
                                                bool largest) {
  using V = std::int64_t;
  const V at_zero = OV_TRY(S.variations(Rational(0))), at_infinity = OV_TRY(S.variations(std::nullopt));
  if (at_zero == at_infinity) return Isolation{};
  // Roots beyond t, on the extreme side of it: above it for the largest, in (0, t] for
  // the smallest, from the variations at t.
  auto beyond = [&](V at_t) { return largest ? at_t - at_infinity : at_zero - at_t; };
  // (lo, hi] holds one root and none lies beyond it.
  auto isolated = [&](V at_lo, V at_hi) { return at_lo - at_hi == 1 && beyond(largest ? at_hi : at_lo) == 0; };
  Rational lo, hi;
  V at_lo = 0, at_hi = 0;
  bool found = false;
  if (hint && sgn(*hint) > 0) {
    Rational width = *hint;
    mpq_div_2exp(width.get_mpq_t(), width.get_mpq_t(), 24);
    lo = *hint - width;
    hi = *hint + width;
    at_lo = OV_TRY(S.variations(lo));
    at_hi = OV_TRY(S.variations(hi));
    found = isolated(at_lo, at_hi);
  }
  if (!found) {
    // Every root lies between 2^-bound and 2^bound (Cauchy's bounds for integer
    // coefficients with a nonzero constant term): the binade of the root by halving the
    // exponents, then the root by halving its binade.
    long bound = 2;
    std::size_t limbs = 0;
    for (const ExactInt& c : f) {
      bound = std::max(bound, static_cast<long>(mpz_sizeinbase(c.get_mpz_t(), 2)) + 2);
      limbs += mpz_size(c.get_mpz_t()) + 1;
    }
    std::size_t spent = 0;
    // Whether the root lies above a point from the variations there.
    auto root_above = [&](V at_t) { return (beyond(at_t) > 0) == largest; };
    const long high = OV_TRY(binade_by_halving(-bound, bound, [&](long e) -> ScriptResultOf<bool> {
      return !root_above(OV_TRY(S.variations(times_power_of_two(Rational(1), e))));
    }));
    HalvedBracket<V> b{times_power_of_two(Rational(1), high - 1), times_power_of_two(Rational(1), high), 0, 0};
    b.at_lo = OV_TRY(S.variations(b.lo));
    b.at_hi = OV_TRY(S.variations(b.hi));
    const long halvings = OV_TRY(halve_bracket(
        b,
        [&](const Rational& middle) -> ScriptResultOf<V> {
          spent += limbs * (mpz_size(middle.get_num_mpz_t()) + mpz_size(middle.get_den_mpz_t()) + 1);
          return S.variations(middle);
        },
        root_above, [&](const HalvedBracket<V>& h) { return isolated(h.at_lo, h.at_hi) || spent > kHalvingWork; },
        kMostHalvings));
    lo = std::move(b.lo);
    hi = std::move(b.hi);
    at_lo = b.at_lo;
    at_hi = b.at_hi;
    if (!isolated(at_lo, at_hi)) return Isolation{std::nullopt, halvings, IsolatedRoot{lo, hi}, std::nullopt};
  }
  // The root lies in (lo, hi], alone there; an end that is a root is the root itself (hi)
  // or another one (lo), which the interval must not touch.
  const std::optional<Rational> others = largest ? std::optional<Rational>(lo) : std::optional<Rational>(hi);
  if (OV_TRY(integer_polynomial_sign(f, hi)) == 0) {
    return Isolation{IsolatedRoot{hi, hi}, 0, std::nullopt, largest ? others : std::nullopt};
  }
  for (long moves = 0; OV_TRY(integer_polynomial_sign(f, lo)) == 0; ++moves) {
    if (moves == kMostHalvings) return Isolation{std::nullopt, moves, IsolatedRoot{lo, hi}, std::nullopt};
    const Rational middle = (lo + hi) / 2;
    const V at_middle = OV_TRY(S.variations(middle));
    if (at_middle - at_hi == 1) {
      lo = middle;
    } else {
      hi = middle;
      at_hi = at_middle;
      if (OV_TRY(integer_polynomial_sign(f, hi)) == 0) {
        return Isolation{IsolatedRoot{hi, hi}, 0, std::nullopt, largest ? others : std::nullopt};
      }
    }
  }
  return Isolation{IsolatedRoot{lo, hi}, 0, std::nullopt, others};
}

// Whether the root isolated in `root` is a multiple root of the polynomial of S.
ScriptResultOf<bool> multiple_root(const SturmSequence& S, const IsolatedRoot& root) {
  const std::vector<Rational> repeated = S.repeated_part();
  if (repeated.size() < 2) return false;
  const std::vector<ExactInt> R = scale_to_integers(repeated).nums;
  if (root.exact()) return OV_TRY(integer_polynomial_sign(R, root.lo)) == 0;
  const SturmSequence roots = OV_TRY(SturmSequence::of(repeated));
  return OV_TRY(roots.count(root.lo, root.hi)) > 0;
}

// Whether the integer polynomial c has the root isolated in `root` (a root of a
// polynomial c divides, simple there).
ScriptResultOf<bool> shares_root(const Integers& c, const IsolatedRoot& root) {
  if (c.size() < 2) return false;
  if (root.exact()) return OV_TRY(integer_polynomial_sign(c, root.lo)) == 0;
  return changes_sign(c, root.lo, root.hi);
}

// ---- Modulo a prime, a filter before an exact gcd ---------------------------------------

using Words = std::vector<std::uint64_t>;

// The residues of the integers modulo the prime of M.
template <class M>
Words residues_of(const Integers& c) {
  Words r;
  r.reserve(c.size());
  for (const ExactInt& x : c) r.push_back(M::of_integer(x.get_mpz_t()));
  return r;
}

// The degree of gcd(a, b) over the integers modulo the prime of M.
template <class M>
ScriptResultOf<std::size_t> gcd_degree_mod(Words a, Words b) {
  const Words g = OV_TRY(gcd_over<ResidueArithmetic<M>>(std::move(a), std::move(b)));
  return g.empty() ? std::size_t{0} : g.size() - 1;
}

// Whether the integer polynomials a and b share no root, proved modulo the prime of M
// where it divides neither leading coefficient: their gcd over the rationals is, up to a
// constant, an integer polynomial dividing both, and its degree is no more than that of
// their gcd modulo such a prime.
template <class M>
ScriptResultOf<bool> coprime_mod(const Integers& a, const Integers& b) {
  OV_TRY(charge_steps(a.size() * b.size()));
  Words x = residues_of<M>(a), y = residues_of<M>(b);
  if (x.empty() || y.empty() || x[0] == 0 || y[0] == 0) return false;
  return OV_TRY(gcd_degree_mod<M>(std::move(x), std::move(y))) == 0;
}

// Whether the pairwise products and the squares of Q's roots share no root, proved modulo
// the prime of M: both are monic integer polynomials, so their gcd over the rationals is
// too, and its degree is no more than that of their gcd modulo any prime.
template <class M>
ScriptResultOf<bool> share_no_root_mod(const Integers& Q) {
  OV_TRY(charge_steps(Q.size() * Q.size() * Q.size() * Q.size()));
  const Words q = residues_of<M>(Q);
  const Words products = OV_TRY(pairwise_products_of_roots<ResidueArithmetic<M>>(q));
  const Words squares = OV_TRY(squares_of_roots<ResidueArithmetic<M>>(q));
  return OV_TRY(gcd_degree_mod<M>(products, squares)) == 0;
}

// Whether m^2, m the modulus of the simple real root of Q isolated in `root` (m and -m not
// both roots), is the product of two roots of Q: a root of the pairwise products that
// the squares' polynomial G shares. They seldom share any root, which a prime shows at
// the cost of word products; only otherwise is the gcd formed exactly, and m^2, a simple
// root of G alone among G's real roots in the squares of root's interval, tried against it.
ScriptResultOf<bool> square_is_product_of_two_roots(const Integers& Q, const IsolatedRoot& root) {
  if (Q.size() < 3) return false;
  if (OV_TRY(share_no_root_mod<residues>(Q)) || OV_TRY(share_no_root_mod<word_residues>(Q))) return false;
  const Integers G = OV_TRY(squares_of_roots<IntegerArithmetic>(Q));
  const Integers pairs = OV_TRY(pairwise_products_of_roots<IntegerArithmetic>(Q));
  const Integers common = OV_TRY(integer_polynomial_gcd(pairs, G));
  const Rational a = root.lo * root.lo, b = root.hi * root.hi;
  return shares_root(common, sgn(root.lo) >= 0 ? IsolatedRoot{a, b} : IsolatedRoot{b, a});
}

// How r > 0, a root of f, and s > 0, a root of g(x) = f(-x) (so that -s is a root of f),
// compare: their intervals narrowed until they part, or r = s, decided by gcd(f, g)
// vanishing where the intervals meet (only r lies there among f's roots, only s among
// g's). Unparted where 2^-kMostPartingBits of their size has not parted them.
enum class Comparison { FirstLarger, SecondLarger, Equal, Unparted };
ScriptResultOf<Comparison> compare_moduli(const Integers& f, IsolatedRoot& r, const Integers& g, IsolatedRoot& s) {
  bool tie_tested = false;
  for (long bits = 32;; bits *= 2) {
    if (r.hi < s.lo || (r.exact() && s.exact() && r.lo < s.lo)) return Comparison::SecondLarger;
    if (s.hi < r.lo || (r.exact() && s.exact() && s.lo < r.lo)) return Comparison::FirstLarger;
    if (bits > 64 && !tie_tested) {
      tie_tested = true;
      const IsolatedRoot meet{std::max(r.lo, s.lo), std::min(r.hi, s.hi)};
      if (meet.lo <= meet.hi && !OV_TRY(coprime_mod<residues>(f, g)) &&
          OV_TRY(shares_root(OV_TRY(integer_polynomial_gcd(f, g)), meet))) {
        return Comparison::Equal;
      }
    }
    if (bits > kMostPartingBits) return Comparison::Unparted;
    OV_TRY(narrow_root(f, r, bits));
    OV_TRY(narrow_root(g, s, bits));
  }
}

// Whether the root held in s (of f, on the positive half line) lies beyond the cluster c
// of the other half line's extreme roots, mirrored (above it for the largest, below it
// for the smallest): s narrowed until it parts from c, or to 2^-kMostPartingBits.
ScriptResultOf<bool> beyond_cluster(const Integers& f, IsolatedRoot& s, const IsolatedRoot& c, bool largest) {
  for (long bits = 32;; bits *= 2) {
    if (largest ? c.hi < s.lo : s.hi < c.lo) return true;
    if (largest ? s.hi < c.lo : c.hi < s.lo) return false;
    if (s.exact() || bits > kMostPartingBits) return false;
    OV_TRY(narrow_root(f, s, bits));
  }
}

// Whether a root of f (integer coefficients, no root 0) that is not a real one lies beyond
// every real root of modulus `bound` or more, far enough beyond for one circle to show it:
// inside the circle of half that radius, for the smallest, or outside the circle of twice
// it, for the largest, where the circle counts more roots than the Sturm sequences of f
// and of f(-x) count real ones. A complex pair then takes the extreme modulus, whatever
// real roots too close together to part lie at the bound. False where the count fails.
ScriptResultOf<bool> complex_beyond(const Integers& f, const SturmSequence& f_roots, const SturmSequence& g_roots,
                                    Rational bound, bool largest) {
  const auto n = static_cast<std::int64_t>(f.size()) - 1;
  if (largest) mpq_mul_2exp(bound.get_mpq_t(), bound.get_mpq_t(), 1);
  else mpq_div_2exp(bound.get_mpq_t(), bound.get_mpq_t(), 1);
  const auto inside = OV_TRY(roots_inside_circle(as_rationals(f), bound));
  if (!inside) return false;
  const std::optional<Rational> zero(Rational(0)), end(bound), infinity;
  const std::int64_t real = largest ? OV_TRY(f_roots.count(end, infinity)) + OV_TRY(g_roots.count(end, infinity))
                                    : OV_TRY(f_roots.count(zero, end)) + OV_TRY(g_roots.count(zero, end));
  const std::int64_t there = largest ? n - static_cast<std::int64_t>(*inside) : static_cast<std::int64_t>(*inside);
  return there > real;
}

// Step 2: the real root of Q of extreme modulus, held alone in an interval of Q's units,
// and a bound every other real root's modulus keeps to (at most `others` for the
// largest, above it for the smallest; nothing where none is known). Or the verdict
// where two real roots share the extreme modulus, or lie too close to tell which does.
struct Candidate {
  IsolatedRoot root;
  std::optional<Rational> others;
};
// Or the real root of extreme modulus among the distinct roots where it is a multiple
// root, which the verdict with multiplicity refuses at once; held against Q's square-free
// part, with the count of Q's distinct real roots, for the verdict among distinct roots.
struct RepeatedCandidate {
  Integers squarefree;
  IsolatedRoot root;
  std::int64_t real_roots = 0;
};
ScriptResultOf<std::variant<Candidate, ExtremeRealRoot, RepeatedCandidate>> real_candidate(const Integers& f,
                                                                                           std::optional<Rational> hint,
                                                                                           double seed, bool largest) {
  using Found = std::variant<Candidate, ExtremeRealRoot, RepeatedCandidate>;
  // The signs and the narrowing work on the square-free parts, whose roots are simple and
  // change their signs; a multiple candidate is found by the Sturm sequence's repeated part.
  const SturmSequence f_roots = OV_TRY(SturmSequence::of(as_rationals(f)));
  const SturmSequence g_roots = f_roots.reflected();
  Integers f1 = scale_to_integers(f_roots.squarefree_part()).nums;
  Integers g1 = f1;
  reflect_in_place(g1);
  // The candidate, of f1 (on the negative half line where `negative`), is a multiple root.
  auto repeated = [&](const IsolatedRoot& root, bool negative) -> ScriptResultOf<Found> {
    const std::int64_t real_roots = f1.size() == 2 ? 1 : OV_TRY(f_roots.count(std::nullopt, std::nullopt));
    return Found(RepeatedCandidate{std::move(f1), negative ? IsolatedRoot{-root.hi, -root.lo} : root, real_roots});
  };
  // One distinct root, f of degree 2 or more: that root, taken more than once.
  if (f1.size() == 2) {
    const Rational r = Rational(-f1[1]) / f1[0];
    return repeated(IsolatedRoot{r, r}, false);
  }
  // Real roots too close together to part decide nothing where a complex pair lies beyond
  // them: the verdict is then that none is single.
  auto too_close_unless_complex = [&](long bits, const Rational& bound) -> ScriptResultOf<ExtremeRealRoot> {
    if (OV_TRY(complex_beyond(f, f_roots, g_roots, bound, largest))) return no_single();
    return too_close(bits);
  };
  const Isolation positive = OV_TRY(extreme_positive_root(f1, f_roots, seed > 0 ? hint : std::nullopt, largest));
  const Isolation negative = OV_TRY(extreme_positive_root(g1, g_roots, seed < 0 ? hint : std::nullopt, largest));
  // Where one half line's extreme roots lie too close to tell apart, the other half
  // line's extreme root is the candidate only where it lies beyond all of them.
  if (positive.cluster || negative.cluster) {
    const bool cluster_positive = positive.cluster.has_value();
    const Isolation& clustered = cluster_positive ? positive : negative;
    const Isolation& other = cluster_positive ? negative : positive;
    const IsolatedRoot& c = *clustered.cluster;
    if (!other.root) {
      // With a cluster on each side the extreme roots lie in one of them: the fewer bits.
      Rational bound = largest ? c.hi : c.lo;
      if (other.cluster) bound = largest ? std::max(bound, other.cluster->hi) : std::min(bound, other.cluster->lo);
      return Found(OV_TRY(too_close_unless_complex(
          other.cluster ? std::min(clustered.too_close, other.too_close) : clustered.too_close, bound)));
    }
    IsolatedRoot s = *other.root;
    if (!OV_TRY(beyond_cluster(cluster_positive ? g1 : f1, s, c, largest))) {
      return Found(OV_TRY(too_close_unless_complex(clustered.too_close, largest ? std::max(c.hi, s.hi) : std::min(c.lo, s.lo))));
    }
    if (OV_TRY(multiple_root(cluster_positive ? g_roots : f_roots, s))) return repeated(s, cluster_positive);
    std::optional<Rational> others;
    if (other.others) others = largest ? std::max(c.hi, *other.others) : std::min(c.lo, *other.others);
    if (cluster_positive) s = IsolatedRoot{-s.hi, -s.lo};
    return Found(Candidate{s, others});
  }
  if (!positive.root && !negative.root) return Found(no_single());  // no real root but 0
  const bool both = positive.root && negative.root;
  IsolatedRoot r = positive.root.value_or(IsolatedRoot{}), s = negative.root.value_or(IsolatedRoot{});
  bool on_positive = positive.root.has_value();
  if (both) {
    const Comparison comparison = OV_TRY(compare_moduli(f1, r, g1, s));
    if (comparison == Comparison::Equal) return Found(no_single());  // m and -m
    if (comparison == Comparison::Unparted) {
      return Found(OV_TRY(too_close_unless_complex(kMostPartingBits, largest ? std::max(r.hi, s.hi) : std::min(r.lo, s.lo))));
    }
    on_positive = (comparison == Comparison::FirstLarger) == largest;
  }
  const Isolation& chosen = on_positive ? positive : negative;
  IsolatedRoot root = on_positive ? r : s;
  if (OV_TRY(multiple_root(on_positive ? f_roots : g_roots, root))) return repeated(root, !on_positive);
  // The others on the candidate's side lie beyond the bound its search found; the
  // extreme one of the other side, parted from it, within its own interval.
  // Where the candidate's own side gives no bound, none is known: the other side's
  // bounds only that side.
  std::optional<Rational> others = chosen.others;
  if (both && others) {
    const Rational other = on_positive ? (largest ? s.hi : s.lo) : (largest ? r.hi : r.lo);
    if (largest ? *others < other : other < *others) others = other;
  }
  if (!on_positive) root = IsolatedRoot{-root.hi, -root.lo};
  return Found(Candidate{root, others});
}

// Steps 3 and 4: the counts inside circles about 0 closing in on m, the modulus of the real
// root (q0's units): for the largest, an inner circle from halfway between m and the
// other real roots' bound towards m, so that every other real root stays inside it, and
// an outer one just past m (the other way about for the smallest). They end wherever
// the circles fall between m and the nearest other modulus; only a complex pair of
// modulus m itself keeps them from ending, which the products of pairs of roots decide
// once the first counts have not.
ScriptResultOf<ExtremeRealRoot> settled_by_circles(const RationalPolynomial& q, const Integers& P, const Integers& Q,
                                                   const Rational& scale, IsolatedRoot root, std::optional<Rational> others,
                                                   bool largest) {
  const std::size_t n = q.size() - 1;
  bool pairs_tested = false;
  long closeness = 0;  // of the last circles whose counts showed another root between them
  for (const long k : kClosingSteps) {
    OV_TRY(narrow_root(P, root, k + 40));
    const Rational near = sgn(root.lo) > 0 ? root.lo : Rational(-root.hi);
    const Rational far = sgn(root.lo) > 0 ? root.hi : Rational(-root.lo);
    // A step 2^-k of the way from the bound of the other real roots (0 or twice m where
    // there is none) to m.
    auto towards = [k](const Rational& from, const Rational& to) {
      Rational step = to - from;
      mpq_div_2exp(step.get_mpq_t(), step.get_mpq_t(), static_cast<mp_bitcnt_t>(k));
      return Rational(to - step);
    };
    const Rational inner = towards(largest ? others.value_or(Rational(0)) : Rational(0), near);
    const Rational outer = towards(largest ? Rational(2 * far) : others.value_or(Rational(2 * far)), far);
    const long inner_closeness = closeness_bits(inner, near), outer_closeness = closeness_bits(outer, far);
    // Alone: every other root inside the inner circle (outside the outer one, for the
    // smallest). Not alone: a root, complex, beyond the outer circle (inside the inner).
    const auto alone = largest ? OV_TRY(roots_inside_circle(q, inner, inner_closeness))
                               : OV_TRY(roots_inside_circle(q, outer, outer_closeness));
    if (alone && *alone == (largest ? n - 1 : 1)) return single(root, OV_TRY(nearest_double(P, root)));
    const auto beyond = largest ? OV_TRY(roots_inside_circle(q, outer, outer_closeness))
                                : OV_TRY(roots_inside_circle(q, inner, inner_closeness));
    if (beyond && *beyond != (largest ? n : 0)) return no_single();
    // Counted both times: another root's modulus lies between the circles, as m does.
    if (alone && beyond) closeness = std::max(closeness_bits(inner, outer), 1L);
    if (!pairs_tested) {
      pairs_tested = true;
      if (OV_TRY(square_is_product_of_two_roots(Q, scaled_root(root, scale)))) return no_single();
    }
  }
  return too_close(closeness);
}

// The verdict counted with multiplicity, and where it finds none single only because the
// real root of extreme modulus among the distinct roots is a multiple one, that root (in
// the units of Q, whose roots are L times p's).
struct Counted {
  ExtremeRealRoot verdict;
  std::optional<RepeatedCandidate> repeated;
  Rational L;
};

// Steps 2 to 4 for q without its zero roots (q0, degree at least 2).
ScriptResultOf<Counted> decided_exactly(const RationalPolynomial& q, const RationalPolynomial& q0, const Integers& P,
                                        double seed, bool largest) {
  const MonicForm form = monic_form(q0);
  std::optional<Rational> hint;
  if (std::isfinite(seed) && seed != 0.0) hint = abs(Rational(seed) * form.L);
  auto candidate = OV_TRY(real_candidate(form.Q, hint, seed, largest));
  if (const auto* verdict = std::get_if<ExtremeRealRoot>(&candidate)) return Counted{*verdict, std::nullopt, 1};
  if (auto* repeated = std::get_if<RepeatedCandidate>(&candidate)) {
    return Counted{no_single(), std::move(*repeated), form.L};
  }
  const Candidate& c = std::get<Candidate>(candidate);
  const Rational to_q0 = Rational(1) / form.L;
  std::optional<Rational> others;
  if (c.others) others = *c.others * to_q0;
  return Counted{OV_TRY(settled_by_circles(q, P, form.Q, form.L, scaled_root(c.root, to_q0), others, largest)),
                 std::nullopt, 1};
}

// Step 1: the root in the cell of the seed's double, refined by Newton's steps, where p
// changes sign across the cell and every other root lies inside the circle through its
// near end (outside the one through its far end, for the smallest).
ScriptResultOf<std::optional<ExtremeRealRoot>> seeded(const RationalPolynomial& q, const Integers& P, double seed,
                                                      bool largest) {
  using Found = std::optional<ExtremeRealRoot>;
  if (!std::isfinite(seed) || seed == 0.0) return Found();
  MpReal x(seed, kSeedBits), y(0.0, kSeedBits);
  OV_TRY(newton_steps(P, x.get(), y.get(), kMostNewtonSteps, kSeedBits - kNewtonSlack));
  if (!mpfr_number_p(x.get()) || x.is_zero()) return Found();
  const double d = mpfr_get_d(x.get(), MPFR_RNDN);
  if (!std::isfinite(d) || d == 0.0) return Found();
  const RoundingCell cell = rounding_cell(d);
  if (!OV_TRY(changes_sign(P, cell.lo, cell.hi))) return Found();
  const Rational near = d > 0 ? cell.lo : Rational(-cell.hi), far = d > 0 ? cell.hi : Rational(-cell.lo);
  const std::size_t n = q.size() - 1;
  const auto inside = OV_TRY(roots_inside_circle(q, largest ? near : far));
  if (!inside || *inside != (largest ? n - 1 : 1)) return Found();
  return Found(single(IsolatedRoot{cell.lo, cell.hi}, d));
}

// The verdict counted with multiplicity: a root taken twice is two roots of its modulus.
// Where every root is 0 (for the largest), or 0 is a multiple root (for the smallest), 0
// alone is extreme among the distinct roots.
ScriptResultOf<Counted> extreme_with_multiplicity(std::span<const Rational> p, double seed, bool largest) {
  auto verdict = [](ExtremeRealRoot v) { return Counted{v, std::nullopt, 1}; };
  const RationalPolynomial q = trimmed(p);
  if (q.size() < 2) return verdict(no_single());
  const std::size_t n = q.size() - 1;
  if (n == 1) {
    // A 1 x 1 matrix's eigenvalue is its own extreme, even 0.
    const Rational r = -q[1] / q[0];
    return verdict(single(IsolatedRoot{r, r}, ov::rational_to_float(r) + 0.0));
  }
  const Integers P = scale_to_integers(q).nums;
  if (const auto found = OV_TRY(seeded(q, P, seed, largest))) return verdict(*found);
  RationalPolynomial q0 = q;
  const std::size_t zeros = strip_zero_roots(q0);
  const ExtremeRealRoot zero_repeated{ExtremeVerdict::Repeated, IsolatedRoot{Rational(0), Rational(0)}, 0.0, 0};
  if (largest) {
    if (zeros == n) return verdict(zero_repeated);  // every root 0
    if (zeros == n - 1) {
      // One root apart from 0, every other 0.
      const Rational r = -q0[1] / q0[0];
      return verdict(single(IsolatedRoot{r, r}, ov::rational_to_float(r)));
    }
  } else if (zeros > 0) {
    if (zeros > 1) return verdict(zero_repeated);
    return verdict(single(IsolatedRoot{Rational(0), Rational(0)}, 0.0));
  }
  return decided_exactly(q, q0, P, seed, largest);
}

// The root of f (square-free, integer coefficients, leading one +-1) held in `root` where it
// is rational, and so an integer: the integer nearest to the seed (in p's units, f's roots
// being L times p's) where that is the root, else each integer of an interval that holds
// a few, else the one integer at most of the interval narrowed below a width of 1.
ScriptResultOf<std::optional<ExactInt>> integer_root(const Integers& f, IsolatedRoot& root, double seed,
                                                     const Rational& L) {
  using Found = std::optional<ExactInt>;
  constexpr int kFewIntegers = 4;
  if (root.exact()) return root.lo.get_den() == 1 ? Found(root.lo.get_num()) : Found();
  if (f.size() == 2) return Found(ExactInt(-f[1] / f[0]));
  auto root_at = [&](const ExactInt& m) -> ScriptResultOf<bool> {
    return root.lo < m && m <= root.hi && OV_TRY(integer_polynomial_sign(f, Rational(m))) == 0;
  };
  if (std::isfinite(seed)) {
    const Rational half_up = Rational(seed) * L + Rational(1, 2);
    ExactInt near;
    mpz_fdiv_q(near.get_mpz_t(), half_up.get_num_mpz_t(), half_up.get_den_mpz_t());
    if (OV_TRY(root_at(near))) return Found(near);
  }
  // The integers above lo, up to hi.
  auto integers_held = [&](int most) -> ScriptResultOf<std::optional<Found>> {
    ExactInt k;
    mpz_fdiv_q(k.get_mpz_t(), root.lo.get_num_mpz_t(), root.lo.get_den_mpz_t());
    for (int tried = 0; tried <= most; ++tried) {
      ++k;
      if (root.hi < k) return std::optional<Found>(Found());
      if (tried < most && OV_TRY(root_at(k))) return std::optional<Found>(Found(k));
    }
    return std::optional<Found>();  // more than `most` of them
  };
  if (const auto found = OV_TRY(integers_held(kFewIntegers))) return *found;
  const Rational far = std::max(abs(root.lo), abs(root.hi));
  OV_TRY(narrow_root(f, root, static_cast<long>(std::ceil(log2_magnitude(far))) + 2));
  if (root.exact()) return root.lo.get_den() == 1 ? Found(root.lo.get_num()) : Found();
  return OV_TRY(integers_held(1)).value_or(Found());
}

// Whether the roots of g (integer coefficients, degree e >= 1, g(0) != 0) all lie inside the
// circle of radius R (outside it, for the smallest), where bounds on the coefficients show
// it: all inside where |g_0| R^e exceeds the sum of |g_i| R^(e-i) over i >= 1, the leading
// term outweighing the rest on and beyond the circle; all outside where |g_e| exceeds the
// sum over i < e, the constant term outweighing the rest on and within it; and not all of
// them where the product of their moduli, |g_e / g_0|, lies beyond R^e (within it).
std::optional<bool> within_circle_by_bounds(const Integers& g, const ExactInt& R, bool largest) {
  const std::size_t e = g.size() - 1;
  std::vector<ExactInt> power(e + 1, ExactInt(1));
  for (std::size_t k = 1; k <= e; ++k) power[k] = power[k - 1] * R;
  const ExactInt leading = abs(g[0]) * power[e], constant = abs(g[e]);
  ExactInt rest = 0;
  for (std::size_t i = largest ? 1 : 0; i < (largest ? e + 1 : e); ++i) rest += abs(g[i]) * power[e - i];
  if (largest ? leading > rest : constant > rest) return true;
  if (largest ? constant > leading : constant < leading) return false;
  return std::nullopt;
}

// Whether the repeated candidate alone takes the extreme modulus among the distinct roots,
// where that is cheap to tell: where every distinct root is real it does, being the
// extreme real one; where it is an integer r of Q, whether the other roots, those of g =
// f / (x - r), lie inside the circle of radius |r| (outside it, for the smallest). No
// root of g may have the modulus |r| (then it and its conjugate, or it and another root,
// have the product r^2: g and x^e g(r^2 / x) share a root, which a prime shows they do
// not, else a gcd); the bounds on g's coefficients tell the rest, on g and on the
// polynomials of the squares of its roots (Graeffe's steps, which set apart moduli on the
// two sides of the circle), else a count inside the circle. Nothing otherwise, for the
// square-free part to be decided whole.
ScriptResultOf<std::optional<bool>> alone_among_distinct(const RepeatedCandidate& c, bool largest) {
  using Found = std::optional<bool>;
  const Integers& f = c.squarefree;
  if (c.real_roots == static_cast<std::int64_t>(f.size()) - 1) return Found(true);
  if (!c.root.exact() || c.root.lo.get_den() != 1) return Found();
  const ExactInt r = c.root.lo.get_num();
  Integers g = OV_TRY(exact_integer_quotient(f, Integers{ExactInt(1), ExactInt(-r)}));
  if (sgn(g[0]) < 0) {
    for (ExactInt& x : g) x = -x;
  }
  ExactInt radius = abs(r);
  if (const std::optional<bool> bounded = within_circle_by_bounds(g, radius, largest)) return bounded;
  const ExactInt square = r * r;
  Integers reversed(g.size());
  ExactInt power = 1;
  for (std::size_t j = 0; j < g.size(); ++j, power *= square) reversed[j] = g[g.size() - 1 - j] * power;
  // Every root of g on the circle (a rotation's, a permutation's roots of unity) makes the
  // two proportional. Otherwise a common factor a prime leaves is looked for exactly: by
  // Euclid's pseudo-remainders where the coefficients are a word or two, whose growth then
  // costs less than the images of a modular gcd.
  bool proportional = true, short_coefficients = true;
  for (std::size_t j = 0; j < g.size() && proportional; ++j) proportional = g[j] * reversed[0] == reversed[j] * g[0];
  for (const Integers* p : {&g, &reversed}) {
    for (const ExactInt& x : *p) short_coefficients = short_coefficients && mpz_sizeinbase(x.get_mpz_t(), 2) <= 64;
  }
  auto share_a_root = [&]() -> ScriptResultOf<bool> {
    if (OV_TRY(coprime_mod<word_residues>(g, reversed))) return false;
    const Integers common = short_coefficients ? OV_TRY(gcd_over<IntegerArithmetic>(g, reversed))
                                               : OV_TRY(integer_polynomial_gcd(g, reversed));
    return common.size() > 1;
  };
  if (proportional || OV_TRY(share_a_root())) return Found(false);
  Integers squares = g;
  for (int k = 0; k < kBoundSquarings; ++k) {
    squares = OV_TRY(squares_of_roots<IntegerArithmetic>(squares));
    radius *= radius;
    if (const std::optional<bool> bounded = within_circle_by_bounds(squares, radius, largest)) return bounded;
  }
  const auto inside = OV_TRY(roots_inside_circle(as_rationals(g), Rational(abs(r))));
  if (!inside) return Found();
  return Found(largest ? *inside == g.size() - 1 : *inside == 0);
}

// The verdict for a candidate alone among the distinct roots: its interval in p's units
// and its nearest double, from the square-free part moved to those units.
ScriptResultOf<ExtremeRealRoot> repeated_verdict(const RepeatedCandidate& c, const Rational& L) {
  if (c.root.exact()) {
    const Rational r = L == 1 ? c.root.lo : Rational(c.root.lo / L);
    return ExtremeRealRoot{ExtremeVerdict::Repeated, IsolatedRoot{r, r}, ov::rational_to_float(r) + 0.0, 0};
  }
  IsolatedRoot root = scaled_root(c.root, Rational(1) / L);
  std::vector<Rational> moved(c.squarefree.size());
  Rational power = 1;
  for (std::size_t i = moved.size(); i-- > 0; power *= L) moved[i] = c.squarefree[i] * power;
  const double nearest = OV_TRY(nearest_double(scale_to_integers(moved).nums, root));
  return ExtremeRealRoot{ExtremeVerdict::Repeated, root, nearest + 0.0, 0};
}

}  // namespace

ScriptResultOf<ExtremeRealRoot> extreme_real_root(std::span<const Rational> p, double seed, bool largest) {
  Counted counted = OV_TRY(extreme_with_multiplicity(p, seed, largest));
  // A tie may be one real root taken more than once, which then alone is extreme among
  // the distinct roots; only a repeated candidate can be (a simple one tied with another
  // root is tied among the distinct roots too).
  if (!counted.repeated) return counted.verdict;
  RepeatedCandidate& c = *counted.repeated;
  make_primitive(c.squarefree);
  if (const std::optional<ExactInt> r = OV_TRY(integer_root(c.squarefree, c.root, seed, counted.L))) {
    c.root.lo = *r;
    c.root.hi = *r;
  }
  if (const std::optional<bool> alone = OV_TRY(alone_among_distinct(c, largest))) {
    return *alone ? repeated_verdict(c, counted.L) : counted.verdict;
  }
  // The square-free part, which holds each root once, decided whole.
  const SturmSequence S = OV_TRY(SturmSequence::of(p));
  const Counted distinct = OV_TRY(extreme_with_multiplicity(S.squarefree_part(), seed, largest));
  if (distinct.verdict.verdict != ExtremeVerdict::Single) return counted.verdict;
  return ExtremeRealRoot{ExtremeVerdict::Repeated, distinct.verdict.root, distinct.verdict.nearest, 0};
}

}  // namespace la
