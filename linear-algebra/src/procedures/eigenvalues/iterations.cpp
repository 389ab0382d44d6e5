// Power and inverse iteration: the eigenpair of largest or smallest magnitude of a
// real square matrix. The iteration never reports an eigenvalue that the QR spectrum
// contradicts: the spectrum decides first whether one real eigenvalue is strictly
// extreme, and every candidate is accepted only near that value with a small residual.
//
// Both iterate on the balanced B = D^-1 A D (balance_matrix), D of powers of two, and
// hand back the eigenvector D w of A for the eigenvector w of B. The spectrum, the
// Rayleigh quotient and every tolerance relative to the norm are then those of B: for a
// graded A (rows and columns differing in scale by many powers of ten) the norm of A
// exceeds its eigenvalues by as much as the grading spreads, and at that size neither
// the spectrum nor a residual tells one eigenvalue from another. The check measures in
// the same frame.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "kernels/exact_support.hpp"
#include "la/balancing.hpp"
#include "la/conventions.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/exact_eigenvector.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_traces.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/lu_solves.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "procedures/eigenvalues/eigen_support.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la {

using namespace steps;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

constexpr double kGapTolerance = 1e-06;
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

double magnitude(const SpectrumValue& v) { return ov::complex_abs(v.re, v.im); }

// The one real value of extreme magnitude among the values, apart from the magnitude of
// the next one (the runner-up) by more than kGapTolerance of the larger of the two.
struct SingleExtreme {
  double value = 0.0;
  double runner_up = 0.0;
};
// Nothing when there is no such value.
std::optional<SingleExtreme> single_extreme(std::span<const SpectrumValue> values, ExtremeMode mode) {
  if (values.size() < 2) return std::nullopt;
  std::size_t target = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double m = magnitude(values[i]), t = magnitude(values[target]);
    if (mode == ExtremeMode::Largest ? t < m : m < t) target = i;
  }
  double second = -1.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i == target) continue;
    const double m = magnitude(values[i]);
    if (second < 0 || (mode == ExtremeMode::Largest ? second < m : m < second)) second = m;
  }
  const double extreme = magnitude(values[target]);
  if (values[target].complex || !(kGapTolerance * std::max(extreme, second) < std::fabs(extreme - second))) {
    return std::nullopt;
  }
  return SingleExtreme{values[target].re, second};
}

// Whether one real value of the spectrum is extreme in magnitude apart from the next by
// more than kGapTolerance of the norm s of the matrix it belongs to: then the iteration
// in doubles can tell it from the rest, and a residual relative to s bounds its
// eigenvector's error. The target is the first value of extreme magnitude in spectrum
// order.
bool singled_out_beside_norm(std::span<const SpectrumValue> spectrum, ExtremeMode mode, double s) {
  if (spectrum.size() < 2) return false;
  std::vector<double> mags;
  for (const SpectrumValue& v : spectrum) mags.push_back(magnitude(v));
  std::size_t target = 0;
  for (std::size_t i = 1; i < mags.size(); ++i) {
    if (mode == ExtremeMode::Largest ? mags[target] < mags[i] : mags[i] < mags[target]) target = i;
  }
  std::stable_sort(mags.begin(), mags.end());
  const std::size_t n = mags.size();
  const double extreme = mode == ExtremeMode::Largest ? mags[n - 1] : mags[0];
  const double second = mode == ExtremeMode::Largest ? mags[n - 2] : mags[1];
  return !spectrum[target].complex && kGapTolerance * s < std::fabs(extreme - second);
}

// Four steps of inverse iteration with the shift sigma, then the Rayleigh quotient of
// the unshifted matrix. A solve that collapses or overflows ends the polish early.
ov::ScriptStatus polish_by_shifted_inverse_iteration(const DoubleMatrix& A, double sigma,
                                                     std::vector<double>& x, double& lambda) {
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

}  // namespace

std::string no_single_extreme_message(ExtremeMode mode, bool known_exactly) {
  const char* extreme = mode == ExtremeMode::Largest ? "largest" : "smallest";
  if (known_exactly) {
    return std::string("there is no single real eigenvalue of ") + extreme + " magnitude, so the iteration does not converge";
  }
  return std::string("double precision cannot single out a real eigenvalue of ") + extreme +
         " magnitude, so the iteration does not converge";
}

