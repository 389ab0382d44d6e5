// Least squares from the normal equations: the least-squares solution of an
// overdetermined system, the polynomial fit and the regression line.
//
// Every input number is taken as the Fraction of its shortest decimal text (0.1 is one
// tenth) and the normal equations are formed and solved exactly, so that dependence is
// decided with no tolerance; each output number is rounded once, at the end. The checks
// recompute the normal equations from the inputs as the bodies read them, in doubles
// whose exponents have no bound (WideDouble), entry by entry against the size of their
// terms.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>
#include <string>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_sqrt.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/power_coefficients.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "ov/text.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"
#include "procedures/least_squares/least_squares_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/worst_excess.hpp"

namespace la {

using namespace least_squares;
using namespace steps;
using ov::ScriptResultOf;

namespace {

constexpr std::string_view kDependentColumns = "the columns are linearly dependent: the least-squares solution is not unique";

// The exact entries of a validated vector.
ScriptResultOf<ValueVec> exact_entries(const ScriptValue& vector) {
  const ScriptValue exact = OV_TRY(to_exact_vector(vector));
  return *OV_TRY(items(exact));
}


// The residual of the normal equations M^T (y - M c) = 0, in numbers whose exponents
// have no bound (powers of x near 1e300, terms of M c far past the double range that
// cancel to y), each entry g_j relative to the size of the terms that make it,
// sum_i |M_ij| (|y_i| + sum_k |M_ik c_k|) (error_relative_to: zero data admit only an
// exact fit). A correctly rounded c leaves every entry within a few roundings of its
// terms however far apart the sizes of the columns lie, where one norm of M times one
// of c would dwarf the small columns of such data and pass a wrong c for them. An
// entry of c rounded below the normal range is exact only to half the subnormal
// spacing: so much of each g_j is granted. r receives y - M c.
double normal_equations_error(const WideMatrix& M, std::span<const double> c, std::span<const WideDouble> y,
                              std::vector<WideDouble>& r) {
  const std::size_t rows = std::min(M.rows, y.size()), cols = std::min(M.cols, c.size());
  std::vector<WideDouble> terms(cols + 1), sizes(cols + 1), weights(cols), row_size(rows), row_weight(rows);
  std::vector<double> scratch;
  r.assign(rows, WideDouble());
  for (std::size_t i = 0; i < rows; ++i) {
    terms[0] = y[i];
    sizes[0] = terms[0].abs();
    for (std::size_t k = 0; k < cols; ++k) {
      terms[k + 1] = -(M(i, k) * WideDouble(c[k]));
      sizes[k + 1] = terms[k + 1].abs();
      weights[k] = M(i, k).abs();
    }
    r[i] = wide_sum(terms, scratch);
    row_size[i] = wide_sum(sizes, scratch);
    row_weight[i] = wide_sum(weights, scratch);
  }
  const WideDouble half_spacing = subnormal_grant();
  WorstExcess worst;
  terms.resize(rows);
  sizes.resize(rows);
  std::vector<WideDouble> granted(rows);
  for (std::size_t j = 0; j < cols; ++j) {
    for (std::size_t i = 0; i < rows; ++i) {
      terms[i] = M(i, j) * r[i];
      sizes[i] = M(i, j).abs() * row_size[i];
      granted[i] = M(i, j).abs() * row_weight[i] * half_spacing;
    }
    const WideDouble g = wide_sum(terms, scratch).abs(), allowed = wide_sum(granted, scratch);
    worst.add(g, wide_sum(sizes, scratch), allowed);
  }
  return worst.worst();
}

}  // namespace

// ---- Normal equations ----------------------------------------------------------------

namespace {

// The exact solution of G x = h for the Gram matrix G of the columns; a singular G
// means dependent columns, and the kernel's wording about a singular system would name
// a matrix the user never gave.
ScriptResult solve_gram_system(const ScriptValue& G, const ScriptValue& h) {
  ScriptResult x = solve_exact_system(G, h);
  if (!x.ok() && x.error().kind() == ov::ErrorKind::Value) return refuse(kDependentColumns);
  return x;
}

// The Fractions n_i / d, reduced.
ScriptValue fractions_over(const std::vector<ov::ExactInt>& nums, const ov::ExactInt& d) {
  ValueVec out;
  out.reserve(nums.size());
  for (const ov::ExactInt& n : nums) out.push_back(ov::new_fraction_value(ov::Rational(n, d)));
  return ov::value_new_list(std::move(out));
}

}  // namespace

ScriptResult solve_normal_equations(const ScriptValue& A, const ScriptValue& b) {
  // A = S / c and b = t / e over integers: A^T A = S^T S / c^2 and A^T b = S^T t / (c e),
  // integer sums reduced once per entry. Charged as the products and sums of A^T A,
  // then of A^T b, would be.
  const std::vector<const ValueVec*> rows = OV_TRY(row_items(A));
  const std::size_t m = rows.size(), n = m == 0 ? 0 : rows[0]->size();
  const ScaledMatrix S = scale_fraction_rows(A, n);
  std::vector<ov::Rational> rhs;
  for (const ScriptValue& bi : *OV_TRY(items(b))) rhs.push_back(ov::fraction_of(bi));
  const ScaledIntegers t = scale_to_integers(rhs);
  OV_TRY(charge_steps(2 * m * n * (n + 1)));
  const ScaledMatrix St = scaled_transpose(S);
  std::vector<ov::ExactInt> h(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) mpz_addmul(h[j].get_mpz_t(), St.at(j, i).get_mpz_t(), t.nums[i].get_mpz_t());
  }
  return solve_gram_system(scaled_fractions(multiply_scaled(St, S)), fractions_over(h, S.den * t.den));
}

