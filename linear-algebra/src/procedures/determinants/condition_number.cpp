// The condition number of a nonsingular matrix in two norms: the 2-norm one from the
// singular values (one-sided Jacobi, in doubles) and the 1-norm one from the exact
// inverse, the product of the two exact norms rounded once.
//
// The singular values are taken of the matrix scaled by a power of two that brings its
// largest entry into [1, 2). The ratio of singular values does not change under such a
// scaling, and every rounded step of the rotations scales exactly with it, so for
// entries of ordinary size the result is the same to the bit; what the scaling saves is
// a matrix whose entries are all tiny or all huge, whose squared column lengths would
// otherwise leave the double range (diag(1e-200, 1e-200) has condition number 1, not
// a smallest singular value of 0).
//
// The rotations find every singular value to within a rounding error of the largest,
// not of itself: a smallest value below 1e-8 of the largest keeps only a few of its
// digits (the 10 x 10 Hilbert matrix, condition about 1.6e13, kept three), or comes out
// 0 for a matrix that is exactly nonsingular. There sigma_max / sigma_min is taken as
// sigma_max(A) sigma_max(A^-1) instead, the second factor from the exact inverse
// rounded entry by entry, whose largest singular value the rotations find accurately.
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/jacobi_svd.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/determinants/determinants_procedures.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la {

using namespace steps;
using ov::ScriptResultOf;

namespace {

constexpr std::string_view kSingular = "the matrix is singular: its condition number is infinite";
constexpr std::string_view kTooLarge =
    "the matrix is too close to singular: its condition number is too large to represent";

// The singular values of a matrix are sigma[k] * 2^exponent.
struct ScaledSingularValues {
  std::vector<double> sigma;  // descending, of the matrix scaled to a largest entry in [1, 2)
  int exponent = 0;
};

// Below this fraction of the largest, a singular value is taken through the inverse.
constexpr double kSmallestResolved = 1e-8;
// How far the rotations can move a singular value, relative to the largest one.
constexpr double kSingularValueError = 1e-13;

// The singular values of the square matrix a times 2^exponent (all entries finite).
ScriptResultOf<ScaledSingularValues> scaled_singular_values(DoubleMatrix a, int exponent) {
  if (a.rows == 0) return ScriptError::index();  // no largest or smallest to compare
  ScaledSingularValues out;
  out.exponent = exponent + scale_to_unit_size(a.entries);
  SvdColumns svd = OV_TRY(jacobi_svd_floats(a));
  out.sigma = std::move(svd.sigma);
  return out;
}

// The exact entries of a square List of row Lists of Fractions times 2^-e, each rounded
// once, with 2^e near the largest: the inverse of a matrix of tiny entries is past the
// double range though its singular values' ratio to others is not.
ScriptResultOf<UnitSized> exact_entries_at_unit_size(const ScriptValue& M) {
  std::vector<const ov::Rational*> q;
  for (const ScriptValue& row : *OV_TRY(items(M))) {
    for (const ScriptValue& x : *OV_TRY(items(row))) q.push_back(&ov::fraction_of(x));
  }
  long e = LONG_MIN;
  for (const ov::Rational* x : q) {
    if (sgn(*x) == 0) continue;
    // 2^(e - 1) <= |x| < 2^(e + 1)
    e = std::max(e, static_cast<long>(bit_length_difference(*x)));
  }
  UnitSized out;
  out.exponent = e == LONG_MIN ? 0 : static_cast<int>(e);
  out.values.reserve(q.size());
  for (const ov::Rational* x : q) out.values.push_back(ov::rational_to_float(times_power_of_two(*x, -out.exponent)));
  return out;
}

// A quarter turn clockwise, B[j][i] = A[n-1-i][j]: the same singular values, reached
// through other rotations.
DoubleMatrix turned(const DoubleMatrix& a) {
  const std::size_t n = a.rows;
  DoubleMatrix b(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) b(j, i) = a(n - 1 - i, j);
  }
  return b;
}

// sigma_max / sigma_min of A, given A's entries and its exact inverse; infinity when it
// is past the double range. A's entries are taken at unit size, a subnormal one as its
// decimal (decimals_at_unit_size): a double there holds only some of the digits typed,
// and the singular values of the doubles are not those of the matrix asked about.
ScriptResultOf<double> two_norm_condition(const ScriptValue& A, const ScriptValue& Minv, std::size_t n, bool turn) {
  const UnitSized a = OV_TRY(decimals_at_unit_size(A));
  if (a.values.size() != n * n) return ScriptError::index();
  const DoubleMatrix unit_A(n, n, a.values);
  const ScaledSingularValues s = OV_TRY(scaled_singular_values(turn ? turned(unit_A) : unit_A, a.exponent));
  if (kSmallestResolved * s.sigma.front() <= s.sigma.back()) {
    return OV_TRY(ov::op_truediv(flt(s.sigma.front()), flt(s.sigma.back()))).as_float();
  }
  const UnitSized inv = OV_TRY(exact_entries_at_unit_size(Minv));
  const DoubleMatrix unit_inverse(n, n, inv.values);
  const ScaledSingularValues t =
      OV_TRY(scaled_singular_values(turn ? turned(unit_inverse) : unit_inverse, inv.exponent));
  return std::ldexp(s.sigma.front() * t.sigma.front(), s.exponent + t.exponent);
}

ScriptResult call_one_norm(const ScriptValue& norm1, const ScriptValue& M) {
  return ov::call_function_value(norm1, std::span<const ScriptValue>(&M, 1));
}

// float(|M|_1 |Minv|_1), the product formed exactly.
ScriptResult exact_one_norm_condition(const ScriptValue& M, const ScriptValue& Minv, const ScriptValue& norm1) {
  return to_float(OV_TRY(ov::op_mul(OV_TRY(call_one_norm(norm1, M)), OV_TRY(call_one_norm(norm1, Minv)))));
}

bool finite_float(const ScriptValue& x) { return x.is(ov::Tag::Float) && std::isfinite(x.as_float()); }

// The difference of two 2-norm condition numbers measured against the error they can
// have: each singular value within kSingularValueError of the largest makes
// sigma_max / sigma_min uncertain by that error times the condition number itself
// (up to the bound where the inverse takes over), and 1e-9 of it at the least.
double condition_discrepancy(double reported, double recomputed) {
  const double larger = std::fmax(reported, recomputed);
  const double relative = std::fabs(reported - recomputed) / larger;
  const double allowed = std::fmax(1e-9, kSingularValueError * std::fmin(larger, 1.0 / kSmallestResolved));
  return relative * (1e-9 / allowed);
}

}  // namespace

