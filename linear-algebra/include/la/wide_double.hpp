// Doubles whose exponent has no bound: a significand at unit size (0, or of magnitude
// in [1, 2)) times a power of two held apart. A check whose data span the double range
// measures with them where no single power of two brings every product it forms inside
// the range (entries near 1e300 times entries near 1e163, powers x^16 of x near 1e300):
// a product or a quotient rounds once, as that of doubles does, a sum rounds once, as
// fsum does, and nothing overflows or underflows; only the bits of a sum's terms that lie
// more than 2^2034 below its largest term are lost. A NaN or an infinity is kept as it
// is, so a result that overflowed never measures as close.
// Implemented in src/kernels/wide_double.cpp.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "la/float_kernels.hpp"
#include "ov/exact.hpp"

namespace la {

class WideDouble {
 public:
  WideDouble() = default;
  explicit WideDouble(double x) : WideDouble(x, 0) {}
  // x times 2^exponent.
  WideDouble(double x, std::int64_t exponent);
  // The integer, its significand truncated to 53 bits.
  static WideDouble of_integer(const ov::ExactInt& n);

  double significand() const { return significand_; }
  std::int64_t exponent() const { return exponent_; }
  bool is_zero() const { return significand_ == 0.0; }
  bool is_nan() const;

  // The nearest double: 0 or a subnormal below the double range, an infinity beyond it.
  double to_double() const;
  WideDouble abs() const { return WideDouble(significand_ < 0 ? -significand_ : significand_, exponent_); }
  WideDouble operator-() const { return WideDouble(-significand_, exponent_); }

  friend WideDouble operator*(WideDouble a, WideDouble b);
  friend WideDouble operator/(WideDouble a, WideDouble b);
  // |a| < |b|; false when either is a NaN.
  friend bool smaller_magnitude(WideDouble a, WideDouble b);

 private:
  double significand_ = 0.0;
  std::int64_t exponent_ = 0;
};

// The exact q rounded once to 53 bits, with no bound on the exponent: below the double
// range it keeps the digits a subnormal double would lose.
WideDouble wide_of_rational(const ov::Rational& q);
// An integer to about 52 bits, its leading bits truncated, with no bound on the exponent:
// within an ulp of it, for a test that needs the size of an exact number, not its last
// digit, and should not pay for rounding it.
WideDouble leading_bits(const ov::ExactInt& n);
// The number a double stands for where the exact paths read it as its shortest decimal
// text, rounded once to 53 bits with no bound on the exponent. That is x itself unless x
// is subnormal: a subnormal double holds too few digits to stand for its decimal (5e-321
// is 4.99994e-321 as a double), and its decimal is rounded to 53 bits instead. A NaN or
// an infinity is kept as it is.
WideDouble wide_of_decimal(double x);

// The exact value of x; a number that is not finite is the range's end
// (within_double_range).
ov::Rational rational_of_wide(WideDouble x);
// log2 |q| of a nonzero rational to double precision, whatever the size of q (its
// exponent may lie far past the doubles').
double log2_magnitude(const ov::Rational& q);
// |a| < |b| for doubles, as for wide doubles, so that code written for both compares
// magnitudes alike; false when either is a NaN.
inline bool smaller_magnitude(double a, double b) { return std::fabs(a) < std::fabs(b); }

// q times 2^k, exactly.
ov::Rational times_power_of_two(ov::Rational q, long k);
// b = the bit length of q's numerator less that of its denominator, for q != 0: then
// 2^(b - 1) < |q| < 2^(b + 1), the size of q to within a bit.
inline std::int64_t bit_length_difference(const ov::Rational& q) {
  return static_cast<std::int64_t>(ov::exact_int_bit_length(q.get_num())) -
         static_cast<std::int64_t>(ov::exact_int_bit_length(q.get_den()));
}

// The sum of the terms rounded once; `scratch` is working space.
WideDouble wide_sum(std::span<const WideDouble> terms, std::vector<double>& scratch);
WideDouble operator+(WideDouble a, WideDouble b);
// a + -b, rounded once.
inline WideDouble operator-(WideDouble a, WideDouble b) { return a + -b; }
WideDouble sqrt(WideDouble x);
// sqrt of the sum of the squares.
WideDouble wide_length(std::span<const WideDouble> x, std::vector<double>& scratch);

// A matrix of such numbers, row by row.
struct WideMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<WideDouble> entries;

