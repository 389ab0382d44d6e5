// Arithmetic modulo the prime p = 2^61 - 1. The residue of an exact rational n / d is
// n times the inverse of d; a rational whose residue is not 0 is not 0. An exact loop
// run on residues (a few microseconds) thus proves that a value which an enclosure
// could not tell from zero is not zero after all, so that more precision will settle
// it; a residue of 0 says the value is zero, or that p divides it by chance.
// Implemented in src/kernels/prime_residues.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"

namespace la::residues {

inline constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

inline std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t s = a + b;
  return s >= kPrime ? s - kPrime : s;
}
inline std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return a >= b ? a - b : a + kPrime - b; }
inline std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  const std::uint64_t s = static_cast<std::uint64_t>(p & kPrime) + static_cast<std::uint64_t>(p >> 61);
  return s >= kPrime ? s - kPrime : s;
}
// The inverse of a nonzero residue; nothing for 0.
std::optional<std::uint64_t> inverse(std::uint64_t a);
// Every residue replaced by its inverse at the cost of one inversion and three
// products each; false (and the values unspecified) when one of them is 0.
bool invert_all(std::vector<std::uint64_t>& values);
// The residue of q; nothing when p divides its denominator.
std::optional<std::uint64_t> of(const ov::Rational& q);
// The residues of all the values; nothing when p divides a denominator.
std::optional<std::vector<std::uint64_t>> of_all(std::span<const ov::Rational> values);

}  // namespace la::residues
