// Power and inverse iteration: the eigenpair of largest or smallest magnitude of a
// real square matrix, by the extreme eigenpair iteration (extreme_eigenpair.hpp).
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
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "procedures/eigenvalues/eigen_inputs.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"
#include "procedures/eigenvalues/extreme_eigenpair.hpp"
#include "procedures/eigenvalues/own_scale_spectrum.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la {

using namespace steps;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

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
ScriptResultOf<std::vector<double>> eigenvector_at_own_scale(const EigenInput& in, double lambda, std::vector<double> v) {
  const std::optional<std::vector<double>> exact = OV_TRY(exact_eigenvector(in.exact, lambda, v));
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
bool apart_beside_norm(const EigenInput& in, const SingleExtreme& extreme) {
  const ScaledSquareMatrix measured = at_measuring_size(in.kernel);
  const double gap = std::ldexp(std::fabs(std::fabs(extreme.value) - extreme.runner_up), -measured.exponent);
  return kGapTolerance * frobenius_norm(measured.M) < gap;
}

// The plain residual of the eigenpair of A itself, at its measuring size.
double plain_eigen_residual(const EigenInput& in, double lambda, std::span<const double> v) {
  const ScaledSquareMatrix measured = at_measuring_size(in.kernel);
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

ScriptResultOf<WorkingMatrix> working_matrix(const EigenInput& in) {
  ScaledSquareMatrix read = in.kernel;
  DiagonalBalance balance = OV_TRY(balance_matrix(read.M));
  const int e = scale_to_kernel_size(read.M.entries, kRotationScaleTop);
  read.exponent += e;
  balance.rounding = std::ldexp(balance.rounding, -e);  // in the units of the scaled M
  return WorkingMatrix{std::move(read), std::move(balance)};
}

// The spectrum of A at its own size (spectrum_at_own_scale) from the QR spectrum
// `computed` of the matrix A / 2^exponent an iteration or a check works on; nothing
// where it cannot be proved.
ScriptResultOf<std::optional<OwnScaleSpectrum>> own_scale_spectrum(const std::vector<ov::Rational>& p,
                                                                   std::vector<SpectrumValue> computed, int exponent) {
  std::vector<SpectrumValue> scaled = computed;
  for (SpectrumValue& v : scaled) {
    v.re = std::ldexp(v.re, exponent);
    v.im = std::ldexp(v.im, exponent);
  }
  auto values = OV_TRY(spectrum_at_own_scale(p, scaled));
  if (!values) return std::optional<OwnScaleSpectrum>();
  return std::optional<OwnScaleSpectrum>(OwnScaleSpectrum{std::move(*values), exponent, std::move(computed)});
}

// The outputs of an iteration on the working matrix of A. A refusal for want of a single
// extreme eigenvalue states it as a fact where the exact matrix is proved to lack one.
// The eigenvalue shown is right at its own size: the spectrum's own value (`own`) where
// the iteration's differs from it by more than that.
ScriptResult eigenpair_result(const EigenInput& in, const std::vector<ov::Rational>& p,
                              ScriptResultOf<ExtremeEigenpair> found, const WorkingMatrix& W, ExtremeMode mode,
                              std::optional<ExtremeMagnitudes>& refused, const OwnScaleSpectrum* own) {
  if (!found.ok()) {
    if (refused) {
      refused->exponent = W.scaled.exponent;
      if (OV_TRY(lacks_single_extreme_real_eigenvalue(p, mode == ExtremeMode::Largest, *refused))) {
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
    eigenvector = OV_TRY(eigenvector_at_own_scale(in, eigenvalue, std::move(eigenvector)));
    if (!(entrywise_eigen_residual(decimals_of(in), eigenvalue, eigenvector) <= kShownVectorTolerance)) {
      return refuse(kEigenvectorAtOwnScaleUnresolved);
    }
  } else if (!W.balance.identity()) {
    // The check measures the eigenvector in both frames; one that A's grading leaves
    // undetermined in its own is refused rather than shown. The balanced frame's measure
    // bounds how far its entries can move, and overstates it where the grading is
    // steep; an eigenvalue apart from the rest beside |A| is then judged as in any
    // matrix, by the residual in A's own frame.
    const double lambda = std::ldexp(eigenvalue, -W.scaled.exponent);
    auto determined = [&](const std::vector<double>& v) {
      if (graded_eigen_residual(W.scaled.M, lambda, 0.0, W.balance.rounding, v, W.balance) <= kShownVectorTolerance) {
        return true;
      }
      return extreme && apart_beside_norm(in, *extreme) && plain_eigen_residual(in, eigenvalue, v) <= kShownVectorTolerance;
    };
    if (!determined(eigenvector)) {
      // Where the iterate of the doubles is not determined so, the eigenvector at the
      // sizes of its own entries may be: one that solves A v = lambda v at the size of
      // every row's own terms holds in every frame as far as the entries of A allow.
      if (!extreme) return refuse(kEigenvectorUnresolved);
      eigenvector = OV_TRY(eigenvector_at_own_scale(in, extreme->value, std::move(eigenvector)));
      OV_TRY(charge_steps(4 * n * n));
      if (!determined(eigenvector) && !(entrywise_eigen_residual(decimals_of(in), eigenvalue, eigenvector) <= kShownVectorTolerance)) {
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
  const EigenInput in = OV_TRY(read_eigen_input(A));
  ScaledSquareMatrix read = in.kernel;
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
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const std::vector<SpectrumValue> spectrum = OV_TRY(reference_spectrum(p, M, measured.exponent));
  if (spectrum.empty()) return read_failure_residual();
  // The eigenvalue right at its own size: the extreme one of the spectrum at its own
  // size. Where that one lies apart from the next only relative to their sizes, the
  // eigenvector is measured at the sizes of A's entries; where the balanced frame's
  // measure overstates, as the body allows, by the residual in A's own frame.
  if (const auto own = OV_TRY(own_scale_spectrum(p, spectrum, measured.exponent))) {
    if (const std::optional<SingleExtreme> extreme = single_extreme(own->values, mode)) {
      if (!within_own_scale(reported, extreme->value)) return read_failure_residual();
      // Measured as the body iterated: at the sizes of A's entries where the spectrum of
      // the balanced matrix cannot single the eigenvalue out beside its norm.
      // A vector the balanced frame's measure does not accept may still solve the
      // eigen-equation at the sizes of A's own entries, which holds in every frame; an
      // eigenvalue apart beside |A| is judged as in any matrix too.
      auto entrywise = [&]() -> ScriptResultOf<double> {
        OV_TRY(charge_steps(4 * M.rows * M.rows));
        return entrywise_eigen_residual(decimals_of(in), reported, x);
      };
      if (!singled_out_beside_norm(spectrum, mode, s)) {
        res = OV_TRY(entrywise());
      } else if (!balance.identity() && !(res <= kShownVectorTolerance)) {
        if (apart_beside_norm(in, *extreme)) res = std::min(res, plain_eigen_residual(in, reported, x));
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
  const EigenInput in = OV_TRY(read_eigen_input(OV_TRY(parse_square_matrix_input(A))));
  const WorkingMatrix W = OV_TRY(working_matrix(in));
  const DoubleMatrix& M = W.scaled.M;
  auto multiply = [&](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    OV_TRY(charge_steps(2 * M.rows * M.rows));
    float_matvec(M, x, y);
    return ov::Ok{};
  };
  std::optional<ExtremeMagnitudes> refused;
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const auto own = OV_TRY(own_scale_spectrum(p, OV_TRY(reference_spectrum(p, M, W.scaled.exponent)), W.scaled.exponent));
  const OwnScaleSpectrum* spectrum = own ? &*own : nullptr;
  return eigenpair_result(in, p, extreme_eigenpair_iteration(M, multiply, ExtremeMode::Largest, &refused, spectrum), W,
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
  const EigenInput in = OV_TRY(read_eigen_input(A));
  const WorkingMatrix W = OV_TRY(working_matrix(in));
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
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const auto own =
      OV_TRY(own_scale_spectrum(p, OV_TRY(reference_spectrum(p, W.scaled.M, W.scaled.exponent)), W.scaled.exponent));
  const OwnScaleSpectrum* spectrum = own ? &*own : nullptr;
  return eigenpair_result(in, p, extreme_eigenpair_iteration(W.scaled.M, solve, ExtremeMode::Smallest, &refused, spectrum),
                          W, ExtremeMode::Smallest, refused, spectrum);
}

ScriptResult check_inverse_iteration(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_extreme_eigenpair(inputs, outputs, ExtremeMode::Smallest);
}

ov::NativeOutcome inverse_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_inverse_iteration(in, out); });
}

}  // namespace la
