// The gcd of integer polynomials from their images modulo word primes, joined by the
// Chinese remainder theorem (modular_gcd.hpp). The images run Euclid's algorithm as
// rational_polynomials.hpp writes it over residues, modulo primes just below 2^62 that are
// chosen at run time: as many as the gcd's integers take, so that the work follows the
// size of the answer, not how far apart the roots of a and b lie.
#include "kernels/modular_gcd.hpp"

#include <gmp.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "kernels/exact_arithmetic.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/prime_residues.hpp"

namespace la {

using ov::ExactInt;
using ov::ScriptResultOf;

namespace {

using Integers = std::vector<ExactInt>;
using Words = std::vector<std::uint64_t>;

std::uint64_t power_mod(std::uint64_t a, std::uint64_t e, std::uint64_t n) {
  return power_by_squaring(a, e, [n](std::uint64_t x, std::uint64_t y) { return mul_mod(x, y, n); });
}

// Whether the odd n > 2^32 is prime: Miller and Rabin's test to seven bases that
// together pass no composite below 2^64, so that every image is taken over a field.
bool word_is_prime(std::uint64_t n) {
  for (const std::uint64_t small : {3U, 5U, 7U, 11U, 13U, 17U, 19U, 23U, 29U, 31U, 37U, 41U, 43U, 47U}) {
    if (n % small == 0) return false;
  }
  std::uint64_t d = n - 1;
  int twos = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++twos;
  }
  for (const std::uint64_t base : {2ULL, 325ULL, 9375ULL, 28178ULL, 450775ULL, 9780504ULL, 1795265022ULL}) {
    const std::uint64_t a = base % n;
    if (a == 0) continue;
    std::uint64_t x = power_mod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    bool witness = true;
    for (int r = 1; r < twos && witness; ++r) {
      x = mul_mod(x, x, n);
      witness = x != n - 1;
    }
    if (witness) return false;
  }
  return true;
}

// The k-th prime below 2^62, descending; found once on the thread.
std::uint64_t word_prime(std::size_t k) {
  thread_local Words primes;
  while (primes.size() <= k) {
    std::uint64_t n = primes.empty() ? (std::uint64_t{1} << 62) - 1 : primes.back() - 2;
    while (!word_is_prime(n)) n -= 2;
    primes.push_back(n);
  }
  return primes[k];
}

// The operations of PrimeModulus modulo the prime the thread works with now, so that
// ResidueArithmetic, and the Euclid's algorithm written over it, run modulo a prime chosen
// at run time.
struct ChosenPrime {
  static std::uint64_t& prime() {
    thread_local std::uint64_t p = 0;
    return p;
  }
  static std::uint64_t add(std::uint64_t a, std::uint64_t b) { return add_mod(a, b, prime()); }
  static std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return sub_mod(a, b, prime()); }
  static std::uint64_t mul(std::uint64_t a, std::uint64_t b) { return mul_mod(a, b, prime()); }
  static std::uint64_t of_word(std::int64_t x) { return word_mod(x, prime()); }
  static std::uint64_t of_integer(mpz_srcptr n) { return mpz_fdiv_ui(n, prime()); }
  static std::optional<std::uint64_t> inverse(std::uint64_t a) {
    if (a == 0) return std::nullopt;
    return power_mod(a, prime() - 2, prime());  // Fermat's little theorem
  }
};
using ChosenResidues = ResidueArithmetic<ChosenPrime>;

// p trimmed and divided by the gcd of its coefficients, its leading one positive.
Integers primitive_part(std::span<const ExactInt> p) {
  Integers q = trimmed_over<IntegerArithmetic>(Integers(p.begin(), p.end()));
  if (q.empty()) return q;
  make_primitive(q);
  if (sgn(q[0]) < 0) {
    for (ExactInt& c : q) mpz_neg(c.get_mpz_t(), c.get_mpz_t());
  }
  return q;
}

