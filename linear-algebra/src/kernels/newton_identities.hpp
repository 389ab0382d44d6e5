// Polynomials formed from the roots of a monic integer polynomial without finding them:
// the power sums of the roots (Newton's identities), the monic polynomial of given power
// sums, the polynomial of the roots' squares (Graeffe's step) and that of the products of
// pairs of roots. Written once over the arithmetic they run in (exact_arithmetic.hpp):
// exact integers, where every coefficient is an integer and each division by k exact, or
// residues modulo a prime, where the same steps show at the cost of word products that
// two of these polynomials share no root. Private to the kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kernels/exact_arithmetic.hpp"
#include "ov/value.hpp"

namespace la {

// T_k = sum of r^k over the roots r of the monic P (P[0] = 1, highest power first),
// k = 0 .. count: T_k = -(k P_k + sum_{i<k} P_i T_(k-i)).
template <class A>
ov::ScriptResultOf<std::vector<typename A::Number>> power_sums_of_roots(std::span<const typename A::Number> P,
                                                                       std::size_t count) {
  const std::size_t n = P.size() - 1;
  std::vector<typename A::Number> T(count + 1, A::whole(0));
  T[0] = A::whole(n);
  for (std::size_t k = 1; k <= count; ++k) {
    OV_TRY(A::charge(2 * n + 2));
    typename A::Number& s = T[k];
    if (k <= n) A::add_multiple(s, P[k], k);
    for (std::size_t i = 1; i < k && i <= n; ++i) A::add_product(s, P[i], T[k - i]);
    A::negate(s);
  }
  return T;
}

// The monic polynomial of the given degree whose roots have the power sums T_1 .. T_degree
// (T[0] unused), highest power first: k c_k = -(T_k + sum_{i<k} c_i T_(k-i)). In integers
// each division by k is exact wherever the roots are algebraic integers, as those of a
// monic integer polynomial and their products are.
template <class A>
ov::ScriptResultOf<std::vector<typename A::Number>> monic_of_power_sums(std::span<const typename A::Number> T,
                                                                       std::size_t degree) {
  std::vector<typename A::Number> c{A::whole(1)};
  c.reserve(degree + 1);
  for (std::size_t k = 1; k <= degree; ++k) {
    OV_TRY(A::charge(2 * k + 1));
    typename A::Number s = T[k];
    for (std::size_t i = 1; i < k; ++i) A::add_product(s, c[i], T[k - i]);
    A::negate(s);
    A::divide_exactly(s, k);
    c.push_back(std::move(s));
  }
  return c;
}

// G with G(x^2) = (-1)^n Q(x) Q(-x), Q monic of degree n: monic, its roots the squares of
// Q's. The coefficient of x^(2n - 2j) in Q(x) Q(-x) sums Q_i Q_k (-1)^(n - k) over
// i + k = 2j.
template <class A>
ov::ScriptResultOf<std::vector<typename A::Number>> squares_of_roots(std::span<const typename A::Number> Q) {
  const std::size_t n = Q.size() - 1;
  OV_TRY(A::charge(2 * (n + 1) * (n + 1)));
  std::vector<typename A::Number> G(n + 1, A::whole(0));
  for (std::size_t j = 0; j <= n; ++j) {
    for (std::size_t i = 0; i <= 2 * j && i <= n; ++i) {
      const std::size_t k = 2 * j - i;
      if (k > n) continue;
      if ((n - k) % 2 == 0) {
        A::add_product(G[j], Q[i], Q[k]);
      } else {
        A::subtract_product(G[j], Q[i], Q[k]);
      }
    }
    if (n % 2 == 1) A::negate(G[j]);
  }
  return G;
}

// The monic polynomial whose roots are the products r_i r_j, i < j, of the roots of the
// monic Q: their power sums are (T_k^2 - T_2k) / 2 from the power sums T of Q's roots.
template <class A>
ov::ScriptResultOf<std::vector<typename A::Number>> pairwise_products_of_roots(std::span<const typename A::Number> Q) {
  const std::size_t n = Q.size() - 1;
  const std::size_t pairs = n * (n - 1) / 2;
  const std::vector<typename A::Number> T = OV_TRY(power_sums_of_roots<A>(Q, 2 * pairs));
  std::vector<typename A::Number> S(pairs + 1, A::whole(0));
  for (std::size_t k = 1; k <= pairs; ++k) {
    OV_TRY(A::charge(4));
    S[k] = T[2 * k];
    A::negate(S[k]);
    A::add_product(S[k], T[k], T[k]);
    A::divide_exactly(S[k], 2);
  }
  return monic_of_power_sums<A>(S, pairs);
}

}  // namespace la
