// Polynomial arithmetic over the rationals: sums, products, powers, derivative and
// antiderivative, long division, gcd and the square-free decomposition.
#include "ov/poly.hpp"

namespace ov {
namespace {

// The coefficients are trimmed before they are stored, so the last stored one is nonzero and the
// zero polynomial is an empty list. The division, gcd and degree code rely on this. The generator
// comes from like.
Poly with_coeffs(const Poly& like, std::vector<Rational> coeffs) {
  poly_trim(coeffs);
  Poly out;
  out.coeffs = std::move(coeffs);
  out.generator = like.generator;
  return out;
}

// The zero polynomial reports 0, the same as a constant, so a test for degree at least 1 rejects
// both.
std::size_t degree_of(const Poly& p) { return p.coeffs.empty() ? 0 : p.coeffs.size() - 1; }

std::uint64_t max_bits(std::span<const Rational> cs) {
  std::uint64_t bits = 0;
  for (const Rational& c : cs) {
    bits = std::max<std::uint64_t>(bits, mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2));
  }
  return bits;
}

}  // namespace

// Coefficients are stored lowest power first, so the zeros to drop are at the back. An all-zero
// list ends up empty.
void poly_trim(std::vector<Rational>& coeffs) {
  while (!coeffs.empty() && sgn(coeffs.back()) == 0) coeffs.pop_back();
}

// The second operand is a bare coefficient span, so the caller must make sure it belongs to the
// same generator. Leading terms can cancel: [1, 0, 1] plus [0, 0, -1] gives [1, 0, 0], which is
// trimmed to [1].
Poly poly_add(const Poly& a, std::span<const Rational> b) {
  std::vector<Rational> out(std::max(a.coeffs.size(), b.size()));
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k < a.coeffs.size()) out[k] += a.coeffs[k];
    if (k < b.size()) out[k] += b[k];
  }
  return with_coeffs(a, std::move(out));
}

Poly poly_neg(const Poly& p) {
  std::vector<Rational> out(p.coeffs.size());
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = -p.coeffs[k];
  return with_coeffs(p, std::move(out));
}

Poly poly_mul(const Poly& a, std::span<const Rational> b) {
  // With an empty operand the size below would be wrong, and for two empty ones the unsigned
  // subtraction would wrap around.
  if (a.coeffs.empty() || b.empty()) return with_coeffs(a, {});
  std::vector<Rational> out(a.coeffs.size() + b.size() - 1);
  Rational term;
  for (std::size_t i = 0; i < a.coeffs.size(); ++i) {
    if (sgn(a.coeffs[i]) == 0) continue;
    for (std::size_t j = 0; j < b.size(); ++j) {
      term = a.coeffs[i] * b[j];
      out[i + j] += term;
    }
  }
  return with_coeffs(a, std::move(out));
}

// Multiplies n times starting from the constant 1, so n = 0 gives 1 even for the zero polynomial.
// There is no size check here; callers bound the cost first.
Poly poly_pow(const Poly& p, std::uint32_t n) {
  Poly out = with_coeffs(p, {Rational(1)});
  for (std::uint32_t i = 0; i < n; ++i) out = poly_mul(out, p.coeffs);
  return out;
}

Poly poly_derivative(const Poly& p) {
  if (p.coeffs.size() < 2) return with_coeffs(p, {});
  std::vector<Rational> out(p.coeffs.size() - 1);
  for (std::size_t k = 0; k + 1 < p.coeffs.size(); ++k) out[k] = p.coeffs[k + 1] * static_cast<unsigned long>(k + 1);
  return with_coeffs(p, std::move(out));
}

Poly poly_integrate(const Poly& p) {
  // Slot 0 is the integration constant and stays 0. For the zero polynomial the single 0 is
  // trimmed away again.
  std::vector<Rational> out(p.coeffs.size() + 1);
  for (std::size_t k = 0; k < p.coeffs.size(); ++k) out[k + 1] = p.coeffs[k] / static_cast<unsigned long>(k + 1);
  return with_coeffs(p, std::move(out));
}