ScriptResultOf<ExtremeEigenpair> extreme_eigenpair_iteration(const DoubleMatrix& A, IterationStep step,
                                                            ExtremeMode mode, std::optional<ExtremeMagnitudes>* refused,
                                                            const OwnScaleSpectrum* own) {
  const std::size_t n = A.rows;
  // A 1 x 1 matrix is its own eigenvalue: there is no runner-up to compare with and
  // nothing to iterate.
  if (n == 1) return ExtremeEigenpair{A(0, 0), {1.0}, 0};
  std::vector<SpectrumValue> computed_here;
  if (!own) computed_here = OV_TRY(qr_spectrum(A));
  const std::vector<SpectrumValue>& spectrum = own ? own->computed : computed_here;
  if (spectrum.size() < 2) return ScriptError::value(no_single_extreme_message(mode, false));
  std::vector<double> mags;
  for (const SpectrumValue& v : spectrum) mags.push_back(magnitude(v));
  // The target: the first eigenvalue of extreme magnitude in spectrum order.
  std::size_t target = 0;
  for (std::size_t i = 1; i < mags.size(); ++i) {
    if (mode == ExtremeMode::Largest ? mags[target] < mags[i] : mags[i] < mags[target]) target = i;
  }
  // Every tolerance is relative to |A|_F, with no floor: a tiny matrix is judged as the
  // same matrix of ordinary size would be.
  const double s = frobenius_norm(A);
  OV_TRY(charge_steps(4));
  bool at_own_scale = false;
  double lambda_star = spectrum[target].re;
  const bool singled_out = singled_out_beside_norm(spectrum, mode, s);
  if (!singled_out) {
    // Apart relative to their own sizes, the target is the spectrum's own value, and the
    // iterate is polished with it as the shift: a shift from the Rayleigh quotient is off
    // by a rounding error of |A|, which swamps a small eigenvalue.
    if (const std::optional<SingleExtreme> singled = own ? single_extreme(own->values, mode) : std::nullopt) {
      at_own_scale = true;
      lambda_star = std::ldexp(singled->value, -own->exponent);
    }
  }
  if (!at_own_scale && !singled_out) {
    // What the spectrum shows in double precision; the caller may prove more.
    if (refused) {
      ExtremeMagnitudes found{-1.0, 0};
      for (std::size_t i = 0; i < n; ++i) {
        if (spectrum[i].complex) continue;
        const bool beyond = mode == ExtremeMode::Largest ? found.real < mags[i] : mags[i] < found.real;
        if (found.real < 0 || beyond) found.real = mags[i];
      }
      *refused = found;
    }
    return ScriptError::value(no_single_extreme_message(mode, false));
  }

  std::vector<std::vector<double>> starts(3, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    starts[0][i] = 1.0 + static_cast<double>(i) / (2.0 * static_cast<double>(n));
    starts[1][i] = (i % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(i + 1);
  }
  starts[2][0] = 1.0;
  OV_TRY(charge_steps(8 * n));

  std::vector<double> x, y, diff, r;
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
    Iterate state = Iterate::Unit;
    for (int k = 0; k < kStepCap; ++k) {
      OV_TRY(step(x, y));
      // An iterate of length zero has no direction: this start vector lies where the
      // step annihilates it, so the next one is tried; so is one whose iterate left the
      // double range.
      state = normalize_iterate(y);
      if (state != Iterate::Unit) break;
      OV_TRY(charge_steps(4 * n + 1));
      diff.resize(n);
      for (std::size_t i = 0; i < n; ++i) diff[i] = x[i] - y[i];
      const double d = euclidean_length(diff);
      x.swap(y);
      if (d < kConvergence) break;
    }
    if (state == Iterate::Zero) continue;
    every_start_collapsed = false;
    if (state == Iterate::Overflowed) continue;
    OV_TRY(charge_steps(2 * n * n + 2 * n));
    float_matvec(A, x, y);
    double lambda = rounded_dot(x, y) / rounded_dot(x, x);
    if (!at_own_scale) unsettled.emplace_back(start, x);
    OV_TRY(polish_by_shifted_inverse_iteration(A, at_own_scale ? lambda_star : lambda, x, lambda));
    if (!OV_TRY(accepted(lambda))) continue;
    return ExtremeEigenpair{at_own_scale ? lambda_star : lambda, x, static_cast<int>(start) + 1, at_own_scale};
  }
  if (every_start_collapsed) {
    return ScriptError::value("A maps every start vector of the iteration to the zero vector, so no eigenvector was found");
  }
  // An extreme eigenvalue close to the next one beside their size shrinks the other's
  // share of the iterate by their ratio, near 1, at each step, so the iterate may not have
  // settled by the step cap, and the polish from its Rayleigh quotient, which lies between
  // the two, may find either. The spectrum's own value as the shift tells them apart.
  for (auto& [start, iterate] : unsettled) {
    x = std::move(iterate);
    double lambda = lambda_star;
    OV_TRY(polish_by_shifted_inverse_iteration(A, lambda_star, x, lambda));
    if (OV_TRY(accepted(lambda))) return ExtremeEigenpair{lambda, x, static_cast<int>(start) + 1, false};
  }
  return ScriptError::value("the iteration did not converge to the extreme eigenvalue");
}

