// The proofs of the eigenvalues shown, on the exact characteristic polynomial.
#include "procedures/eigenvalues/proved_spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernels/exact_support.hpp"
#include "la/extreme_real_root.hpp"
#include "la/exact_eigenvector.hpp"
#include "la/circle_root_count.hpp"
#include "la/exact_roots.hpp"
#include "la/kept_on_thread.hpp"
#include "la/nearest_roots.hpp"
#include "la/result_builder.hpp"
#include "la/wide_double.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"

namespace la {

using ov::Complex;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

using Proved = std::optional<ProvedSpectrum>;

// Orders by real part, then imaginary part. It gives two lists of the same values one sequence, so
// they can be compared pairwise; 0.0 and -0.0 count as equal here.
bool by_parts(const Complex& a, const Complex& b) { return a.re < b.re || (a.re == b.re && a.im < b.im); }

}  // namespace

// The lookup goes by p alone: a second call with the same p and other seeds gets the list kept
// from the first. That holds because seeds only save work and do not choose the roots. An empty
// result is kept too, so a failed proof is not tried again for the same p.
ScriptResultOf<Proved> proved_eigenvalues(const std::vector<Rational>& p, std::span<const SpectrumValue> seeds) {
  thread_local KeptOnThread<std::vector<Rational>, Proved> kept;
  if (const Proved* found = kept.find(p)) return *found;
  std::vector<Complex> starts;
  starts.reserve(seeds.size());
  // A seed not flagged complex starts on the real axis, whatever its im holds.
  for (const SpectrumValue& v : seeds) starts.push_back({v.re, v.complex ? v.im : 0.0});
  const auto roots = OV_TRY(nearest_double_roots(p, starts));
  Proved proved;
  if (roots) {
    std::vector<SpectrumValue> values;
    values.reserve(roots->size());
    ProvedSpectrum spectrum;
    for (const RoundedRoot& r : *roots) {
      // The flag follows the rounded part, so a root whose tiny imaginary part rounds to 0 is
      // listed as real; rounded_to_zero is what still tells of it.
      values.push_back({r.value.re, r.value.im, r.value.im != 0.0});
      if (!(r.modulus <= spectrum.spectral_radius)) spectrum.spectral_radius = r.modulus;
      spectrum.nearest = spectrum.nearest && r.nearest;
      spectrum.rounded_to_zero = spectrum.rounded_to_zero || r.rounded_to_zero;
      // Taken over all the roots, not just the one that set the radius: a root whose modulus is
      // placed less closely might be the true largest.
      spectrum.radius_nearest = spectrum.radius_nearest && r.modulus_nearest;
    }
    // The radius is 0 exactly where every eigenvalue is: p = x^n.
    spectrum.radius_rounded_to_zero = spectrum.spectral_radius == 0.0 &&
                                      std::any_of(p.begin() + 1, p.end(), [](const Rational& c) { return sgn(c) != 0; });
    spectrum.values = proved_eigenvalue_order(std::move(values));
    proved = std::move(spectrum);
  }
  return kept.keep(p, std::move(proved));
}

ScriptResultOf<std::string_view> unproved_spectrum_cause(const std::vector<Rational>& p) {
  // A modulus at or past 2^1024 - 2^970, where rounding turns to overflow, has an
  // infinity for its nearest double: fewer roots than the degree inside that circle.
  // The characteristic polynomial is monic: its degree is the number of its roots.
  const Rational overflow = times_power_of_two(Rational(1), 1024) - times_power_of_two(Rational(1), 970);
  const auto inside = OV_TRY(roots_inside_circle(p, overflow));
  // p holds degree + 1 coefficients. For a cubic, p.size() is 4: two roots inside give 3 < 4, so
  // one lies outside and the result is too large, while three give 4 < 4, which is false. An
  // undecided count falls through to the other cause.
  if (inside && *inside + 1 < p.size()) return kResultTooLarge;
  return std::string_view(kSpectrumUnresolved);
}

ScriptResultOf<bool> eigenvalues_proved(const std::vector<Rational>& p, std::span<const Complex> values) {
  std::vector<SpectrumValue> seeds;
  seeds.reserve(values.size());
  for (const Complex& z : values) seeds.push_back({z.re, z.im, z.im != 0.0});
  // The equal sizes are needed by std::equal below, which reads as many entries of exact as shown
  // has.
  if (const auto proved = OV_TRY(proved_eigenvalues(p, seeds)); proved && proved->values.size() == values.size()) {
    std::vector<Complex> shown(values.begin(), values.end()), exact;
    for (const SpectrumValue& v : proved->values) exact.push_back({v.re, v.im});
    std::sort(shown.begin(), shown.end(), by_parts);
    std::sort(exact.begin(), exact.end(), by_parts);
    if (std::equal(shown.begin(), shown.end(), exact.begin(),
                   [](const Complex& a, const Complex& b) { return a.re == b.re && a.im == b.im; })) {
      return true;
    }
  }
  // Reached when no list was proved or when a value differs from it, even in the last digit. At 40
  // bits a value near 2 may be off by about 1.8e-12.
  return roots_confirmed(p, values, kOwnScaleBits);
}

// One p has two answers, so largest is part of the key; the seed is not. An error returns before
// keep and is not stored.
ScriptResultOf<ExtremeRealRoot> proved_extreme_eigenvalue(const std::vector<Rational>& p, double seed, bool largest) {
  thread_local KeptOnThread<std::pair<std::vector<Rational>, bool>, ExtremeRealRoot> kept;
  std::pair<std::vector<Rational>, bool> key{p, largest};
  if (const auto* found = kept.find(key)) return *found;
  return kept.keep(std::move(key), OV_TRY(extreme_real_root(p, seed, largest)));
}

ScriptResultOf<std::vector<std::optional<IsolatedRoot>>> eigenvalues_in_cells(std::span<const Rational> p,
                                                                             std::span<const double> ds) {
  // Kept for the last polynomial and list on the thread: a body and its check ask for the
  // cells of the same eigenvalues.
  using Key = std::pair<std::vector<Rational>, std::vector<double>>;
  thread_local KeptOnThread<Key, std::vector<std::optional<IsolatedRoot>>> kept;
  // The key owns copies, since the spans' storage may be gone by the next call.
  Key key{std::vector<Rational>(p.begin(), p.end()), std::vector<double>(ds.begin(), ds.end())};
  if (const auto* found = kept.find(key)) return *found;
  const std::vector<ov::ExactInt> integers = scale_to_integers(p).nums;
  std::vector<std::optional<IsolatedRoot>> cells;
  cells.reserve(ds.size());
  // Entry i belongs to ds[i], and an empty entry holds the place of a value not isolated, so
  // callers can index both lists alike.
  for (const double d : ds) cells.push_back(OV_TRY(root_in_cell(integers, d)));
  return kept.keep(std::move(key), std::move(cells));
}

ScriptResultOf<std::optional<std::vector<double>>> signed_exact_eigenvector(const ScaledMatrix& E,
                                                                           std::span<const Rational> p,
                                                                           const IsolatedRoot& lambda,
                                                                           std::span<const double> start) {
  // Charged before the exact work, so a refused charge stops it from starting: 400 steps for 10
  // rows.
  OV_TRY(charge_steps(4 * E.rows * E.rows));
  std::optional<std::vector<double>> v = OV_TRY(exact_eigenvector(E, p, lambda, start));
  // The sign is settled after the solve, whatever the sign of start: (-0.8, 0.6) comes out as
  // (0.8, -0.6).
  if (v) apply_sign_convention(*v, kSignTolerance);
  return v;
}

}  // namespace la
