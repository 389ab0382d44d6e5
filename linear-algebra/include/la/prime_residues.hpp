// Arithmetic modulo a prime. The residue of an exact rational n / d is n times the
// inverse of d; a rational whose residue is not 0 is not 0. An exact loop run on residues
// thus proves that a value is nonzero at the cost of word products, and only a residue of
// 0 (the value is zero, or p divides it by chance) needs the exact value itself.
//
// Two primes serve: 2^61 - 1 (`residues`), whose products reduce by a shift and an add
// and which a value divides by chance with probability 2^-61, for the enclosures' zero
// tests; and 2^31 - 19 (`word_residues`), whose residues fit 32 bits so that a row of
// them multiplies and sums in one 128-bit accumulator, for the elimination workspace's
// step-charge tests.
// Implemented in src/kernels/prime_residues.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"

namespace la {

// The word operations modulo a prime p below 2^62, for a prime fixed at compile time
// (`PrimeModulus`) or chosen at run time (the modular gcd's): sums of two residues fit a
// word, products go through 128 bits.
inline std::uint64_t add_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  const std::uint64_t s = a + b;
  return s >= p ? s - p : s;
}
inline std::uint64_t sub_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) { return a >= b ? a - b : a + p - b; }
inline std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % p);
}
// The least nonnegative residue of a machine integer, whatever its sign.
inline std::uint64_t word_mod(std::int64_t x, std::uint64_t p) {
  const std::int64_t m = x % static_cast<std::int64_t>(p);
  return static_cast<std::uint64_t>(m < 0 ? m + static_cast<std::int64_t>(p) : m);
}
// a^e by squaring, each product taken by `mul` (the arithmetic's own).
template <class Mul>
std::uint64_t power_by_squaring(std::uint64_t a, std::uint64_t e, Mul mul) {
  std::uint64_t result = 1;
  while (e != 0) {
    if (e & 1) result = mul(result, a);
    a = mul(a, a);
    e >>= 1;
  }
  return result;
}

template <std::uint64_t P>
struct PrimeModulus {
  static_assert(P > 2 && P < (std::uint64_t{1} << 62), "sums of two residues must fit a word");
  static constexpr std::uint64_t kPrime = P;

  static std::uint64_t add(std::uint64_t a, std::uint64_t b) { return add_mod(a, b, P); }
  static std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return sub_mod(a, b, P); }
  static std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
    if constexpr (P == (std::uint64_t{1} << 61) - 1) {
      // 2^61 = 1 modulo p: the high bits of the product fold onto the low ones.
      const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
      const std::uint64_t s = static_cast<std::uint64_t>(p & P) + static_cast<std::uint64_t>(p >> 61);
      return s >= P ? s - P : s;
    } else if constexpr (P < (std::uint64_t{1} << 32)) {
      return a * b % P;
    } else {
      return mul_mod(a, b, P);
    }
  }
  // A sum of products of residues, reduced once.
  static std::uint64_t reduce(unsigned __int128 x) { return static_cast<std::uint64_t>(x % P); }

  // The residue of a machine integer, of a big integer, of a rational (nothing when p
  // divides its denominator).
  static std::uint64_t of_word(std::int64_t x) { return word_mod(x, P); }
  static std::uint64_t of_integer(mpz_srcptr n);
  static std::optional<std::uint64_t> of(const ov::Rational& q);
  // The residues of all the values; nothing when p divides a denominator.
  static std::optional<std::vector<std::uint64_t>> of_all(std::span<const ov::Rational> values);

  // The inverse of a nonzero residue; nothing for 0.
  static std::optional<std::uint64_t> inverse(std::uint64_t a);
  // Every residue replaced by its inverse at the cost of one inversion and three
  // products each; false (and the values unspecified) when one of them is 0.
  static bool invert_all(std::vector<std::uint64_t>& values);

  // Gaussian elimination of the n x n residues M (row by row) in place, below each pivot:
  // the diagonal entry itself, or, with `exchange_rows`, the first row from there down
  // with a nonzero residue in the column, brought up. True where a column has no nonzero
  // pivot: a leading minor (without exchanges) or the determinant (with them) is 0 modulo
  // p, so that the exact value is 0 or p divides it by chance.
  static bool elimination_stops(std::vector<std::uint64_t>& M, std::size_t n, bool exchange_rows);
};

using residues = PrimeModulus<(std::uint64_t{1} << 61) - 1>;
using word_residues = PrimeModulus<2147483629>;

extern template struct PrimeModulus<(std::uint64_t{1} << 61) - 1>;
extern template struct PrimeModulus<2147483629>;

}  // namespace la