namespace {


const char* const kEigenvectorUnresolved =
    "double precision cannot determine the eigenvector: A is graded so unevenly that its entries rest on digits lost "
    "to rounding";
const char* const kEigenvectorAtOwnScaleUnresolved =
    "double precision cannot determine the eigenvector at the sizes of the entries of A";

// The eigenvector of lambda (an eigenvalue right at its own size) at the sizes of its
// own entries, from the iterate v of the doubles, whose small entries the products with
// the large entries of A round away: inverse iteration on the exact decimals of A with
// the shift lambda (exact_eigenvector), under the sign convention; v as it is where that
// does not settle.
ScriptResultOf<std::vector<double>> eigenvector_at_own_scale(const ScriptValue& A, double lambda, std::vector<double> v) {
  const std::optional<std::vector<double>> exact = OV_TRY(exact_eigenvector(OV_TRY(scaled_integer_matrix(A)), lambda, v));
  if (!exact) return v;
  std::vector<double> unit = *exact;
  apply_sign_convention(unit, kSignTolerance);
  return unit;
}

// Whether x lies within 2^-kOwnScaleBits of t's own magnitude of t, or one spacing of
// the subnormal numbers, which rounding into that range may take.
bool within_own_scale(double x, double t) {
  return std::fabs(x - t) <= std::ldexp(std::fabs(t), -kOwnScaleBits) + kSubnormalGrantAsDouble;
}

// Whether the extreme eigenvalue of A lies apart from the runner-up by more than
// kGapTolerance of |A|_F: then a residual relative to |A| bounds the eigenvector's error
// as for any matrix, and otherwise only one at the sizes of A's entries does.
ScriptResultOf<bool> apart_beside_norm(const ScriptValue& A, const SingleExtreme& extreme) {
  const ScaledSquareMatrix measured = OV_TRY(measuring_matrix(A));
  const double gap = std::ldexp(std::fabs(std::fabs(extreme.value) - extreme.runner_up), -measured.exponent);
  return kGapTolerance * frobenius_norm(measured.M) < gap;
}

// |M v - lambda v| / |M|_F, lambda in M's units, less what rounding lambda into the
// subnormal range may move it by (`rounding` in M's units, times |v|).
double plain_eigen_residual(const DoubleMatrix& M, double lambda, double rounding, std::span<const double> v) {
  std::vector<double> y, r(M.rows);
  float_matvec(M, v, y);
  for (std::size_t i = 0; i < M.rows; ++i) r[i] = y[i] - lambda * v[i];
  return error_relative_to(excess(euclidean_length(r), rounding * euclidean_length(v)), frobenius_norm(M));
}

// The plain residual of the eigenpair of A itself, at its measuring size.
ScriptResultOf<double> plain_eigen_residual(const ScriptValue& A, double lambda, std::span<const double> v) {
  const ScaledSquareMatrix measured = OV_TRY(measuring_matrix(A));
  const double rounding = std::ldexp(subnormal_rounding({lambda, 0.0}), -measured.exponent);
  return plain_eigen_residual(measured.M, std::ldexp(lambda, -measured.exponent), rounding, v);
}

// The matrix the iterations work on: A = 2^exponent D M D^-1, M the balanced A (as
// read_kernel_matrix reads it) at the size kernel_scale_exponent chooses, below which its
// products, solves and shifts stay inside the double range. The iterations are
// homogeneous (every tolerance is relative to |M|_F), so entries of ordinary size keep
// their digits; the caller scales the eigenvalue back and turns the eigenvector of M
// into that of A.
struct WorkingMatrix {
  ScaledSquareMatrix scaled;
  DiagonalBalance balance;
};

ScriptResultOf<WorkingMatrix> working_matrix(const ScriptValue& A) {
  ScaledSquareMatrix read = OV_TRY(read_kernel_matrix(A));
  DiagonalBalance balance = OV_TRY(balance_matrix(read.M));
  const int e = scale_to_kernel_size(read.M.entries, kRotationScaleTop);
  read.exponent += e;
  balance.rounding = std::ldexp(balance.rounding, -e);  // in the units of the scaled M
  return WorkingMatrix{std::move(read), std::move(balance)};
}

// The largest ilogb(x_i) + sign e_i over the nonzero x_i, 0 when there is none: the
// exponent of the largest entry of x carried by D (sign 1) or D^-1 (sign -1).
int top_exponent(std::span<const double> x, const std::vector<int>& e, int sign) {
  bool any = false;
  int top = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0.0) continue;
    const int t = std::ilogb(x[i]) + sign * e[i];
    if (!any || top < t) top = t;
    any = true;
  }
  return top;
}

