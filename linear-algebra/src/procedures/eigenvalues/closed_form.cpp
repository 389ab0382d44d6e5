// The eigenvalue capabilities answered in exact arithmetic: the eigenvalues of a 2 x 2
// matrix from its exact trace, determinant and discriminant; the characteristic
// polynomial by the Faddeev-LeVerrier recursion; positive definiteness by Sylvester's
// criterion. Every input number counts as its shortest decimal text (0.1 is 1/10), so
// a discriminant or a minor that is zero on paper is exactly zero here, and each output
// number is rounded once.
#include <algorithm>
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_sqrt.hpp"
#include "la/exact_traces.hpp"
#include "la/float_kernels.hpp"
#include "la/nearest_roots.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "procedures/eigenvalues/eigen_inputs.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/proved_spectrum.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;
using ov::Complex;
using ov::Rational;
using ov::ScriptError;
using ov::ScriptResultOf;

namespace {

ScriptValue float_list(const std::vector<Rational>& xs, bool& all_finite) {
  std::vector<double> out;
  out.reserve(xs.size());
  all_finite = true;
  for (const Rational& x : xs) {
    out.push_back(ov::rational_to_float(x));
    all_finite = all_finite && std::isfinite(out.back());
  }
  return ov::value_new_float_list(out);
}

}  // namespace

// ---- Eigenvalues of a 2 x 2 matrix ------------------------------------------------------------

namespace {

// The roots of x^2 - tr x + det from the exact trace, determinant and discriminant, each
// part the double nearest to it: real ones ascending, or re and im >= 0 of a complex pair.
// A pair's parts tr / 2 and sqrt(-disc) / 2 and rational roots are rounded once from their
// closed forms; irrational real roots are placed by the exact polynomial, seeded by the
// double formulas (the root of larger magnitude first, the other from the product of the
// roots).
ScriptResultOf<std::optional<QuadraticRoots>> quadratic_roots(const Rational& tr, const Rational& det, const Rational& disc) {
  if (const auto closed = closed_form_quadratic_roots(Rational(1), -tr, det)) return closed;
  std::vector<Complex> seeds;
  const double beta = -ov::rational_to_float(tr);
  const double qq = -(beta + std::copysign(std::sqrt(ov::rational_to_float(disc)), beta)) / 2;
  if (std::isfinite(qq) && qq != 0.0) seeds = {{qq, 0.0}, {ov::rational_to_float(det) / qq, 0.0}};
  const auto found = OV_TRY(nearest_double_roots(std::vector<Rational>{Rational(1), Rational(-tr), det}, seeds));
  if (!found || found->size() != 2) return std::optional<QuadraticRoots>();
  QuadraticRoots roots;
  roots.first = std::min((*found)[0].value.re, (*found)[1].value.re);
  roots.second = std::max((*found)[0].value.re, (*found)[1].value.re);
  return std::optional<QuadraticRoots>(roots);
}

}  // namespace

ScriptResult eigenvalues_2x2_body(ScriptValue A) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  A = OV_TRY(parse_matrix_input(A, "A", true, 2, std::nullopt, limit));
  const ScaledMatrix E = OV_TRY(scaled_integer_matrix(A));
  OV_TRY(charge_steps(8));
  auto q = [&](std::size_t i) {
    Rational r(E.nums[i], E.den);
    r.canonicalize();
    return r;
  };
  const Rational a = q(0), b = q(1), c = q(2), dd = q(3);
  const Rational tr = a + dd;
  const Rational det = a * dd - b * c;
  const Rational disc = tr * tr - 4 * det;
  OV_TRY(charge_steps(sgn(disc) >= 0 ? 6 : 4));
  const auto found = OV_TRY(quadratic_roots(tr, det, disc));
  if (!found) return refuse(kSpectrumUnresolved);
  const QuadraticRoots roots = *found;
  if (!std::isfinite(roots.first) || !std::isfinite(roots.second)) return refuse(kResultTooLarge);
  ScriptValue lambda1, lambda2;
  // A 0 shown stands for a nonzero value where the exact value it rounds is not 0: a real
  // root where det A is not (their product), the real part of a pair where tr A is not.
  bool rounded_to_zero = false;
  if (roots.complex) {
    lambda1 = ScriptValue::from_complex(roots.first, roots.second);
    lambda2 = ScriptValue::from_complex(roots.first, -roots.second);
    rounded_to_zero = (roots.first == 0.0 && sgn(tr) != 0) || roots.second == 0.0;
  } else {
    lambda1 = ScriptValue::from_float(roots.first);
    lambda2 = ScriptValue::from_float(roots.second);
    rounded_to_zero = (roots.first == 0.0 || roots.second == 0.0) && sgn(det) != 0;
  }
  const double parts[] = {roots.first, roots.second};
  return result_with_lines({{"lambda1", lambda1}, {"lambda2", lambda2}},
                           {below_range_line({{"eigenvalues", parts, rounded_to_zero}})});
}

