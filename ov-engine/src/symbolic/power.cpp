// Canonical powers: exact powers and roots of rational numbers, powers of products,
// powers and exponentials spread out for integer exponents, and the Abs rules.
#include <cmath>
#include <limits>
#include <optional>

#include "ov/sym.hpp"

namespace ov {
namespace {

bool is_integer(const Rational& r) { return r.get_den() == 1; }

// log2 of a positive integer, good to a few ulps: enough to compare a result's size
// with the bit cap before computing it.
double log2_of(const ExactInt& m) {
  long e = 0;
  double d = mpz_get_d_2exp(&e, m.get_mpz_t());
  return static_cast<double>(e) + std::log2(d);
}

// Whether r**|p| would stay within the exact-integer cap in both its numerator and
// its denominator.
bool power_fits(const Rational& r, const ExactInt& p) {
  const double mag = std::fabs(p.get_d());
  const double cap = static_cast<double>(kExactBitCap);
  ExactInt num = abs(r.get_num());
  return mag * log2_of(num) <= cap && mag * log2_of(r.get_den()) <= cap;
}

Rational rational_pow_uint(const Rational& r, unsigned long n) {
  Rational out;
  mpz_pow_ui(out.get_num_mpz_t(), r.get_num_mpz_t(), n);
  mpz_pow_ui(out.get_den_mpz_t(), r.get_den_mpz_t(), n);
  return out;  // a power of a reduced fraction is reduced
}

// r**n for an integer n of the signed 64-bit range, or nothing past the size cap.
std::optional<Rational> rational_pow_int(const Rational& r, const ExactInt& n) {
  if (abs(r.get_num()) == 1 && r.get_den() == 1) {
    const bool odd = mpz_odd_p(n.get_mpz_t());
    return Rational(sgn(r) < 0 && odd ? -1 : 1);
  }
  if (!power_fits(r, n)) return std::nullopt;
  const unsigned long mag = mpz_get_ui(ExactInt(abs(n)).get_mpz_t());
  if (sgn(n) >= 0) return rational_pow_uint(r, mag);
  Rational inv = 1 / r;
  return rational_pow_uint(inv, mag);
}

bool fits_i64(const ExactInt& n) { return mpz_fits_slong_p(n.get_mpz_t()); }


// The primes below the trial-division limit and their product, made once.
struct TrialPrimes {
  std::vector<unsigned long> primes;
  ExactInt product;
};

const TrialPrimes& trial_primes() {
  static const TrialPrimes table = [] {
    constexpr unsigned long kLimit = 100000;
    TrialPrimes t;
    std::vector<bool> composite(kLimit, false);
    t.product = 1;
    for (unsigned long d = 2; d < kLimit; ++d) {
      if (composite[d]) continue;
      t.primes.push_back(d);
      t.product *= d;
      for (unsigned long k = d * d; k < kLimit; k += d) composite[k] = true;
    }
    return t;
  }();
  return table;
}

// m = outside**q * inside, with the q-th powers of divisors below 100000 taken out,
// and the whole rest when it is a perfect q-th power. Only primes are tried: once the
// q-th powers of every smaller prime are gone, no composite's q-th power can divide.
// For a large m one gcd with the product of those primes first tells which divide at all.
std::pair<ExactInt, ExactInt> extract_perfect_power(const ExactInt& m, unsigned long q) {
  const TrialPrimes& table = trial_primes();
  ExactInt outside(1), rest(m), dq, common;
  const bool large = mpz_sizeinbase(rest.get_mpz_t(), 2) > 128;
  if (large) mpz_gcd(common.get_mpz_t(), rest.get_mpz_t(), table.product.get_mpz_t());
  for (unsigned long d : table.primes) {
    if (mpz_cmp_ui(rest.get_mpz_t(), d * d) < 0) break;
    // Once d**q exceeds the rest no larger divisor can divide it either; this also keeps
    // d**q from being computed for a root degree of billions.
    const std::uint64_t dbits = 64 - static_cast<std::uint64_t>(__builtin_clzl(d));
    if ((dbits - 1) * q >= mpz_sizeinbase(rest.get_mpz_t(), 2)) break;
    if (large ? !mpz_divisible_ui_p(common.get_mpz_t(), d) : !mpz_divisible_ui_p(rest.get_mpz_t(), d)) continue;
    mpz_ui_pow_ui(dq.get_mpz_t(), d, q);
    while (mpz_divisible_p(rest.get_mpz_t(), dq.get_mpz_t())) {
      mpz_divexact(rest.get_mpz_t(), rest.get_mpz_t(), dq.get_mpz_t());
      outside *= d;
    }
  }
  if (rest > 1) {
    ExactInt t;
    if (mpz_root(t.get_mpz_t(), rest.get_mpz_t(), q) != 0) {
      outside *= t;
      rest = 1;
    }
  }
  return {outside, rest};
}

std::optional<SymExpr> rational_power(const Rational& r, const Rational& x) {
  const ExactInt& p = x.get_num();
  const ExactInt& q = x.get_den();
  if (q == 1) {
    if (!fits_i64(p)) return std::nullopt;
    if (sgn(r) == 0) return sgn(p) > 0 ? SymExpr::integer(0) : SymExpr::zoo();
    auto v = rational_pow_int(r, p);
    if (!v) return std::nullopt;
    return SymExpr::number(std::move(*v));
  }
  if (sgn(r) == 0) return sgn(p) > 0 ? SymExpr::integer(0) : SymExpr::zoo();
  if (sgn(r) < 0) return std::nullopt;
  if (q >= ExactInt("4294967296")) return std::nullopt;
  const unsigned long qq = mpz_get_ui(q.get_mpz_t());
  ExactInt n, s;
  mpz_fdiv_qr(n.get_mpz_t(), s.get_mpz_t(), p.get_mpz_t(), q.get_mpz_t());
  if (!fits_i64(n)) return std::nullopt;
  auto c = rational_pow_int(r, n);
  if (!c) return std::nullopt;
  auto [A, B] = extract_perfect_power(r.get_num(), qq);
  auto [C, D] = extract_perfect_power(r.get_den(), qq);
  const unsigned long ss = mpz_get_ui(s.get_mpz_t());
  Rational outside;
  mpz_pow_ui(outside.get_num_mpz_t(), A.get_mpz_t(), ss);
  mpz_pow_ui(outside.get_den_mpz_t(), C.get_mpz_t(), ss);
  outside.canonicalize();
  *c *= outside;
  Rational f(s, q);
  f.canonicalize();
  std::vector<SymExpr> factors;
  if (B != 1) factors.push_back(SymExpr::raw_pow(SymExpr::number(Rational(B)), SymExpr::number(f)));
  if (D != 1) factors.push_back(SymExpr::raw_pow(SymExpr::number(Rational(D)), SymExpr::number(-f)));
  if (factors.empty()) return SymExpr::number(std::move(*c));
  if (factors.size() == 1) return sym_scale_term(*c, std::move(factors[0]));
  return sym_scale_term(*c, SymExpr::raw_mul(std::move(factors)));
}

}  // namespace

SymExpr sym_pow(SymExpr b, SymExpr x) {
  if (b.is(SymKind::NaN) || x.is(SymKind::NaN)) return SymExpr::nan();
  if (sym_is_zero(x)) return SymExpr::integer(1);
  if (sym_is_one(x)) return b;
  if (sym_is_one(b)) return SymExpr::integer(1);
  if (b.is(SymKind::E)) return sym_apply_function(SymFunction::Exp, std::move(x));
  if (b.is(SymKind::ComplexInfinity)) {
    if (!x.is(SymKind::Number)) return SymExpr::nan();
    return sgn(x.number()) > 0 ? SymExpr::zoo() : SymExpr::integer(0);
  }
  if (!x.is(SymKind::Number)) return SymExpr::raw_pow(std::move(b), std::move(x));
  const Rational& xv = x.number();

  if (b.is(SymKind::Func) && b.function() == SymFunction::Abs && is_integer(Rational(xv / 2))) {
    return sym_pow(b.arg(), std::move(x));
  }
  if (b.is(SymKind::Pow) && xv == Rational(1, 2) && b.exponent().is(SymKind::Number)) {
    const Rational& e = b.exponent().number();
    if (sgn(e) > 0 && is_integer(e) && mpz_even_p(e.get_num_mpz_t()) && !sym_is_constant(b.base())) {
      return sym_pow(sym_apply_function(SymFunction::Abs, b.base()), SymExpr::number(Rational(e / 2)));
    }
  }
  if (b.is(SymKind::Number)) {
    if (auto v = rational_power(b.number(), xv)) return std::move(*v);
    if (sgn(b.number()) == 0) return sgn(xv) > 0 ? SymExpr::integer(0) : SymExpr::zoo();
  }
  if (is_integer(xv)) {
    if (b.is(SymKind::Mul)) {
      std::vector<SymExpr> factors;
      factors.reserve(b.args().size());
      for (const SymExpr& f : b.args()) factors.push_back(sym_pow(f, x));
      return sym_mul_factors(std::move(factors));
    }
    if (b.is(SymKind::Pow)) return sym_pow(b.base(), sym_mul2(b.exponent(), std::move(x)));
    if (b.is(SymKind::Func) && b.function() == SymFunction::Exp) {
      return sym_apply_function(SymFunction::Exp, sym_mul2(b.arg(), std::move(x)));
    }
  }
  return SymExpr::raw_pow(std::move(b), std::move(x));
}

}  // namespace ov
