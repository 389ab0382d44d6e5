// Aberth's simultaneous Newton steps in MPFR. Each approximation z_i moves by
//   w_i = N_i / (1 - N_i sum_{j != i} 1 / (z_i - z_j)),  N_i = p(z_i) / p'(z_i),
// the Newton step on p(x) / prod_{j != i} (x - z_j), taken in place one root after the
// other so that a step sees the others' newest positions. The complex arithmetic is
// written out on MPFR numbers of one precision, held in a workspace made once per call,
// so that no step allocates.
#include "la/simultaneous_roots.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "kernels/exact_support.hpp"
#include "la/wide_double.hpp"
#include "ov/math.hpp"

namespace la {

using ov::Complex;
using ov::ScriptResultOf;

namespace {

// A step count that ends steps that cannot settle: Aberth's steps converge cubically to
// a simple root, but only linearly, by a factor of about (m - 1) / m a step, to a root of
// multiplicity m, which they reach to 1 / m of the precision.
int most_steps(mpfr_prec_t bits) { return 60 + static_cast<int>(bits); }

// Settled: the step moved the root by no more than 2^-(bits - kSettledSlack) of itself.
constexpr mpfr_prec_t kSettledSlack = 16;

struct Point {
  mpfr_t re, im;
};
struct MpBound {
  mpfr_t x;
};

// The numbers of one call, all at one precision.
class Workspace {
 public:
  Workspace(std::size_t degree, mpfr_prec_t bits) : bits_(bits), coefficients(degree + 1), roots(degree) {
    for (Point* z : all()) {
      mpfr_init2(z->re, bits);
      mpfr_init2(z->im, bits);
    }
    magnitudes.resize(degree + 1);
    for (MpBound& m : magnitudes) mpfr_init2(m.x, kBoundBits);
    mpfr_inits2(bits, t, u, size, static_cast<mpfr_ptr>(nullptr));
    mpfr_inits2(kBoundBits, bound, radius, static_cast<mpfr_ptr>(nullptr));
  }
  ~Workspace() {
    for (Point* z : all()) {
      mpfr_clear(z->re);
      mpfr_clear(z->im);
    }
    for (MpBound& m : magnitudes) mpfr_clear(m.x);
    mpfr_clears(t, u, size, bound, radius, static_cast<mpfr_ptr>(nullptr));
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  mpfr_prec_t bits() const { return bits_; }

  // The bound on rounding in p(z) is only compared, never shown: a few bits serve.
  static constexpr mpfr_prec_t kBoundBits = 32;

 private:
  std::vector<Point*> all() {
    std::vector<Point*> list;
    for (Point& c : coefficients) list.push_back(&c);
    for (Point& z : roots) list.push_back(&z);
    for (Point* z : {&value, &slope, &sum, &step, &a, &b}) list.push_back(z);
    return list;
  }
  mpfr_prec_t bits_;

 public:
  std::vector<Point> coefficients;  // real: only re is used
  std::vector<Point> roots;
  std::vector<MpBound> magnitudes;  // |c_k|, for the rounding bound
  Point value, slope, sum, step, a, b;
  mpfr_t t, u, size, bound, radius;
};

// x = x * y, complex; t and u are scratch.
void multiply(Point& x, const Point& y, mpfr_t t, mpfr_t u) {
  mpfr_mul(t, x.re, y.re, MPFR_RNDN);
  mpfr_mul(u, x.im, y.im, MPFR_RNDN);
  mpfr_sub(t, t, u, MPFR_RNDN);
  mpfr_mul(u, x.re, y.im, MPFR_RNDN);
  mpfr_fma(x.im, x.im, y.re, u, MPFR_RNDN);
  mpfr_set(x.re, t, MPFR_RNDN);
}

// x = x / y, complex; false when y is 0. t and u are scratch; `size` too.
bool divide(Point& x, const Point& y, mpfr_t t, mpfr_t u, mpfr_t size) {
  mpfr_sqr(size, y.re, MPFR_RNDN);
  mpfr_fma(size, y.im, y.im, size, MPFR_RNDN);
  if (mpfr_zero_p(size)) return false;
  // x conj(y) / |y|^2
  mpfr_mul(t, x.re, y.re, MPFR_RNDN);
  mpfr_fma(t, x.im, y.im, t, MPFR_RNDN);
  mpfr_mul(u, x.im, y.re, MPFR_RNDN);
  mpfr_mul(x.im, x.re, y.im, MPFR_RNDN);
  mpfr_sub(x.im, u, x.im, MPFR_RNDN);
  mpfr_div(x.re, t, size, MPFR_RNDN);
  mpfr_div(x.im, x.im, size, MPFR_RNDN);
  return true;
}

// Starts on the circles of the Newton polygon: for each edge of the upper convex hull of
// the points (k, log2 |a_k|), a_k the coefficient of x^k, from k = i to k = j, j - i
// starts on the circle of radius (|a_i| / |a_j|)^(1 / (j - i)), spread evenly and turned
// off the real axis (a start on it would stay real, for p is real).
void polygon_starts(std::span<const ov::Rational> q, Workspace& w) {
  const std::size_t n = q.size() - 1;
  std::vector<double> height(n + 1, -std::numeric_limits<double>::infinity());
  for (std::size_t k = 0; k <= n; ++k) {
    const ov::Rational& a = q[n - k];
    if (sgn(a) != 0) height[k] = log2_magnitude(a);
  }
  std::vector<std::size_t> hull;
  for (std::size_t k = 0; k <= n; ++k) {
    if (!std::isfinite(height[k])) continue;
    // Drop the last vertex while it lies on or below the line from the one before to k.
    while (hull.size() >= 2) {
      const std::size_t i = hull[hull.size() - 2], j = hull.back();
      const double cross = (static_cast<double>(j) - static_cast<double>(i)) * (height[k] - height[i]) -
                           (height[j] - height[i]) * (static_cast<double>(k) - static_cast<double>(i));
      if (cross < 0.0) break;
      hull.pop_back();
    }
    hull.push_back(k);
  }
  std::size_t placed = 0;
  for (std::size_t e = 0; e + 1 < hull.size(); ++e) {
    const std::size_t i = hull[e], j = hull[e + 1];
    const auto count = static_cast<double>(j - i);
    mpfr_set_d(w.t, (height[i] - height[j]) / count, MPFR_RNDN);
    mpfr_exp2(w.u, w.t, MPFR_RNDN);
    for (std::size_t s = 0; s < j - i; ++s, ++placed) {
      const double angle = 2.0 * std::numbers::pi * (static_cast<double>(s) / count +
                                                      static_cast<double>(e) / static_cast<double>(n)) + 0.4;
      mpfr_mul_d(w.roots[placed].re, w.u, std::cos(angle), MPFR_RNDN);
      mpfr_mul_d(w.roots[placed].im, w.u, std::sin(angle), MPFR_RNDN);
    }
  }
}

// The seeds as starts, where they are usable: one per root, finite, nonzero, distinct.
bool seeded_starts(std::span<const Complex> seeds, Workspace& w) {
  if (seeds.size() != w.roots.size()) return false;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const Complex z = seeds[i];
    if (!std::isfinite(z.re) || !std::isfinite(z.im) || (z.re == 0.0 && z.im == 0.0)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (seeds[j].re == z.re && seeds[j].im == z.im) return false;
    }
  }
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    mpfr_set_d(w.roots[i].re, seeds[i].re, MPFR_RNDN);
    mpfr_set_d(w.roots[i].im, seeds[i].im, MPFR_RNDN);
  }
  return true;
}

// value = p(z), slope = p'(z) by Horner's rule; bound = the most rounding at this
// precision can leave in value, 4 n 2^-bits sum |c_k| |z|^k.
void evaluate(Workspace& w, const Point& z) {
  const std::size_t n = w.coefficients.size() - 1;
  mpfr_set(w.value.re, w.coefficients[0].re, MPFR_RNDN);
  mpfr_set_zero(w.value.im, 1);
  mpfr_set_zero(w.slope.re, 1);
  mpfr_set_zero(w.slope.im, 1);
  mpfr_hypot(w.radius, z.re, z.im, MPFR_RNDU);
  mpfr_set(w.bound, w.magnitudes[0].x, MPFR_RNDU);
  for (std::size_t k = 1; k <= n; ++k) {
    multiply(w.slope, z, w.t, w.u);
    mpfr_add(w.slope.re, w.slope.re, w.value.re, MPFR_RNDN);
    mpfr_add(w.slope.im, w.slope.im, w.value.im, MPFR_RNDN);
    multiply(w.value, z, w.t, w.u);
    mpfr_add(w.value.re, w.value.re, w.coefficients[k].re, MPFR_RNDN);
    mpfr_fma(w.bound, w.bound, w.radius, w.magnitudes[k].x, MPFR_RNDU);
  }
  mpfr_mul_ui(w.bound, w.bound, 4 * n, MPFR_RNDU);
  mpfr_div_2ui(w.bound, w.bound, static_cast<unsigned long>(w.bits()), MPFR_RNDU);
}

// One Aberth step on root i; whether it has settled.
bool aberth_step(Workspace& w, std::size_t i) {
  Point& z = w.roots[i];
  evaluate(w, z);
  mpfr_hypot(w.size, w.value.re, w.value.im, MPFR_RNDN);
  // p(z) is within rounding of 0: no step can tell a better z at this precision.
  if (mpfr_lessequal_p(w.size, w.bound)) return true;
  // N = p / p'
  mpfr_set(w.step.re, w.value.re, MPFR_RNDN);
  mpfr_set(w.step.im, w.value.im, MPFR_RNDN);
  if (!divide(w.step, w.slope, w.t, w.u, w.size)) {
    // p'(z) = 0 away from a root: a nudge off the critical point.
    mpfr_mul_d(z.re, z.re, 1.0 + 0x1p-10, MPFR_RNDN);
    mpfr_mul_d(z.im, z.im, 1.0 - 0x1p-10, MPFR_RNDN);
    return false;
  }
  // sum = sum_{j != i} 1 / (z - z_j)
  mpfr_set_zero(w.sum.re, 1);
  mpfr_set_zero(w.sum.im, 1);
  for (std::size_t j = 0; j < w.roots.size(); ++j) {
    if (j == i) continue;
    mpfr_set_ui(w.a.re, 1, MPFR_RNDN);
    mpfr_set_zero(w.a.im, 1);
    mpfr_sub(w.b.re, z.re, w.roots[j].re, MPFR_RNDN);
    mpfr_sub(w.b.im, z.im, w.roots[j].im, MPFR_RNDN);
    if (!divide(w.a, w.b, w.t, w.u, w.size)) continue;  // met another: the next step parts them
    mpfr_add(w.sum.re, w.sum.re, w.a.re, MPFR_RNDN);
    mpfr_add(w.sum.im, w.sum.im, w.a.im, MPFR_RNDN);
  }
  // step = N / (1 - N sum)
  mpfr_set(w.a.re, w.step.re, MPFR_RNDN);
  mpfr_set(w.a.im, w.step.im, MPFR_RNDN);
  multiply(w.a, w.sum, w.t, w.u);
  mpfr_ui_sub(w.a.re, 1, w.a.re, MPFR_RNDN);
  mpfr_neg(w.a.im, w.a.im, MPFR_RNDN);
  if (!divide(w.step, w.a, w.t, w.u, w.size)) return false;
  mpfr_sub(z.re, z.re, w.step.re, MPFR_RNDN);
  mpfr_sub(z.im, z.im, w.step.im, MPFR_RNDN);
  // Settled once |step| <= 2^-(bits - slack) |z|.
  mpfr_hypot(w.size, w.step.re, w.step.im, MPFR_RNDU);
  mpfr_hypot(w.t, z.re, z.im, MPFR_RNDD);
  mpfr_div_2ui(w.t, w.t, static_cast<unsigned long>(w.bits() - kSettledSlack), MPFR_RNDD);
  return mpfr_lessequal_p(w.size, w.t) != 0;
}

}  // namespace