// ---- Least-squares solution ------------------------------------------------------------

ScriptResult least_squares_solution_body(ScriptValue A, ScriptValue b) {
  A = OV_TRY(parse_bounded_matrix(A, "A"));
  const std::int64_t m = OV_TRY(length(A));
  b = OV_TRY(parse_vector_input(b, "b", m, 1, std::nullopt));
  const std::int64_t n = OV_TRY(length(OV_TRY(item(A, 0))));
  if (m < n) return refuse("fewer equations than unknowns: the least-squares solution is not unique");
  const ScriptValue E = OV_TRY(to_exact_matrix(A));
  const ScriptValue e = OV_TRY(to_exact_vector(b));
  const ScriptValue x = OV_TRY(solve_normal_equations(E, e));
  const ValueVec& X = ov::list_box(x).items;
  // The residual b - A x is exact; its squared length is rounded once before the root.
  const std::vector<const ValueVec*> rows = OV_TRY(row_items(E));
  const ValueVec& rhs = ov::list_box(e).items;
  ValueVec squares;
  squares.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size() && i < rhs.size(); ++i) {
    const ScriptValue r = OV_TRY(ov::op_sub(rhs[i], OV_TRY(exact_dot(*rows[i], X))));
    squares.push_back(OV_TRY(ov::op_mul(r, r)));
  }
  const ScriptValue q = OV_TRY(sum_from(exact_zero(), squares));
  const ScriptValue rho = OV_TRY(compute_sqrt_through_float(q));
  NearestDoubles shown;
  const ScriptValue solution = OV_TRY(shown.round_nested(x));
  const double residual = rho.as_float();
  return result_with_lines(
      {{"solution", solution}, {"residual_norm", rho}},
      {below_range_line({shown.shown("entries of the solution"),
                         shown_one("the residual norm", residual, residual == 0.0 && ov::value_is_true(q))})});
}

ScriptResult check_least_squares_solution(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given_A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue reported_x = OV_TRY(dict_get(outputs, "solution"));
  const std::size_t m = static_cast<std::size_t>(OV_TRY(length(given_A)));
  const std::size_t n = static_cast<std::size_t>(OV_TRY(length(OV_TRY(item(given_A, 0)))));
  if (static_cast<std::size_t>(OV_TRY(length(reported_x))) != n) return read_failure_residual();
  // A and b as the body read them, x as reported.
  const WideMatrix A = OV_TRY(decimal_matrix(given_A, m, n));
  const std::vector<double> x = OV_TRY(flat_numbers(reported_x));
  const std::vector<WideDouble> b = OV_TRY(decimal_numbers(OV_TRY(dict_get(inputs, "b"))));
  OV_TRY(charge_steps(6 * m * n + 4 * m + 2 * n + 8));
  std::vector<WideDouble> r;
  const double e1 = normal_equations_error(A, x, b, r);
  // The reported length against the length of the recomputed residual, relative to b.
  // The recomputation moves the length by a few roundings of the terms of A x itself
  // (the solution is rounded, below the normal range to half the subnormal spacing, and
  // so are its products and sums). Where the solution is large beside b, as for nearly
  // dependent columns, that is far more than 1e-9 of b, and an exact length that lies
  // within it is no wrong one: only the gap beyond that allowance counts. A reported
  // length below the normal range is itself exact only to half the subnormal spacing.
  std::vector<double> scratch;
  std::vector<WideDouble> wide_x(x.begin(), x.end());
  const WideDouble recomputed = wide_length(r, scratch), norm_A = frobenius_norm(A);
  const WideDouble rho(OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, "residual_norm")))));
  const WideDouble allowance = WideDouble(4 * DBL_EPSILON) * (norm_A * wide_length(wide_x, scratch) + recomputed) +
                               norm_A * subnormal_grant(std::sqrt(static_cast<double>(n))) + subnormal_grant();
  const WideDouble gap = (rho - recomputed).abs();
  const double e2 = error_relative_to(excess(gap, allowance), wide_length(b, scratch));
  return max_of({flt(e1), flt(e2)});
}

