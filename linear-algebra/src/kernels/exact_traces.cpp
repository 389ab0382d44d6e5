// Exact traces of matrix powers and characteristic polynomial coefficients over a
// common denominator. With E = N / d, the integer matrix N has an integer
// characteristic polynomial whose k-th coefficient is d^k c_k, so both recursions run
// on integers and divide by k exactly; only the final division by d^k makes a fraction.
#include "la/exact_traces.hpp"

#include <cmath>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

using IntMatrix = std::vector<ExactInt>;

ScriptResultOf<Rational> exact_entry(const ScriptValue& x) {
  if (x.is(ov::Tag::Float) && std::isfinite(x.as_float())) return shortest_decimal_rational(x.as_float());
  if (x.is(ov::Tag::Int)) return Rational(ov::exact_int_from_i64(x.as_int()));
  const ScriptValue q = OV_TRY(to_exact_number(x, "input"));
  return ov::fraction_of(q);
}

// P = X Y for n x n integer matrices; n^3 products and sums charged.
ov::ScriptStatus multiply(const IntMatrix& X, const IntMatrix& Y, IntMatrix& P, std::size_t n) {
  OV_TRY(charge_steps(2 * n * n * n));
  P.assign(n * n, ExactInt(0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      const ExactInt& x = X[i * n + k];
      if (x == 0) continue;
      for (std::size_t j = 0; j < n; ++j) mpz_addmul(P[i * n + j].get_mpz_t(), x.get_mpz_t(), Y[k * n + j].get_mpz_t());
    }
  }
  return ov::Ok{};
}

ExactInt trace(const IntMatrix& X, std::size_t n) {
  ExactInt t = 0;
  for (std::size_t i = 0; i < n; ++i) t += X[i * n + i];
  return t;
}

// c / d^k for the integer coefficients of N's polynomial.
std::vector<Rational> divide_by_powers(const std::vector<ExactInt>& coefficients, const ExactInt& d) {
  std::vector<Rational> out;
  out.reserve(coefficients.size());
  ExactInt power = 1;
  for (const ExactInt& c : coefficients) {
    Rational q(c, power);
    q.canonicalize();
    out.push_back(std::move(q));
    power *= d;
  }
  return out;
}

}  // namespace

ScriptResultOf<ScaledIntegerMatrix> scaled_integer_matrix(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  std::vector<Rational> q;
  q.reserve(n * n);
  for (const ScriptValue& row_value : *rows) {
    const ValueVec* row = sequence_items(row_value);
    if (!row) return ScriptError::type("object is not iterable");
    if (row->size() < n) return ScriptError::index();
    for (std::size_t j = 0; j < n; ++j) q.push_back(OV_TRY(exact_entry((*row)[j])));
  }
  ScaledIntegers scaled = scale_to_integers(q);
  ScaledIntegerMatrix E;
  E.n = n;
  E.numerators = std::move(scaled.nums);
  E.denominator = std::move(scaled.den);
  return E;
}

ScriptResultOf<std::vector<Rational>> exact_power_traces(const ScaledIntegerMatrix& E, std::size_t count) {
  const std::size_t n = E.n;
  std::vector<ExactInt> traces;
  traces.reserve(count + 1);
  traces.emplace_back(0);  // the place of k = 0, dropped below
  IntMatrix P = E.numerators, next;
  for (std::size_t k = 1; k <= count; ++k) {
    OV_TRY(charge_steps(n));
    traces.push_back(trace(P, n));
    if (k < count) {
      OV_TRY(multiply(P, E.numerators, next, n));
      P.swap(next);
    }
  }
  std::vector<Rational> out = divide_by_powers(traces, E.denominator);
  out.erase(out.begin());
  return out;
}

ScriptResultOf<std::vector<Rational>> faddeev_leverrier_coefficients(const ScaledIntegerMatrix& E) {
  const std::size_t n = E.n;
  std::vector<ExactInt> c{ExactInt(1)};
  IntMatrix M(n * n, ExactInt(0)), P;
  for (std::size_t i = 0; i < n; ++i) M[i * n + i] = 1;
  for (std::size_t k = 1; k <= n; ++k) {
    if (k > 1) {
      OV_TRY(multiply(E.numerators, M, P, n));
      OV_TRY(charge_steps(n));
      for (std::size_t i = 0; i < n; ++i) P[i * n + i] += c.back();
      M.swap(P);
    }
    OV_TRY(multiply(E.numerators, M, P, n));
    OV_TRY(charge_steps(n + 2));
    ExactInt ck = -trace(P, n);
    // Exact: the coefficients of an integer matrix's polynomial are integers.
    mpz_divexact_ui(ck.get_mpz_t(), ck.get_mpz_t(), static_cast<unsigned long>(k));
    c.push_back(std::move(ck));
  }
  return divide_by_powers(c, E.denominator);
}

ScriptResultOf<std::vector<Rational>> newton_coefficients(const std::vector<Rational>& p) {
  std::vector<Rational> e{Rational(1)};
  for (std::size_t k = 1; k <= p.size(); ++k) {
    OV_TRY(charge_steps(2 * k + 1));
    Rational s = 0;
    for (std::size_t i = 1; i < k; ++i) s += e[i] * p[k - 1 - i];
    Rational ek = -(p[k - 1] + s) / Rational(static_cast<long>(k));
    e.push_back(std::move(ek));
  }
  return e;
}

}  // namespace la