ScriptResult check_eigenvalues_2x2(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  auto l1 = ov::value_to_complex(OV_TRY(dict_get(outputs, "lambda1")));
  auto l2 = ov::value_to_complex(OV_TRY(dict_get(outputs, "lambda2")));
  if (!l1 || !l2) return ScriptError::type("unsupported operand for complex");
  DoubleMatrix M = OV_TRY(read_double_matrix(A));
  if (M.rows != M.cols) return ScriptError::index();
  if (M.rows != 2) return read_failure_residual();
  OV_TRY(charge_steps(20));
  const bool subnormal_data = has_subnormal(M.entries);
  // Measured for A and the values scaled by the same power of two that brings A's
  // largest entry into [1, 2): relative to the size of A at every size, and no product
  // below underflows or overflows.
  const int exponent = scale_to_unit_size(M.entries);
  // A value rounded into the subnormal range may lie its own rounding away from the root.
  const double a1 = std::ldexp(subnormal_rounding(*l1), -exponent);
  const double a2 = std::ldexp(subnormal_rounding(*l2), -exponent);
  for (ov::Complex* l : {&*l1, &*l2}) *l = {std::ldexp(l->re, -exponent), std::ldexp(l->im, -exponent)};
  double t = M(0, 0) + M(1, 1);
  double delta = M(0, 0) * M(1, 1) - M(0, 1) * M(1, 0);
  if (subnormal_data) {
    // The body took the numbers as their decimals, which the doubles of subnormal
    // numbers do not hold to their digits: the trace and determinant are those of
    // the decimals, exact, scaled and rounded once.
    const ScaledMatrix E = OV_TRY(scaled_integer_matrix(A));
    Rational tr(E.nums[0] + E.nums[3], E.den);
    Rational det(E.nums[0] * E.nums[3] - E.nums[1] * E.nums[2], E.den * E.den);
    tr.canonicalize();
    det.canonicalize();
    t = ov::rational_to_float(times_power_of_two(tr, -exponent));
    delta = ov::rational_to_float(times_power_of_two(det, -2L * exponent));
  }
  // max() keeps the first of equals: 1.0, then |l1| + |l2|, then |A|_F.
  double scale = 1.0;
  for (double x : {ov::complex_abs(*l1) + ov::complex_abs(*l2), frobenius_norm(M)}) {
    if (scale < x) scale = x;
  }
  double penalty = 0.0;
  if (0.0 < std::fabs(l1->im) || 0.0 < std::fabs(l2->im)) {
    // A complex pair: the member with positive imaginary part first, the second its
    // conjugate.
    const double gap = ov::complex_abs(l1->re - l2->re, l1->im + l2->im);
    if (!(0.0 < l1->im && gap <= 1e-12 * scale)) penalty = failure_residual();
  } else if (l2->re < l1->re) {
    penalty = failure_residual();
  }
  const Complex sum{l1->re + l2->re - t, l1->im + l2->im - 0.0};
  const Complex product{l2->re * l1->re - l2->im * l1->im - delta, l2->re * l1->im + l2->im * l1->re - 0.0};
  const double product_rounding = a1 * ov::complex_abs(*l2) + a2 * ov::complex_abs(*l1) + a1 * a2;
  const double e1 = excess(ov::complex_abs(sum), a1 + a2) / scale;
  const double e2 = excess(ov::complex_abs(product), product_rounding) / (scale * scale);
  return max_of({flt(e1), flt(e2), flt(penalty)});
}