ov::NativeOutcome least_squares_solution_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_least_squares_solution);
}

// ---- Polynomial fit ------------------------------------------------------------------------

namespace {

constexpr std::int64_t kMaxPoints = 200;
constexpr std::int64_t kMaxDegree = 8;

// The coefficients of the least-squares polynomial, each the exact one rounded once.
// With x = X / a and y = Y / e over integers the fit is sum_k z_k X^k, z_k = c_k / a^k,
// and its normal equations have the integer power sums P_m = sum_i X_i^m for their
// matrix: sum_k P_(j+k) z_k = M_j / e with the moments M_j = sum_i X_i^j Y_i. Their
// minors are far smaller than those of V^T V over a common denominator, and each
// coefficient is rounded from its numerator and denominator without a gcd. Row j is
// divided by 2^(b j), 2^b above every |X_i|: the solution stays as it is, and the
// elimination sees the rows of the points scaled into [-1, 1], whose pivots it takes in
// the order of the rows, small powers first, where the minors grow least. Charged as
// the products and sums of V^T V, then of V^T y, would be, and as the elimination is.
ScriptResultOf<std::vector<double>> fit_polynomial(const std::vector<ov::Rational>& x,
                                                   const std::vector<ov::Rational>& y, std::size_t d,
                                                   NearestDoubles& shown) {
  const std::size_t points = x.size();
  OV_TRY(charge_steps(2 * points * (d + 1) * (d + 2)));
  const ScaledIntegers X = scale_to_integers(x);
  const ScaledIntegers Y = scale_to_integers(y);
  std::vector<ov::ExactInt> power_sums(2 * d + 1), moments(d + 1);
  ov::ExactInt power;
  std::size_t b = 0;
  for (std::size_t i = 0; i < points; ++i) {
    b = std::max(b, mpz_sizeinbase(X.nums[i].get_mpz_t(), 2));
    power = 1;
    for (std::size_t m = 0; m <= 2 * d; ++m) {
      if (m > 0) power *= X.nums[i];
      power_sums[m] += power;
      if (m <= d) mpz_addmul(moments[m].get_mpz_t(), power.get_mpz_t(), Y.nums[i].get_mpz_t());
    }
  }
  ValueVec G, h;
  ov::ExactInt row_scale = 1;  // 2^(b j)
  for (std::size_t j = 0; j <= d; ++j) {
    ValueVec row;
    for (std::size_t k = 0; k <= d; ++k) {
      row.push_back(ov::new_fraction_value(ov::Rational(power_sums[j + k], row_scale)));
    }
    G.push_back(ov::value_new_list(std::move(row)));
    h.push_back(ov::new_fraction_value(ov::Rational(moments[j], row_scale * Y.den)));
    mpz_mul_2exp(row_scale.get_mpz_t(), row_scale.get_mpz_t(), b);
  }
  ScriptResultOf<ScaledIntegers> solved =
      solve_exact_system_scaled(ov::value_new_list(std::move(G)), ov::value_new_list(std::move(h)));
  if (!solved.ok() && solved.error().kind() == ov::ErrorKind::Value) return refuse(kDependentColumns);
  const ScaledIntegers z = OV_TRY(std::move(solved));

  double x_largest = 0.0, y_largest = 0.0;
  for (const ov::Rational& v : x) x_largest = std::max(x_largest, std::fabs(ov::rational_to_float(v)));
  for (const ov::Rational& v : y) y_largest = std::max(y_largest, std::fabs(ov::rational_to_float(v)));
  std::optional<std::vector<double>> c = round_power_coefficients(z.nums, z.den, X.den, x_largest, y_largest);
  // Nothing comes back only where a coefficient underflows to 0 whose term does not.
  if (!c) {
    return refuse(
        "a coefficient of the fitted polynomial lies below the range of double-precision numbers, and rounding it to "
        "0 would change the fit at the data points");
  }
  // c_k is 0 exactly where its numerator is.
  for (std::size_t k = 0; k < c->size(); ++k) shown.note((*c)[k], sgn(z.nums[k]) != 0);
  return std::move(*c);
}

// len(set(xs)) for exact values: sorted once instead of compared pairwise, which for
// 200 points is the difference between about 1500 comparisons and 20000.
ScriptResultOf<std::int64_t> count_distinct(const ScriptValue& list) {
  const ValueVec& xs = *OV_TRY(items(list));
  std::vector<ov::Rational> values;
  values.reserve(xs.size());
  for (const ScriptValue& x : xs) {
    if (!x.is(ov::Tag::Fraction)) return OV_TRY(ov::builtin_len(OV_TRY(ov::builtin_set(list)))).as_int();
    values.push_back(ov::fraction_of(x));
  }
  std::sort(values.begin(), values.end());
  return static_cast<std::int64_t>(std::unique(values.begin(), values.end()) - values.begin());
}

}  // namespace

