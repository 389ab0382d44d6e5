// Power and inverse iteration: the eigenpair of largest or smallest magnitude of a
// real square matrix, by the extreme eigenpair iteration (extreme_eigenpair.hpp).
//
// Both iterate on the balanced B = D^-1 A D (balance_matrix), D of powers of two: for a
// graded A (rows and columns differing in scale by many powers of ten) the norm of A
// exceeds its eigenvalues by as much as the grading spreads, and at that size neither
// the spectrum nor a residual tells one eigenvalue from another. Whether one real
// eigenvalue is strictly extreme is decided on the exact characteristic polynomial
// (proved_extreme_eigenvalue), and so is every refusal for want of one; the eigenvalue
// shown is the double nearest to it, and the eigenvector that of the eigenvalue held
// alone in its interval, from the exact entries, each entry its nearest double
// (exact_eigenvector). The QR spectrum and the iteration in doubles only seed that work.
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

// The refusal where another eigenvalue's modulus lies within 2^-bits of the extreme real
// one's, apart from it but closer than the counts were taken: a power of ten above that.
std::string too_close_message(ExtremeMode mode, long bits) {
  const auto tens = static_cast<long>(std::floor(static_cast<double>(bits - 1) * std::log10(2.0)));
  return std::string("A's real eigenvalue of ") + (mode == ExtremeMode::Largest ? "largest" : "smallest") +
         " magnitude and another eigenvalue differ in magnitude by less than 1e-" + std::to_string(tens) +
         " of it, too little for the iteration to single it out";
}

// The refusal where one real eigenvalue alone takes the extreme magnitude, more than once:
// not two eigenvalues the iterates swing between, as the refusal for want of a single one
// says (A = I is stationary at once), but no simple eigenvalue to converge on, nor a
// single eigenvector where its eigenspace is a plane.
std::string repeated_message(ExtremeMode mode) {
  return std::string("A's eigenvalue of ") + (mode == ExtremeMode::Largest ? "largest" : "smallest") +
         " magnitude is repeated, and the iteration can single out only a simple one";
}