ov::NativeOutcome eigenvalues_2x2_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_eigenvalues_2x2(in, out); });
}

// ---- Characteristic polynomial --------------------------------------------------------------

ScriptResult characteristic_polynomial_body(ScriptValue A) {
  A = OV_TRY(parse_square_matrix_input(A));
  const ScaledMatrix E = OV_TRY(scaled_integer_matrix(A));
  const std::vector<Rational> c = OV_TRY(faddeev_leverrier_coefficients(E));
  NearestDoubles shown;
  std::vector<double> rounded;
  rounded.reserve(c.size());
  for (const Rational& x : c) {
    rounded.push_back(shown.round(x));
    if (!std::isfinite(rounded.back())) {
      return refuse("the coefficients of the characteristic polynomial of A lie beyond the range of double-precision numbers");
    }
  }
  // A coefficient shown as 0 stands for an eigenvalue 0 only where it is 0: det(A) = 1e-400
  // is not.
  return result_with_lines({{"coefficients", ov::value_new_float_list(rounded)}},
                           {below_range_line({shown.shown("coefficients")})});
}

ScriptResult check_characteristic_polynomial(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue r = OV_TRY(dict_get(outputs, "coefficients"));
  const std::int64_t n = OV_TRY(length(A));
  if (OV_TRY(length(r)) != n + 1) return read_failure_residual();
  // Newton's identities on the traces of the powers: a route independent of the body's
  // recursion that reaches the same exact rationals.
  const ScaledMatrix E = OV_TRY(scaled_integer_matrix(A));
  const std::vector<Rational> e = OV_TRY(exact_traces_and_polynomial(E)).polynomial;
  bool finite = true;
  return compute_value_discrepancy(r, float_list(e, finite));
}

ov::NativeOutcome characteristic_polynomial_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_characteristic_polynomial(in, out); });
}

// ---- Positive definiteness -----------------------------------------------------------------------

ScriptResult positive_definiteness_body(ScriptValue A) {
  A = OV_TRY(parse_symmetric_matrix_input(A, "A"));
  const ScriptValue exact = OV_TRY(to_exact_matrix(A));
  const ov::ValueVec& rows = *OV_TRY(items(exact));
  const std::size_t n = rows.size();
  bool positive = true;
  std::vector<double> minors;
  minors.reserve(n);
  NearestDoubles shown;
  // Each leading minor is its own elimination: a zero or negative one does not stop
  // the later ones, which the user sees as well.
  for (std::size_t k = 1; k <= n; ++k) {
    ov::ValueVec block;
    block.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
      const ov::ValueVec& row = *OV_TRY(items(rows[i]));
      block.push_back(ov::value_new_list(ov::ValueVec(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k))));
    }
    const ScriptValue minor = OV_TRY(compute_exact_determinant(ov::value_new_list(std::move(block))));
    positive = ov::value_is_true(OV_TRY(ov::op_lt(integer(0), minor))) && positive;
    minors.push_back(minor.is(ov::Tag::Fraction) ? shown.round(ov::fraction_of(minor))
                                                 : OV_TRY(ov::value_to_float(minor)));
    if (!std::isfinite(minors.back())) {
      return refuse("the leading minors of A lie beyond the range of double-precision numbers");
    }
  }
  // The verdict stands on the exact minors: a minor of 1e-400 shown as 0 is positive, and
  // the line says why a 0 stands beside "positive definite".
  return result_with_lines({{"positive_definite", ScriptValue::from_bool(positive)},
                            {"leading_minors", ov::value_new_float_list(minors)}},
                           {below_range_line({{"leading minors", minors, shown.rounded_to_zero()}})});
}

ov::NativeOutcome positive_definiteness_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<positive_definiteness_body>, {"A"},
                            {"positive_definite", "leading_minors"});
}

}  // namespace la