ScriptResult least_squares_polynomial_body(ScriptValue x, ScriptValue y, ScriptValue degree) {
  x = OV_TRY(parse_vector_input(x, "x", std::nullopt, 2, kMaxPoints));
  y = OV_TRY(parse_vector_input(y, "y", std::nullopt, 2, kMaxPoints));
  if (OV_TRY(length(x)) != OV_TRY(length(y))) return refuse("x and y must have the same number of values");
  // The degree is judged as given: a Float 2.0 passes, 2.5 does not.
  const ov::ScriptError bad_degree = refuse("the degree must be a whole number from 0 to 8");
  if (degree.is(ov::Tag::Bool)) return bad_degree;
  const ScriptResult whole = ov::builtin_int(degree);
  if (!whole.ok() || !ov::value_eq(degree, whole.value())) return bad_degree;
  if (!ov::value_is_true(OV_TRY(ov::op_le(integer(0), degree)))) return bad_degree;
  if (!ov::value_is_true(OV_TRY(ov::op_le(degree, integer(kMaxDegree))))) return bad_degree;
  const std::int64_t d = whole.value().as_int();

  const ScriptValue X = OV_TRY(to_exact_vector(x));
  // More distinct x values than the degree keep the Vandermonde columns independent;
  // repeated values keep their own rows all the same.
  const std::int64_t distinct = OV_TRY(count_distinct(X));
  if (distinct <= d) {
    return refuse("a degree-" + std::to_string(d) + " fit needs at least " + std::to_string(d + 1) +
                  " distinct x values");
  }
  NearestDoubles shown;
  const std::vector<double> c =
      OV_TRY(fit_polynomial(rationals_of(X), rationals_of(OV_TRY(to_exact_vector(y))), static_cast<std::size_t>(d), shown));
  return result_with_lines({{"coefficients", ov::value_new_float_list(c)}}, {below_range_line({shown.shown("coefficients")})});
}

ScriptResult check_least_squares_polynomial(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue x = OV_TRY(dict_get(inputs, "x"));
  const ScriptValue y = OV_TRY(dict_get(inputs, "y"));
  const ScriptValue c = OV_TRY(dict_get(outputs, "coefficients"));
  const ScriptValue degree = OV_TRY(ov::builtin_int(OV_TRY(dict_get(inputs, "degree"))));
  const std::int64_t d = OV_TRY(ov::value_to_i64(degree));
  if (d < 0 || d > kMaxDegree || OV_TRY(length(c)) != d + 1) return read_failure_residual();
  const std::vector<WideDouble> xs = OV_TRY(decimal_numbers(x)), ys = OV_TRY(decimal_numbers(y));
  const std::vector<double> cs = OV_TRY(flat_numbers(c));
  const std::size_t columns = static_cast<std::size_t>(d + 1);
  OV_TRY(charge_steps(6 * xs.size() * columns + 4 * xs.size() + 3));
  // The Vandermonde matrix of the x values, its powers of x near 1e300 far beyond the
  // double range, in the numbers normal_equations_error works in.
  WideMatrix V(xs.size(), columns);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    V(i, 0) = WideDouble(1.0);
    for (std::size_t k = 1; k < columns; ++k) V(i, k) = V(i, k - 1) * xs[i];
  }
  std::vector<WideDouble> r;
  return flt(normal_equations_error(V, cs, ys, r));
}

