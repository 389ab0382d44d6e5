// Cubic splines in exact rationals. The system for the knot second derivatives is
// tridiagonal and strictly diagonally dominant (identity end rows or 2h > h, interior
// rows 2(h_(i-1) + h_i) > h_(i-1) + h_i), so elimination without pivoting never meets a
// zero pivot; solving it in O(n) instead of densely gives the same exact M and keeps a
// 60-knot table fast. Every + - * / and comparison charges the thread's step budget.
#include <optional>
#include <vector>

#include "la/cubic_spline.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::Rational;
using ov::ScriptError;
using ov::Tag;

namespace {

ov::ScriptStatus charge(std::size_t steps) {
  for (std::size_t i = 0; i < steps; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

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

// Solves the tridiagonal system sub[i] M[i-1] + diag[i] M[i] + super[i] M[i+1] = r[i].
ov::ScriptResultOf<std::vector<Rational>> solve_tridiagonal(const std::vector<Rational>& sub,
                                                            const std::vector<Rational>& diag,
                                                            const std::vector<Rational>& super,
                                                            const std::vector<Rational>& r) {
  const std::size_t m = diag.size();
  std::vector<Rational> c(m), d(m), M(m);
  OV_TRY(charge(2));
  c[0] = super[0] / diag[0];
  d[0] = r[0] / diag[0];
  for (std::size_t i = 1; i < m; ++i) {
    OV_TRY(charge(6));
    const Rational pivot = diag[i] - sub[i] * c[i - 1];
    if (pivot == 0) return ScriptError::value("the system has no unique solution (the coefficient matrix is singular)");
    c[i] = super[i] / pivot;
    d[i] = (r[i] - sub[i] * d[i - 1]) / pivot;
  }
  M[m - 1] = d[m - 1];
  for (std::size_t i = m - 1; i-- > 0;) {
    OV_TRY(charge(2));
    M[i] = d[i] - c[i] * M[i + 1];
  }
  return M;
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
  OV_TRY(charge(n));
  for (std::size_t i = 0; i < n; ++i) h[i] = x[i + 1] - x[i];

  std::vector<Rational> sub(n + 1), diag(n + 1), super(n + 1), r(n + 1);
  if (slope_start.is_none()) {
    diag[0] = 1;
    diag[n] = 1;
  } else {
    const Rational s0 = OV_TRY(rational(slope_start));
    const Rational sn = OV_TRY(rational(slope_end));
    OV_TRY(charge(12));
    diag[0] = 2 * h[0];
    super[0] = h[0];
    r[0] = 6 * ((y[1] - y[0]) / h[0] - s0);
    sub[n] = h[n - 1];
    diag[n] = 2 * h[n - 1];
    r[n] = 6 * (sn - (y[n] - y[n - 1]) / h[n - 1]);
  }
  for (std::size_t i = 1; i < n; ++i) {
    OV_TRY(charge(10));
    sub[i] = h[i - 1];
    diag[i] = 2 * (h[i - 1] + h[i]);
    super[i] = h[i];
    r[i] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
  }
  const std::vector<Rational> M = OV_TRY(solve_tridiagonal(sub, diag, super, r));

  // The piece: the largest k with x_k <= t while t < x_n, the last piece at x_n.
  std::size_t i = n - 1;
  OV_TRY(charge(1));
  if (t < x[n]) {
    i = 0;
    for (std::size_t k = 0; k < n; ++k) {
      OV_TRY(charge(1));
      if (x[k] <= t) i = k;
    }
  }
  const Rational a = x[i + 1] - t;
  const Rational b = t - x[i];
  const Rational& hi = h[i];
  Rational a3, b3;
  mpq_mul(a3.get_mpq_t(), a.get_mpq_t(), a.get_mpq_t());
  mpq_mul(a3.get_mpq_t(), a3.get_mpq_t(), a.get_mpq_t());
  mpq_mul(b3.get_mpq_t(), b.get_mpq_t(), b.get_mpq_t());
  mpq_mul(b3.get_mpq_t(), b3.get_mpq_t(), b.get_mpq_t());
  OV_TRY(charge(21));
  Rational s = (M[i] * a3) / (6 * hi);
  s += (M[i + 1] * b3) / (6 * hi);
  s += (y[i] / hi - (M[i] * hi) / 6) * a;
  s += (y[i + 1] / hi - (M[i + 1] * hi) / 6) * b;
  return ov::new_fraction_value(std::move(s));
}

}  // namespace la
