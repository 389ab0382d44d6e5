// Each table twice over: in enclosures at rising precision, then, if any result is
// still unsettled, exactly on scaled integers.
//
// The exact forms. With x_i = X_i / S and y_i = Y_i / T over common denominators and
// V(i..j) the product of X_b - X_a over i <= a < b <= j, a table entry over the points
// i..i+k has the denominator T V(i..i+k) (times S^k for a divided difference), so it
// is kept as its integer numerator alone. Going from k - 1 to k, the two neighbours'
// denominators differ by the products
//   left_i  = prod_(b = i+1 .. i+k-1) (X_b - X_i)  and
//   right_r = prod_(a = i+1 .. r-1) (X_r - X_a),  r = i + k,
// each one factor longer than at k - 1, so an entry costs two products of a numerator
// with one of them. The numerators grow as the true values do; nothing is reduced.
//
// Before that, the X_i are moved and shrunk: divided differences do not change when
// every x moves by the same amount, and scale by 1 / s^k when every x is multiplied by
// s; the interpolant's value at t depends only on where t lies among the x. So the
// integers used are (X_i - X_0) / g, g the gcd of those differences (and of t's, for a
// value at t): equally spaced x values, however large, become 0, 1, 2, ...
#include "procedures/numerical/interpolation_values.hpp"

#include <optional>

#include "la/enclosure.hpp"
#include "la/prime_residues.hpp"
#include "la/scaled_integers.hpp"

namespace la::numerical {

using ov::ExactInt;
using ov::Rational;

namespace {

std::vector<Enclosure> enclosures_of(const std::vector<Rational>& values, std::size_t n, mpfr_prec_t precision) {
  std::vector<Enclosure> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.emplace_back(precision);
    out.back().set(values[i]);
  }
  return out;
}

// The result of a table whose last value is `e`: settled when it rounds; a 0 it rounds to
// stands for a nonzero value where the enclosure holds no 0, which `rounded_to_zero`
// (where given) is set for.
Settling settle(const Enclosure& e, double& out, bool* rounded_to_zero = nullptr) {
  if (const std::optional<double> r = e.rounded()) {
    out = *r;
    if (rounded_to_zero && *r == 0.0 && e.sign() != 0) *rounded_to_zero = true;
    return Settling::kSettled;
  }
  return e.holds_zero() ? Settling::kUnsettledAtZero : Settling::kUnsettled;
}

// The abscissae as integers, moved and shrunk (see the top of the file): X_i for the
// first n values, and X_n for `extra` when given (a point t to evaluate at). The x
// values are X_i g / S + x_0 for the returned g (the shrink) and S (the denominator).
struct Abscissae {
  std::vector<ExactInt> X;
  ExactInt shrink;       // g
  ExactInt denominator;  // S
};

Abscissae reduced_abscissae(const std::vector<Rational>& xs, std::size_t n, const Rational* extra) {
  std::vector<const Rational*> values;
  for (std::size_t i = 0; i < n; ++i) values.push_back(&xs[i]);
  if (extra) values.push_back(extra);
  ScaledIntegers scaled = scale_to_integers(values);
  Abscissae a;
  a.X = std::move(scaled.nums);
  a.denominator = std::move(scaled.den);
  const ExactInt origin = a.X[0];
  a.shrink = 0;
  for (ExactInt& x : a.X) {
    x -= origin;
    if (a.shrink != 1) mpz_gcd(a.shrink.get_mpz_t(), a.shrink.get_mpz_t(), x.get_mpz_t());
  }
  if (sgn(a.shrink) == 0) a.shrink = 1;  // a single point (and t, if any, at it)
  if (a.shrink != 1) {
    for (ExactInt& x : a.X) mpz_divexact(x.get_mpz_t(), x.get_mpz_t(), a.shrink.get_mpz_t());
  }
  return a;
}

// The running products left_i and right_r one factor longer, for the step to column k.
void extend_window_products(const std::vector<ExactInt>& X, std::size_t i, std::size_t k, std::vector<ExactInt>& left,
                            std::vector<ExactInt>& right, ExactInt& scratch) {
  if (k < 2) return;
  const std::size_t r = i + k;
  scratch = X[r - 1] - X[i];
  left[i] *= scratch;
  scratch = X[r] - X[i + 1];
  right[r] *= scratch;
}

// prod_(a < k) (X_k - X_a): the factor by which V(0..k) exceeds V(0..k-1).
ExactInt vandermonde_step(const std::vector<ExactInt>& X, std::size_t k) {
  ExactInt w = 1;
  for (std::size_t a = 0; a < k; ++a) w *= X[k] - X[a];
  return w;
}

// ---- Divided differences ---------------------------------------------------------------

Settling enclosed_divided_differences(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                                      mpfr_prec_t precision, std::vector<double>& out, std::size_t& unsettled,
                                      bool* rounded_to_zero) {
  const std::size_t n = xs.size();
  const std::vector<Enclosure> x = enclosures_of(xs, n, precision);
  std::vector<Enclosure> column = enclosures_of(ys, n, precision);
  Enclosure rise(precision), run(precision);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; k > 0 && i + k < n; ++i) {
      rise.set_difference(column[i + 1], column[i]);
      run.set_difference(x[i + k], x[i]);
      if (!column[i].set_quotient(rise, run)) return Settling::kUnsettled;
    }
    const Settling s = settle(column[0], out[k], rounded_to_zero);
    if (s != Settling::kSettled) {
      unsettled = k;
      return s;
    }
  }
  return Settling::kSettled;
}