  WideMatrix() = default;
  WideMatrix(std::size_t r, std::size_t c) : rows(r), cols(c), entries(r * c) {}
  // The rows x cols doubles given row by row.
  WideMatrix(std::size_t r, std::size_t c, std::span<const double> values);
  WideDouble& operator()(std::size_t i, std::size_t j) { return entries[i * cols + j]; }
  const WideDouble& operator()(std::size_t i, std::size_t j) const { return entries[i * cols + j]; }
  std::span<WideDouble> row(std::size_t i) { return {entries.data() + i * cols, cols}; }
  std::span<const WideDouble> row(std::size_t i) const { return {entries.data() + i * cols, cols}; }
};

// Operands whose shapes do not fit are a defect of the caller: it stops a build with
// assertions, and otherwise gives a result whose every entry is a NaN.
// a b, each entry its products rounded one by one and summed once (wide_sum).
WideMatrix operator*(const WideMatrix& a, const WideMatrix& b);
// a + b and a - b entry by entry, each rounded once; |a| entry by entry.
// The doubles nearest to the entries: 0 or subnormal below the double range, infinite
// beyond it.
DoubleMatrix rounded(const WideMatrix& M);
WideMatrix operator+(const WideMatrix& a, const WideMatrix& b);
WideMatrix operator-(const WideMatrix& a, const WideMatrix& b);
WideMatrix abs(const WideMatrix& a);
WideMatrix transpose(const WideMatrix& a);
WideDouble frobenius_norm(const WideMatrix& a);

// ---- Written once over the number type -----------------------------------------------
// A kernel written once over its number (double, WideDouble, or MpReal of mp_matrix.hpp)
// takes the matrix that goes with it and the few operations below, beside + - * /, sqrt,
// abs() and smaller_magnitude; each arithmetic rounds them its own way.

// The matrix of a number type: DoubleMatrix for double, WideMatrix for WideDouble (and
// MpMatrix for MpReal).
template <class Number>
struct MatrixKind;
template <>
struct MatrixKind<double> {
  using type = DoubleMatrix;
};
template <>
struct MatrixKind<WideDouble> {
  using type = WideMatrix;
};
template <class Number>
using MatrixOf = typename MatrixKind<Number>::type;

// A number with the value x, in the arithmetic (and at the precision) of `like`.
inline double number_like(double, double x) { return x; }
inline WideDouble number_like(WideDouble, double x) { return WideDouble(x); }
inline bool is_zero(double x) { return x == 0.0; }
inline bool is_zero(WideDouble x) { return x.is_zero(); }
inline bool is_positive(double x) { return x > 0.0; }
inline bool is_positive(WideDouble x) { return x.significand() > 0.0; }
inline bool is_negative(double x) { return x < 0.0; }
inline bool is_negative(WideDouble x) { return x.significand() < 0.0; }
// x + a b: the product rounded, then the sum.
inline void add_product(double& x, double a, double b) { x = x + a * b; }
inline void add_product(WideDouble& x, WideDouble a, WideDouble b) { x = x + a * b; }
// 1 / sqrt(x): the root rounded, then the quotient.
inline WideDouble reciprocal_sqrt(WideDouble x) { return WideDouble(1.0) / sqrt(x); }
// The sum of the terms rounded once (fsum for doubles, wide_sum); `scratch` is working
// space.
double rounded_sum(std::span<const double> terms, std::vector<double>& scratch);
inline WideDouble rounded_sum(std::span<const WideDouble> terms, std::vector<double>& scratch) {
  return wide_sum(terms, scratch);
}
// The products x_i y_i over the shorter of the two, rounded one by one, then summed once,
// as rounded_dot (float_kernels.hpp) does for doubles; `terms` and `scratch` are working
// space.
WideDouble rounded_dot(std::span<const WideDouble> x, std::span<const WideDouble> y, std::vector<WideDouble>& terms,
                       std::vector<double>& scratch);
inline double rounded_dot(std::span<const double> x, std::span<const double> y, std::vector<double>& terms,
                          std::vector<double>&) {
  return rounded_dot(x, y, terms);
}
// sqrt of the sum of the squares of x, rounded once, with no square underflowing or
// overflowing (euclidean_length, wide_length); `scratch` is working space.
inline double vector_length(std::span<const double> x, std::vector<double>& scratch) {
  return euclidean_length(x, scratch);
}
inline WideDouble vector_length(std::span<const WideDouble> x, std::vector<double>& scratch) {
  return wide_length(x, scratch);
}

}  // namespace la