// Returns quotient and remainder. The divisor must be nonempty with a nonzero last entry, because
// that entry is divided by. When the work budget refuses the step both results are zero, so
// callers passing work must check exhausted before using them.
std::pair<Poly, Poly> poly_div_rem(const Poly& dividend, std::span<const Rational> divisor, PolyWork* work) {
  const std::size_t n = dividend.coeffs.size();
  const std::size_t m = divisor.size();
  if (n < m) return {with_coeffs(dividend, {}), dividend};
  if (work) {
    // Each step of the loop below is a rational product and difference, each reduced
    // by a gcd: quadratic in the length of the numbers for the sizes that matter here.
    const double words = 1.0 + static_cast<double>(max_bits(dividend.coeffs) + max_bits(divisor)) / 64.0;
    if (!work->spend(static_cast<double>(n - m + 1) * static_cast<double>(m) * words * words)) {
      return {with_coeffs(dividend, {}), with_coeffs(dividend, {})};
    }
  }
  std::vector<Rational> r = dividend.coeffs;
  std::vector<Rational> q(n - m + 1);
  const Rational& lc = divisor[m - 1];
  Rational c, term;
  // Quotient terms are found from the highest power down. For [-1, 0, 1] by [1, 1], i = 1 gives c
  // = 1 and leaves [-1, -1, 0], then i = 0 gives c = -1 and leaves zeros: the quotient is [-1, 1].
  // Since the arithmetic is exact, each step clears the top entry and the trimmed remainder is
  // shorter than the divisor.
  for (std::size_t i = n - m + 1; i-- > 0;) {
    c = r[i + m - 1] / lc;
    if (sgn(c) != 0) {
      for (std::size_t k = 0; k < m; ++k) {
        term = c * divisor[k];
        r[i + k] -= term;
      }
    }
    q[i] = c;
  }
  return {with_coeffs(dividend, std::move(q)), with_coeffs(dividend, std::move(r))};
}

Poly poly_monic(const Poly& p) {
  if (p.coeffs.empty()) return p;
  const Rational inv = 1 / p.coeffs.back();
  std::vector<Rational> out(p.coeffs.size());
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = p.coeffs[k] * inv;
  return with_coeffs(p, std::move(out));
}

// Euclid's algorithm, made monic at the end so that the result is unique. If x is shorter than y
// the first division just swaps them. A refused division returns a zero remainder, which ends the
// loop, so the result means nothing once the budget is exhausted.
Poly poly_gcd(const Poly& a, const Poly& b, PolyWork* work) {
  Poly x = a, y = b;
  while (!y.coeffs.empty()) {
    Poly r = poly_div_rem(x, y.coeffs, work).second;
    x = std::move(y);
    y = std::move(r);
  }
  return poly_monic(x);
}

// Takes x**3 + x**2 apart as follows: g = x, b = x**2 + x and d = x + 1, so pass 1 records (x + 1,
// 1). That leaves b = x and d = 0, and pass 2 records (x, 2). The list may be incomplete when work
// runs out.
SqfList poly_sqf_list(const Poly& f, PolyWork* work) {
  SqfList out;
  if (f.coeffs.empty()) return out;  // leading 0, no factors
  out.leading = f.coeffs.back();
  if (f.coeffs.size() == 1) return out;
  // Yun: g = gcd(m, m'); the b's lose one multiplicity per pass and each a = gcd(b, d)
  // is the product of the factors of exactly the current multiplicity.
  Poly m = poly_monic(f);
  Poly dm = poly_derivative(m);
  Poly g = poly_gcd(m, dm, work);
  if (work && work->exhausted) return out;
  Poly b = poly_div_rem(m, g.coeffs, work).first;
  Poly c = poly_div_rem(dm, g.coeffs, work).first;
  // The negated temporary lives until the end of the full expression, so the span into its
  // coefficients stays valid during the addition.
  Poly d = poly_add(c, poly_neg(poly_derivative(b)).coeffs);
  for (std::uint32_t i = 1; degree_of(b) >= 1; ++i) {
    Poly a = poly_gcd(b, d, work);
    if (work && work->exhausted) return out;
    // A constant gcd means that no factor has this multiplicity, so nothing is recorded, but i
    // still advances.
    if (degree_of(a) >= 1) out.factors.push_back({a, i});
    b = poly_div_rem(b, a.coeffs, work).first;
    c = poly_div_rem(d, a.coeffs, work).first;
    d = poly_add(c, poly_neg(poly_derivative(b)).coeffs);
  }
  return out;
}

Poly poly_sqf_part(const Poly& f, PolyWork* work) {
  if (f.coeffs.size() < 2) return poly_monic(f);
  Poly g = poly_gcd(f, poly_derivative(f), work);
  // On exhaustion g is only a filler value; the caller has to look at work before using it.
  if (work && work->exhausted) return g;
  return poly_monic(poly_div_rem(f, g.coeffs, work).first);
}

SymExpr poly_to_sym_expr(const Poly& p) {
  std::vector<SymExpr> terms;
  SymExpr x;
  for (std::size_t i = 0; i < p.coeffs.size(); ++i) {
    if (sgn(p.coeffs[i]) == 0) continue;
    // The symbol is created at the first nonzero coefficient. The zero polynomial creates none,
    // and its empty term list sums to 0.
    if (!x) x = SymExpr::symbol(p.generator);
    terms.push_back(sym_mul2(SymExpr::number(p.coeffs[i]), sym_pow(x, SymExpr::integer(static_cast<long>(i)))));
  }
  return sym_add_terms(std::move(terms));
}

}  // namespace ov