void exact_divided_differences(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                               std::vector<double>& out, bool* rounded_to_zero) {
  const std::size_t n = xs.size();
  const Abscissae ax = reduced_abscissae(xs, n, nullptr);
  const std::vector<ExactInt>& X = ax.X;
  const ScaledIntegers sy = scale_to_integers(ys);
  // num[i] after column k: f[x_i .. x_(i+k)] = num[i] (S / g)^k / (T V(i..i+k)).
  std::vector<ExactInt> num = sy.nums, left(n, 1), right(n, 1), top(n);
  top[0] = num[0];
  ExactInt product, scratch;
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) {
      extend_window_products(X, i, k, left, right, scratch);
      mpz_mul(product.get_mpz_t(), num[i + 1].get_mpz_t(), left[i].get_mpz_t());
      mpz_mul(num[i].get_mpz_t(), num[i].get_mpz_t(), right[i + k].get_mpz_t());
      mpz_sub(num[i].get_mpz_t(), product.get_mpz_t(), num[i].get_mpz_t());
    }
    top[k] = num[0];
  }
  // V(0..k) grows by one factor per k, formed only as far as a nonzero result needs it.
  ExactInt v = 1, s_power = 1, g_power = 1, numerator, denominator;
  std::size_t v_order = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) {
      s_power *= ax.denominator;
      g_power *= ax.shrink;
    }
    if (sgn(top[k]) == 0) {
      out[k] = 0.0;
      continue;
    }
    while (v_order < k) v *= vandermonde_step(X, ++v_order);
    mpz_mul(numerator.get_mpz_t(), top[k].get_mpz_t(), s_power.get_mpz_t());
    mpz_mul(denominator.get_mpz_t(), sy.den.get_mpz_t(), v.get_mpz_t());
    denominator *= g_power;
    out[k] = nearest_double(numerator, denominator, rounded_to_zero);
  }
}

// ---- Lagrange form -----------------------------------------------------------------------

Settling enclosed_lagrange_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, const Rational& t,
                                 mpfr_prec_t precision, double& out, bool* rounded_to_zero) {
  const std::size_t n = xs.size();
  const std::vector<Enclosure> x = enclosures_of(xs, n, precision);
  const std::vector<Enclosure> y = enclosures_of(ys, n, precision);
  std::vector<Enclosure> offset;  // t - x_j
  offset.reserve(n);
  Enclosure at(precision);
  at.set(t);
  for (std::size_t j = 0; j < n; ++j) {
    offset.emplace_back(precision);
    offset.back().set_difference(at, x[j]);
  }
  Enclosure total(precision), basis(precision), width(precision), factor(precision);
  for (std::size_t i = 0; i < n; ++i) {
    basis.set(Rational(1));
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      width.set_difference(x[i], x[j]);
      if (!factor.set_quotient(offset[j], width)) return Settling::kUnsettled;
      basis.set_product(basis, factor);
    }
    basis.set_product(basis, y[i]);
    total.set_sum(total, basis);
  }
  return settle(total, out, rounded_to_zero);
}

