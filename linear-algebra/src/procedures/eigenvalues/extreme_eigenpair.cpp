// The extreme eigenpair iteration. It never reports an eigenvalue that the spectrum
// contradicts: the spectrum decides first whether one real eigenvalue is strictly
// extreme, and every candidate is accepted only near that value with a small residual.
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/extreme_eigenpair.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "la/lu_solves.hpp"
#include "ov/math.hpp"

namespace la {

using ov::ScriptError;
using ov::ScriptResultOf;

namespace {

constexpr int kStepCap = 20000;
constexpr double kConvergence = 1e-10;
constexpr int kPolishSteps = 4;
constexpr double kEigenvalueTolerance = 1e-08;
constexpr double kResidualTolerance = 1e-12;

enum class Iterate { Unit, Zero, Overflowed };

// v / |v|_2 under the sign convention, in place, unless v has no length to divide by
// (it collapsed to zero) or its length left the double range.
Iterate normalize_iterate(std::vector<double>& v) {
  const double nu = euclidean_length(v);
  if (nu == 0.0) return Iterate::Zero;
  if (!std::isfinite(nu)) return Iterate::Overflowed;
  for (double& x : v) x /= nu;
  apply_sign_convention(v, kSignTolerance);
  return Iterate::Unit;
}

// Four steps of inverse iteration with the shift sigma, then the Rayleigh quotient of
// the unshifted matrix. A solve that collapses or overflows ends the polish early.
ov::ScriptStatus polish_by_shifted_inverse_iteration(const DoubleMatrix& A, double sigma, std::vector<double>& x,
                                                     double& lambda) {
  DoubleMatrix M = A;
  OV_TRY(charge_steps(A.rows * A.rows));
  for (std::size_t i = 0; i < A.rows; ++i) M(i, i) = A(i, i) - sigma;
  const LuSolver solve = OV_TRY(LuSolver::factor(M));
  std::vector<double> y;
  for (int k = 0; k < kPolishSteps; ++k) {
    OV_TRY(solve.solve(x, y));
    if (normalize_iterate(y) != Iterate::Unit) break;
    x = y;
  }
  OV_TRY(charge_steps(2 * A.rows * A.rows));
  float_matvec(A, x, y);
  lambda = rounded_dot(x, y);
  return ov::Ok{};
}

// The value the iteration is held against: the spectrum's extreme value where it is
// singled out beside |A|, or the value proved at its own size, in A's units, which then
// also serves as the polishing shift (a shift from the Rayleigh quotient is off by a
// rounding error of |A|, which swamps a small eigenvalue).
struct Target {
  double value = 0.0;
  bool at_own_scale = false;
};
std::optional<Target> target_of(std::span<const SpectrumValue> spectrum, ExtremeMode mode, double s,
                                const KnownSpectrum* known) {
  if (singled_out_beside_norm(spectrum, mode, s)) return Target{spectrum[extreme_value(spectrum, mode).index].re, false};
  if (!known || !known->proved) return std::nullopt;
  return Target{*known->proved, true};
}

// The three start vectors: increasing positive entries, alternating growing ones, e_1.
std::vector<std::vector<double>> start_vectors(std::size_t n) {
  std::vector<std::vector<double>> starts(3, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    starts[0][i] = 1.0 + static_cast<double>(i) / (2.0 * static_cast<double>(n));
    starts[1][i] = (i % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(i + 1);
  }
  starts[2][0] = 1.0;
  return starts;
}

// Steps from the unit x until two iterates lie within kConvergence, the step cap, or an
// iterate without a direction: one of length zero (the start lies where the step
// annihilates it) or one that left the double range.
ScriptResultOf<Iterate> iterate(IterationStep step, std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<double> y, diff(n);
  for (int k = 0; k < kStepCap; ++k) {
    OV_TRY(step(x, y));
    const Iterate state = normalize_iterate(y);
    if (state != Iterate::Unit) return state;
    OV_TRY(charge_steps(4 * n + 1));
    for (std::size_t i = 0; i < n; ++i) diff[i] = x[i] - y[i];
    const double d = euclidean_length(diff);
    x.swap(y);
    if (d < kConvergence) break;
  }
  return Iterate::Unit;
}

}  // namespace

double magnitude(const SpectrumValue& v) { return ov::complex_abs(v.re, v.im); }

ExtremeValue extreme_value(std::span<const SpectrumValue> values, ExtremeMode mode) {
  auto beyond = [mode](double m, double than) { return mode == ExtremeMode::Largest ? than < m : m < than; };
  ExtremeValue e{0, magnitude(values[0]), 0.0};
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double m = magnitude(values[i]);
    if (beyond(m, e.magnitude)) e = {i, m, 0.0};
  }
  bool first = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i == e.index) continue;
    const double m = magnitude(values[i]);
    if (first || beyond(m, e.runner_up)) e.runner_up = m;
    first = false;
  }
  return e;
}

