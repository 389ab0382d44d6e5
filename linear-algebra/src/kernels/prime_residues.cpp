/*
 * Arithmetic on residues modulo a prime P: integers and rationals are reduced, inverted singly or
 * in bulk, and used in Gaussian elimination. The single inverse underlies the rest, and a zero
 * with no inverse is reported through an empty optional or a bool.
 */
#include "la/prime_residues.hpp"

#include <utility>

namespace la {

template <std::uint64_t P>
std::uint64_t PrimeModulus<P>::of_integer(mpz_srcptr n) {
  return mpz_fdiv_ui(n, P);  // the least nonnegative residue, whatever n's sign
}

template <std::uint64_t P>
std::optional<std::uint64_t> PrimeModulus<P>::of(const ov::Rational& q) {
  // A denominator divisible by P reduces to 0 and leaves q without a residue.
  const std::optional<std::uint64_t> d_inverse = inverse(of_integer(q.get_den_mpz_t()));
  if (!d_inverse) return std::nullopt;
  return mul(of_integer(q.get_num_mpz_t()), *d_inverse);
}

template <std::uint64_t P>
std::optional<std::vector<std::uint64_t>> PrimeModulus<P>::of_all(std::span<const ov::Rational> values) {
  std::vector<std::uint64_t> out;
  out.reserve(values.size());
  for (const ov::Rational& q : values) {
    const std::optional<std::uint64_t> r = of(q);
    if (!r) return std::nullopt;
    out.push_back(*r);
  }
  return out;
}

template <std::uint64_t P>
std::optional<std::uint64_t> PrimeModulus<P>::inverse(std::uint64_t a) {
  if (a == 0) return std::nullopt;
  return power_by_squaring(a, P - 2, &mul);  // Fermat's little theorem
}

// Inverts in place with a single power computation. Modulo 7, [2, 3] has prefixes 2, 6 and running
// inverse 6, giving 6 * 2 = 5 for 3, then 6 * 3 = 4 for 2. A zero returns false before any value
// is overwritten.
template <std::uint64_t P>
bool PrimeModulus<P>::invert_all(std::vector<std::uint64_t>& values) {
  const std::size_t n = values.size();
  if (n == 0) return true;
  std::vector<std::uint64_t> prefix(n);  // prefix[i] = values[0] ... values[i]
  std::uint64_t running = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i] == 0) return false;
    running = mul(running, values[i]);
    prefix[i] = running;
  }
  std::uint64_t inv = *inverse(running);  // 1 / (values[0] ... values[i]) as i falls
  for (std::size_t i = n; i-- > 1;) {
    const std::uint64_t value = values[i];
    values[i] = mul(inv, prefix[i - 1]);
    inv = mul(inv, value);
  }
  values[0] = inv;
  return true;
}

// True when some column yields no nonzero pivot: with row exchanges, M is singular modulo P;
// without them, a leading principal minor is zero. M is overwritten.
template <std::uint64_t P>
bool PrimeModulus<P>::elimination_stops(std::vector<std::uint64_t>& M, std::size_t n, bool exchange_rows) {
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t r = k;
    while (exchange_rows && r < n && M[r * n + k] == 0) ++r;
    if (r == n) return true;
    if (r != k) {
      for (std::size_t j = k; j < n; ++j) std::swap(M[r * n + j], M[k * n + j]);
    }
    const std::optional<std::uint64_t> pivot_inverse = inverse(M[k * n + k]);
    if (!pivot_inverse) return true;
    for (std::size_t i = k + 1; i < n; ++i) {
      const std::uint64_t f = mul(M[i * n + k], *pivot_inverse);
      // Column k below the pivot keeps its old entries, since later steps read only columns past
      // k.
      for (std::size_t j = k + 1; j < n; ++j) M[i * n + j] = sub(M[i * n + j], mul(f, M[k * n + j]));
    }
  }
  return false;
}

template struct PrimeModulus<(std::uint64_t{1} << 61) - 1>;
template struct PrimeModulus<2147483629>;

}  // namespace la