// The barycentric form of the same sum: with t at Tt among the reduced abscissae, term
// i is Y_i prod_(j != i) (Tt - X_j) / prod_(j != i) (X_i - X_j), all over T.
double exact_lagrange_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, const Rational& t,
                            bool* rounded_to_zero) {
  const std::size_t n = xs.size();
  for (std::size_t m = 0; m < n; ++m) {
    if (xs[m] != t) continue;
    // Every other basis polynomial is 0 at a node.
    return nearest_double(ys[m].get_num(), ys[m].get_den(), rounded_to_zero);
  }
  const Abscissae ax = reduced_abscissae(xs, n, &t);
  const std::vector<ExactInt>& X = ax.X;
  const ExactInt& at = X[n];
  const ScaledIntegers sy = scale_to_integers(ys);
  std::vector<ExactInt> nums(n), dens(n);
  for (std::size_t i = 0; i < n; ++i) {
    nums[i] = sy.nums[i];
    dens[i] = 1;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      nums[i] *= at - X[j];
      dens[i] *= X[i] - X[j];
    }
  }
  ExactInt numerator, denominator;
  sum_quotients(nums, dens, numerator, denominator);
  denominator *= sy.den;
  return nearest_double(numerator, denominator, rounded_to_zero);
}

// ---- Neville's scheme ----------------------------------------------------------------------

Settling enclosed_neville_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, std::size_t n,
                                const Rational& t, mpfr_prec_t precision, double& out) {
  const std::vector<Enclosure> x = enclosures_of(xs, n, precision);
  std::vector<Enclosure> p = enclosures_of(ys, n, precision);
  Enclosure at(precision), lower(precision), upper(precision), width(precision);
  at.set(t);
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) {
      // ((t - x_(i+k)) p_i + (x_i - t) p_(i+1)) / (x_i - x_(i+k))
      lower.set_difference(at, x[i + k]);
      lower.set_product(lower, p[i]);
      upper.set_difference(x[i], at);
      upper.set_product(upper, p[i + 1]);
      lower.set_sum(lower, upper);
      width.set_difference(x[i], x[i + k]);
      if (!p[i].set_quotient(lower, width)) return Settling::kUnsettled;
    }
  }
  return settle(p[0], out);
}

// num[i] after column k: P(i, k) = num[i] / (T V(i..i+k)), from
// P(i, k) (X_i - X_r) = (Tt - X_r) P(i, k-1) + (X_i - Tt) P(i+1, k-1).
double exact_neville_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, std::size_t n,
                           const Rational& t) {
  const Abscissae ax = reduced_abscissae(xs, n, &t);
  const std::vector<ExactInt>& X = ax.X;
  const ExactInt& at = X[n];
  const ScaledIntegers sy = scale_to_integers(std::span(ys.data(), n));
  std::vector<ExactInt> num = sy.nums, left(n, 1), right(n, 1);
  ExactInt factor, scratch;
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) {
      const std::size_t r = i + k;
      extend_window_products(X, i, k, left, right, scratch);
      factor = X[r] - at;
      factor *= right[r];
      num[i] *= factor;
      factor = at - X[i];
      factor *= left[i];
      mpz_addmul(num[i].get_mpz_t(), num[i + 1].get_mpz_t(), factor.get_mpz_t());
    }
  }
  if (sgn(num[0]) == 0) return 0.0;
  ExactInt denominator = sy.den;
  for (std::size_t k = 1; k < n; ++k) denominator *= vandermonde_step(X, k);
  return signed_quotient_to_float(num[0], denominator);
}

// ---- Residues, to tell an unsettled value from an exact zero ------------------------------