ScriptResultOf<std::optional<std::vector<MpComplex>>> simultaneous_roots(std::span<const ov::Rational> p,
                                                                        std::span<const Complex> seeds, mpfr_prec_t bits) {
  using Found = std::optional<std::vector<MpComplex>>;
  std::size_t first = 0;
  while (first < p.size() && sgn(p[first]) == 0) ++first;
  std::size_t last = p.size();
  while (last > first + 1 && sgn(p[last - 1]) == 0) --last;
  std::vector<MpComplex> found(p.size() - last, MpComplex{MpReal(bits), MpReal(bits)});
  if (last - first < 2) return Found(std::move(found));
  const std::span<const ov::Rational> q = p.subspan(first, last - first);
  const std::size_t n = q.size() - 1;

  Workspace w(n, bits);
  for (std::size_t k = 0; k <= n; ++k) {
    mpfr_set_q(w.coefficients[k].re, q[k].get_mpq_t(), MPFR_RNDN);
    mpfr_set_zero(w.coefficients[k].im, 1);
    mpfr_abs(w.magnitudes[k].x, w.coefficients[k].re, MPFR_RNDU);
  }
  // Seeds for every root of p: those of the roots at 0 are the smallest, and go.
  std::vector<Complex> nonzero_seeds(seeds.begin(), seeds.end());
  if (nonzero_seeds.size() == n + found.size()) {
    std::sort(nonzero_seeds.begin(), nonzero_seeds.end(), [](const Complex& a, const Complex& b) {
      return ov::complex_abs(a) < ov::complex_abs(b);
    });
    nonzero_seeds.erase(nonzero_seeds.begin(), nonzero_seeds.begin() + static_cast<std::ptrdiff_t>(found.size()));
  }
  if (!seeded_starts(nonzero_seeds, w)) polygon_starts(q, w);

  const std::size_t per_step = 2 * (n + 1) * (1 + static_cast<std::size_t>(bits / 64));
  std::vector<bool> settled(n, false);
  bool all = false;
  for (int step = 0; step < most_steps(bits) && !all; ++step) {
    all = true;
    for (std::size_t i = 0; i < n; ++i) {
      if (settled[i]) continue;
      OV_TRY(charge_steps(per_step));
      settled[i] = aberth_step(w, i);
      all = all && settled[i];
    }
  }
  if (!all) return Found();
  for (const Point& z : w.roots) {
    MpComplex root{MpReal(bits), MpReal(bits)};
    mpfr_set(root.re.get(), z.re, MPFR_RNDN);
    mpfr_set(root.im.get(), z.im, MPFR_RNDN);
    found.push_back(std::move(root));
  }
  return Found(std::move(found));
}

}  // namespace la
