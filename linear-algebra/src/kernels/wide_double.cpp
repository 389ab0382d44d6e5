#include "la/wide_double.hpp"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>

#include "kernels/double_significand.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/builtins.hpp"

namespace la {

namespace {

// A shift that ldexp takes as it is: anything beyond the double range either way has
// the same effect as this one.
int clamped(std::int64_t exponent) { return static_cast<int>(std::clamp<std::int64_t>(exponent, -4000, 4000)); }

bool finite_nonzero(double x) { return x != 0.0 && std::isfinite(x); }

// s 2^k for the significand s of a wide double: where s lies in [1, 2) and the result is
// a normal double, exactly by adding k to its exponent field; otherwise by ldexp, which
// rounds into the subnormals, overflows and keeps 0, infinities and NaNs as it should.
double scaled_significand(double s, std::int64_t k) {
  if (scales_by_exponent_field(s, k)) return unit_times_power_of_two(s, k);
  return std::ldexp(s, clamped(k));
}

// A sum is formed with its largest term scaled into [2^960, 2^961): well inside the
// range, so terms up to 2^2034 times smaller stay exact as doubles, and far enough
// below the top that a sum of any count of terms cannot overflow.
constexpr std::int64_t kSumHeadroom = 960;

// The sum of term(0), ..., term(count - 1), each term asked for twice: every term brought
// to the scale of the largest (kept well inside the range), exactly but for the bits that
// fall below the subnormal range there, then one correctly rounded sum.
template <class Term>
WideDouble sum_of_terms(std::size_t count, Term term, std::vector<double>& scratch) {
  std::int64_t top = 0;
  bool any = false;
  for (std::size_t i = 0; i < count; ++i) {
    const WideDouble t = term(i);
    if (!finite_nonzero(t.significand())) continue;
    top = any ? std::max(top, t.exponent()) : t.exponent();
    any = true;
  }
  scratch.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const WideDouble t = term(i);
    scratch[i] = scaled_significand(t.significand(), t.exponent() - top + kSumHeadroom);
  }
  return WideDouble(ov::fsum_doubles(scratch), top - kSumHeadroom);
}

// The shapes of two operands of an entry-by-entry operation differ: a defect of the
// caller. It stops a build with assertions; elsewhere every entry of the result is a
// NaN, so no check can measure it as close.
WideMatrix mismatched_shapes(std::size_t rows, std::size_t cols) {
  assert(false && "WideMatrix operands of different shapes");
  WideMatrix out(rows, cols);
  std::fill(out.entries.begin(), out.entries.end(), WideDouble(std::numeric_limits<double>::quiet_NaN()));
  return out;
}

}  // namespace

WideDouble::WideDouble(double x, std::int64_t exponent) : significand_(x) {
  // A normal double is scaled into [1, 2) by setting its exponent field, as every product
  // and sum of the checks is normalised here. A subnormal is its integer significand
  // times 2^-1074, and that integer, below 2^52, is itself a normal double exactly.
  if (!normal_format(x)) {
    if (!finite_nonzero(x)) return;
    const SignificandAndExponent split = significand_and_exponent(x);
    x = static_cast<double>(split.significand);
    exponent += split.exponent;
  }
  const UnitAndExponent normal = normal_unit_and_exponent(x);
  significand_ = normal.unit;
  exponent_ = exponent + normal.exponent;
}

WideDouble WideDouble::of_integer(const ov::ExactInt& n) {
  long e = 0;
  const double d = mpz_get_d_2exp(&e, n.get_mpz_t());
  return WideDouble(d, e);
}

WideDouble wide_of_rational(const ov::Rational& q) {
  if (sgn(q) == 0) return WideDouble();
  // q 2^-b lies in (1/2, 2), where rounding to a double is rounding to 53 bits.
  const std::int64_t b = bit_length_difference(q);
  ov::Rational unit;
  if (b >= 0) {
    mpq_div_2exp(unit.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(b));
  } else {
    mpq_mul_2exp(unit.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-b));
  }
  return WideDouble(ov::rational_to_float(unit), b);
}

WideDouble leading_bits(const ov::ExactInt& n) {
  long exponent = 0;
  const double significand = mpz_get_d_2exp(&exponent, n.get_mpz_t());
  return significand == 0.0 ? WideDouble() : WideDouble(significand, exponent);
}

WideDouble wide_of_decimal(double x) {
  if (!is_subnormal(x)) return WideDouble(x);
  return wide_of_rational(shortest_decimal_rational(x));
}

ov::Rational rational_of_wide(WideDouble x) {
  // A number that is not finite stands for the range's end (within_double_range): the
  // exact value of a number that is none is never asked of GMP.
  const double s = x.significand();
  if (!std::isfinite(s)) return ov::Rational(within_double_range(s));
  return times_power_of_two(ov::Rational(x.significand()), static_cast<long>(x.exponent()));
}

double log2_magnitude(const ov::Rational& q) {
  long num_exponent = 0, den_exponent = 0;
  const double num = mpz_get_d_2exp(&num_exponent, q.get_num_mpz_t());
  const double den = mpz_get_d_2exp(&den_exponent, q.get_den_mpz_t());
  return static_cast<double>(num_exponent - den_exponent) + std::log2(std::fabs(num)) - std::log2(den);
}

