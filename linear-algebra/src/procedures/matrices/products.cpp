// Matrix products and whole powers. Both compute every entry exactly on the Fractions
// of the inputs' decimal texts and round each entry once at the end, so decimal inputs
// multiply as they read. The product's check probes it with three fixed vectors in
// double precision; the power's check reaches A^k by repeated multiplication instead of
// by squaring.
#include <algorithm>
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/matrices/matrix_procedures.hpp"
#include "procedures/matrices/matrix_steps.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la {

using namespace matrices;
using namespace steps;

namespace {

constexpr std::int64_t kPowerSizeLimit = 6;
constexpr std::int64_t kLargestExponent = 64;

// The largest |x_i - y_i| of two equally long vectors.
double largest_difference(const std::vector<double>& x, const std::vector<double>& y) {
  double most = 0.0;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) most = worse(most, std::fabs(x[i] - y[i]));
  return most;
}

double frobenius(const DoubleMatrix& m) {
  std::vector<double> squares(m.entries.size());
  for (std::size_t k = 0; k < m.entries.size(); ++k) squares[k] = m.entries[k] * m.entries[k];
  return std::sqrt(ov::fsum_doubles(squares));
}

ov::ScriptResultOf<std::vector<double>> times_vector(const DoubleMatrix& m, const std::vector<double>& x) {
  return OV_TRY(multiply_rounded_matrices(m, DoubleMatrix(x.size(), 1, x))).entries;
}

}  // namespace

