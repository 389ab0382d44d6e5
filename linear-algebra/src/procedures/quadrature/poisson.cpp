// The discrete Poisson problems with zero boundary values.
//
// In one dimension the tridiagonal system (-u_(k-1) + 2u_k - u_(k+1)) = h^2 f_k is swept
// by the Thomas algorithm in exact rationals (the inputs as their shortest decimal
// texts), so the discrete solution is exact and each output rounds once. In two
// dimensions the 5-point system 4u_ij - (neighbours) = h^2 f_ij is solved in doubles by
// Gaussian elimination confined to the band of half-width m (the number of columns);
// the matrix is symmetric positive definite, so no pivoting is needed. Where scaling that
// solution back takes a value below the normal range, the system is solved exactly
// instead and each value rounded once.
//
// Both checks measure the defects of the h^2-scaled difference equations: in one
// dimension each equation against the size of its own terms, at unbounded exponents and
// on the decimals the body solved; in two dimensions the largest defect against the
// size of the system's terms, at unit size.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "procedures/quadrature/quadrature_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/worst_excess.hpp"

namespace la {

using namespace quadrature;
using ov::ScriptError;
using steps::exact_items;
using steps::float_list;
using steps::refuse;
using steps::result_dict;
using steps::WorstExcess;

namespace {

constexpr std::int64_t kMaxPoisson1dPoints = 200;
constexpr std::int64_t kMaxPoisson2dSide = 12;

// A positive-test of a validated number against the integer 0, as the runtime's <=.
ov::ScriptResultOf<bool> at_most_zero(const ScriptValue& x) {
  return ov::value_is_true(OV_TRY(ov::op_le(x, ScriptValue::from_int(0))));
}

ov::ScriptResultOf<double> divide(double a, double b) {
  OV_TRY(ov::charge_step());
  if (b == 0.0) return ScriptError::zero_division();
  return a / b;
}

// max() over a non-empty list of doubles: the first, replaced only by a greater one.
ov::ScriptResultOf<double> largest(const std::vector<double>& xs) {
  if (xs.empty()) return ScriptError::value("max() arg is an empty sequence");
  double best = xs[0];
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if (xs[i] > best) best = xs[i];
  }
  return best;
}

// The exponent of the largest nonzero number, 0 when there is none: dividing by its
// power of two brings the largest into [1, 2).
int unit_exponent(std::span<const WideDouble> xs) {
  std::optional<std::int64_t> top;
  for (const WideDouble& x : xs) {
    if (!x.is_zero() && !x.is_nan()) top = top ? std::max(*top, x.exponent()) : x.exponent();
  }
  return static_cast<int>(top.value_or(0));
}

// The numbers of a List of rows as wide_of_decimal, row by row, and their count per row.
ov::ScriptResultOf<std::vector<std::vector<WideDouble>>> decimal_rows(const ScriptValue& rows) {
  const ov::ValueVec* items = sequence_items(rows);
  if (items == nullptr) return ScriptError::type("f is not a list");
  std::vector<std::vector<WideDouble>> out;
  out.reserve(items->size());
  for (const ScriptValue& row : *items) {
    std::vector<WideDouble> values;
    for (double v : OV_TRY(numbers_of(row))) values.push_back(wide_of_decimal(v));
    out.push_back(std::move(values));
  }
  return out;
}

}  // namespace

// ---- One dimension -------------------------------------------------------------------

