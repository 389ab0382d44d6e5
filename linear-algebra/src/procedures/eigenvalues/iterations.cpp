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

// Within this much of its length in every entry, the iterate of the doubles is shown:
// far inside the accepted error, and closer than any method in doubles comes to a wrong
// vector by chance.
constexpr double kAgreementTolerance = 0x1p-40;

const char* const kEigenvectorUnresolved =
    "the eigenvector is so sensitive to the digits of A that no precision up to 8192 bits settles it";

// The eigenvector shown for lambda (proved right at its own size): the one computed on
// the exact entries of A at a precision whose rounding is right (exact_eigenvector),
// under the sign convention, or the iterate v of the doubles where it agrees with that
// one within 2^-40 in every entry (relative to its length). The refusal where the exact
// entries settle no eigenvector.
ScriptResultOf<std::vector<double>> shown_eigenvector(const EigenInput& in, double lambda, std::vector<double> v) {
  const std::optional<std::vector<double>> exact = OV_TRY(exact_eigenvector(in.exact, lambda, v));
  if (!exact) return ScriptError::value(kEigenvectorUnresolved);
  std::vector<double> shown = v.size() == exact->size() && entrywise_distance(v, *exact) <= kAgreementTolerance ? std::move(v) : *exact;
  apply_sign_convention(shown, kSignTolerance);
  return shown;
}

// Whether x lies within 2^-kOwnScaleBits of t's own magnitude of t, or one spacing of
// the subnormal numbers, which rounding into that range may take.
bool within_own_scale(double x, double t) {
  return std::fabs(x - t) <= std::ldexp(std::fabs(t), -kOwnScaleBits) + kSubnormalGrantAsDouble;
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
// the iteration's differs from it by more than that; where the iteration in doubles
// fails but the spectrum at its own size singles the eigenvalue out, it is that value.
// The eigenvector is right in every entry (shown_eigenvector).
ScriptResult eigenpair_result(const EigenInput& in, const std::vector<ov::Rational>& p,
                              ScriptResultOf<ExtremeEigenpair> found, const WorkingMatrix& W, ExtremeMode mode,
                              std::optional<ExtremeMagnitudes>& refused, const OwnScaleSpectrum* own) {
  std::optional<SingleExtreme> extreme;
  if (own) extreme = single_extreme(own->values, mode);
  const std::size_t n = in.doubles.rows;
  if (!found.ok()) {
    if (extreme && found.error().kind() == ov::ErrorKind::Value) {
      // Double precision cannot reach the eigenpair that the exact entries single out.
      if (!std::isfinite(extreme->value)) return refuse(kResultTooLarge);
      OV_TRY(charge_steps(4 * n * n));
      const std::vector<double> eigenvector = OV_TRY(shown_eigenvector(in, extreme->value, {}));
      return result_dict({{"eigenvalue", flt(extreme->value)}, {"eigenvector", ov::value_new_float_list(eigenvector)}});
    }
    if (refused) {
      refused->exponent = W.scaled.exponent;
      if (OV_TRY(lacks_single_extreme_real_eigenvalue(p, mode == ExtremeMode::Largest, *refused))) {
        return refuse(no_single_extreme_message(mode, true));
      }
    }
    return std::move(found).error();
  }
  // Every eigenvalue shown is proved at its own size.
  if (!own) return refuse(kSpectrumUnresolved);
  const ExtremeEigenpair& pair = found.value();
  double eigenvalue = std::ldexp(pair.eigenvalue, W.scaled.exponent);
  const SpectrumValue& nearest = own->values[extreme_value(own->values, mode).index];
  if (extreme) {
    if (!within_own_scale(eigenvalue, extreme->value)) eigenvalue = extreme->value;
  } else if (!nearest.complex && !within_own_scale(eigenvalue, nearest.re)) {
    eigenvalue = nearest.re;
  }
  if (!std::isfinite(eigenvalue)) return refuse(kResultTooLarge);
  std::vector<double> eigenvector = pair.eigenvector;
  if (!W.balance.identity()) {
    OV_TRY(charge_steps(2 * n * n + 16 * n));
    eigenvector = eigenvector_of_graded(eigenvector, W.balance);
  }
  OV_TRY(charge_steps(4 * n * n));
  eigenvector = OV_TRY(shown_eigenvector(in, eigenvalue, std::move(eigenvector)));
  return result_dict({{"eigenvalue", flt(eigenvalue)}, {"eigenvector", ov::value_new_float_list(eigenvector)}});
}

// The shared check of both iterations: the form of the eigenvector; the eigenvector
// entry by entry, relative to its length, against the one the exact entries of A give
// (exact_eigenvector), or where they give none, its eigen-equation measured in the frame
// of the balanced B = D^-1 A D, in which the eigenvalues are determined
// (graded_eigen_residual; |A v - lambda v| / |A|_F for a balanced A); the eigenvalue
// against the extreme one of the spectrum at its own size; and |lambda| against the
// extreme modulus of that spectrum relative to its own size, or, where none is proved,
// of the QR spectrum of B relative to |B|_F.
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
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const std::vector<SpectrumValue> spectrum = OV_TRY(reference_spectrum(p, M, measured.exponent));
  if (spectrum.empty()) return read_failure_residual();
  // The eigenvalue right at its own size: the extreme one of the spectrum at its own size,
  // against which |lambda| is measured (relative to that size: the QR spectrum, right
  // only beside |B|, can miss it by a rounding of |B|). Without it, against the extreme
  // modulus of the QR spectrum, beside |B|.
  double dominance;
  const auto own = OV_TRY(own_scale_spectrum(p, spectrum, measured.exponent));
  if (own) {
    if (const std::optional<SingleExtreme> extreme = single_extreme(own->values, mode)) {
      if (!within_own_scale(reported, extreme->value)) return read_failure_residual();
    }
    const double t = extreme_value(own->values, mode).magnitude;
    const double gap = excess(std::fabs(std::fabs(reported) - t), subnormal_rounding({reported, 0.0}) + kSubnormalGrantAsDouble);
    dominance = error_relative_to(gap, t);
  } else {
    double t = magnitude(spectrum[0]);
    for (const SpectrumValue& mu : spectrum) {
      const double m = magnitude(mu);
      if (mode == ExtremeMode::Largest ? t < m : m < t) t = m;
    }
    dominance = error_relative_to(excess(std::fabs(std::fabs(lambda) - t), rounding), s);
  }
  double res;
  OV_TRY(charge_steps(4 * M.rows * M.rows));
  if (const auto exact = OV_TRY(exact_eigenvector(in.exact, reported, x))) {
    res = entrywise_distance(x, *exact);
  } else if (balance.identity()) {
    res = plain_eigen_residual(M, lambda, rounding, x);
  } else {
    OV_TRY(charge_steps(2 * M.rows * M.rows + 8 * M.rows));
    res = graded_eigen_residual(M, lambda, rounding, matrix_rounding, x, balance);
  }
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
  const EigenInput in = OV_TRY(read_eigen_input(OV_TRY(parse_square_matrix_input(A))));
  // det A is (-1)^n times the characteristic polynomial's constant term, exactly.
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  if (sgn(p.back()) == 0) return refuse("A is singular: its smallest eigenvalue is 0 and A cannot be inverted");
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