ov::NativeOutcome least_squares_polynomial_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_least_squares_polynomial);
}

// ---- Regression line -----------------------------------------------------------------------

namespace {

constexpr std::int64_t kMaxLinePoints = 1000;

// The exact sum of (a_i - mean_a) (b_i - mean_b) over the pairs. Over Fractions, with
// a_i = A_i / s, b_i = B_i / u and the means p / q and r / w, it is the integer sum of
// (A_i q - p s)(B_i w - r u) over s q u w, reduced once; charged as the subtractions,
// products and additions of the sum term by term.
ScriptResult exact_comoment(const ValueVec& a, const ScriptValue& mean_a, const ValueVec& b, const ScriptValue& mean_b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  auto fractions = [n](const ValueVec& v, std::vector<ov::Rational>& out) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!v[i].is(ov::Tag::Fraction)) return false;
      out.push_back(ov::fraction_of(v[i]));
    }
    return true;
  };
  std::vector<ov::Rational> av, bv;
  if (mean_a.is(ov::Tag::Fraction) && mean_b.is(ov::Tag::Fraction) && fractions(a, av) && fractions(b, bv)) {
    OV_TRY(charge_steps(n * (&a == &b ? 3 : 4)));
    const ScaledIntegers A = scale_to_integers(av), B = scale_to_integers(bv);
    const ov::Rational& ma = ov::fraction_of(mean_a);
    const ov::Rational& mb = ov::fraction_of(mean_b);
    const ov::ExactInt shift_a = ma.get_num() * A.den, shift_b = mb.get_num() * B.den;
    ov::ExactInt da, db;
    ov::Rational total;
    for (std::size_t i = 0; i < n; ++i) {
      da = A.nums[i] * ma.get_den() - shift_a;
      db = B.nums[i] * mb.get_den() - shift_b;
      mpz_addmul(total.get_num_mpz_t(), da.get_mpz_t(), db.get_mpz_t());
    }
    total.get_den() = A.den * ma.get_den() * B.den * mb.get_den();
    return ov::new_fraction_value(std::move(total));
  }
  ScriptValue total = exact_zero();
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const ScriptValue da = OV_TRY(ov::op_sub(a[i], mean_a));
    const ScriptValue db = &a == &b ? da : OV_TRY(ov::op_sub(b[i], mean_b));
    total = OV_TRY(ov::op_add(total, OV_TRY(ov::op_mul(da, db))));
  }
  return total;
}

}  // namespace

ScriptResult least_squares_line_body(ScriptValue x, ScriptValue y) {
  x = OV_TRY(parse_vector_input(x, "x", std::nullopt, 2, kMaxLinePoints));
  y = OV_TRY(parse_vector_input(y, "y", std::nullopt, 2, kMaxLinePoints));
  if (OV_TRY(length(x)) != OV_TRY(length(y))) return refuse("x and y must have the same number of values");
  const ValueVec X = OV_TRY(exact_entries(x));
  const ValueVec Y = OV_TRY(exact_entries(y));
  const ScriptValue n = integer(static_cast<std::int64_t>(X.size()));
  const ScriptValue mean_x = OV_TRY(ov::op_truediv(OV_TRY(sum_from(exact_zero(), X)), n));
  const ScriptValue mean_y = OV_TRY(ov::op_truediv(OV_TRY(sum_from(exact_zero(), Y)), n));
  // Sums about the means, exact: no cancellation of large raw sums can spoil them.
  const ScriptValue Sxx = OV_TRY(exact_comoment(X, mean_x, X, mean_x));
  const ScriptValue Syy = OV_TRY(exact_comoment(Y, mean_y, Y, mean_y));
  const ScriptValue Sxy = OV_TRY(exact_comoment(X, mean_x, Y, mean_y));
  if (ov::value_eq(Sxx, integer(0))) return refuse("all x values are equal: the line is vertical and has no slope");
  if (ov::value_eq(Syy, integer(0))) {
    return refuse("all y values are equal: the fitted line is y = constant and R^2 is undefined");
  }
  const ScriptValue b = OV_TRY(ov::op_truediv(Sxy, Sxx));
  const ScriptValue a = OV_TRY(ov::op_sub(mean_y, OV_TRY(ov::op_mul(b, mean_x))));
  const ScriptValue r2 = OV_TRY(ov::op_truediv(OV_TRY(ov::op_mul(Sxy, Sxy)), OV_TRY(ov::op_mul(Sxx, Syy))));
  NearestDoubles slope, intercept, r_squared;
  const ScriptValue shown_b = OV_TRY(slope.round(b)), shown_a = OV_TRY(intercept.round(a));
  const ScriptValue shown_r2 = OV_TRY(r_squared.round(r2));
  return result_with_lines({{"slope", shown_b}, {"intercept", shown_a}, {"r_squared", shown_r2}},
                           {below_range_line({slope.shown_one("the slope"), intercept.shown_one("the intercept"),
                                              r_squared.shown_one("R^2")})});
}