ScriptResult poisson_1d_body(ScriptValue f, ScriptValue L) {
  f = OV_TRY(parse_vector_input(f, "f", std::nullopt, 1, kMaxPoisson1dPoints));
  OV_TRY(require_finite_real(L, "L"));
  if (OV_TRY(at_most_zero(L))) return refuse("the interval length L must be positive");

  const std::vector<Rational> F = exact_items(ov::list_box(f).items);
  const std::size_t n = F.size();
  OV_TRY(charge_steps(2));
  const Rational h = exact_value(L) / Rational(static_cast<long>(n + 1));
  const Rational h2 = h * h;

  // Forward sweep: the pivots are (i + 2)/(i + 1), never zero.
  std::vector<Rational> c(n), d(n);
  Rational rhs;
  for (std::size_t i = 0; i < n; ++i) {
    OV_TRY(charge_steps(6));
    rhs = h2 * F[i];
    const Rational p = i > 0 ? Rational(2 + c[i - 1]) : Rational(2);
    c[i] = Rational(-1) / p;
    d[i] = (i > 0 ? Rational(rhs + d[i - 1]) : rhs) / p;
  }
  std::vector<Rational> u(n);
  for (std::size_t k = n; k-- > 0;) {
    OV_TRY(charge_steps(2));
    u[k] = k + 1 < n ? Rational(d[k] - c[k] * u[k + 1]) : d[k];
  }
  steps::NearestDoubles shown_u, shown_h;
  std::vector<double> values;
  values.reserve(n);
  for (const Rational& x : u) values.push_back(shown_u.round(x));
  const double spacing = shown_h.round(h);
  return steps::result_with_lines({{"u", float_list(values)}, {"h", ScriptValue::from_float(spacing)}},
                                  {steps::below_range_line({shown_u.shown("values of u"), shown_h.shown_one("h")})});
}

ScriptResult check_poisson_1d(const ScriptValue& inputs, const ScriptValue& outputs) {
  const std::vector<double> f = OV_TRY(numbers_of(OV_TRY(dict_get(inputs, "f"))));
  const ScriptValue u_value = OV_TRY(dict_get(outputs, "u"));
  const ov::ValueVec* u_items = sequence_items(u_value);
  if (u_items == nullptr) return ScriptError::type("u is not a list");
  const std::size_t n = f.size();
  if (u_items->size() != n) return read_failure_residual();
  // The numbers the body solved with (the decimals of L and f), at unbounded exponents:
  // h^2 f neither underflows nor overflows, and a subnormal f is its decimal.
  const double L = OV_TRY(number_of(OV_TRY(dict_get(inputs, "L"))));
  OV_TRY(ov::charge_step());
  const WideDouble h = wide_of_decimal(L) / WideDouble(static_cast<double>(n + 1));
  const WideDouble h2 = h * h;

  // w: u with the boundary zeros at both ends. Each difference equation is judged
  // against the size of its own terms, 2|w_k| + |w_(k-1)| + |w_(k+1)| + h^2 |f_k|, so
  // a row of tiny values beside huge ones is held to its own digits. An entry of u
  // rounded below the normal range is exact only to half the subnormal spacing; the
  // four of them in a row are granted that much.
  std::vector<WideDouble> w(n + 2);
  for (std::size_t k = 0; k < n; ++k) w[k + 1] = WideDouble(OV_TRY(number_of((*u_items)[k])));
  OV_TRY(charge_steps(11 * n + 4));
  std::vector<WideDouble> terms(4), sizes(4);
  std::vector<double> scratch;
  WorstExcess rel;
  for (std::size_t k = 1; k <= n; ++k) {
    terms = {w[k] * WideDouble(2.0), -w[k - 1], -w[k + 1], -(h2 * wide_of_decimal(f[k - 1]))};
    for (std::size_t t = 0; t < terms.size(); ++t) sizes[t] = terms[t].abs();
    const WideDouble defect = wide_sum(terms, scratch).abs();
    rel.add(defect, wide_sum(sizes, scratch), subnormal_grant(4.0));
  }
  // The reported h against L / (n + 1), which it is rounded from.
  const double reported_h = OV_TRY(number_of(OV_TRY(dict_get(outputs, "h"))));
  const WideDouble h_error = (WideDouble(reported_h) - h).abs();
  const double herr = error_relative_to(excess(h_error, subnormal_grant()), h.abs());
  // A NaN h (or u) is the worst error of all: a maximum that passed over it would let
  // the check measure only the rest.
  return ScriptValue::from_float(worse(rel.worst(), herr));
}

ov::NativeOutcome poisson_1d_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_poisson_1d(in, out);
  });
}