// The eigen-equation of a unit vector v of A = 2^exponent D M D^-1 (D != I), measured in
// the balanced frame: w = D^-1 v, brought to a largest entry in [1, 2) by a power of two,
// and |M w - lambda w| / (|M|_F |w|), lambda in M's units. That relative residual is
// multiplied by the amplification k = |w| max_i d_i / |D w| >= 1 / sqrt(n), the most by
// which an error of w relative to its length can move v = D w / |D w| relative to its
// length: the answer must hold in A's own frame as well as in the balanced one. (A w
// concentrated on entries whose d_i are small, beside tiny entries with large d_i, gives
// a v whose larger entries rest on those tiny ones, and a large k.)
//
// Allowances, each of a rounding no double can avoid: lambda's own (`lambda_rounding`,
// in M's units) times |w|; and for each entry of v that is 0 or below the normal range,
// its spacing 2^-1074 carried into the frame, which moves M w - lambda w by at most
// (|M|_F + |lambda|) times as much. The second is granted only while it stays below
// kShownVectorTolerance |M|_F |w|: an allowance that large would excuse a wrong vector too.
// What the balancing's own rounding moved M by (`matrix_rounding`, in M's units) is
// added instead, for it is hidden from M w - lambda w. NaN when a term is NaN.
double graded_eigen_residual(const DoubleMatrix& M, double lambda, double lambda_rounding, double matrix_rounding,
                             std::span<const double> v, const DiagonalBalance& balance) {
  const std::vector<int>& e = balance.exponents;
  const std::size_t n = M.rows;
  const int top = top_exponent(v, e, -1);
  std::vector<double> w(n), moves, y, r(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int shift = -top - e[i];
    w[i] = std::ldexp(v[i], shift);
    if (v[i] == 0.0 || is_subnormal(v[i])) moves.push_back(subnormal_grant_at(-shift, 2.0));
  }
  const double s = frobenius_norm(M);
  const double length = euclidean_length(w);
  float_matvec(M, w, y);
  for (std::size_t i = 0; i < n; ++i) r[i] = y[i] - lambda * w[i];
  double allowance = lambda_rounding * length;
  const double moved = (s + std::fabs(lambda)) * euclidean_length(moves);
  if (moved <= kShownVectorTolerance * s * length) allowance += moved;
  const double frame =
      error_relative_to(excess(euclidean_length(r), allowance), s * length) + error_relative_to(matrix_rounding, s);
  // |D^-1 v| max d_i with |v| = 1: |w| 2^top 2^max(e).
  const int largest = *std::max_element(e.begin(), e.end());
  const double amplification = std::ldexp(length / euclidean_length(v), top + largest);
  return frame == 0.0 ? 0.0 : frame * amplification;
}

// The unit eigenvector of A = D M D^-1 for the unit eigenvector w of M: D w divided by
// its length under the sign convention, each entry w_i 2^e_i / |D w| rounded once (an
// entry far below the largest may fall below the normal range and lose digits there).
std::vector<double> eigenvector_of_graded(const std::vector<double>& w, const DiagonalBalance& balance) {
  const std::vector<int>& e = balance.exponents;
  const int top = top_exponent(w, e, 1);
  std::vector<double> v(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) v[i] = std::ldexp(w[i], e[i] - top);
  const double length = euclidean_length(v);
  for (std::size_t i = 0; i < w.size(); ++i) v[i] = std::ldexp(w[i] / length, e[i] - top);
  apply_sign_convention(v, kSignTolerance);
  return v;
}

