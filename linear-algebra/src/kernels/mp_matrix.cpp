/*
 * Arithmetic on MPFR numbers that own their storage, and dense matrices built of them. Each binary
 * operator makes its result at the larger precision of its operands and rounds once to nearest, so
 * precision travels with the values. A number moved from by construction is marked not live;
 * assignment gives it storage again before writing, and the destructor clears only live numbers.
 */
#include "la/mp_matrix.hpp"

#include <algorithm>

namespace la {

namespace {

mpfr_prec_t larger_precision(const MpReal& a, const MpReal& b) { return std::max(a.precision(), b.precision()); }

}  // namespace

MpReal::MpReal(mpfr_prec_t precision) {
  mpfr_init2(value_, precision);
  // mpfr_init2 leaves a NaN; the +0 lets sums such as fused_dot accumulate from here.
  mpfr_set_zero(value_, 1);
}

MpReal::MpReal(double x, mpfr_prec_t precision) {
  mpfr_init2(value_, precision);
  mpfr_set_d(value_, x, MPFR_RNDN);
}

MpReal::MpReal(const MpReal& o) {
  mpfr_init2(value_, o.precision());
  mpfr_set(value_, o.value_, MPFR_RNDN);
}

MpReal::MpReal(MpReal&& o) noexcept {
  value_[0] = o.value_[0];
  // Both objects now point at the same limbs, so the source must not clear them.
  o.live_ = false;
}

// A live target keeps its own precision: a 128-bit value assigned to a 64-bit number is rounded to
// 64 bits.
MpReal& MpReal::operator=(const MpReal& o) {
  if (this == &o) return *this;
  revive(o.precision());
  mpfr_set(value_, o.value_, MPFR_RNDN);
  return *this;
}

MpReal& MpReal::operator=(MpReal&& o) noexcept {
  if (this == &o) return *this;
  revive(o.precision());
  // A swap exchanges precisions too, so it is taken only where they agree; otherwise the value is
  // rounded into the target's.
  if (o.precision() == precision()) {
    mpfr_swap(value_, o.value_);
  } else {
    mpfr_set(value_, o.value_, MPFR_RNDN);
  }
  return *this;
}

MpReal::~MpReal() {
  if (live_) mpfr_clear(value_);
}

void MpReal::revive(mpfr_prec_t precision) {
  if (live_) return;
  mpfr_init2(value_, precision);
  live_ = true;
}

MpReal MpReal::abs() const {
  MpReal r(precision());
  mpfr_abs(r.value_, value_, MPFR_RNDN);
  return r;
}

MpReal MpReal::operator-() const {
  MpReal r(precision());
  mpfr_neg(r.value_, value_, MPFR_RNDN);
  return r;
}

MpReal operator+(const MpReal& a, const MpReal& b) {
  MpReal r(larger_precision(a, b));
  mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

MpReal operator-(const MpReal& a, const MpReal& b) {
  MpReal r(larger_precision(a, b));
  mpfr_sub(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

MpReal operator*(const MpReal& a, const MpReal& b) {
  MpReal r(larger_precision(a, b));
  mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

MpReal operator/(const MpReal& a, const MpReal& b) {
  MpReal r(larger_precision(a, b));
  mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

MpReal sqrt(const MpReal& x) {
  MpReal r(x.precision());
  mpfr_sqrt(r.get(), x.get(), MPFR_RNDN);
  return r;
}

bool smaller_magnitude(const MpReal& a, const MpReal& b) {
  // mpfr_cmpabs would raise the erange flag on a NaN.
  if (a.is_nan() || b.is_nan()) return false;
  return mpfr_cmpabs(a.get(), b.get()) < 0;
}

// Rounded once, where 1 / sqrt(x) would round twice.
MpReal reciprocal_sqrt(const MpReal& x) {
  MpReal r(x.precision());
  mpfr_rec_sqrt(r.get(), x.get(), MPFR_RNDN);
  return r;
}

// The exact sum rounded once, at the first term's precision: 2^200, 1, -2^200 give 1 even at 64
// bits.
MpReal rounded_sum(std::span<const MpReal> terms, std::vector<double>&) {
  if (terms.empty()) return MpReal(MPFR_PREC_MIN);
  MpReal r(terms.front().precision());
  // mpfr_sum takes its table as pointers to numbers it may write, but only reads them.
  std::vector<mpfr_ptr> pointers(terms.size());
  for (std::size_t k = 0; k < terms.size(); ++k) pointers[k] = const_cast<mpfr_ptr>(terms[k].get());
  mpfr_sum(r.get(), pointers.data(), static_cast<unsigned long>(terms.size()), MPFR_RNDN);
  return r;
}

// Entries past the shorter span are ignored, and x's first entry sets the precision.
MpReal fused_dot(std::span<const MpReal> x, std::span<const MpReal> y) {
  const std::size_t n = std::min(x.size(), y.size());
  MpReal r(n == 0 ? MPFR_PREC_MIN : x.front().precision());
  for (std::size_t k = 0; k < n; ++k) add_product(r, x[k], y[k]);
  return r;
}

MpMatrix::MpMatrix(std::size_t r, std::size_t c, mpfr_prec_t precision) : rows(r), cols(c) {
  entries.reserve(r * c);
  for (std::size_t k = 0; k < r * c; ++k) entries.emplace_back(precision);
}

MpMatrix MpMatrix::identity(std::size_t n, mpfr_prec_t precision) {
  MpMatrix I(n, n, precision);
  // The constructor has already made the other entries 0.
  for (std::size_t i = 0; i < n; ++i) mpfr_set_ui(I(i, i).get(), 1, MPFR_RNDN);
  return I;
}

MpMatrix transpose(const MpMatrix& a) { return transposed_into(a, MpMatrix(a.cols, a.rows, a.precision())); }

}  // namespace la
