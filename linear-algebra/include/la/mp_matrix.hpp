// MPFR numbers with the operators of a number, and square or rectangular matrices of
// them row by row, for the kernels that carry a computation on past double precision and
// are written once over the number type (wide_double.hpp); with what their steps are
// charged. Implemented in src/kernels/mp_matrix.cpp.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <span>
#include <vector>

#include "la/wide_double.hpp"

namespace la {

// One MPFR number at a precision fixed when it is made. Every operation rounds once to
// nearest, ties to even, a binary one to the larger precision of its operands; an
// assignment rounds the value to the precision of the number assigned to, so that the
// entries of a matrix keep the precision they were made with.
class MpReal {
 public:
  explicit MpReal(mpfr_prec_t precision);  // +0
  MpReal(double x, mpfr_prec_t precision);
  MpReal(const MpReal& o);
  MpReal(MpReal&& o) noexcept;
  MpReal& operator=(const MpReal& o);
  MpReal& operator=(MpReal&& o) noexcept;
  ~MpReal();

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }
  mpfr_prec_t precision() const { return mpfr_get_prec(value_); }
  bool is_zero() const { return mpfr_zero_p(value_) != 0; }
  bool is_nan() const { return mpfr_nan_p(value_) != 0; }
  MpReal abs() const;
  MpReal operator-() const;

 private:
  // A number moved from holds no value until it is assigned one, at the precision given.
  void revive(mpfr_prec_t precision);

  mpfr_t value_;
  bool live_ = true;  // false once moved from
};

MpReal operator+(const MpReal& a, const MpReal& b);
MpReal operator-(const MpReal& a, const MpReal& b);
MpReal operator*(const MpReal& a, const MpReal& b);
MpReal operator/(const MpReal& a, const MpReal& b);
MpReal sqrt(const MpReal& x);
// |a| < |b|; false when either is a NaN.
bool smaller_magnitude(const MpReal& a, const MpReal& b);

// A complex number as two such numbers.
struct MpComplex {
  MpReal re, im;
};

// A matrix of such numbers, row by row, every entry at one precision.
struct MpMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<MpReal> entries;

  MpMatrix() = default;
  // rows x cols zeros at `precision`.
  MpMatrix(std::size_t r, std::size_t c, mpfr_prec_t precision);
  // The n x n identity at `precision`.
  static MpMatrix identity(std::size_t n, mpfr_prec_t precision);
  MpReal& operator()(std::size_t i, std::size_t j) { return entries[i * cols + j]; }
  const MpReal& operator()(std::size_t i, std::size_t j) const { return entries[i * cols + j]; }
  std::span<MpReal> row(std::size_t i) { return {entries.data() + i * cols, cols}; }
  std::span<const MpReal> row(std::size_t i) const { return {entries.data() + i * cols, cols}; }
  // The precision of the entries (that of a 0 x 0 matrix is MPFR's least).
  mpfr_prec_t precision() const { return entries.empty() ? MPFR_PREC_MIN : entries.front().precision(); }
};

template <>
struct MatrixKind<MpReal> {
  using type = MpMatrix;
};

MpMatrix transpose(const MpMatrix& a);

// ---- Written once over the number type -----------------------------------------------
// The MPFR members of the families wide_double.hpp opens for doubles and wide doubles.

// A number with the value x (rounded) at the precision of `like`.
inline MpReal number_like(const MpReal& like, double x) { return MpReal(x, like.precision()); }
inline bool is_zero(const MpReal& x) { return x.is_zero(); }
inline bool is_positive(const MpReal& x) { return mpfr_sgn(x.get()) > 0; }
inline bool is_negative(const MpReal& x) { return mpfr_sgn(x.get()) < 0; }
// x + a b, fused: rounded once.
inline void add_product(MpReal& x, const MpReal& a, const MpReal& b) { mpfr_fma(x.get(), a.get(), b.get(), x.get(), MPFR_RNDN); }
// 1 / sqrt(x), rounded once.
MpReal reciprocal_sqrt(const MpReal& x);
// The sum of the terms correctly rounded to the precision of the first (0 for none).
MpReal rounded_sum(std::span<const MpReal> terms, std::vector<double>& scratch);
// The products x_i y_i over the shorter of the two, added in order by fused
// multiply-adds from 0: how an entry of an MPFR matrix product is formed.
MpReal fused_dot(std::span<const MpReal> x, std::span<const MpReal> y);

// Steps charged for one multiply-add at this precision, so that the budget of a figure's
// re-solves runs out as soon on the MPFR path as on the double one.
inline std::size_t steps_per_operation(mpfr_prec_t precision) { return 1 + static_cast<std::size_t>(precision / 128); }

}  // namespace la