bool singled_out_beside_norm(std::span<const SpectrumValue> spectrum, ExtremeMode mode, double s) {
  if (spectrum.size() < 2) return false;
  const ExtremeValue e = extreme_value(spectrum, mode);
  return !spectrum[e.index].complex && kGapTolerance * s < std::fabs(e.magnitude - e.runner_up);
}

std::string no_single_extreme_message(ExtremeMode mode) {
  const char* extreme = mode == ExtremeMode::Largest ? "largest" : "smallest";
  return std::string("there is no single real eigenvalue of ") + extreme + " magnitude, so the iteration does not converge";
}

ScriptResultOf<ExtremeEigenpair> extreme_eigenpair_iteration(const DoubleMatrix& A, IterationStep step,
                                                            ExtremeMode mode, const KnownSpectrum* known) {
  const std::size_t n = A.rows;
  // A 1 x 1 matrix is its own eigenvalue: there is no runner-up to compare with and
  // nothing to iterate.
  if (n == 1) return ExtremeEigenpair{A(0, 0), {1.0}, 0};
  std::vector<SpectrumValue> computed_here;
  if (!known) computed_here = OV_TRY(qr_spectrum(A));
  const std::vector<SpectrumValue>& spectrum = known ? known->computed : computed_here;
  if (spectrum.size() < 2) return ScriptError::value(no_single_extreme_message(mode));
  // Every tolerance is relative to |A|_F, with no floor: a tiny matrix is judged as the
  // same matrix of ordinary size would be.
  const double s = frobenius_norm(A);
  OV_TRY(charge_steps(4));
  const std::optional<Target> target = target_of(spectrum, mode, s, known);
  if (!target) return ScriptError::value(no_single_extreme_message(mode));
  const double lambda_star = target->value;

  const std::vector<std::vector<double>> starts = start_vectors(n);
  OV_TRY(charge_steps(8 * n));
  std::vector<double> x, y, r;
  // Near the extreme eigenvalue with a small residual: the candidate is accepted.
  auto accepted = [&](double lambda) -> ScriptResultOf<bool> {
    OV_TRY(charge_steps(n * n + 3 * n + 4));
    if (!(std::fabs(lambda - lambda_star) <= kEigenvalueTolerance * s)) return false;
    float_matvec(A, x, y);
    r.resize(n);
    for (std::size_t i = 0; i < n; ++i) r[i] = y[i] - lambda * x[i];
    return euclidean_length(r) <= kResidualTolerance * s;
  };
  bool every_start_collapsed = true;
  // The last iterates of the starts the test rejected, before their polish.
  std::vector<std::pair<std::size_t, std::vector<double>>> unsettled;
  for (std::size_t start = 0; start < starts.size(); ++start) {
    x = starts[start];
    normalize_iterate(x);
    const Iterate state = OV_TRY(iterate(step, x));
    if (state == Iterate::Zero) continue;
    every_start_collapsed = false;
    if (state == Iterate::Overflowed) continue;
    OV_TRY(charge_steps(2 * n * n + 2 * n));
    float_matvec(A, x, y);
    double lambda = rounded_dot(x, y) / rounded_dot(x, x);
    if (!target->at_own_scale) unsettled.emplace_back(start, x);
    OV_TRY(polish_by_shifted_inverse_iteration(A, target->at_own_scale ? lambda_star : lambda, x, lambda));
    if (!OV_TRY(accepted(lambda))) continue;
    return ExtremeEigenpair{target->at_own_scale ? lambda_star : lambda, x, static_cast<int>(start) + 1,
                            target->at_own_scale};
  }
  if (every_start_collapsed) {
    return ScriptError::value("A maps every start vector of the iteration to the zero vector, so no eigenvector was found");
  }
  // An extreme eigenvalue close to the next one beside their size shrinks the other's
  // share of the iterate by their ratio, near 1, at each step, so the iterate may not have
  // settled by the step cap, and the polish from its Rayleigh quotient, which lies between
  // the two, may find either. The spectrum's own value as the shift tells them apart.
  for (auto& [start, last] : unsettled) {
    x = std::move(last);
    double lambda = lambda_star;
    OV_TRY(polish_by_shifted_inverse_iteration(A, lambda_star, x, lambda));
    if (OV_TRY(accepted(lambda))) return ExtremeEigenpair{lambda, x, static_cast<int>(start) + 1, false};
  }
  return ScriptError::value("the iteration did not converge to the extreme eigenvalue");
}

}  // namespace la