// ---- Two dimensions ------------------------------------------------------------------

namespace {

// The rows k - m .. k + m of one row of a banded matrix: entry (i, j) at i (2m+1) + j - i + m.
class BandMatrix {
 public:
  BandMatrix(std::size_t n, std::size_t m) : m_(m), width_(2 * m + 1), a_(n * (2 * m + 1), 0.0) {}
  double& at(std::size_t i, std::size_t j) { return a_[i * width_ + j + m_ - i]; }

 private:
  std::size_t m_;
  std::size_t width_;
  std::vector<double> a_;
};

// The discrete solution of the 5-point system on the n x m grid of f (its rows) exactly,
// each value rounded once and noted in `shown`: the right side h^2 f is brought to
// integers over one denominator first, so that the elimination runs on the stencil's
// small integers alone.
ov::ScriptResultOf<std::vector<double>> exact_discrete_solution(const ov::ValueVec& rows, const ScriptValue& h,
                                                               std::size_t n, std::size_t m,
                                                               steps::NearestDoubles& shown) {
  const std::size_t N = n * m;
  const Rational h2 = exact_value(h) * exact_value(h);
  std::vector<Rational> rhs;
  rhs.reserve(N);
  for (const ScriptValue& row : rows) {
    for (const Rational& x : exact_items(ov::list_box(row).items)) rhs.push_back(h2 * x);
  }
  const ScaledIntegers scaled = scale_to_integers(rhs);
  OV_TRY(charge_steps(N * N));
  ov::ValueVec stencil, b;
  stencil.reserve(N);
  b.reserve(N);
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t i = k / m, j = k % m;
    ov::ValueVec row(N, ov::new_fraction_value(Rational(0)));
    row[k] = ov::new_fraction_value(Rational(4));
    if (j > 0) row[k - 1] = ov::new_fraction_value(Rational(-1));
    if (j + 1 < m) row[k + 1] = ov::new_fraction_value(Rational(-1));
    if (i > 0) row[k - m] = ov::new_fraction_value(Rational(-1));
    if (i + 1 < n) row[k + m] = ov::new_fraction_value(Rational(-1));
    stencil.push_back(ov::value_new_list(std::move(row)));
    b.push_back(ov::new_fraction_value(Rational(scaled.nums[k])));
  }
  const ScaledIntegers x =
      OV_TRY(solve_exact_system_scaled(ov::value_new_list(std::move(stencil)), ov::value_new_list(std::move(b))));
  const ov::ExactInt den = x.den * scaled.den;
  std::vector<double> u(N);
  for (std::size_t k = 0; k < N; ++k) u[k] = shown.round(x.nums[k], den);
  return u;
}

}  // namespace

