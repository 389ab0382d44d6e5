// The power operator and its kernels: exact integer powers under the bit cap, powers
// of doubles (complex for a negative base with a fractional exponent), complex powers
// and exact rational powers. No step is charged.
#include <cmath>
#include <limits>

#include "handoff.hpp"
#include "numeric.hpp"
#include "ov/ops.hpp"

namespace ov {

using namespace numeric;

namespace {

// The largest magnitude of an integer exponent of an exact rational power.
constexpr std::int64_t kMaxRationalExponent = 100000;

// Whether |x| ** e stays within the bit cap by the rule (bits(x) - 1) · e <= cap,
// evaluated without overflow. Integer and rational powers share it.
bool power_within_cap(mpz_srcptr magnitude, std::uint64_t e) {
  const std::uint64_t bits = mpz_sgn(magnitude) ? mpz_sizeinbase(magnitude, 2) : 0;
  if (bits <= 1) return true;
  return e <= kExactIntBitCap / (bits - 1);
}

// base ** e, read in place. Checked before any allocation: the result would have about
// (bits - 1) · e bits.
ScriptResult exact_pow(mpz_srcptr base, std::uint64_t e) {
  if (!power_within_cap(base, e)) return integer_too_large();
  if (e == 0) return ScriptValue::from_int(1);
  if (mpz_cmpabs_ui(base, 1) <= 0) {  // 0, 1 and -1 need no arithmetic, whatever e is
    if (mpz_sgn(base) < 0 && (e & 1) == 0) return ScriptValue::from_int(1);
    return ScriptValue::from_int(mpz_get_si(base));
  }
  ExactInt r;
  mpz_pow_ui(r.get_mpz_t(), base, static_cast<unsigned long>(e));
  return exact_int_to_value(std::move(r));
}

// q ** e for an integer e, as a Fraction.
ScriptResult rational_power(mpq_srcptr q, std::int64_t e) {
  if (e > kMaxRationalExponent || e < -kMaxRationalExponent) {
    return ScriptError::unsupported("an exact power beyond 100000");
  }
  if (e < 0 && mpq_sgn(q) == 0) return ScriptError::zero_division();
  const auto ue = static_cast<std::uint64_t>(e < 0 ? -e : e);
  // The exponent cap alone would let a large numerator or denominator through.
  if (!power_within_cap(mpq_numref(q), ue) || !power_within_cap(mpq_denref(q), ue)) return integer_too_large();
  // Powers of coprime parts stay coprime: the result is already in lowest terms. A
  // negative power swaps the parts and moves the sign to the new numerator.
  mpz_srcptr top = e < 0 ? mpq_denref(q) : mpq_numref(q);
  mpz_srcptr bottom = e < 0 ? mpq_numref(q) : mpq_denref(q);
  return fraction_from([&](mpq_ptr r) {
    mpz_pow_ui(mpq_numref(r), top, static_cast<unsigned long>(ue));
    mpz_pow_ui(mpq_denref(r), bottom, static_cast<unsigned long>(ue));
    if (mpz_sgn(mpq_denref(r)) < 0) {
      mpz_neg(mpq_numref(r), mpq_numref(r));
      mpz_neg(mpq_denref(r), mpq_denref(r));
    }
  });
}

ScriptResult float_pow_of(const ScriptValue& base, const ScriptValue& exponent) {
  const double a = OV_TRY(value_to_float(base));
  const double b = OV_TRY(value_to_float(exponent));
  return float_pow(a, b);
}

// Rule for a Fraction on either side.
ScriptResult fraction_pow(const ScriptValue& base, const ScriptValue& exponent) {
  const Tag tb = base.tag();
  std::int64_t e = 0;
  bool integral = false;
  if (is_small_int(exponent.tag())) {
    e = small_int(exponent);
    integral = true;
  } else if (exponent.is(Tag::Fraction) && fraction_of(exponent).get_den() == 1) {
    auto fits = exact_int_to_i64(fraction_of(exponent).get_num());
    if (!fits) return integer_too_large();
    e = *fits;
    integral = true;
  }
  if (integral) {
    if (is_integer(tb)) {
      if (e >= 0) return op_pow(base, ScriptValue::from_int(e));
      const RationalView q(base);
      return rational_power(q.get(), e);
    }
    if (tb == Tag::Fraction) return rational_power(fraction_of(base).get_mpq_t(), e);
    if (tb == Tag::Float) return float_pow_of(base, exponent);
    return unsupported_operand("**");
  }
  if (is_real_float_kind(tb) || tb == Tag::Fraction) return float_pow_of(base, exponent);
  return unsupported_operand("**");
}

// Both Bool or Int.
ScriptResult small_int_pow(std::int64_t f, std::int64_t e) {
  if (e < 0) {
    if (f == 0) return ScriptError::zero_division();
    return float_pow(static_cast<double>(f), static_cast<double>(e));
  }
  if (f == -1) return ScriptValue::from_int((e & 1) ? -1 : 1);
  if (f == 0) return ScriptValue::from_int(e == 0 ? 1 : 0);
  if (f == 1) return ScriptValue::from_int(1);
  if (e >= (std::int64_t{1} << 32)) return integer_too_large();
  // Square-and-multiply; once the running square is still needed and overflows,
  // the result would overflow too, so the first overflow hands over to exact_int_pow.
  std::int64_t result = 1, p = f;
  for (std::int64_t rest = e;;) {
    if ((rest & 1) && __builtin_mul_overflow(result, p, &result)) break;
    rest >>= 1;
    if (rest == 0) return ScriptValue::from_int(result);
    if (__builtin_mul_overflow(p, p, &p)) break;
  }
  return exact_int_pow(exact_int_from_i64(f), static_cast<std::uint64_t>(e));
}

// Integer kinds with at least one BigInt.
ScriptResult big_int_pow(const ScriptValue& base, const ScriptValue& exponent) {
  const ExactView f(base), e(exponent);
  if (mpz_sgn(e.get()) < 0) return float_pow_of(base, exponent);
  if (mpz_sgn(f.get()) == 0) return ScriptValue::from_int(0);
  if (mpz_cmp_si(f.get(), 1) == 0) return ScriptValue::from_int(1);
  if (mpz_cmp_si(f.get(), -1) == 0) return ScriptValue::from_int(mpz_odd_p(e.get()) ? -1 : 1);
  if (!mpz_fits_slong_p(e.get())) return integer_too_large();
  return exact_pow(f.get(), static_cast<std::uint64_t>(mpz_get_si(e.get())));
}

bool is_finite(Complex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

}  // namespace

ScriptResult exact_int_pow(const ExactInt& base, std::uint64_t e) { return exact_pow(base.get_mpz_t(), e); }

ScriptResult float_pow(double a, double b) {
  if (b == 0.0) return ScriptValue::from_float(1.0);
  if (std::isnan(a)) return ScriptValue::from_float(a);
  if (std::isnan(b)) return ScriptValue::from_float(a == 1.0 ? 1.0 : b);
  const bool b_finite = std::isfinite(b);
  if (b_finite && b < 0.0 && a == 0.0) return ScriptError::zero_division();
  if (b_finite && a < 0.0 && b != std::trunc(b)) {
    const Complex z = OV_TRY(complex_pow({a, 0.0}, {b, 0.0}));
    return ScriptValue::from_complex(z.re, z.im);
  }
  const double r = std::pow(a, b);
  if (std::isfinite(a) && b_finite && std::isinf(r)) return ScriptError::overflow();
  return ScriptValue::from_float(r);
}

ScriptResultOf<Complex> complex_pow(Complex base, Complex exponent) {
  const double a = base.re, b = base.im, c = exponent.re, d = exponent.im;
  Complex result;
  if (d == 0.0 && c == std::trunc(c) && std::fabs(c) <= 100.0) {
    // Small integral exponents by repeated squaring, so that (1+1j)**2 is exactly 2j.
    const auto n = static_cast<int>(c);
    unsigned k = static_cast<unsigned>(n < 0 ? -n : n);
    Complex power{1.0, 0.0};
    Complex p = base;
    while (k != 0) {
      if (k & 1) power = complex_mul(power, p);
      k >>= 1;
      if (k != 0) p = complex_mul(p, p);
    }
    if (n < 0) {
      if (!complex_div({1.0, 0.0}, power, &result)) return ScriptError::zero_division();
    } else {
      result = power;
    }
  } else if (a == 0.0 && b == 0.0) {
    if (c < 0.0 || d != 0.0) return ScriptError::zero_division();  // d NaN is != 0 too
    result = {0.0, 0.0};
  } else {
    const double m = std::hypot(a, b);
    double len = std::pow(m, c);
    const double at = std::atan2(b, a);
    double phase = c * at;
    if (d != 0.0) {
      len = len / std::exp(at * d);
      phase = phase + std::log(m) * d;
    }
    result = {len * std::cos(phase), len * std::sin(phase)};
  }
  if (!is_finite(result) && is_finite(base) && is_finite(exponent)) return ScriptError::overflow();
  return result;
}

ScriptResult op_pow(const ScriptValue& base, const ScriptValue& exponent) {
  const Tag tb = base.tag(), te = exponent.tag();
  if (is_small_int(tb) && is_small_int(te)) return small_int_pow(small_int(base), small_int(exponent));
  if (tb == Tag::Float && te == Tag::Float) return float_pow(base.as_float(), exponent.as_float());
  if (handoff::either_handed_off(base, exponent)) [[unlikely]] {
    if (auto r = handoff::binary(base, exponent, "**")) return std::move(*r);
  }
  if (tb == Tag::Complex || te == Tag::Complex) {
    auto l = value_to_complex(base);
    auto r = value_to_complex(exponent);
    if (l && r) {
      const Complex z = OV_TRY(complex_pow(*l, *r));
      return ScriptValue::from_complex(z.re, z.im);
    }
  }
  if (tb == Tag::Fraction || te == Tag::Fraction) return fraction_pow(base, exponent);
  if (is_integer(tb) && is_integer(te)) return big_int_pow(base, exponent);
  if (is_real_float_kind(tb) && is_real_float_kind(te)) return float_pow_of(base, exponent);
  return unsupported_operand("**");
}

}  // namespace ov