ScriptResult matrix_multiplication_body(ScriptValue A, ScriptValue B) {
  A = OV_TRY(parse_matrix_input(A, "A", false, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  B = OV_TRY(parse_matrix_input(B, "B", false, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  if (column_count(A) != row_count(B)) return refuse("the number of columns of A must equal the number of rows of B");
  const ScriptValue X = OV_TRY(to_exact_matrix(A));
  const ScriptValue Y = OV_TRY(to_exact_matrix(B));
  const ScriptValue product = OV_TRY(multiply_exact_matrices(X, Y));
  NearestDoubles shown;
  const ScriptValue P = OV_TRY(shown.round_nested(product));
  return result_with_lines({{"product", P}}, {below_range_line({shown.shown("entries of the product")})});
}

// P x against A (B x) for three probe vectors: ones, the ramp 1..m and alternating
// signs, each difference scaled by |A|_F |B|_F |x|. The product A B itself is never
// formed, so a wrong P cannot share a rounding with the reference. A and B are taken at
// unit size (their decimals, where a subnormal double holds only some of their digits)
// and P with them: entries near 1e308 whose products cancel, and tiny ones whose
// product lies below the normal range, measure as data of ordinary size does. An entry
// of P rounded below the normal range is exact only to half the subnormal spacing,
// which each probe grants it.
ScriptResult check_matrix_multiplication(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given_A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue given_B = OV_TRY(dict_get(inputs, "B"));
  const DoubleMatrix shape_A = OV_TRY(read_double_matrix(given_A));
  const DoubleMatrix shape_B = OV_TRY(read_double_matrix(given_B));
  const ScriptValue reported = OV_TRY(dict_get(outputs, "product"));
  if (shape_A.cols != shape_B.rows || !OV_TRY(has_shape(reported, shape_A.rows, shape_B.cols))) {
    return read_failure_residual();
  }
  const UnitSized a = OV_TRY(decimals_at_unit_size(given_A));
  const UnitSized b = OV_TRY(decimals_at_unit_size(given_B));
  if (a.values.size() != shape_A.entries.size() || b.values.size() != shape_B.entries.size()) return read_failure_residual();
  const DoubleMatrix A(shape_A.rows, shape_A.cols, a.values);
  const DoubleMatrix B(shape_B.rows, shape_B.cols, b.values);
  DoubleMatrix P = OV_TRY(read_double_matrix(reported));
  const int exponent = a.exponent + b.exponent;
  for (double& p : P.entries) p = std::ldexp(p, -exponent);
  const double half_spacing = subnormal_grant_at(exponent);
  const std::size_t m = B.cols;
  std::vector<std::vector<double>> probes(3, std::vector<double>(m));
  for (std::size_t j = 0; j < m; ++j) {
    probes[0][j] = 1.0;
    probes[1][j] = static_cast<double>(j + 1);
    probes[2][j] = j % 2 ? -1.0 : 1.0;
  }
  const double norms = frobenius(A) * frobenius(B);
  double worst = 0.0;
  for (const std::vector<double>& x : probes) {
    const std::vector<double> y = OV_TRY(times_vector(P, x));
    const std::vector<double> z = OV_TRY(times_vector(A, OV_TRY(times_vector(B, x))));
    std::vector<double> squares(m);
    double granted = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
      squares[j] = x[j] * x[j];
      granted += half_spacing * std::fabs(x[j]);
    }
    const double scale = std::max(1.0, norms * std::sqrt(ov::fsum_doubles(squares)));
    worst = worse(worst, excess(largest_difference(y, z), granted) / scale);
  }
  return flt(worst);
}

ov::NativeOutcome matrix_multiplication_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_matrix_multiplication);
}

namespace {

// k as a whole number from 0 to 64: an Int, or a Float with a whole value (3.0 is 3).
// A NaN or an infinity is refused like any other number outside the range.
ov::ScriptResultOf<std::int64_t> read_exponent(const ScriptValue& k) {
  auto refusal = [] { return refuse("k must be a whole number from 0 to 64"); };
  if (k.is(ov::Tag::Int)) {
    if (k.as_int() < 0 || k.as_int() > kLargestExponent) return refusal();
    return k.as_int();
  }
  if (k.is(ov::Tag::Float)) {
    const double x = k.as_float();
    if (!std::isfinite(x) || x != std::trunc(x) || x < 0 || x > kLargestExponent) return refusal();
    return static_cast<std::int64_t>(x);
  }
  // A Bool, a BigInt (always beyond 64) and anything else.
  return refusal();
}

}  // namespace

namespace {

// The exact values of a validated square matrix (each number the Fraction of its
// shortest decimal text) as integers over their least common denominator. Powers are
// then integer products and sums only, with no gcd per entry: at k = 64 the entries
// run to thousands of digits, where per-entry reduction would dominate.
ov::ScriptResultOf<ScaledMatrix> scaled_exact(const ScriptValue& A) {
  const ScriptValue rows = ov::value_new_list(OV_TRY(exact_rows(A)));
  return scale_fraction_rows(rows, row_count(A));
}

// a b, charged as the runtime's products and sums would be.
ov::ScriptResultOf<ScaledMatrix> charged_product(const ScaledMatrix& a, const ScaledMatrix& b) {
  OV_TRY(charge_steps(2 * a.rows * a.cols * b.cols));
  return multiply_scaled(a, b);
}

}  // namespace

ScriptResult matrix_power_body(ScriptValue A, ScriptValue k) {
  A = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, integer(kPowerSizeLimit)));
  std::int64_t e = OV_TRY(read_exponent(k));
  ScaledMatrix R = scaled_identity(row_count(A));
  ScaledMatrix X = OV_TRY(scaled_exact(A));
  // Binary powering; the squaring after the last bit is skipped.
  while (e != 0) {
    if (e & 1) R = OV_TRY(charged_product(R, X));
    e >>= 1;
    if (e != 0) X = OV_TRY(charged_product(X, X));
  }
  NearestDoubles shown;
  const ScriptValue power = shown.round_scaled(R);
  for (const ScriptValue& row : *OV_TRY(items(power))) {
    for (const ScriptValue& x : *OV_TRY(items(row))) {
      if (!std::isfinite(x.as_float())) return refuse("the entries of A^k are too large for floating-point numbers");
    }
  }
  return result_with_lines({{"power", power}}, {below_range_line({shown.shown("entries of the power")})});
}

ov::NativeOutcome matrix_power_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    // Another road to A^k: k plain multiplications, A on the right each time.
    const ScriptValue A = OV_TRY(dict_get(in, "A"));
    const ScaledMatrix X = OV_TRY(scaled_exact(OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, integer(0)))));
    const std::int64_t k = OV_TRY(read_exponent(OV_TRY(dict_get(in, "k"))));
    ScaledMatrix P = scaled_identity(X.rows);
    for (std::int64_t step = 0; step < k; ++step) P = OV_TRY(charged_product(P, X));
    return compute_value_discrepancy(OV_TRY(dict_get(out, "power")), scaled_rounded(P));
  });
}

}  // namespace la
