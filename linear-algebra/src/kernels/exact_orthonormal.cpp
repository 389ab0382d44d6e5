// The Gram-Schmidt process in exact arithmetic. Each vector is first scaled by a positive
// integer into integers, which leaves its e_j as it is; w_j = v_j - sum_i (v_j . u_i /
// |u_i|^2) u_i is kept as a primitive integer vector u_j (a positive multiple of it).
// Every number shown is then the signed square root of an exact quotient, rounded once:
// e_jk = sign(u_jk) sqrt(u_jk^2 / |u_j|^2), and R_ij = u_i . a_j / |u_i|.
#include "la/exact_orthonormal.hpp"

#include <utility>

#include "la/exact_sqrt.hpp"
#include "la/scaled_integers.hpp"

namespace la {

namespace {

using ov::ExactInt;

// The primitive integer directions u_j of the process, with |u_j|^2; each vector's
// integers and the positive integer it was scaled by (a_j = v_j / scale_j).
struct Directions {
  std::vector<std::vector<ExactInt>> u, v;
  std::vector<ExactInt> squared_lengths, scales;
};

std::optional<Directions> orthogonal_directions(const std::vector<std::vector<ov::Rational>>& vectors,
                                                std::size_t n) {
  Directions d;
  ExactInt s, g, f, L;
  for (const std::vector<ov::Rational>& vector : vectors) {
    ScaledIntegers scaled = scale_to_integers(vector);
    const std::vector<ExactInt>& v = scaled.nums;
    const std::vector<std::vector<ExactInt>>& U = d.u;
    const std::vector<ExactInt>& N = d.squared_lengths;
    // The coefficients s_i / N_i over their least common denominator L.
    std::vector<ExactInt> numer(U.size()), scale(U.size());
    L = 1;
    for (std::size_t i = 0; i < U.size(); ++i) {
      s = 0;
      for (std::size_t c = 0; c < n; ++c) mpz_addmul(s.get_mpz_t(), v[c].get_mpz_t(), U[i][c].get_mpz_t());
      mpz_gcd(g.get_mpz_t(), s.get_mpz_t(), N[i].get_mpz_t());
      mpz_divexact(numer[i].get_mpz_t(), s.get_mpz_t(), g.get_mpz_t());
      mpz_divexact(scale[i].get_mpz_t(), N[i].get_mpz_t(), g.get_mpz_t());  // the reduced denominator
      mpz_lcm(L.get_mpz_t(), L.get_mpz_t(), scale[i].get_mpz_t());
    }
    std::vector<ExactInt> u(n);
    for (std::size_t i = 0; i < U.size(); ++i) {
      mpz_divexact(f.get_mpz_t(), L.get_mpz_t(), scale[i].get_mpz_t());
      numer[i] *= f;
    }
    g = 0;
    for (std::size_t c = 0; c < n; ++c) {
      u[c] = L * v[c];
      for (std::size_t i = 0; i < U.size(); ++i) mpz_submul(u[c].get_mpz_t(), numer[i].get_mpz_t(), U[i][c].get_mpz_t());
      mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), u[c].get_mpz_t());
    }
    if (sgn(g) == 0) return std::nullopt;
    ExactInt length;
    for (ExactInt& x : u) {
      mpz_divexact(x.get_mpz_t(), x.get_mpz_t(), g.get_mpz_t());
      mpz_addmul(length.get_mpz_t(), x.get_mpz_t(), x.get_mpz_t());
    }
    d.u.push_back(std::move(u));
    d.squared_lengths.push_back(std::move(length));
    d.v.push_back(std::move(scaled.nums));
    d.scales.push_back(std::move(scaled.den));
  }
  return d;
}

// sign(x) sqrt(x^2 / d) for d > 0, rounded once; the root needs no lowest terms.
double signed_root(const ExactInt& x, const ExactInt& d) {
  const double e = sqrt_of_rational(ov::Rational(x * x, d));
  return sgn(x) < 0 ? -e : e;
}

}  // namespace

std::optional<DoubleMatrix> exact_gram_schmidt(const std::vector<std::vector<ov::Rational>>& vectors, std::size_t n) {
  const std::optional<Directions> d = orthogonal_directions(vectors, n);
  if (!d) return std::nullopt;
  DoubleMatrix out(vectors.size(), n);
  for (std::size_t j = 0; j < vectors.size(); ++j) {
    for (std::size_t c = 0; c < n; ++c) out(j, c) = signed_root(d->u[j][c], d->squared_lengths[j]);
  }
  return out;
}

std::optional<NearestQr> nearest_qr_factors(const std::vector<std::vector<ov::Rational>>& columns, std::size_t m) {
  const std::optional<Directions> d = orthogonal_directions(columns, m);
  if (!d) return std::nullopt;
  const std::size_t n = columns.size();
  NearestQr qr{DoubleMatrix(m, n), DoubleMatrix(n, n)};
  ExactInt s, denominator;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) qr.Q(i, j) = signed_root(d->u[j][i], d->squared_lengths[j]);
    // R_ij = (u_i . v_j) / (|u_i| scale_j), for i <= j; u_j . a_j = |w_j| |u_j| > 0.
    for (std::size_t i = 0; i <= j; ++i) {
      s = 0;
      for (std::size_t c = 0; c < m; ++c) mpz_addmul(s.get_mpz_t(), d->u[i][c].get_mpz_t(), d->v[j][c].get_mpz_t());
      denominator = d->squared_lengths[i] * d->scales[j] * d->scales[j];
      qr.R(i, j) = signed_root(s, denominator);
    }
  }
  return qr;
}

}  // namespace la
