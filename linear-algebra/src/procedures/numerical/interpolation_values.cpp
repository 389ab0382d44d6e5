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
#include "procedures/numerical/interpolation_values.hpp"

#include <optional>

#include "la/enclosure.hpp"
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

// V(0..n-1): the product of X_b - X_a over all a < b < n.
ExactInt vandermonde_product(const std::vector<ExactInt>& X, std::size_t n) {
  ExactInt v = 1;
  for (std::size_t b = 1; b < n; ++b) {
    for (std::size_t a = 0; a < b; ++a) v *= X[b] - X[a];
  }
  return v;
}

// ---- Divided differences ---------------------------------------------------------------

bool enclosed_divided_differences(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                                  mpfr_prec_t precision, std::vector<double>& out) {
  const std::size_t n = xs.size();
  const std::vector<Enclosure> x = enclosures_of(xs, n, precision);
  std::vector<Enclosure> column = enclosures_of(ys, n, precision);
  Enclosure rise(precision), run(precision);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; k > 0 && i + k < n; ++i) {
      rise.set_difference(column[i + 1], column[i]);
      run.set_difference(x[i + k], x[i]);
      if (!column[i].set_quotient(rise, run)) return false;
    }
    const std::optional<double> c = column[0].rounded();
    if (!c) return false;
    out[k] = *c;
  }
  return true;
}

void exact_divided_differences(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                               std::vector<double>& out) {
  const std::size_t n = xs.size();
  const ScaledIntegers sx = scale_to_integers(xs);
  const ScaledIntegers sy = scale_to_integers(ys);
  const std::vector<ExactInt>& X = sx.nums;
  // num[i] after column k: f[x_i .. x_(i+k)] = num[i] S^k / (T V(i..i+k)).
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
  ExactInt v = 1, scale_power = 1, numerator, denominator;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) {
      for (std::size_t a = 0; a < k; ++a) v *= X[k] - X[a];
      scale_power *= sx.den;
    }
    mpz_mul(numerator.get_mpz_t(), top[k].get_mpz_t(), scale_power.get_mpz_t());
    mpz_mul(denominator.get_mpz_t(), sy.den.get_mpz_t(), v.get_mpz_t());
    out[k] = signed_quotient_to_float(numerator, denominator);
  }
}

// ---- Lagrange form -----------------------------------------------------------------------

std::optional<double> enclosed_lagrange_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                                              const Rational& t, mpfr_prec_t precision) {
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
      if (!factor.set_quotient(offset[j], width)) return std::nullopt;
      basis.set_product(basis, factor);
    }
    basis.set_product(basis, y[i]);
    total.set_sum(total, basis);
  }
  return total.rounded();
}

// The barycentric form of the same sum: with t = Tt / S on the x values' denominator,
// term i is Y_i prod_(j != i) (Tt - X_j) / prod_(j != i) (X_i - X_j), all over T.
double exact_lagrange_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, const Rational& t) {
  const std::size_t n = xs.size();
  for (std::size_t m = 0; m < n; ++m) {
    if (xs[m] == t) return ov::rational_to_float(ys[m]);  // every other basis polynomial is 0 at a node
  }
  std::vector<Rational> abscissae = xs;
  abscissae.push_back(t);
  const ScaledIntegers sx = scale_to_integers(abscissae);
  const ScaledIntegers sy = scale_to_integers(ys);
  const std::vector<ExactInt>& X = sx.nums;
  const ExactInt& at = X[n];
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
  return signed_quotient_to_float(numerator, denominator);
}

// ---- Neville's scheme ----------------------------------------------------------------------

std::optional<double> enclosed_neville_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys,
                                             std::size_t n, const Rational& t, mpfr_prec_t precision) {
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
      if (!p[i].set_quotient(lower, width)) return std::nullopt;
    }
  }
  return p[0].rounded();
}

// num[i] after column k: P(i, k) = num[i] / (T V(i..i+k)), from
// P(i, k) (X_i - X_r) = (Tt - X_r) P(i, k-1) + (X_i - Tt) P(i+1, k-1).
double exact_neville_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, std::size_t n,
                           const Rational& t) {
  std::vector<Rational> abscissae(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n));
  abscissae.push_back(t);
  const ScaledIntegers sx = scale_to_integers(abscissae);
  const ScaledIntegers sy = scale_to_integers(std::span(ys.data(), n));
  const std::vector<ExactInt>& X = sx.nums;
  const ExactInt& at = X[n];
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
  ExactInt denominator = vandermonde_product(X, n);
  denominator *= sy.den;
  return signed_quotient_to_float(num[0], denominator);
}

}  // namespace

std::vector<double> divided_differences(const std::vector<Rational>& xs, const std::vector<Rational>& ys) {
  std::vector<double> out(xs.size());
  for (mpfr_prec_t precision : kEnclosurePrecisions) {
    if (enclosed_divided_differences(xs, ys, precision, out)) return out;
  }
  exact_divided_differences(xs, ys, out);
  return out;
}

double lagrange_form_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, const Rational& t) {
  for (mpfr_prec_t precision : kEnclosurePrecisions) {
    if (const std::optional<double> value = enclosed_lagrange_value(xs, ys, t, precision)) return *value;
  }
  return exact_lagrange_value(xs, ys, t);
}

double neville_table_value(const std::vector<Rational>& xs, const std::vector<Rational>& ys, std::size_t n,
                           const Rational& t) {
  for (mpfr_prec_t precision : kEnclosurePrecisions) {
    if (const std::optional<double> value = enclosed_neville_value(xs, ys, n, t, precision)) return *value;
  }
  return exact_neville_value(xs, ys, n, t);
}

}  // namespace la::numerical
