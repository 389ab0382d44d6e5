// The gcd of integer polynomials from their images modulo word primes, against
// polynomials built from their roots: the gcd is the product over the roots they share.
#include "kernels/modular_gcd.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "la/scaled_integers.hpp"
#include "polynomials_from_roots.hpp"

namespace la {
namespace {

using ov::ExactInt;
using ov::Rational;
using test::from_roots;
using test::ten_to;
using test::times;
using Integers = std::vector<ExactInt>;

// p as the primitive integer polynomial with a positive leading coefficient.
Integers primitive(const test::RationalPoly& p) {
  // Starting from 0 works because gcd(0, x) is |x|. A negative leading coefficient makes the
  // divisor negative, so one exact division removes the content and fixes the sign: (-4, 6) has g
  // = -2 and becomes (2, -3). The polynomial must not be empty or zero, since c[0] is read and g
  // divides.
  Integers c = scale_to_integers(p).nums;
  ExactInt g = 0;
  for (const ExactInt& x : c) mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), x.get_mpz_t());
  if (sgn(c[0]) < 0) g = -g;
  for (ExactInt& x : c) x /= g;
  return c;
}

// The integer coefficients of p times k, with the content left in, so that an input need not be
// primitive.
Integers scaled(const test::RationalPoly& p, long k) {
  Integers c = scale_to_integers(p).nums;
  for (ExactInt& x : c) x *= k;
  return c;
}

// Coefficients in decimal, leading one first, so that a mismatch prints both polynomials readably.
std::string text(const Integers& p) {
  std::string s;
  for (const ExactInt& c : p) s += c.get_str() + " ";
  return s;
}

// The two cases built on first_prime, p, need more than its image. x and x - p are both x modulo
// p, yet their roots 0 and p differ and the gcd is 1. p x^2 + x falls to degree 1 modulo p, while
// its true gcd with x^2 + x is x. In the case of contents, the factors 6 and 10 share a 2 that
// must not appear in the result, 3x - 2.
TEST(ModularGcd, TheProductOfTheSharedRoots) {
  // The first prime the images are taken modulo, 2^62 - 57.
  const ExactInt first_prime("4611686018427387847");
  struct Case {
    const char* what;
    Integers a, b;
    test::RationalPoly shared;  // the gcd up to a constant
  } cases[] = {
      {"no root shared", primitive(from_roots({Rational(1), Rational(2)})), primitive(from_roots({Rational(3), Rational(-1)})),
       {Rational(1)}},
      {"one root shared", primitive(from_roots({Rational(1), Rational(2)})), primitive(from_roots({Rational(2), Rational(5)})),
       from_roots({Rational(2)})},
      {"a repeated root and a pair",
       primitive(from_roots({Rational(3), Rational(3), Rational(1, 7)}, {{Rational(1), Rational(2)}})),
       primitive(from_roots({Rational(3), Rational(3), Rational(3)}, {{Rational(1), Rational(2)}})),
       from_roots({Rational(3), Rational(3)}, {{Rational(1), Rational(2)}})},
      {"leading coefficients and contents that are not the gcd's",
       scaled(from_roots({Rational(2, 3), Rational(5)}), 6), scaled(from_roots({Rational(2, 3), Rational(-5, 4)}), 10),
       from_roots({Rational(2, 3)})},
      {"roots 600 binades apart", primitive(from_roots({6 * ten_to(-318), 7 * ten_to(-318), Rational(2), 9 * ten_to(300)})),
       primitive(from_roots({6 * ten_to(-318), 9 * ten_to(300), Rational(-4), 3 * ten_to(-310)})),
       from_roots({6 * ten_to(-318), 9 * ten_to(300)})},
      {"a gcd whose integers take many primes", primitive(from_roots({ten_to(-300), 3 * ten_to(-300), Rational(1)})),
       primitive(from_roots({ten_to(-300), 3 * ten_to(-300), Rational(-1)})), from_roots({ten_to(-300), 3 * ten_to(-300)})},
      {"a root shared modulo the first prime only", Integers{1, 0}, Integers{1, -first_prime}, {Rational(1)}},
      {"a degree that only the first prime's image drops",
       Integers{first_prime, 1, 0}, primitive(from_roots({Rational(-1), Rational(0)})), from_roots({Rational(0)})},
      {"one of them divides the other", primitive(from_roots({Rational(1), Rational(-2)})),
       primitive(from_roots({Rational(1), Rational(-2), Rational(4)})), from_roots({Rational(1), Rational(-2)})},
      {"a constant", Integers{7}, primitive(from_roots({Rational(1)})), {Rational(1)}},
  };
  for (const Case& c : cases) {
    const auto found = integer_polynomial_gcd(c.a, c.b);
    ASSERT_TRUE(found.ok()) << c.what;
    // Only the expected side is normalised, so the kernel itself must return a primitive gcd with
    // a positive leading coefficient; for coprime inputs that is the constant 1.
    EXPECT_EQ(text(found.value()), text(primitive(c.shared))) << c.what;
  }
}

}  // namespace
}  // namespace la
