// Every root of a polynomial at once, from the Newton polygon or from seeds: roots of
// every size beside each other, complex pairs far smaller than a real root, multiple
// roots.
#include "la/simultaneous_roots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/math.hpp"

namespace la {
namespace {

using ov::Complex;
using ov::Rational;
using Poly = std::vector<Rational>;

// The product of (x - r) over real roots and (x^2 - 2 a x + a^2 + b^2) over pairs a +- b i.
Poly from_roots(const std::vector<Rational>& reals, const std::vector<std::pair<Rational, Rational>>& pairs) {
  Poly p{Rational(1)};
  auto times = [&p](const Poly& f) {
    Poly next(p.size() + f.size() - 1, Rational(0));
    for (std::size_t i = 0; i < p.size(); ++i) {
      for (std::size_t j = 0; j < f.size(); ++j) next[i + j] += p[i] * f[j];
    }
    p = std::move(next);
  };
  for (const Rational& r : reals) times({Rational(1), -r});
  for (const auto& [a, b] : pairs) times({Rational(1), -2 * a, a * a + b * b});
  return p;
}

Rational ten_to(int k) {
  const Rational power(ov::ExactInt("1" + std::string(static_cast<std::size_t>(std::abs(k)), '0')));
  return k >= 0 ? power : Rational(1) / power;
}

// Each expected root has a value of its own within 2^-40 of it relative to its size.
void expect_roots(const std::vector<MpComplex>& found, std::vector<Complex> expected, const char* what) {
  ASSERT_EQ(found.size(), expected.size()) << what;
  for (const MpComplex& w : found) {
    const Complex z{mpfr_get_d(w.re.get(), MPFR_RNDN), mpfr_get_d(w.im.get(), MPFR_RNDN)};
    std::size_t best = 0;
    double best_distance = INFINITY;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const double d = ov::complex_abs(z.re - expected[k].re, z.im - expected[k].im);
      if (d < best_distance) {
        best = k;
        best_distance = d;
      }
    }
    ASSERT_FALSE(expected.empty()) << what;
    EXPECT_LE(best_distance, 0x1p-40 * ov::complex_abs(expected[best])) << what << ": " << z.re << " + " << z.im << "i";
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(best));
  }
}

TEST(SimultaneousRoots, EveryRootFromThePolynomialAlone) {
  struct Case {
    const char* what;
    Poly p;
    std::vector<Complex> expected;
  } cases[] = {
      {"small whole numbers", from_roots({Rational(1), Rational(2), Rational(3)}, {}), {{1, 0}, {2, 0}, {3, 0}}},
      {"a pair and a real root", from_roots({Rational(1, 2)}, {{Rational(0), Rational(1)}}), {{0.5, 0}, {0, 1}, {0, -1}}},
      // The spectrum of a matrix far from normal: 3.32e11 beside -2.625e-10 +- 1.06e-8 i.
      {"a pair 1e19 times smaller than the real root",
       Poly{Rational(1), Rational(-332000000000), Rational(-1743, 10), Rational(-3735, 100000000)},
       {{3.32e11, 0}, {-2.625e-10, 1.0603352948478136e-8}, {-2.625e-10, -1.0603352948478136e-8}}},
      {"roots from 1e-200 to 1e200", from_roots({ten_to(-200), ten_to(200)}, {{ten_to(-100), ten_to(-100)}}),
       {{1e-200, 0}, {1e200, 0}, {1e-100, 1e-100}, {1e-100, -1e-100}}},
      {"roots at 0", from_roots({Rational(0), Rational(0), Rational(7)}, {}), {{0, 0}, {0, 0}, {7, 0}}},
      {"a double pair", from_roots({}, {{Rational(1), Rational(2)}, {Rational(1), Rational(2)}}),
       {{1, 2}, {1, 2}, {1, -2}, {1, -2}}},
      {"degree 1", Poly{Rational(2), Rational(-3)}, {{1.5, 0}}},
  };
  for (const Case& c : cases) {
    const auto roots = simultaneous_roots(c.p, {}, 256);
    ASSERT_TRUE(roots.ok()) << c.what;
    ASSERT_TRUE(roots.value().has_value()) << c.what;
    expect_roots(*roots.value(), c.expected, c.what);
  }
}

TEST(SimultaneousRoots, SeedsThatMissThePairStillFindIt) {
  // Seeds as a method working beside the norm gives them: the pair shown as two zeros.
  const Poly p{Rational(1), Rational(-332000000000), Rational(-1743, 10), Rational(-3735, 100000000)};
  const std::vector<Complex> zeros{{0, 0}, {0, 0}, {3.32e11, 0}};
  const std::vector<Complex> close{{-2.6e-10, 1.06e-8}, {-2.6e-10, -1.06e-8}, {3.3e11, 1.0}};
  for (const auto& seeds : {zeros, close}) {
    const auto roots = simultaneous_roots(p, seeds, 128);
    ASSERT_TRUE(roots.ok());
    ASSERT_TRUE(roots.value().has_value());
    expect_roots(*roots.value(), {{3.32e11, 0}, {-2.625e-10, 1.0603352948478136e-8}, {-2.625e-10, -1.0603352948478136e-8}},
                 "seeded");
  }
}

}  // namespace
}  // namespace la
