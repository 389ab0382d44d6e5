// MpfNumber, and the conversions between script values, doubles and MPFR numbers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "mpf_internal.hpp"
#include "ov/exact.hpp"

namespace ov {

using mpf_detail::conversion_precision;

MpfNumber::MpfNumber(std::uint64_t precision_bits) {
  mpfr_init2(value_, static_cast<mpfr_prec_t>(precision_bits));
}

MpfNumber::MpfNumber(const MpfNumber& o) {
  mpfr_init2(value_, mpfr_get_prec(o.value_));
  mpfr_set(value_, o.value_, MPFR_RNDN);  // same precision: exact
}

MpfNumber::MpfNumber(MpfNumber&& o) noexcept {
  // Take over the limbs; the source is left without storage and never cleared.
  value_[0] = o.value_[0];
  o.live_ = false;
}

MpfNumber& MpfNumber::operator=(const MpfNumber& o) {
  if (this != &o) *this = MpfNumber(o);
  return *this;
}

MpfNumber& MpfNumber::operator=(MpfNumber&& o) noexcept {
  if (this != &o) {
    release();
    value_[0] = o.value_[0];
    live_ = true;
    o.live_ = false;
  }
  return *this;
}

MpfNumber::~MpfNumber() { release(); }

void MpfNumber::release() {
  if (live_) mpfr_clear(value_);
  live_ = false;
}

ScriptValue value_new_mpf(MpfNumber n) { return ScriptValue::adopt_box(Tag::Mpf, new MpfBox(std::move(n))); }

MpfNumber mpf_from_decimal_text(std::string_view text, std::uint64_t p) {
  MpfNumber out(p);
  mpf_detail::ConstantsLease lease;
  const std::string owned(text);  // MPFR reads a NUL-terminated text
  mpfr_strtofr(out.get(), owned.c_str(), nullptr, 10, MPFR_RNDN);
  return out;
}

namespace {

MpfNumber from_exact_int(const ExactInt& n, std::uint64_t p) {
  MpfNumber out(p);
  // Correctly rounded, so the same number as a conversion of the decimal text.
  mpfr_set_z(out.get(), n.get_mpz_t(), MPFR_RNDN);
  return out;
}

}  // namespace

std::optional<MpfNumber> value_to_mpf(const ScriptValue& v) {
  const std::uint64_t p = conversion_precision();
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int: {
      MpfNumber out(p);
      mpfr_set_si(out.get(), v.is(Tag::Bool) ? long{v.as_bool()} : static_cast<long>(v.as_int()), MPFR_RNDN);
      return out;
    }
    case Tag::Float: {
      MpfNumber out(p);
      mpfr_set_d(out.get(), v.as_float(), MPFR_RNDN);  // exact: p >= 53
      return out;
    }
    case Tag::BigInt: return from_exact_int(bigint_of(v), p);
    case Tag::Fraction: {
      // Numerator and denominator are each rounded to p bits before the quotient.
      const Rational& r = fraction_of(v);
      MpfNumber num = from_exact_int(r.get_num(), p);
      MpfNumber den = from_exact_int(r.get_den(), p);
      MpfNumber out(p);
      mpfr_div(out.get(), num.get(), den.get(), MPFR_RNDN);
      return out;
    }
    case Tag::Mpf: return mpf_of(v);
    default: return std::nullopt;
  }
}

double mpf_detail::mpfr_to_double(mpfr_srcptr x) {
  if (mpfr_nan_p(x)) return std::nan("");
  if (mpfr_inf_p(x)) return mpfr_signbit(x) ? -HUGE_VAL : HUGE_VAL;
  if (mpfr_zero_p(x)) return 0.0;  // the sign of a zero is not kept
  // x = 0.m * 2^e with the mantissa's top bit set. Round the most significant 64-bit word
  // to 53 bits, the lower words acting as a sticky bit; scalbn then places the result,
  // rounding once more only when it falls into the subnormal range.
  const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x));
  static_assert(sizeof(mp_limb_t) == 8, "64-bit limbs");
  const std::size_t nlimbs = static_cast<std::size_t>((mpfr_get_prec(x) + 63) / 64);
  const std::uint64_t g = limbs[nlimbs - 1];
  bool sticky = false;
  for (std::size_t i = 0; i + 1 < nlimbs; ++i) sticky = sticky || limbs[i] != 0;
  std::uint64_t n = g >> 11;
  const std::uint64_t dropped = g & 0x7ff;
  if (dropped > 1024 || (dropped == 1024 && (sticky || (n & 1)))) ++n;
  const long e = mpfr_get_exp(x);
  const long scale = std::clamp<long>(e - 53, INT_MIN / 2, INT_MAX / 2);
  const double magnitude = std::scalbn(static_cast<double>(n), static_cast<int>(scale));
  return mpfr_signbit(x) ? -magnitude : magnitude;
}

double mpf_to_f64(const MpfNumber& x) { return mpf_detail::mpfr_to_double(x.get()); }

MpfNumber mpf_fit_precision(const MpfNumber& x, std::uint64_t p) {
  // Rounding to nearest, ties to even; a carry past the largest exponent gives the
  // infinity of x's sign.
  MpfNumber out(p);
  mpfr_set(out.get(), x.get(), MPFR_RNDN);
  return out;
}

ScriptValue mpf_result(const MpfNumber& x) {
  const std::uint64_t precision = mpf_precision();
  if (precision < 54) return ScriptValue::from_float(mpf_to_f64(x));
  return value_new_mpf(mpf_fit_precision(x, precision));
}

bool mpf_is_true(const ScriptValue& v) { return !mpfr_zero_p(mpf_of(v).get()); }

}  // namespace ov