ScriptValue exact_one_norm_closure() {
  return ov::value_new_function([](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue M = args.empty() ? ScriptValue::none() : args[0];
    const ValueVec& rows = *OV_TRY(items(M));
    // The matrix is square: its row count is its column count.
    ValueVec column_sums;
    column_sums.reserve(rows.size());
    for (std::size_t j = 0; j < rows.size(); ++j) {
      ValueVec magnitudes;
      magnitudes.reserve(rows.size());
      for (const ScriptValue& row : rows) magnitudes.push_back(OV_TRY(abs_of(OV_TRY(item(row, j)))));
      column_sums.push_back(OV_TRY(sum_from(exact_zero(), magnitudes)));
    }
    return max_of_list(std::move(column_sums));
  });
}

ScriptResult condition_number_body(ScriptValue A) {
  A = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  const ScriptValue M = OV_TRY(to_exact_matrix(A));
  const ScriptValue det = OV_TRY(compute_exact_determinant(M));
  if (ov::value_eq(det, integer(0))) return refuse(kSingular);
  const std::size_t n = OV_TRY(items(A))->size();
  const ScriptValue Minv = OV_TRY(invert_exact_matrix(M));
  const ScriptValue cond2 = flt(OV_TRY(two_norm_condition(A, Minv, n, false)));
  const ScriptValue cond1 = OV_TRY(exact_one_norm_condition(M, Minv, exact_one_norm_closure()));
  // The matrix is exactly nonsingular: a condition number past the double range is a
  // finite number that no double holds, not an infinite one.
  if (!finite_float(cond2) || !finite_float(cond1)) return refuse(kTooLarge);
  return result_dict({{"cond2", cond2}, {"cond1", cond1}});
}

// The 2-norm condition number again from A turned a quarter turn clockwise, which has
// A's singular values but meets other rotations, compared within the error the two
// computations can have (condition_discrepancy); the 1-norm one again from the exact
// inverse. A cond2 that is not positive fails at once.
ScriptResult check_condition_number(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const std::size_t n = OV_TRY(items(A))->size();
  const ScriptValue M = OV_TRY(to_exact_matrix(A));
  const ScriptValue Minv = OV_TRY(invert_exact_matrix(M));
  const ScriptValue norm1 = exact_one_norm_closure();

  const ScriptValue cond2 = OV_TRY(dict_get(outputs, "cond2"));
  ScriptValue e2;
  if (ov::value_is_true(OV_TRY(ov::op_lt(integer(0), cond2)))) {
    const double recomputed = OV_TRY(two_norm_condition(A, Minv, n, true));
    e2 = flt(condition_discrepancy(OV_TRY(ov::value_to_float(cond2)), recomputed));
  } else {
    e2 = OV_TRY(read_failure_residual());
  }
  const ScriptValue cond1 = OV_TRY(exact_one_norm_condition(M, Minv, norm1));
  const ScriptValue e1 = OV_TRY(compute_relative_difference(OV_TRY(dict_get(outputs, "cond1")), cond1));
  return max_of({e2, e1});
}

ov::NativeOutcome condition_number_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_condition_number);
}

}  // namespace la
