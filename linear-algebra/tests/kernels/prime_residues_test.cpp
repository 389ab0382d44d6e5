// Residues modulo each of the two primes follow the rationals they stand for: the
// residue of a sum, difference, product or quotient is that of the residues, inverses
// multiply back to one, and a value whose denominator the prime divides has none.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "la/prime_residues.hpp"
#include "ov/exact.hpp"

namespace la {
namespace {

using ov::ExactInt;
using ov::Rational;

template <typename M>
class PrimeResidues : public ::testing::Test {};
using Moduli = ::testing::Types<residues, word_residues>;
TYPED_TEST_SUITE(PrimeResidues, Moduli);

// A rational with numerator and denominator of up to about 90 bits, either sign.
Rational random_rational(std::mt19937_64& rng) {
  ExactInt n = ExactInt(static_cast<long>(rng() >> 2)) * ExactInt(static_cast<long>(rng() >> 40));
  ExactInt d = ExactInt(static_cast<long>((rng() >> 2) | 1));
  if (rng() % 2) n = -n;
  Rational q(n, d);
  q.canonicalize();
  return q;
}

TYPED_TEST(PrimeResidues, FollowExactArithmetic) {
  using M = TypeParam;
  std::mt19937_64 rng(3);
  for (int trial = 0; trial < 300; ++trial) {
    const Rational a = random_rational(rng), b = random_rational(rng);
    const auto ra = M::of(a), rb = M::of(b);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(M::add(*ra, *rb), *M::of(a + b));
    EXPECT_EQ(M::sub(*ra, *rb), *M::of(a - b));
    EXPECT_EQ(M::mul(*ra, *rb), *M::of(a * b));
    if (*rb != 0) {
      EXPECT_EQ(M::mul(*ra, *M::inverse(*rb)), *M::of(a / b));
    }
  }
  const Rational a(7, 10), b(-3, 7);
  EXPECT_EQ(M::sub(*M::of(a), *M::of(a)), 0u);
  EXPECT_EQ(M::mul(*M::of(b), *M::of(Rational(-7, 3))), 1u);
  EXPECT_FALSE(M::of(Rational(ExactInt(1), ExactInt(static_cast<long>(M::kPrime)))).has_value());
  EXPECT_FALSE(M::inverse(0).has_value());
}

// Products agree with a 128-bit reference at the top of the range, and a row of products
// summed in one accumulator reduces to the residue of the exact sum.
TYPED_TEST(PrimeResidues, ProductsAndSumsOfProducts) {
  using M = TypeParam;
  const std::uint64_t top = M::kPrime - 1;
  std::mt19937_64 rng(5);
  unsigned __int128 accumulated = 0;
  std::uint64_t folded = 0;
  for (int i = 0; i < 200; ++i) {
    const std::uint64_t x = i == 0 ? top : rng() % M::kPrime, y = i == 0 ? top : rng() % M::kPrime;
    const auto reference = static_cast<std::uint64_t>(static_cast<unsigned __int128>(x) * y % M::kPrime);
    EXPECT_EQ(M::mul(x, y), reference) << x << " " << y;
    if (M::kPrime < (std::uint64_t{1} << 32)) accumulated += static_cast<unsigned __int128>(x) * y;
    folded = M::add(folded, reference);
  }
  if (M::kPrime < (std::uint64_t{1} << 32)) {
    EXPECT_EQ(M::reduce(accumulated), folded);
  }
  EXPECT_EQ(M::mul(top, top), 1u) << "(-1)(-1) = 1";
}

TYPED_TEST(PrimeResidues, WordsAndBigIntegersOfEitherSign) {
  using M = TypeParam;
  const std::int64_t words[] = {0, 1, -1, 12345, -12345, std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t w : words) {
    const ExactInt n(ov::exact_int_from_i64(w));
    EXPECT_EQ(M::of_word(w), M::of_integer(n.get_mpz_t())) << w;
    EXPECT_EQ(M::of_word(w), *M::of(Rational(n))) << w;
    EXPECT_LT(M::of_word(w), M::kPrime);
  }
  EXPECT_EQ(M::of_word(-1), M::kPrime - 1);
  ExactInt big;
  mpz_ui_pow_ui(big.get_mpz_t(), 10, 40);
  EXPECT_EQ(M::add(M::of_integer(big.get_mpz_t()), M::of_integer(ExactInt(-big).get_mpz_t())), 0u);
}

TYPED_TEST(PrimeResidues, InvertAllAtOnce) {
  using M = TypeParam;
  std::mt19937_64 rng(7);
  std::vector<std::uint64_t> values;
  for (int i = 0; i < 50; ++i) values.push_back(1 + rng() % (M::kPrime - 1));
  values.push_back(1);
  values.push_back(M::kPrime - 1);
  std::vector<std::uint64_t> inverses = values;
  ASSERT_TRUE(M::invert_all(inverses));
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(M::mul(values[i], inverses[i]), 1u) << i;
    EXPECT_EQ(inverses[i], *M::inverse(values[i])) << i;
  }
  std::vector<std::uint64_t> with_zero{3, 0, 5};
  EXPECT_FALSE(M::invert_all(with_zero));
  std::vector<std::uint64_t> none;
  EXPECT_TRUE(M::invert_all(none));
  const auto all = M::of_all(std::vector<Rational>{Rational(1, 2), Rational(-5)});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(M::mul((*all)[0], 2), 1u);
  EXPECT_FALSE(M::of_all(std::vector<Rational>{Rational(1), Rational(ExactInt(1), ExactInt(static_cast<long>(M::kPrime)))}));
}

// The elimination stops at a leading minor of 0 without row exchanges, and only at a
// determinant of 0 with them.
TYPED_TEST(PrimeResidues, EliminationStopsWhereAMinorVanishes) {
  using R = TypeParam;
  const struct {
    std::vector<std::int64_t> entries;
    bool stops_in_order, stops_with_exchanges;
  } cases[] = {
      {{1, 2, 3, 4}, false, false},
      {{0, 1, 1, 0}, true, false},           // a zero leading entry, a nonzero determinant
      {{1, 2, 2, 4}, true, true},            // singular
      {{2, 1, 1, 4, 2, 5, 6, 3, 9}, true, true},  // the first column twice the second
      {{1, 1, 0, 1, 1, 1, 0, 1, 1}, true, false},  // the second leading minor 0
      {{static_cast<std::int64_t>(R::kPrime) + 3, 0, 0, 5}, false, false},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.entries.size() == 4 ? 2 : 3;
    std::vector<std::uint64_t> M;
    for (const std::int64_t x : c.entries) M.push_back(R::of_word(x));
    std::vector<std::uint64_t> W = M;
    EXPECT_EQ(R::elimination_stops(M, n, false), c.stops_in_order) << c.entries[0] << " " << c.entries[1];
    EXPECT_EQ(R::elimination_stops(W, n, true), c.stops_with_exchanges) << c.entries[0] << " " << c.entries[1];
  }
}

}  // namespace
}  // namespace la