// The spectrum of A at its own size (spectrum_at_own_scale) from the QR spectrum
// `computed` of the matrix A / 2^exponent an iteration or a check works on; nothing
// where it cannot be proved.
ScriptResultOf<std::optional<OwnScaleSpectrum>> own_scale_spectrum(const ScriptValue& A,
                                                                   std::vector<SpectrumValue> computed, int exponent) {
  std::vector<SpectrumValue> scaled = computed;
  for (SpectrumValue& v : scaled) {
    v.re = std::ldexp(v.re, exponent);
    v.im = std::ldexp(v.im, exponent);
  }
  auto values = OV_TRY(spectrum_at_own_scale(A, scaled));
  if (!values) return std::optional<OwnScaleSpectrum>();
  return std::optional<OwnScaleSpectrum>(OwnScaleSpectrum{std::move(*values), exponent, std::move(computed)});
}

// The outputs of an iteration on the working matrix of A. A refusal for want of a single
// extreme eigenvalue states it as a fact where the exact matrix is proved to lack one.
// The eigenvalue shown is right at its own size: the spectrum's own value (`own`) where
// the iteration's differs from it by more than that.
ScriptResult eigenpair_result(const ScriptValue& A, ScriptResultOf<ExtremeEigenpair> found, const WorkingMatrix& W,
                              ExtremeMode mode, std::optional<ExtremeMagnitudes>& refused, const OwnScaleSpectrum* own) {
  if (!found.ok()) {
    if (refused) {
      refused->exponent = W.scaled.exponent;
      if (OV_TRY(lacks_single_extreme_real_eigenvalue(A, mode == ExtremeMode::Largest, *refused))) {
        return refuse(no_single_extreme_message(mode, true));
      }
    }
    return std::move(found).error();
  }
  const ExtremeEigenpair& pair = found.value();
  double eigenvalue = std::ldexp(pair.eigenvalue, W.scaled.exponent);
  std::optional<SingleExtreme> extreme;
  if (own) extreme = single_extreme(own->values, mode);
  if (extreme && !within_own_scale(eigenvalue, extreme->value)) eigenvalue = extreme->value;
  if (!std::isfinite(eigenvalue)) return refuse(kResultTooLarge);
  std::vector<double> eigenvector = pair.eigenvector;
  const std::size_t n = eigenvector.size();
  if (!W.balance.identity()) {
    OV_TRY(charge_steps(2 * n * n + 16 * n));
    eigenvector = eigenvector_of_graded(eigenvector, W.balance);
  }
  if (pair.at_own_scale) {
    // Singled out only at its own size: the eigenvector is taken to the sizes of its own
    // entries, and must solve A v = lambda v at the size of every row's own terms.
    OV_TRY(charge_steps(4 * n * n));
    const WideMatrix decimals = OV_TRY(decimal_matrix(A, n, n));
    eigenvector = OV_TRY(eigenvector_at_own_scale(A, eigenvalue, std::move(eigenvector)));
    if (!(entrywise_eigen_residual(decimals, eigenvalue, eigenvector) <= kShownVectorTolerance)) {
      return refuse(kEigenvectorAtOwnScaleUnresolved);
    }
  } else if (!W.balance.identity()) {
    // The check measures the eigenvector in both frames; one that A's grading leaves
    // undetermined in its own is refused rather than shown. The balanced frame's measure
    // bounds how far its entries can move, and overstates it where the grading is
    // steep; an eigenvalue apart from the rest beside |A| is then judged as in any
    // matrix, by the residual in A's own frame.
    const double lambda = std::ldexp(eigenvalue, -W.scaled.exponent);
    auto determined = [&](const std::vector<double>& v) -> ScriptResultOf<bool> {
      if (graded_eigen_residual(W.scaled.M, lambda, 0.0, W.balance.rounding, v, W.balance) <= kShownVectorTolerance) {
        return true;
      }
      return extreme && OV_TRY(apart_beside_norm(A, *extreme)) &&
             OV_TRY(plain_eigen_residual(A, eigenvalue, v)) <= kShownVectorTolerance;
    };
    if (!OV_TRY(determined(eigenvector))) {
      // Where the iterate of the doubles is not determined so, the eigenvector at the
      // sizes of its own entries may be: one that solves A v = lambda v at the size of
      // every row's own terms holds in every frame as far as the entries of A allow.
      if (!extreme) return refuse(kEigenvectorUnresolved);
      eigenvector = OV_TRY(eigenvector_at_own_scale(A, extreme->value, std::move(eigenvector)));
      OV_TRY(charge_steps(4 * n * n));
      if (!OV_TRY(determined(eigenvector)) &&
          !(entrywise_eigen_residual(OV_TRY(decimal_matrix(A, n, n)), eigenvalue, eigenvector) <= kShownVectorTolerance)) {
        return refuse(kEigenvectorUnresolved);
      }
    }
  }
  return result_dict({{"eigenvalue", flt(eigenvalue)}, {"eigenvector", ov::value_new_float_list(eigenvector)}});
}