ScriptResult poisson_2d_body(ScriptValue f, ScriptValue h) {
  const ScriptValue F = OV_TRY(parse_matrix_input(f, "f", false, std::nullopt, std::nullopt,
                                                  ScriptValue::from_int(kMaxPoisson2dSide)));
  const ov::ValueVec& rows = ov::list_box(F).items;
  // Rows without entries leave no grid point to solve for.
  if (ov::list_box(rows[0]).items.empty()) return refuse("f must be a matrix (a list of rows)");
  OV_TRY(require_finite_real(h, "h"));
  if (OV_TRY(at_most_zero(h))) return refuse("the grid spacing h must be positive");

  const std::size_t n = rows.size();
  const std::size_t m = ov::list_box(rows[0]).items.size();
  const std::size_t N = n * m;
  // The system is solved for h and f scaled by powers of two that bring them into
  // [1, 2), and u scaled back by 2^(2 e_h + e_f): the elimination is linear in the right
  // side, so for ordinary sizes the digits are those of h^2 f itself, while h^2 or h^2 f
  // past the double range never turns into infinities and NaNs on the way to a u that
  // fits (or that is refused as too large).
  // h and f are the decimals the user gave (a subnormal double holds only a few of
  // their digits), with unbounded exponents until they are scaled.
  const WideDouble hw = wide_of_decimal(OV_TRY(number_of(h)));
  const int eh = static_cast<int>(hw.exponent());
  const double hs = hw.significand();
  OV_TRY(ov::charge_step());
  const double h2 = hs * hs;

  std::vector<WideDouble> fw(N);
  for (std::size_t i = 0; i < n; ++i) {
    const ov::ValueVec& row = ov::list_box(rows[i]).items;
    for (std::size_t j = 0; j < m; ++j) fw[i * m + j] = wide_of_decimal(OV_TRY(number_of(row[j])));
  }
  const int ef = unit_exponent(fw);
  std::vector<double> fs(N);
  for (std::size_t k = 0; k < N; ++k) fs[k] = (fw[k] * WideDouble(1.0, -ef)).to_double();
  BandMatrix A(N, m);
  std::vector<double> b(N);
  for (std::size_t k = 0; k < N; ++k) {
    OV_TRY(ov::charge_step());
    b[k] = h2 * fs[k];
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t k = i * m + j;
      OV_TRY(charge_steps(4));  // the four neighbour tests
      A.at(k, k) = 4.0;
      if (j > 0) A.at(k, k - 1) = -1.0;
      if (j + 1 < m) A.at(k, k + 1) = -1.0;
      if (i > 0) A.at(k, k - m) = -1.0;
      if (i + 1 < n) A.at(k, k + m) = -1.0;
    }
  }

  // Forward elimination within the band; rows already zero in column k are skipped.
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t end = std::min(N, k + m + 1);
    for (std::size_t i = k + 1; i < end; ++i) {
      if (A.at(i, k) == 0.0) continue;
      const double factor = OV_TRY(divide(A.at(i, k), A.at(k, k)));
      OV_TRY(charge_steps(2 * (end - k) + 2));
      for (std::size_t j = k; j < end; ++j) A.at(i, j) = A.at(i, j) - factor * A.at(k, j);
      b[i] = b[i] - factor * b[k];
    }
  }
  // Back substitution; each row's sum of known terms is correctly rounded.
  std::vector<double> u(N, 0.0), terms;
  terms.reserve(m);
  for (std::size_t i = N; i-- > 0;) {
    const std::size_t end = std::min(N, i + m + 1);
    terms.clear();
    OV_TRY(charge_steps(end - i - 1 + 1));
    for (std::size_t j = i + 1; j < end; ++j) terms.push_back(A.at(i, j) * u[j]);
    const double s = ov::fsum_doubles(terms);
    u[i] = OV_TRY(divide(b[i] - s, A.at(i, i)));
  }
  // Scaled back below the normal range, a value keeps only the digits the scaling leaves
  // it, and one it rounds to 0 would pass for an exact 0: there the discrete solution is
  // found exactly.
  bool below_range = false;
  for (double& x : u) {
    const bool nonzero = x != 0.0;
    x = std::ldexp(x, 2 * eh + ef);
    below_range = below_range || (nonzero && below_normal_range(x));
  }
  steps::NearestDoubles shown;
  if (below_range) u = OV_TRY(exact_discrete_solution(rows, h, n, m, shown));
  ov::ValueVec grid;
  grid.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    grid.push_back(ov::value_new_float_list(std::span<const double>(u.data() + i * m, m)));
  }
  return steps::result_with_lines({{"u", ov::value_new_list(std::move(grid))}},
                                  {steps::below_range_line({shown.shown("values of u")})});
}

