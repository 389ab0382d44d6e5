// Cubic splines in exact rationals. The system for the knot second derivatives is
// tridiagonal and strictly diagonally dominant (identity end rows or 2h > h, interior
// rows 2(h_(i-1) + h_i) > h_(i-1) + h_i), so elimination without pivoting never meets a
// zero pivot; solving it in O(n) without fractions (the exact tridiagonal kernel)
// instead of densely gives the same exact M and keeps a 60-knot table fast. Every
// + - * / and comparison charges the thread's step budget.
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/cubic_spline.hpp"
#include "la/exact_tridiagonal.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::Rational;
using ov::ScriptError;
using ov::Tag;

namespace {

ov::ScriptResultOf<std::vector<Rational>> rationals(const ScriptValue& list) {
  if (!list.is(Tag::List)) return ScriptError::type("object is not iterable");
  std::vector<Rational> out;
  for (const ScriptValue& v : ov::list_box(list).items) {
    std::optional<Rational> r = ov::value_to_rational(v);
    if (!r) return ScriptError::type("the spline needs exact numbers");
    out.push_back(std::move(*r));
  }
  return out;
}

ov::ScriptResultOf<Rational> rational(const ScriptValue& v) {
  std::optional<Rational> r = ov::value_to_rational(v);
  if (!r) return ScriptError::type("the spline needs exact numbers");
  return std::move(*r);
}

}  // namespace

ScriptResult evaluate_cubic_spline(const ScriptValue& xs_value, const ScriptValue& ys_value, const ScriptValue& t_value,
                                   const ScriptValue& slope_start, const ScriptValue& slope_end) {
  const std::vector<Rational> x = OV_TRY(rationals(xs_value));
  const std::vector<Rational> y = OV_TRY(rationals(ys_value));
  const Rational t = OV_TRY(rational(t_value));
  if (x.size() < 2 || y.size() != x.size()) return ScriptError::other("the spline needs at least 2 knots");
  const std::size_t n = x.size() - 1;
  std::vector<Rational> h(n);
  OV_TRY(charge_steps(n));
  for (std::size_t i = 0; i < n; ++i) h[i] = x[i + 1] - x[i];

  // Row i of the system for M_0 .. M_n: (sub_i, diag_i, super_i, right-hand side r_i).
  std::vector<Rational> rows(4 * (n + 1));
  auto row = [&](std::size_t i) { return &rows[4 * i]; };
  if (slope_start.is_none()) {
    row(0)[1] = 1;
    row(n)[1] = 1;
  } else {
    const Rational s0 = OV_TRY(rational(slope_start));
    const Rational sn = OV_TRY(rational(slope_end));
    OV_TRY(charge_steps(12));
    row(0)[1] = 2 * h[0];
    row(0)[2] = h[0];
    row(0)[3] = 6 * ((y[1] - y[0]) / h[0] - s0);
    row(n)[0] = h[n - 1];
    row(n)[1] = 2 * h[n - 1];
    row(n)[3] = 6 * (sn - (y[n] - y[n - 1]) / h[n - 1]);
  }
  for (std::size_t i = 1; i < n; ++i) {
    OV_TRY(charge_steps(10));
    row(i)[0] = h[i - 1];
    row(i)[1] = 2 * (h[i - 1] + h[i]);
    row(i)[2] = h[i];
    row(i)[3] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
  }
  // Two steps to start the sweep, six per later row and two per row back, as the
  // rational Thomas algorithm takes them.
  const std::optional<ScaledIntegers> solution =
      OV_TRY(solve_tridiagonal_exact(scale_matrix_rows(rows, 4), TridiagonalCharges{2, 6, 2}));
  if (!solution) return ScriptError::value("the system has no unique solution (the coefficient matrix is singular)");
  auto second_derivative = [&](std::size_t k) {
    Rational m(solution->nums[k], solution->den);
    m.canonicalize();
    return m;
  };

  // The piece: the largest k with x_k <= t while t < x_n, the last piece at x_n.
  std::size_t i = n - 1;
  OV_TRY(charge_steps(1));
  if (t < x[n]) {
    i = 0;
    for (std::size_t k = 0; k < n; ++k) {
      OV_TRY(charge_steps(1));
      if (x[k] <= t) i = k;
    }
  }
  const Rational a = x[i + 1] - t;
  const Rational b = t - x[i];
  const Rational& hi = h[i];
  const Rational m_start = second_derivative(i), m_end = second_derivative(i + 1);
  Rational a3, b3;
  mpq_mul(a3.get_mpq_t(), a.get_mpq_t(), a.get_mpq_t());
  mpq_mul(a3.get_mpq_t(), a3.get_mpq_t(), a.get_mpq_t());
  mpq_mul(b3.get_mpq_t(), b.get_mpq_t(), b.get_mpq_t());
  mpq_mul(b3.get_mpq_t(), b3.get_mpq_t(), b.get_mpq_t());
  OV_TRY(charge_steps(21));
  Rational s = (m_start * a3) / (6 * hi);
  s += (m_end * b3) / (6 * hi);
  s += (y[i] / hi - (m_start * hi) / 6) * a;
  s += (y[i + 1] / hi - (m_end * hi) / 6) * b;
  return ov::new_fraction_value(std::move(s));
}

}  // namespace la