ScriptResult check_least_squares_line(const ScriptValue& inputs, const ScriptValue& outputs) {
  // x and y as the body read them, in numbers whose exponents have no bound: neither the
  // products b x_i nor the squares below underflow or overflow, whatever the sizes.
  const std::vector<WideDouble> x = OV_TRY(decimal_numbers(OV_TRY(dict_get(inputs, "x"))));
  const std::vector<WideDouble> y = OV_TRY(decimal_numbers(OV_TRY(dict_get(inputs, "y"))));
  const double slope = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, "slope"))));
  const double intercept = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, "intercept"))));
  const double r_squared = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, "r_squared"))));
  const std::size_t n = std::min(x.size(), y.size());
  OV_TRY(charge_steps(10 * n + 8));
  // The two normal equations, sum r_i = 0 and sum x_i r_i = 0, each against the size of
  // its own terms, with r = y - a - b x: the columns 1 and x of the fit.
  WideMatrix M(n, 2);
  for (std::size_t i = 0; i < n; ++i) {
    M(i, 0) = WideDouble(1.0);
    M(i, 1) = x[i];
  }
  std::vector<WideDouble> r;
  const double c[] = {intercept, slope};
  const double e12 = normal_equations_error(M, c, std::span(y).first(n), r);
  // R^2 a second way, 1 - SSR / SST. The reported slope b and intercept a are the exact
  // ones to half an ulp, 2^-53 of themselves, or below the normal range to half the
  // subnormal spacing h: each r_i moves by up to d_i = 2^-53 (|a| + |b x_i|) +
  // h (1 + |x_i|), and SSR by up to sum (2 |r_i| d_i + d_i^2). That much is granted:
  // for x values far from 0 beside their spread, b x_i and a nearly cancel, and their
  // rounding alone moves SSR by more than 1e-9 of SST.
  std::vector<double> scratch;
  const WideDouble mean = wide_sum(std::span(y).first(n), scratch) / WideDouble(static_cast<double>(n));
  std::vector<WideDouble> deviations(n), moved(n);
  const WideDouble h = subnormal_grant();
  for (std::size_t i = 0; i < n; ++i) {
    const WideDouble d = y[i] + -mean;
    deviations[i] = d * d;
    const WideDouble shift = h * (WideDouble(1.0) + x[i].abs()) +
                             WideDouble(1.0, -53) * (WideDouble(intercept).abs() + (WideDouble(slope) * x[i]).abs());
    moved[i] = WideDouble(2.0) * r[i].abs() * shift + shift * shift;
  }
  const WideDouble sst = wide_sum(deviations, scratch);
  if (sst.is_zero()) return read_failure_residual();
  for (WideDouble& ri : r) ri = ri * ri;
  const double recomputed = 1.0 - (wide_sum(r, scratch) / sst).to_double();
  const double granted = (wide_sum(moved, scratch) / sst).to_double();
  const double e3 = excess(std::fabs(r_squared - recomputed), granted);
  return max_of({flt(e12), flt(std::isnan(r_squared) ? r_squared : e3)});
}

ov::NativeOutcome least_squares_line_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_least_squares_line);
}

}  // namespace la
