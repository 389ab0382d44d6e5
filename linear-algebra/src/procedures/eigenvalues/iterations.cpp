// Power and inverse iteration: the eigenpair of largest or smallest magnitude of a
// real square matrix, by the extreme eigenpair iteration (extreme_eigenpair.hpp).
//
// Both iterate on the balanced B = D^-1 A D (balance_matrix), D of powers of two: for a
// graded A (rows and columns differing in scale by many powers of ten) the norm of A
// exceeds its eigenvalues by as much as the grading spreads, and at that size neither
// the spectrum nor a residual tells one eigenvalue from another. The eigenvalue shown is
// the extreme one proved alone from the exact characteristic polynomial
// (proved_extreme_eigenvalue), as the double nearest to it, and the eigenvector the one
// of the exact entries, each entry its nearest double (exact_eigenvector), the
// iteration's vector its start: the iteration in doubles decides what is refused and
// seeds the exact work.
#include <algorithm>
#include <limits>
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
#include "procedures/eigenvalues/characteristic_data.hpp"
#include "procedures/eigenvalues/proved_spectrum.hpp"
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
    "the eigenvector is so sensitive to the digits of A that no precision up to 8192 bits settles it";

// The eigenvector shown for lambda (the double nearest the extreme eigenvalue): the one
// computed on the exact entries of A, each entry the double nearest to it
// (exact_eigenvector), `start` (the iteration's vector, or empty) its start, under the
// sign convention. The refusal where the exact entries settle no eigenvector.
ScriptResultOf<std::vector<double>> shown_eigenvector(const EigenInput& in, const std::vector<ov::Rational>& p, double lambda,
                                                     std::span<const double> start) {
  std::optional<std::vector<double>> exact = OV_TRY(signed_exact_eigenvector(in.exact, p, lambda, start));
  if (!exact) return ScriptError::value(kEigenvectorUnresolved);
  return std::move(*exact);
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

// What the iteration on the working matrix M (A = 2^exponent D M D^-1) is held against:
// the QR spectrum of M, or the values the steps found where they fail; and the extreme
// eigenvalue of A proved from its exact characteristic polynomial p, seeded by the
// extreme real value among those, both in A's units (`of_a`) and in M's.
struct HeldAgainst {
  KnownSpectrum known;
  std::optional<double> of_a;
  bool shared = false;  // two eigenvalues proved to share the extreme modulus
};

ScriptResultOf<HeldAgainst> held_against(const std::vector<ov::Rational>& p, const WorkingMatrix& W, ExtremeMode mode) {
  std::vector<ov::Complex> found;
  auto computed = qr_spectrum(W.scaled.M, found);
  HeldAgainst held;
  const bool converged = computed.ok();
  if (converged) {
    held.known.computed = std::move(computed).value();
  } else if (computed.error().kind() == ov::ErrorKind::Value) {
    for (const ov::Complex& z : found) held.known.computed.push_back({z.re, z.im, z.im != 0.0});
  } else {
    return std::move(computed).error();
  }
  // The real value of extreme magnitude: the seed of the proof.
  double seed = std::numeric_limits<double>::quiet_NaN();
  for (const SpectrumValue& v : held.known.computed) {
    if (v.complex) continue;
    if (std::isnan(seed) || (mode == ExtremeMode::Largest ? std::fabs(seed) < std::fabs(v.re) : std::fabs(v.re) < std::fabs(seed))) {
      seed = v.re;
    }
  }
  // Where the QR steps converged to a complex pair beyond every real eigenvalue, apart
  // beside |M| by more than their error, no real eigenvalue is the extreme one: nothing
  // to prove.
  if (converged && !held.known.computed.empty()) {
    const ExtremeValue extreme = extreme_value(held.known.computed, mode);
    const double real = std::fabs(seed);
    const double apart = kGapTolerance * frobenius_norm(W.scaled.M);
    if (held.known.computed[extreme.index].complex &&
        (std::isnan(real) || (mode == ExtremeMode::Largest ? extreme.magnitude - real : real - extreme.magnitude) > apart)) {
      return held;
    }
  }
  const ExtremeRealRoot extreme = OV_TRY(proved_extreme_eigenvalue(p, std::ldexp(seed, W.scaled.exponent), mode == ExtremeMode::Largest));
  held.of_a = extreme.nearest;
  held.shared = extreme.shared;
  if (held.of_a) held.known.proved = std::ldexp(*held.of_a, -W.scaled.exponent);
  return held;
}

// The outputs of an iteration on the working matrix of A: the extreme eigenvalue proved
// from the exact polynomial, as the double nearest to it, and its eigenvector from the
// exact entries (the iteration's, turned into A's frame, their start). Where the
// iteration in doubles fails but the exact polynomial proves the extreme eigenvalue, the
// eigenpair still comes from the exact entries. Where none is proved, the refusal says
// what is true: the iteration's own, stated as a fact where the exact matrix is proved to
// lack a single extreme eigenvalue.
ScriptResult eigenpair_result(const EigenInput& in, const std::vector<ov::Rational>& p,
                              ScriptResultOf<ExtremeEigenpair> found, const WorkingMatrix& W, ExtremeMode mode,
                              std::optional<ExtremeMagnitudes>& refused, const HeldAgainst& held) {
  const std::size_t n = in.doubles.rows;
  if (!held.of_a) {
    if (!found.ok() && found.error().kind() != ov::ErrorKind::Value) return std::move(found).error();
    ExtremeMagnitudes hints = refused.value_or(ExtremeMagnitudes{});
    hints.exponent = W.scaled.exponent;
    if (held.shared || OV_TRY(lacks_single_extreme_real_eigenvalue(p, mode == ExtremeMode::Largest, hints))) {
      return refuse(no_single_extreme_message(mode, true));
    }
    if (!found.ok()) return std::move(found).error();
    return refuse(kSpectrumUnresolved);
  }
  if (!found.ok() && found.error().kind() != ov::ErrorKind::Value) return std::move(found).error();
  const double eigenvalue = *held.of_a;
  if (!std::isfinite(eigenvalue)) return refuse(kResultTooLarge);
  std::vector<double> start;
  if (found.ok()) {
    start = found.value().eigenvector;
    if (!W.balance.identity()) {
      OV_TRY(charge_steps(2 * n * n + 16 * n));
      start = eigenvector_of_graded(start, W.balance);
    }
  }
  const std::vector<double> eigenvector = OV_TRY(shown_eigenvector(in, p, eigenvalue, start));
  return result_dict({{"eigenvalue", flt(eigenvalue)}, {"eigenvector", ov::value_new_float_list(eigenvector)}});
}

// The shared check of both iterations: the form of the eigenvector; the eigenvalue
// against the extreme one proved from the exact polynomial (within 2^-kOwnScaleBits of
// its own size, where it is not that double itself); and the eigenvector entry by
// entry, relative to its length, against the one the exact entries of A give
// (exact_eigenvector), or where they give none, its eigen-equation measured in the frame
// of the balanced B = D^-1 A D, in which the eigenvalues are determined
// (graded_eigen_residual; |A v - lambda v| / |A|_F for a balanced A).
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
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  // Every eigenvalue shown is the extreme one proved at its own size.
  const std::optional<double> extreme = OV_TRY(proved_extreme_eigenvalue(p, reported, mode == ExtremeMode::Largest)).nearest;
  if (!extreme || !within_own_scale(reported, *extreme)) return read_failure_residual();
  double res;
  OV_TRY(charge_steps(4 * M.rows * M.rows));
  if (const auto exact = OV_TRY(exact_eigenvector(in.exact, p, reported, x))) {
    res = entrywise_distance(x, *exact);
  } else if (balance.identity()) {
    res = plain_eigen_residual(M, lambda, rounding, x);
  } else {
    OV_TRY(charge_steps(2 * M.rows * M.rows + 8 * M.rows));
    res = graded_eigen_residual(M, lambda, rounding, matrix_rounding, x, balance);
  }
  return flt(std::isnan(res) ? failure_residual() : res);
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
  const HeldAgainst held = OV_TRY(held_against(p, W, ExtremeMode::Largest));
  return eigenpair_result(in, p, extreme_eigenpair_iteration(M, multiply, ExtremeMode::Largest, &refused, &held.known), W,
                          ExtremeMode::Largest, refused, held);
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
  const HeldAgainst held = OV_TRY(held_against(p, W, ExtremeMode::Smallest));
  return eigenpair_result(in, p, extreme_eigenpair_iteration(W.scaled.M, solve, ExtremeMode::Smallest, &refused, &held.known),
                          W, ExtremeMode::Smallest, refused, held);
}

ScriptResult check_inverse_iteration(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_extreme_eigenpair(inputs, outputs, ExtremeMode::Smallest);
}

ov::NativeOutcome inverse_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_inverse_iteration(in, out); });
}

}  // namespace la
