// A tridiagonal system from its three diagonals by the Thomas algorithm: a forward
// sweep that eliminates the sub-diagonal, then back substitution, in exact decimal
// arithmetic. Only the solution is rounded, once per entry; the matrix is never
// stored. The check measures the residual of A x = d for the matrix of the diagonals.
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/builtins.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"
#include "procedures/vectors/vector_steps.hpp"

namespace la {

using namespace steps;
using ov::ExactInt;
using ov::Rational;

namespace {

constexpr std::int64_t kMinOrder = 2;
constexpr std::int64_t kMaxOrder = 200;

}  // namespace

ScriptResult tridiagonal_solve_body(ScriptValue sub, ScriptValue diag, ScriptValue sup, ScriptValue d) {
  diag = OV_TRY(parse_vector_input(diag, "diag", std::nullopt, kMinOrder, kMaxOrder));
  const std::int64_t n = OV_TRY(length(diag));
  sub = OV_TRY(parse_vector_input(sub, "sub", n - 1, 1, std::nullopt));
  sup = OV_TRY(parse_vector_input(sup, "sup", n - 1, 1, std::nullopt));
  d = OV_TRY(parse_vector_input(d, "d", n, 1, std::nullopt));
  const std::size_t size = static_cast<std::size_t>(n);
  // Row i reads a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = e[i] (a[0] = c[n-1] = 0).
  std::vector<Rational> a = systems::exact_items(*OV_TRY(items(sub)));
  a.insert(a.begin(), Rational(0));
  const std::vector<Rational> b = systems::exact_items(*OV_TRY(items(diag)));
  std::vector<Rational> c = systems::exact_items(*OV_TRY(items(sup)));
  c.push_back(Rational(0));
  const std::vector<Rational> e = systems::exact_items(*OV_TRY(items(d)));

  // The sweep without fractions. Each row is first multiplied by the common
  // denominator of its four numbers, which changes neither the pivots' zeros nor the
  // solution. With theta[i] the leading principal minors of the integer matrix
  // (theta[-1] = 1), the Thomas pivots are m[i] = theta[i] / theta[i-1], the swept
  // right-hand side is d'[i] = y[i] / theta[i], and x[i] theta[n-1] is an integer z[i]
  // (Cramer's rule), so every step is an integer product or an exact division, and no
  // gcd is ever taken.
  std::vector<ExactInt> A(size), B(size), C(size), E(size);
  ExactInt scale;
  for (std::size_t i = 0; i < size; ++i) {
    OV_TRY(charge_steps(8));
    mpz_lcm(scale.get_mpz_t(), a[i].get_den_mpz_t(), b[i].get_den_mpz_t());
    mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), c[i].get_den_mpz_t());
    mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), e[i].get_den_mpz_t());
    A[i] = a[i].get_num() * (scale / a[i].get_den());
    B[i] = b[i].get_num() * (scale / b[i].get_den());
    C[i] = c[i].get_num() * (scale / c[i].get_den());
    E[i] = e[i].get_num() * (scale / e[i].get_den());
  }
  std::vector<ExactInt> theta(size), y(size);
  for (std::size_t i = 0; i < size; ++i) {
    OV_TRY(charge_steps(6));
    if (i == 0) {
      theta[0] = B[0];
      y[0] = E[0];
    } else {
      const ExactInt& before = i >= 2 ? theta[i - 2] : ExactInt(1);
      theta[i] = B[i] * theta[i - 1] - A[i] * C[i - 1] * before;
      y[i] = E[i] * theta[i - 1] - A[i] * y[i - 1];
    }
    if (sgn(theta[i]) == 0) {
      return refuse("a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)");
    }
  }
  ExactInt det = theta[size - 1];
  ExactInt z = y[size - 1], numerator;
  const bool flip = sgn(det) < 0;  // the denominator of a Rational is positive
  if (flip) det = -det;
  std::vector<double> x(size);
  auto to_double = [&](const ExactInt& zi) {
    Rational q;
    q.get_num() = flip ? ExactInt(-zi) : zi;
    q.get_den() = det;
    return ov::rational_to_float(q);
  };
  x[size - 1] = to_double(z);
  for (std::size_t i = size - 1; i-- > 0;) {
    OV_TRY(charge_steps(2));
    const ExactInt& before = i >= 1 ? theta[i - 1] : ExactInt(1);
    numerator = y[i] * theta[size - 1] - C[i] * before * z;
    mpz_divexact(z.get_mpz_t(), numerator.get_mpz_t(), theta[i].get_mpz_t());
    x[i] = to_double(z);
  }
  return result_dict({{"solution", systems::float_list(x)}});
}

ScriptResult check_tridiagonal_solution(const ScriptValue& inputs, const ScriptValue& outputs) {
  const std::vector<double> diag = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "diag"))));
  const std::vector<double> sub = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "sub"))));
  const std::vector<double> sup = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "sup"))));
  const std::vector<double> b = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "d"))));
  const std::size_t n = diag.size();
  const std::vector<double> x = OV_TRY(systems::float_items(OV_TRY(dict_get(outputs, "solution"))));
  if (x.size() != n) return read_failure_residual();
  if (sub.size() + 1 < n || sup.size() + 1 < n) return ov::ScriptError::index();
  // The residual of the dense matrix with the inputs' own numbers on its three
  // diagonals. Its zeros add nothing to any of the correctly rounded sums (x is
  // finite), so each row is formed from its three entries alone.
  OV_TRY(charge_steps(12 * n + 4));
  std::vector<double> terms, r, entries;
  terms.reserve(3);
  entries.reserve(3 * n);
  r.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    terms.clear();
    if (i >= 1) {
      terms.push_back(sub[i - 1] * x[i - 1]);
      entries.push_back(sub[i - 1]);
    }
    terms.push_back(diag[i] * x[i]);
    entries.push_back(diag[i]);
    if (i + 1 < n) {
      terms.push_back(sup[i] * x[i + 1]);
      entries.push_back(sup[i]);
    }
    if (i < b.size()) r.push_back(ov::fsum_doubles(terms) - b[i]);
  }
  const double frobenius = euclidean_length(entries, entries);
  const double s = frobenius * systems::euclidean_norm(x, terms) + systems::euclidean_norm(b, terms);
  return ScriptValue::from_float(error_relative_to(systems::euclidean_norm(r, terms), s));
}

ov::NativeOutcome tridiagonal_solve_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_tridiagonal_solution(in, out);
  });
}

}  // namespace la
