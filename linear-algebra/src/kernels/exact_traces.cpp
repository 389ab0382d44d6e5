// Exact traces of matrix powers and characteristic polynomial coefficients over a
// common denominator. With E = N / d, the integer matrix N has an integer
// characteristic polynomial whose k-th coefficient is d^k c_k, so both recursions run
// on integers and divide by k exactly; only the final division by d^k makes a fraction.
#include "la/exact_traces.hpp"

#include <utility>

#include "kernels/exact_support.hpp"
#include "kernels/newton_identities.hpp"
#include "la/input_parsing.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

// P = X Y for n x n matrices; n^3 products and sums charged.
ov::ScriptStatus multiply(const ScaledMatrix& X, const ScaledMatrix& Y, ScaledMatrix& P) {
  const std::size_t n = X.rows;
  OV_TRY(charge_steps(2 * n * n * n));
  multiply_scaled(X, Y, P);
  return ov::Ok{};
}

ExactInt trace(const ScaledMatrix& X) {
  ExactInt t = 0;
  for (std::size_t i = 0; i < X.rows; ++i) t += X.at(i, i);
  return t;
}

// tr(X Y) = sum over i, j of X_ij Y_ji, without forming X Y.
ExactInt trace_of_product(const ScaledMatrix& X, const ScaledMatrix& Y) {
  ExactInt t = 0;
  for (std::size_t i = 0; i < X.rows; ++i) {
    for (std::size_t j = 0; j < X.cols; ++j) mpz_addmul(t.get_mpz_t(), X.at(i, j).get_mpz_t(), Y.at(j, i).get_mpz_t());
  }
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

// tr(N^k) for k = 0 .. count (the first, n, unused). tr(N^k) = tr(N^a N^b) with
// a = k / 2 and b = k - a pairs the entries of two powers no higher than half of
// `count`: only those are multiplied out, half the products that forming every power
// would take.
ScriptResultOf<std::vector<ExactInt>> integer_power_traces(const ScaledMatrix& E, std::size_t count) {
  const std::size_t n = E.rows;
  std::vector<ScaledMatrix> powers{E};
  const std::size_t half = (count + 1) / 2;
  while (powers.size() < half) {
    ScaledMatrix next;
    OV_TRY(multiply(powers.back(), E, next));
    powers.push_back(std::move(next));
  }
  std::vector<ExactInt> traces;
  traces.reserve(count + 1);
  traces.emplace_back(static_cast<unsigned long>(n));
  for (std::size_t k = 1; k <= count; ++k) {
    OV_TRY(charge_steps(n * n));
    const std::size_t a = k / 2, b = k - a;
    traces.push_back(a == 0 ? trace(E) : trace_of_product(powers[a - 1], powers[b - 1]));
  }
  return traces;
}

}  // namespace

ScriptResultOf<ScaledMatrix> scaled_integer_matrix(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  return scale_number_rows(A, rows->size(), "input", false);
}

ScriptResultOf<std::vector<Rational>> exact_power_traces(const ScaledMatrix& E, std::size_t count) {
  std::vector<Rational> out = divide_by_powers(OV_TRY(integer_power_traces(E, count)), E.den);
  out.erase(out.begin());
  return out;
}

ScriptResultOf<ExactSpectralData> exact_traces_and_polynomial(const ScaledMatrix& E) {
  const std::size_t n = E.rows;
  const std::vector<ExactInt> T = OV_TRY(integer_power_traces(E, n));
  const std::vector<ExactInt> c = OV_TRY(monic_of_power_sums<IntegerArithmetic>(T, n));
  ExactSpectralData out;
  out.traces = divide_by_powers(T, E.den);
  out.traces.erase(out.traces.begin());
  out.polynomial = divide_by_powers(c, E.den);
  return out;
}

// M_k is kept over d^(k-1) and E M_k over d^k, so the integer c_(k-1) d^(k-1) added to
// the diagonal numerators adds c_(k-1) I, and -tr(E M_k) / k is c_k d^k.
ScriptResultOf<std::vector<Rational>> faddeev_leverrier_coefficients(const ScaledMatrix& E) {
  const std::size_t n = E.rows;
  std::vector<ExactInt> c{ExactInt(1)};
  ScaledMatrix M = scaled_identity(n), P;
  for (std::size_t k = 1; k <= n; ++k) {
    if (k > 1) {
      OV_TRY(multiply(E, M, P));
      OV_TRY(charge_steps(n));
      for (std::size_t i = 0; i < n; ++i) P.at(i, i) += c.back();
      std::swap(M, P);
    }
    OV_TRY(multiply(E, M, P));
    OV_TRY(charge_steps(n + 2));
    ExactInt ck = -trace(P);
    // Exact: the coefficients of an integer matrix's polynomial are integers.
    mpz_divexact_ui(ck.get_mpz_t(), ck.get_mpz_t(), static_cast<unsigned long>(k));
    c.push_back(std::move(ck));
  }
  return divide_by_powers(c, E.den);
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