// The residues of f[x_0], f[x_0, x_1], ...: f[x_0..x_k] is the sum over j <= k of y_j
// over prod_(l <= k, l != j) (x_j - x_l). Nothing when p divides a denominator.
std::optional<std::vector<std::uint64_t>> divided_difference_residues(const std::vector<Rational>& xs,
                                                                      const std::vector<Rational>& ys) {
  const auto x = residues::of_all(xs);
  const auto y = residues::of_all(ys);
  if (!x || !y) return std::nullopt;
  const std::size_t n = xs.size();
  std::vector<std::uint64_t> weights(n), inverses, out(n);
  for (std::size_t k = 0; k < n; ++k) {
    weights[k] = 1;
    for (std::size_t j = 0; j < k; ++j) {
      weights[j] = residues::mul(weights[j], residues::sub((*x)[j], (*x)[k]));
      weights[k] = residues::mul(weights[k], residues::sub((*x)[k], (*x)[j]));
    }
    inverses.assign(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(k + 1));
    if (!residues::invert_all(inverses)) return std::nullopt;
    out[k] = 0;
    for (std::size_t j = 0; j <= k; ++j) out[k] = residues::add(out[k], residues::mul((*y)[j], inverses[j]));
  }
  return out;
}

// The residue of the interpolant's value at t, in the barycentric form; nothing when p
// divides a denominator.
std::optional<std::uint64_t> interpolant_residue(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                                                 std::size_t n, const Rational& t) {
  const auto x = residues::of_all(std::span(xs.data(), n));
  const auto y = residues::of_all(std::span(ys.data(), n));
  const auto at = residues::of(t);
  if (!x || !y || !at) return std::nullopt;
  std::vector<std::uint64_t> weights(n, 1), offsets(n, 1);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      weights[i] = residues::mul(weights[i], residues::sub((*x)[i], (*x)[j]));
      offsets[i] = residues::mul(offsets[i], residues::sub(*at, (*x)[j]));
    }
  }
  if (!residues::invert_all(weights)) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value = residues::add(value, residues::mul((*y)[i], residues::mul(offsets[i], weights[i])));
  return value;
}

bool nonzero_residue(const std::optional<std::uint64_t>& r) { return r && *r != 0; }

// Up to this many points the exact forms cost less than setting up enclosures (a worked
// example takes a few microseconds either way), so they are used at once.
constexpr std::size_t kSmallTable = 8;

}  // namespace

std::vector<double> divided_differences(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                                        bool* rounded_to_zero) {
  std::vector<double> out(xs.size());
  if (xs.size() <= kSmallTable) {
    exact_divided_differences(xs, ys, out, rounded_to_zero);
    return out;
  }
  std::size_t unsettled = 0;  // the first coefficient an evaluation could not settle
  std::optional<std::optional<std::vector<std::uint64_t>>> residues;
  const bool settled = settle_in_enclosures(
      [&](mpfr_prec_t precision) {
        return enclosed_divided_differences(xs, ys, precision, out, unsettled, rounded_to_zero);
      },
      [&] {
        if (!residues) residues = divided_difference_residues(xs, ys);
        return *residues && (**residues)[unsettled] != 0;
      });
  if (!settled) exact_divided_differences(xs, ys, out, rounded_to_zero);
  return out;
}

double lagrange_form_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, const Rational& t,
                           bool* rounded_to_zero) {
  if (xs.size() <= kSmallTable) return exact_lagrange_value(xs, ys, t, rounded_to_zero);
  double value = 0.0;
  const bool settled = settle_in_enclosures(
      [&](mpfr_prec_t precision) { return enclosed_lagrange_value(xs, ys, t, precision, value, rounded_to_zero); },
      [&] { return nonzero_residue(interpolant_residue(xs, ys, xs.size(), t)); });
  return settled ? value : exact_lagrange_value(xs, ys, t, rounded_to_zero);
}

double neville_table_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, std::size_t n,
                           const Rational& t) {
  if (n <= kSmallTable) return exact_neville_value(xs, ys, n, t);
  double value = 0.0;
  const bool settled = settle_in_enclosures(
      [&](mpfr_prec_t precision) { return enclosed_neville_value(xs, ys, n, t, precision, value); },
      [&] { return nonzero_residue(interpolant_residue(xs, ys, n, t)); });
  return settled ? value : exact_neville_value(xs, ys, n, t);
}

}  // namespace la::numerical