ov::Rational times_power_of_two(ov::Rational q, long k) {
  // GMP removes the factors of two a shift leaves in common, with no gcd.
  if (k > 0) {
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(k));
  } else if (k < 0) {
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-k));
  }
  return q;
}

bool WideDouble::is_nan() const { return std::isnan(significand_); }

double WideDouble::to_double() const {
  if (!finite_nonzero(significand_)) return significand_;
  return scaled_significand(significand_, exponent_);
}

WideDouble operator*(WideDouble a, WideDouble b) {
  return WideDouble(a.significand_ * b.significand_, a.exponent_ + b.exponent_);
}

WideDouble operator/(WideDouble a, WideDouble b) {
  return WideDouble(a.significand_ / b.significand_, a.exponent_ - b.exponent_);
}

bool smaller_magnitude(WideDouble a, WideDouble b) {
  const double x = std::fabs(a.significand_), y = std::fabs(b.significand_);
  if (std::isnan(x) || std::isnan(y) || y == 0.0 || std::isinf(x)) return false;
  if (x == 0.0 || std::isinf(y)) return true;
  return a.exponent_ != b.exponent_ ? a.exponent_ < b.exponent_ : x < y;
}

WideDouble wide_sum(std::span<const WideDouble> terms, std::vector<double>& scratch) {
  return sum_of_terms(terms.size(), [&](std::size_t i) { return terms[i]; }, scratch);
}

double rounded_sum(std::span<const double> terms, std::vector<double>&) { return ov::fsum_doubles(terms); }

WideDouble rounded_dot(std::span<const WideDouble> x, std::span<const WideDouble> y, std::vector<WideDouble>& terms,
                       std::vector<double>& scratch) {
  terms.resize(std::min(x.size(), y.size()));
  for (std::size_t i = 0; i < terms.size(); ++i) terms[i] = x[i] * y[i];
  return wide_sum(terms, scratch);
}

WideDouble operator+(WideDouble a, WideDouble b) {
  // The sum of two doubles is rounded once by itself.
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  const double x = a.significand(), y = b.significand();
  if (!std::isfinite(x) || !std::isfinite(y)) return WideDouble((std::isfinite(x) ? 0.0 : x) + (std::isfinite(y) ? 0.0 : y));
  const std::int64_t top = std::max(a.exponent(), b.exponent()) - kSumHeadroom;
  return WideDouble(scaled_significand(a.significand(), a.exponent() - top) +
                        scaled_significand(b.significand(), b.exponent() - top),
                    top);
}

WideDouble sqrt(WideDouble x) {
  // An even exponent halves exactly; an odd one lends a factor 2 to the significand.
  const std::int64_t e = x.exponent();
  const std::int64_t odd = e & 1;
  return WideDouble(std::sqrt(std::ldexp(x.significand(), static_cast<int>(odd))), (e - odd) / 2);
}

WideDouble wide_length(std::span<const WideDouble> x, std::vector<double>& scratch) {
  return sqrt(sum_of_terms(x.size(), [&](std::size_t i) { return x[i] * x[i]; }, scratch));
}

WideMatrix::WideMatrix(std::size_t r, std::size_t c, std::span<const double> values) : rows(r), cols(c) {
  entries.reserve(r * c);
  for (std::size_t k = 0; k < r * c && k < values.size(); ++k) entries.emplace_back(values[k]);
  entries.resize(r * c);
}

DoubleMatrix rounded(const WideMatrix& M) {
  DoubleMatrix D(M.rows, M.cols);
  for (std::size_t k = 0; k < D.entries.size(); ++k) D.entries[k] = M.entries[k].to_double();
  return D;
}

WideMatrix operator*(const WideMatrix& a, const WideMatrix& b) {
  if (a.cols != b.rows) return mismatched_shapes(a.rows, b.cols);
  WideMatrix out(a.rows, b.cols);
  std::vector<WideDouble> products(a.cols);
  std::vector<double> scratch;
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < b.cols; ++j) {
      for (std::size_t k = 0; k < a.cols; ++k) products[k] = a(i, k) * b(k, j);
      out(i, j) = wide_sum(products, scratch);
    }
  }
  return out;
}

WideMatrix operator+(const WideMatrix& a, const WideMatrix& b) {
  if (a.rows != b.rows || a.cols != b.cols) return mismatched_shapes(a.rows, a.cols);
  WideMatrix out(a.rows, a.cols);
  for (std::size_t k = 0; k < a.entries.size(); ++k) out.entries[k] = a.entries[k] + b.entries[k];
  return out;
}

WideMatrix operator-(const WideMatrix& a, const WideMatrix& b) {
  if (a.rows != b.rows || a.cols != b.cols) return mismatched_shapes(a.rows, a.cols);
  WideMatrix out(a.rows, a.cols);
  for (std::size_t k = 0; k < a.entries.size(); ++k) out.entries[k] = a.entries[k] + -b.entries[k];
  return out;
}

WideMatrix abs(const WideMatrix& a) {
  WideMatrix out(a.rows, a.cols);
  for (std::size_t k = 0; k < a.entries.size(); ++k) out.entries[k] = a.entries[k].abs();
  return out;
}

WideMatrix transpose(const WideMatrix& a) { return transposed_into(a, WideMatrix(a.cols, a.rows)); }

WideDouble frobenius_norm(const WideMatrix& a) {
  std::vector<double> scratch;
  return wide_length(a.entries, scratch);
}

}  // namespace la