// The eigenvector shown for the extreme eigenvalue, held alone in its interval: the one
// computed on the exact entries of A, each entry the double nearest to it
// (exact_eigenvector), `start` (the iteration's vector, or empty) its start, under the
// sign convention. The refusal where the exact entries settle no eigenvector.
ScriptResultOf<std::vector<double>> shown_eigenvector(const EigenInput& in, const std::vector<ov::Rational>& p,
                                                     const IsolatedRoot& lambda, std::span<const double> start) {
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
// the QR spectrum of M (or the values the steps found where they fail), which only seeds
// the proof, and the verdict on A's exact characteristic polynomial p: whether one real
// eigenvalue is strictly extreme, and which (in A's units, its nearest double also in
// M's units for the iteration).
struct HeldAgainst {
  KnownSpectrum known;
  ExtremeRealRoot extreme;
};

ScriptResultOf<HeldAgainst> held_against(const std::vector<ov::Rational>& p, const WorkingMatrix& W, ExtremeMode mode) {
  std::vector<ov::Complex> found;
  auto computed = qr_spectrum(W.scaled.M, found);
  HeldAgainst held;
  if (computed.ok()) {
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
  held.extreme = OV_TRY(proved_extreme_eigenvalue(p, std::ldexp(seed, W.scaled.exponent), mode == ExtremeMode::Largest));
  if (held.extreme.verdict == ExtremeVerdict::Single) held.known.proved = std::ldexp(held.extreme.nearest, -W.scaled.exponent);
  return held;
}

// The outputs of an iteration on the working matrix of A, from the verdict on A's exact
// polynomial: the extreme eigenvalue as the double nearest to it, and its eigenvector
// from the exact entries (the iteration's, turned into A's frame, their start); or the
// refusal that states what the verdict found. The iteration in doubles runs only where
// there is an eigenvalue to find, and its failure leaves the exact answer standing.
ScriptResult eigenpair_result(const EigenInput& in, const std::vector<ov::Rational>& p, const WorkingMatrix& W,
                              IterationStep step, ExtremeMode mode, const HeldAgainst& held) {
  const std::size_t n = in.doubles.rows;
  const ExtremeRealRoot& extreme = held.extreme;
  if (extreme.verdict == ExtremeVerdict::NoSingle) return refuse(no_single_extreme_message(mode));
  if (extreme.verdict == ExtremeVerdict::Repeated) return refuse(repeated_message(mode));
  if (extreme.verdict == ExtremeVerdict::TooClose) {
    return refuse(extreme.closeness_bits > 0 ? too_close_message(mode, extreme.closeness_bits) : kSpectrumUnresolved);
  }
  if (!std::isfinite(extreme.nearest)) return refuse(kResultTooLarge);
  const auto found = extreme_eigenpair_iteration(W.scaled.M, step, mode, &held.known);
  if (!found.ok() && found.error().kind() != ov::ErrorKind::Value) return found.error();
  std::vector<double> start;
  if (found.ok()) {
    start = found.value().eigenvector;
    if (!W.balance.identity()) {
      OV_TRY(charge_steps(2 * n * n + 16 * n));
      start = eigenvector_of_graded(start, W.balance);
    }
  }
  const std::vector<double> eigenvector = OV_TRY(shown_eigenvector(in, p, extreme.root, start));
  // The eigenvalue is 0 only where p(0) = 0 and its interval holds 0; an entry of the
  // eigenvector shown as 0 may be exact or rounded, and only subnormal ones are said to
  // lie below the range.
  const bool zero_root = sgn(p.back()) == 0 && extreme.root.lo <= 0 && 0 <= extreme.root.hi;
  const bool rounded_to_zero = extreme.nearest == 0.0 && !zero_root;
  return result_with_lines(
      {{"eigenvalue", flt(extreme.nearest)}, {"eigenvector", ov::value_new_float_list(eigenvector)}},
      {below_range_line({shown_one("the eigenvalue", extreme.nearest, rounded_to_zero),
                         {"entries of the eigenvector", eigenvector}})});
}

// The shared check of both iterations: the form of the eigenvector; the eigenvalue
// against the extreme one proved from the exact polynomial (within 2^-kOwnScaleBits of
// its own size, where it is not that double itself); and the eigenvector at its own
// scale: its eigen-equation row by row at the size of the row's own terms, and entry by
// entry against the one the exact entries of A give (exact_eigenvector), each entry at
// its own size. A residual beside |A| would pass a vector whose wrong entries are far
// below |A|, or whose equation fails only in rows of tiny terms; one formed in doubles
// would pass a vector whose A v - lambda v underflows. The rows the doubles shown cannot
// decide (an entry rounded to 0 standing for one far below the least double beside
// terms smaller still) are left to the vector from the exact entries, and where those
// give none, measured as they stand.
ScriptResult check_extreme_eigenpair(const ScriptValue& inputs, const ScriptValue& outputs, ExtremeMode mode) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue lambda_value = OV_TRY(dict_get(outputs, "eigenvalue"));
  const ScriptValue v = OV_TRY(dict_get(outputs, "eigenvector"));
  const EigenInput in = OV_TRY(read_eigen_input(A));
  const std::size_t n = in.doubles.rows;
  const ValueVec& entries = *OV_TRY(items(v));
  if (entries.size() != n) return read_failure_residual();
  if (!ov::value_is_true(OV_TRY(has_sign_convention(v, kSignTolerance)))) return read_failure_residual();
  std::vector<double> x;
  x.reserve(n);
  for (const ScriptValue& e : entries) x.push_back(OV_TRY(ov::value_to_float(e)));
  OV_TRY(charge_steps(n * n + 4 * n + 8));
  if (1e-12 < std::fabs(euclidean_length(x) - 1.0)) return read_failure_residual();
  const double reported = OV_TRY(ov::value_to_float(lambda_value));
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  // Every eigenvalue shown is the extreme one proved at its own size.
  const ExtremeRealRoot extreme = OV_TRY(proved_extreme_eigenvalue(p, reported, mode == ExtremeMode::Largest));
  if (extreme.verdict != ExtremeVerdict::Single || !within_own_scale(reported, extreme.nearest)) {
    return read_failure_residual();
  }
  OV_TRY(charge_steps(8 * n * n));
  const auto exact = OV_TRY(exact_eigenvector(in.exact, p, extreme.root, x));
  double res = own_scale_eigen_residual(decimals_of(in), reported, x, exact ? UndecidedRows::Skipped : UndecidedRows::Measured);
  if (exact) res = worse(res, own_scale_distance(x, *exact));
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
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const HeldAgainst held = OV_TRY(held_against(p, W, ExtremeMode::Largest));
  return eigenpair_result(in, p, W, multiply, ExtremeMode::Largest, held);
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
  const HeldAgainst held = OV_TRY(held_against(p, W, ExtremeMode::Smallest));
  return eigenpair_result(in, p, W, solve, ExtremeMode::Smallest, held);
}

ScriptResult check_inverse_iteration(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_extreme_eigenpair(inputs, outputs, ExtremeMode::Smallest);
}

ov::NativeOutcome inverse_iteration_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_inverse_iteration(in, out); });
}

}  // namespace la
