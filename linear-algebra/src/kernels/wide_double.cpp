#include "la/wide_double.hpp"

#include <algorithm>
#include <cmath>

#include "ov/builtins.hpp"

namespace la {

namespace {

// A shift that ldexp takes as it is: anything beyond the double range either way has
// the same effect as this one.
int clamped(std::int64_t exponent) { return static_cast<int>(std::clamp<std::int64_t>(exponent, -4000, 4000)); }

bool finite_nonzero(double x) { return x != 0.0 && std::isfinite(x); }

}  // namespace

WideDouble::WideDouble(double x, std::int64_t exponent) : significand_(x) {
  if (!finite_nonzero(x)) return;
  // Scaling a double by a power of two into [1, 2) is exact, subnormals included.
  const int k = std::ilogb(x);
  significand_ = std::ldexp(x, -k);
  exponent_ = exponent + k;
}

WideDouble WideDouble::of_integer(const ov::ExactInt& n) {
  long e = 0;
  const double d = mpz_get_d_2exp(&e, n.get_mpz_t());
  return WideDouble(d, e);
}

bool WideDouble::is_nan() const { return std::isnan(significand_); }

double WideDouble::to_double() const {
  if (!finite_nonzero(significand_)) return significand_;
  return std::ldexp(significand_, clamped(exponent_));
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
  // Every term brought to the scale of the largest, exactly but for the bits that fall
  // below the subnormal range there, then one correctly rounded sum.
  std::int64_t top = 0;
  bool any = false;
  for (const WideDouble& t : terms) {
    if (!finite_nonzero(t.significand())) continue;
    top = any ? std::max(top, t.exponent()) : t.exponent();
    any = true;
  }
  scratch.resize(terms.size());
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const double s = terms[i].significand();
    scratch[i] = finite_nonzero(s) ? std::ldexp(s, clamped(terms[i].exponent() - top)) : s;
  }
  return WideDouble(ov::fsum_doubles(scratch), top);
}

WideDouble operator+(WideDouble a, WideDouble b) {
  // The sum of two doubles is rounded once by itself.
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  const double x = a.significand(), y = b.significand();
  if (!std::isfinite(x) || !std::isfinite(y)) return WideDouble((std::isfinite(x) ? 0.0 : x) + (std::isfinite(y) ? 0.0 : y));
  const std::int64_t top = std::max(a.exponent(), b.exponent());
  return WideDouble(std::ldexp(a.significand(), clamped(a.exponent() - top)) +
                        std::ldexp(b.significand(), clamped(b.exponent() - top)),
                    top);
}

WideDouble sqrt(WideDouble x) {
  // An even exponent halves exactly; an odd one lends a factor 2 to the significand.
  const std::int64_t e = x.exponent();
  const std::int64_t odd = e & 1;
  return WideDouble(std::sqrt(std::ldexp(x.significand(), static_cast<int>(odd))), (e - odd) / 2);
}

WideDouble wide_length(std::span<const WideDouble> x, std::vector<double>& scratch) {
  std::vector<WideDouble> squares;
  squares.reserve(x.size());
  for (const WideDouble& v : x) squares.push_back(v * v);
  return sqrt(wide_sum(squares, scratch));
}

WideMatrix::WideMatrix(std::size_t r, std::size_t c, std::span<const double> values) : rows(r), cols(c) {
  entries.reserve(r * c);
  for (std::size_t k = 0; k < r * c && k < values.size(); ++k) entries.emplace_back(values[k]);
  entries.resize(r * c);
}

WideMatrix operator*(const WideMatrix& a, const WideMatrix& b) {
  WideMatrix out(a.rows, b.cols);
  std::vector<WideDouble> products(a.cols);
  std::vector<double> scratch;
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < b.cols; ++j) {
      for (std::size_t k = 0; k < a.cols && k < b.rows; ++k) products[k] = a(i, k) * b(k, j);
      out(i, j) = wide_sum(std::span(products).first(std::min(a.cols, b.rows)), scratch);
    }
  }
  return out;
}

WideMatrix operator+(const WideMatrix& a, const WideMatrix& b) {
  WideMatrix out(a.rows, a.cols);
  for (std::size_t k = 0; k < a.entries.size() && k < b.entries.size(); ++k) out.entries[k] = a.entries[k] + b.entries[k];
  return out;
}

WideMatrix operator-(const WideMatrix& a, const WideMatrix& b) {
  WideMatrix out(a.rows, a.cols);
  for (std::size_t k = 0; k < a.entries.size() && k < b.entries.size(); ++k) out.entries[k] = a.entries[k] + -b.entries[k];
  return out;
}

WideMatrix abs(const WideMatrix& a) {
  WideMatrix out(a.rows, a.cols);
  for (std::size_t k = 0; k < a.entries.size(); ++k) out.entries[k] = a.entries[k].abs();
  return out;
}

WideMatrix transpose(const WideMatrix& a) {
  WideMatrix out(a.cols, a.rows);
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < a.cols; ++j) out(j, i) = a(i, j);
  }
  return out;
}

WideDouble frobenius_norm(const WideMatrix& a) {
  std::vector<double> scratch;
  return wide_length(a.entries, scratch);
}

}  // namespace la