// The shared check of both iterations: the form of the eigenvector, the eigen-equation
// of v measured in the frame of the balanced B = D^-1 A D, in which the eigenvalues are
// determined (graded_eigen_residual), and |lambda| against the extreme modulus of the QR
// spectrum of B, relative to |B|_F. For a balanced A (D = I) the first is
// |A v - lambda v| / |A|_F.
ScriptResult check_extreme_eigenpair(const ScriptValue& inputs, const ScriptValue& outputs, ExtremeMode mode) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue lambda_value = OV_TRY(dict_get(outputs, "eigenvalue"));
  const ScriptValue v = OV_TRY(dict_get(outputs, "eigenvector"));
  // Measured for B / 2^exponent and lambda divided by the same power: relative to |B|_F
  // at every size. A lambda rounded into the subnormal range may lie its own rounding
  // away from the value whose residual is small.
  ScaledSquareMatrix read = OV_TRY(read_kernel_matrix(A));
  const DiagonalBalance balance = OV_TRY(balance_matrix(read.M));
  const int read_exponent = read.exponent;
  const ScaledSquareMatrix measured = at_measuring_size(std::move(read));
  const double matrix_rounding = std::ldexp(balance.rounding, read_exponent - measured.exponent);
  const DoubleMatrix& M = measured.M;
  const ValueVec& entries = *OV_TRY(items(v));
  if (entries.size() != M.rows) return read_failure_residual();
  if (!ov::value_is_true(OV_TRY(has_sign_convention(v, kSignTolerance)))) return read_failure_residual();
  std::vector<double> x;
  x.reserve(M.rows);
  for (const ScriptValue& e : entries) x.push_back(OV_TRY(ov::value_to_float(e)));
  OV_TRY(charge_steps(M.rows * M.rows + 4 * M.rows + 8));
  if (1e-12 < std::fabs(euclidean_length(x) - 1.0)) return read_failure_residual();
  const double reported = OV_TRY(ov::value_to_float(lambda_value));
  const double lambda = std::ldexp(reported, -measured.exponent);
  const double rounding = std::ldexp(subnormal_rounding({reported, 0.0}), -measured.exponent);
  const double s = frobenius_norm(M);
  double res;
  if (balance.identity()) {
    res = plain_eigen_residual(M, lambda, rounding, x);
  } else {
    OV_TRY(charge_steps(2 * M.rows * M.rows + 8 * M.rows));
    res = graded_eigen_residual(M, lambda, rounding, matrix_rounding, x, balance);
  }
  const std::vector<SpectrumValue> spectrum = OV_TRY(reference_spectrum(A, M, measured.exponent));
  if (spectrum.empty()) return read_failure_residual();
  // The eigenvalue right at its own size: the extreme one of the spectrum at its own
  // size. Where that one lies apart from the next only relative to their sizes, the
  // eigenvector is measured at the sizes of A's entries; where the balanced frame's
  // measure overstates, as the body allows, by the residual in A's own frame.
  if (const auto own = OV_TRY(own_scale_spectrum(A, spectrum, measured.exponent))) {
    if (const std::optional<SingleExtreme> extreme = single_extreme(own->values, mode)) {
      if (!within_own_scale(reported, extreme->value)) return read_failure_residual();
      // Measured as the body iterated: at the sizes of A's entries where the spectrum of
      // the balanced matrix cannot single the eigenvalue out beside its norm.
      // A vector the balanced frame's measure does not accept may still solve the
      // eigen-equation at the sizes of A's own entries, which holds in every frame; an
      // eigenvalue apart beside |A| is judged as in any matrix too.
      auto entrywise = [&]() -> ScriptResultOf<double> {
        OV_TRY(charge_steps(4 * M.rows * M.rows));
        return entrywise_eigen_residual(OV_TRY(decimal_matrix(A, M.rows, M.rows)), reported, x);
      };
      if (!singled_out_beside_norm(spectrum, mode, s)) {
        res = OV_TRY(entrywise());
      } else if (!balance.identity() && !(res <= kShownVectorTolerance)) {
        if (OV_TRY(apart_beside_norm(A, *extreme))) res = std::min(res, OV_TRY(plain_eigen_residual(A, reported, x)));
        if (!(res <= kShownVectorTolerance)) res = std::min(res, OV_TRY(entrywise()));
      }
    }
  }
  double t = magnitude(spectrum[0]);
  for (const SpectrumValue& mu : spectrum) {
    const double m = magnitude(mu);
    if (mode == ExtremeMode::Largest ? t < m : m < t) t = m;
  }
  const double dominance = error_relative_to(excess(std::fabs(std::fabs(lambda) - t), rounding), s);
  const double residual = res < dominance ? dominance : res;
  return flt(std::isnan(residual) || std::isnan(dominance) ? failure_residual() : residual);
}

}  // namespace

