// Univariate polynomials over the rationals with a named generator.
// Implemented in src/symbolic/ (poly.cpp, poly_read.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/sym.hpp"

namespace ov {

struct SymCoeffList : Box {
  std::vector<SymExpr> items;
};

// coeffs[k] is the coefficient of generator**k; the last one is never zero, so the
// zero polynomial has no coefficients.
struct Poly {
  std::vector<Rational> coeffs;
  std::string generator;
  // Coefficients that are not all rational; no operation of the system fills this,
  // but a copy keeps whatever its source had.
  Ref<SymCoeffList> sym_coeffs;
};

struct SqfFactor {
  Poly factor;
  std::uint32_t multiplicity;
};

struct SqfList {
  Rational leading;
  std::vector<SqfFactor> factors;  // monic, by increasing multiplicity
};

// A budget of coefficient work (in word-by-word products) for the algorithms whose
// cost depends on coefficient growth (division, gcd, square-free decomposition). Once
// spent, they stop early with a meaningless result and `exhausted` set.
struct PolyWork {
  double left;
  bool exhausted = false;
  bool spend(double words) {
    left -= words;
    if (left < 0) exhausted = true;
    return !exhausted;
  }
};

void poly_trim(std::vector<Rational>& coeffs);
Poly poly_add(const Poly& a, std::span<const Rational> b);
Poly poly_neg(const Poly& p);
Poly poly_mul(const Poly& a, std::span<const Rational> b);
Poly poly_pow(const Poly& p, std::uint32_t n);
Poly poly_derivative(const Poly& p);
Poly poly_integrate(const Poly& p);
// divisor must not be the zero polynomial.
std::pair<Poly, Poly> poly_div_rem(const Poly& dividend, std::span<const Rational> divisor,
                                   PolyWork* work = nullptr);
Poly poly_monic(const Poly& p);
Poly poly_gcd(const Poly& a, const Poly& b, PolyWork* work = nullptr);
SqfList poly_sqf_list(const Poly& f, PolyWork* work = nullptr);
Poly poly_sqf_part(const Poly& f, PolyWork* work = nullptr);

// An expression read as a polynomial in the symbol s: entry k is the coefficient of
// s**k and is free of s. Nothing when e is no polynomial in s (or reading it would pass
// the size limits).
std::optional<std::vector<SymExpr>> sym_poly_coeffs(const SymExpr& e, std::string_view s);
std::vector<SymExpr> coeff_list_mul(std::span<const SymExpr> a, std::span<const SymExpr> b);
SymExpr poly_to_sym_expr(const Poly& p);

}  // namespace ov