// Whether d (primitive) divides a exactly: the pseudo-remainder, a positive multiple of
// the remainder over the rationals, is 0.
ScriptResultOf<bool> divides(const Integers& d, const Integers& a) {
  return OV_TRY(remainder_over<IntegerArithmetic>(a, d, nullptr)).empty();
}

// The image h (modulo p, the leading coefficient given) joined to the integers `joint`
// known modulo `modulus`, each kept between -modulus / 2 and modulus / 2: the unique
// such integers modulo modulus p. Whether the image left every one unchanged.
bool join_image(Integers& joint, ExactInt& modulus, const Words& h, std::uint64_t p) {
  const std::uint64_t m_inverse = *ChosenPrime::inverse(mpz_fdiv_ui(modulus.get_mpz_t(), p));
  ExactInt next = modulus * static_cast<unsigned long>(p), half = next / 2, step;
  bool unchanged = true;
  for (std::size_t i = 0; i < joint.size(); ++i) {
    const std::uint64_t t = ChosenPrime::mul(ChosenPrime::sub(h[i], mpz_fdiv_ui(joint[i].get_mpz_t(), p)), m_inverse);
    if (t == 0) continue;
    unchanged = false;
    mpz_addmul_ui(joint[i].get_mpz_t(), modulus.get_mpz_t(), static_cast<unsigned long>(t));
    if (joint[i] > half) joint[i] -= next;
  }
  modulus = std::move(next);
  return unchanged;
}

}  // namespace

ScriptResultOf<std::vector<ExactInt>> integer_polynomial_gcd(std::span<const ExactInt> a_in,
                                                             std::span<const ExactInt> b_in) {
  const Integers a = primitive_part(a_in), b = primitive_part(b_in);
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.size() == 1 || b.size() == 1) return Integers{1};
  // The gcd's leading coefficient divides both leading ones: each image is scaled to
  // their gcd, so that the images join to a multiple of the gcd with that leading one.
  ExactInt lead = 0;
  mpz_gcd(lead.get_mpz_t(), a[0].get_mpz_t(), b[0].get_mpz_t());
  std::size_t limbs = 0;
  for (const Integers* p : {&a, &b}) {
    for (const ExactInt& c : *p) limbs += mpz_size(c.get_mpz_t()) + 1;
  }
  Integers joint;
  ExactInt modulus;
  std::size_t degree = std::numeric_limits<std::size_t>::max();
  Words x, y;
  for (std::size_t k = 0;; ++k) {
    const std::uint64_t p = word_prime(k);
    OV_TRY(charge_steps(limbs + a.size() * b.size()));
    ChosenPrime::prime() = p;
    x.clear();
    y.clear();
    for (const ExactInt& c : a) x.push_back(ChosenPrime::of_integer(c.get_mpz_t()));
    for (const ExactInt& c : b) y.push_back(ChosenPrime::of_integer(c.get_mpz_t()));
    if (x[0] == 0 || y[0] == 0) continue;  // the degrees would drop
    Words h = OV_TRY(gcd_over<ChosenResidues>(x, y));
    const std::size_t d = h.size() - 1;
    if (d == 0) return Integers{1};  // no gcd has more degree than an image
    if (d > degree) continue;        // p divides what sets the gcd apart
    const std::uint64_t scale = ChosenPrime::mul(ChosenPrime::of_integer(lead.get_mpz_t()), *ChosenPrime::inverse(h[0]));
    for (std::uint64_t& c : h) c = ChosenPrime::mul(c, scale);
    if (d < degree) {
      // Every earlier image was of a prime that divides what sets the gcd apart.
      degree = d;
      joint.assign(h.size(), ExactInt(0));
      modulus = 1;
      join_image(joint, modulus, h, p);
      continue;
    }
    if (!join_image(joint, modulus, h, p)) continue;
    const Integers candidate = primitive_part(joint);
    if (OV_TRY(divides(candidate, a)) && OV_TRY(divides(candidate, b))) return candidate;
  }
}

}  // namespace la
