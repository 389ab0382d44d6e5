// The exact arithmetics the polynomial kernels are written once over: integers,
// rationals, and residues modulo a prime, each with the few operations those kernels
// take, among them the step of long division (rational_polynomials.hpp): a field's
// divides by the divisor's leading coefficient, the integers' multiplies by its modulus
// instead (pseudo-division). The integers and the rationals charge the thread's step
// budget; residues, a filter at the cost of word products, leave the charge to their
// caller. Private to the kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/exact_support.hpp"
#include "la/prime_residues.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// Exact integers; each step charged to the thread's budget.
struct IntegerArithmetic {
  using Number = ov::ExactInt;
  static ov::ScriptStatus charge(std::size_t steps) { return charge_steps(steps); }
  static Number whole(std::size_t k) { return Number(static_cast<unsigned long>(k)); }
  static void add_product(Number& s, const Number& a, const Number& b) {
    mpz_addmul(s.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  }
  static void subtract_product(Number& s, const Number& a, const Number& b) {
    mpz_submul(s.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  }
  static void add_multiple(Number& s, const Number& a, std::size_t k) {
    mpz_addmul_ui(s.get_mpz_t(), a.get_mpz_t(), static_cast<unsigned long>(k));
  }
  static void negate(Number& s) { mpz_neg(s.get_mpz_t(), s.get_mpz_t()); }
  // s / k where k divides s.
  static void divide_exactly(Number& s, std::size_t k) {
    mpz_divexact_ui(s.get_mpz_t(), s.get_mpz_t(), static_cast<unsigned long>(k));
  }
  static bool is_zero(const Number& x) { return sgn(x) == 0; }
  // Pseudo-division by a divisor of leading coefficient b0: a step forms
  // a |b0| - sgn(b0) a[0] b, |b0| times the field's a - (a[0] / b0) b.
  struct Divisor {
    Number scale;  // |b0|
    bool negative;
  };
  static Divisor divisor(const Number& b0) { return Divisor{abs(b0), sgn(b0) < 0}; }
  static void set_factor(Number& factor, const Number& a0, const Divisor& d) {
    factor = a0;
    if (d.negative) negate(factor);
  }
  static void scale(Number& s, const Divisor& d) { s *= d.scale; }
  static void scale_and_subtract_product(Number& s, const Divisor& d, const Number& factor, const Number& b) {
    s *= d.scale;
    subtract_product(s, factor, b);
  }
};

// Residues modulo the prime of M (PrimeModulus), k below it; the caller charges the work
// once, at the cost of word products.
template <class M>
struct ResidueArithmetic {
  using Number = std::uint64_t;
  static ov::ScriptStatus charge(std::size_t) { return ov::Ok{}; }
  static Number whole(std::size_t k) { return M::of_word(static_cast<std::int64_t>(k)); }
  static void add_product(Number& s, Number a, Number b) { s = M::add(s, M::mul(a, b)); }
  static void subtract_product(Number& s, Number a, Number b) { s = M::sub(s, M::mul(a, b)); }
  static void add_multiple(Number& s, Number a, std::size_t k) { s = M::add(s, M::mul(a, whole(k))); }
  static void negate(Number& s) { s = M::sub(0, s); }
  static void divide_exactly(Number& s, std::size_t k) { s = M::mul(s, *M::inverse(whole(k))); }
  static bool is_zero(Number x) { return x == 0; }
  // Division by a divisor of leading coefficient b0 != 0, through its inverse.
  struct Divisor {
    Number inverse;
  };
  static Divisor divisor(Number b0) { return Divisor{*M::inverse(b0)}; }
  static void set_factor(Number& factor, Number a0, const Divisor& d) { factor = M::mul(a0, d.inverse); }
  static void scale(Number&, const Divisor&) {}
  static void scale_and_subtract_product(Number& s, const Divisor&, Number factor, Number b) {
    subtract_product(s, factor, b);
  }
};

// Exact rationals, a field.
struct RationalArithmetic {
  using Number = ov::Rational;
  static ov::ScriptStatus charge(std::size_t steps) { return charge_steps(steps); }
  static bool is_zero(const Number& x) { return sgn(x) == 0; }
  static void subtract_product(Number& s, const Number& a, const Number& b) { s -= a * b; }
  // Division by a divisor of leading coefficient b0 != 0.
  struct Divisor {
    const Number& lead;
  };
  static Divisor divisor(const Number& b0) { return Divisor{b0}; }
  static void set_factor(Number& factor, const Number& a0, const Divisor& d) { factor = a0 / d.lead; }
  static void scale(Number&, const Divisor&) {}
  static void scale_and_subtract_product(Number& s, const Divisor&, const Number& factor, const Number& b) {
    subtract_product(s, factor, b);
  }
};

}  // namespace la
