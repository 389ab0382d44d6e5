// A tridiagonal system from its three diagonals by the Thomas algorithm: a forward
// sweep that eliminates the sub-diagonal, then back substitution, in exact decimal
// arithmetic. Only the solution is rounded, once per entry; the matrix is never
// stored. The check rebuilds the dense matrix and measures the residual of A x = d.
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"
#include "procedures/vectors/vector_steps.hpp"

namespace la {

using namespace steps;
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
  // a[i] multiplies x[i-1] in row i (a[0] unused); c[i] multiplies x[i+1] (c[n-1] = 0).
  std::vector<Rational> a = systems::exact_items(*OV_TRY(items(sub)));
  a.insert(a.begin(), Rational(0));
  const std::vector<Rational> b = systems::exact_items(*OV_TRY(items(diag)));
  std::vector<Rational> c = systems::exact_items(*OV_TRY(items(sup)));
  c.push_back(Rational(0));
  const std::vector<Rational> e = systems::exact_items(*OV_TRY(items(d)));
  std::vector<Rational> c_prime(size), d_prime(size);
  Rational m;
  for (std::size_t i = 0; i < size; ++i) {
    OV_TRY(charge_steps(6));
    if (i == 0) {
      m = b[0];
    } else {
      m = b[i] - a[i] * c_prime[i - 1];
    }
    if (m == 0) {
      return refuse("a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)");
    }
    c_prime[i] = c[i] / m;
    if (i == 0) {
      d_prime[0] = e[0] / m;
    } else {
      d_prime[i] = (e[i] - a[i] * d_prime[i - 1]) / m;
    }
  }
  std::vector<double> x(size);
  Rational next = d_prime[size - 1];
  x[size - 1] = ov::rational_to_float(next);
  for (std::size_t i = size - 1; i-- > 0;) {
    OV_TRY(charge_steps(2));
    next = d_prime[i] - c_prime[i] * next;
    x[i] = ov::rational_to_float(next);
  }
  return result_dict({{"solution", systems::float_list(x)}});
}

ScriptResult check_tridiagonal_solution(const ScriptValue& inputs, const ScriptValue& outputs) {
  const std::vector<double> diag = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "diag"))));
  const std::vector<double> sub = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "sub"))));
  const std::vector<double> sup = OV_TRY(systems::float_items(OV_TRY(dict_get(inputs, "sup"))));
  const std::size_t n = diag.size();
  const std::vector<double> x = OV_TRY(systems::float_items(OV_TRY(dict_get(outputs, "solution"))));
  if (x.size() != n) return read_failure_residual();
  // The dense matrix with the inputs' own numbers on its three diagonals.
  systems::Rows A(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    A[i][i] = diag[i];
    if (i >= 1) {
      if (i - 1 >= sub.size()) return ov::ScriptError::index();
      A[i][i - 1] = sub[i - 1];
    }
    if (i + 1 < n) {
      if (i >= sup.size()) return ov::ScriptError::index();
      A[i][i + 1] = sup[i];
    }
  }
  return systems::solution_residual(A, OV_TRY(dict_get(inputs, "d")), outputs, "solution");
}

ov::NativeOutcome tridiagonal_solve_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_tridiagonal_solution(in, out);
  });
}

}  // namespace la