ScriptResult check_poisson_2d(const ScriptValue& inputs, const ScriptValue& outputs) {
  // Measured at unit size: h and f scaled by the powers of two that bring them into
  // [1, 2) and u by 2^-(2 e_h + e_f), so that h^2 f neither underflows nor overflows;
  // h and f are the decimals the body solved with.
  const std::vector<std::vector<WideDouble>> given_f = OV_TRY(decimal_rows(OV_TRY(dict_get(inputs, "f"))));
  const double given_h = OV_TRY(number_of(OV_TRY(dict_get(inputs, "h"))));
  const WideDouble hw = wide_of_decimal(given_h);
  const bool positive = given_h > 0.0 && std::isfinite(given_h);
  const int eh = positive ? static_cast<int>(hw.exponent()) : 0;
  int ef = 0;
  {
    std::vector<WideDouble> all;
    for (const auto& row : given_f) all.insert(all.end(), row.begin(), row.end());
    ef = unit_exponent(all);
  }
  const ScriptValue u_value = OV_TRY(scale_by_power_of_two(OV_TRY(dict_get(outputs, "u")), -(2 * eh + ef)));
  const double h = positive ? hw.significand() : given_h;
  if (given_f.empty()) return ScriptError::index();
  std::vector<std::vector<double>> F;
  F.reserve(given_f.size());
  for (const auto& row : given_f) {
    std::vector<double> scaled;
    scaled.reserve(row.size());
    for (const WideDouble& v : row) scaled.push_back((v * WideDouble(1.0, -ef)).to_double());
    F.push_back(std::move(scaled));
  }
  const std::size_t n = F.size(), m = F[0].size();

  // The shape is read from the first row, as a shape is; a later row of another
  // length fails below when a neighbour is out of reach.
  const ov::ValueVec* u_rows = sequence_items(u_value);
  if (u_rows == nullptr) return ScriptError::type("u is not a list");
  if (u_rows->size() != n || n == 0) return read_failure_residual();
  const ov::ValueVec* first = sequence_items((*u_rows)[0]);
  if (first == nullptr || first->size() != m) return read_failure_residual();
  std::vector<std::vector<double>> U;
  U.reserve(n);
  for (const ScriptValue& row : *u_rows) U.push_back(OV_TRY(numbers_of(row)));

  auto g = [&](std::ptrdiff_t i, std::ptrdiff_t j) -> ov::ScriptResultOf<double> {
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(n) || j < 0 || j >= static_cast<std::ptrdiff_t>(m)) return 0.0;
    const std::vector<double>& row = U[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(j) >= row.size()) return ScriptError::index();
    return row[static_cast<std::size_t>(j)];
  };
  std::vector<double> defects;
  defects.reserve(n * m);
  for (std::size_t i = 0; i < n; ++i) {
    if (F[i].size() < m) return ScriptError::index();
    for (std::size_t j = 0; j < m; ++j) {
      const auto I = static_cast<std::ptrdiff_t>(i), J = static_cast<std::ptrdiff_t>(j);
      OV_TRY(charge_steps(7 + 16));  // the arithmetic and the neighbour tests
      const double r = 4.0 * OV_TRY(g(I, J)) - OV_TRY(g(I - 1, J)) - OV_TRY(g(I + 1, J)) - OV_TRY(g(I, J - 1)) -
                       OV_TRY(g(I, J + 1)) - (h * h) * F[i][j];
      defects.push_back(std::fabs(r));
    }
  }
  // A defect that is a NaN (a u that is none) stays the worst.
  double worst = 0.0;
  for (double d : defects) worst = worse(worst, d);
  // An entry of u rounded below the normal range is exact only to a grant, which the
  // stencil's weights (4 and four times 1) make eight grants in one defect; so much is
  // slack, measured at unit size.
  worst = excess(worst, subnormal_grant_at(2 * eh + ef, 8.0));
  std::vector<double> magnitudes;
  for (const auto& row : U) {
    for (double v : row) magnitudes.push_back(std::fabs(v));
  }
  const double umax = OV_TRY(largest(magnitudes));
  magnitudes.clear();
  for (const auto& row : F) {
    for (double v : row) magnitudes.push_back(std::fabs(v));
  }
  const double fmax = OV_TRY(largest(magnitudes));
  OV_TRY(charge_steps(4));
  return ScriptValue::from_float(error_relative_to(worst, 8.0 * umax + (h * h) * fmax));
}

ov::NativeOutcome poisson_2d_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_poisson_2d(in, out);
  });
}

}  // namespace la