// ---- Power iteration ----------------------------------------------------------------------------

ScriptResult power_iteration_body(ScriptValue A) {
  A = OV_TRY(parse_square_matrix_input(A));
  const WorkingMatrix W = OV_TRY(working_matrix(A));
  const DoubleMatrix& M = W.scaled.M;
  auto multiply = [&](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    OV_TRY(charge_steps(2 * M.rows * M.rows));
    float_matvec(M, x, y);
    return ov::Ok{};
  };
  std::optional<ExtremeMagnitudes> refused;
  const auto own = OV_TRY(own_scale_spectrum(A, OV_TRY(reference_spectrum(A, M, W.scaled.exponent)), W.scaled.exponent));
  const OwnScaleSpectrum* spectrum = own ? &*own : nullptr;
  return eigenpair_result(A, extreme_eigenpair_iteration(M, multiply, ExtremeMode::Largest, &refused, spectrum), W,
                          ExtremeMode::Largest, refused, spectrum);
}

ScriptResult check_power_iteration(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_extreme_eigenpair(inputs, outputs, ExtremeMode::Largest);
}

ov::NativeOutcome power_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_power_iteration(in, out); });
}

// ---- Inverse iteration --------------------------------------------------------------------------

ScriptResult inverse_iteration_body(ScriptValue A) {
  A = OV_TRY(parse_square_matrix_input(A));
  const ScriptValue det = OV_TRY(compute_exact_determinant(OV_TRY(to_exact_matrix(A))));
  if (ov::value_eq(det, integer(0))) return refuse("A is singular: its smallest eigenvalue is 0 and A cannot be inverted");
  const WorkingMatrix W = OV_TRY(working_matrix(A));
  const LuSolver solver = OV_TRY(LuSolver::factor(W.scaled.M));
  std::vector<double> shrunk;
  auto solve = [&](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    OV_TRY(solver.solve(x, y));
    if (std::all_of(y.begin(), y.end(), [](double e) { return std::isfinite(e); })) return ov::Ok{};
    // A^-1 x past the largest double, as for a nearly singular A: the same direction
    // from x / 2^600.
    shrunk.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) shrunk[i] = std::ldexp(x[i], -600);
    return solver.solve(shrunk, y);
  };
  std::optional<ExtremeMagnitudes> refused;
  const auto own =
      OV_TRY(own_scale_spectrum(A, OV_TRY(reference_spectrum(A, W.scaled.M, W.scaled.exponent)), W.scaled.exponent));
  const OwnScaleSpectrum* spectrum = own ? &*own : nullptr;
  return eigenpair_result(A, extreme_eigenpair_iteration(W.scaled.M, solve, ExtremeMode::Smallest, &refused, spectrum),
                          W, ExtremeMode::Smallest, refused, spectrum);
}

ScriptResult check_inverse_iteration(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_extreme_eigenpair(inputs, outputs, ExtremeMode::Smallest);
}

ov::NativeOutcome inverse_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_inverse_iteration(in, out); });
}

}  // namespace la
