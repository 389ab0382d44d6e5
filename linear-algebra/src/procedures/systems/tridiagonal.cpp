// A tridiagonal system from its three diagonals by the Thomas algorithm: a forward
// sweep that eliminates the sub-diagonal, then back substitution, in exact decimal
// arithmetic. Only the solution is rounded, once per entry; the matrix is never
// stored. The check measures the residual of A x = d for the matrix of the diagonals,
// each equation against the size of its own terms.
#include <algorithm>
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/enclosure.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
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

constexpr std::string_view kZeroPivot =
    "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)";

// Row i reads a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = e[i] (a[0] = c[n-1] = 0).
struct Diagonals {
  std::vector<Rational> a, b, c, e;
};

// The sweep and the back substitution in enclosures, each solution entry rounded from
// its enclosure. Nothing when a pivot's enclosure holds zero (the pivot may be zero:
// only the exact sweep can tell) or an entry is not settled.
std::optional<std::vector<double>> enclosed_solution(const Diagonals& d, mpfr_prec_t precision) {
  const std::size_t n = d.b.size();
  std::vector<Enclosure> c_swept, d_swept;  // c'[i], d'[i]
  c_swept.reserve(n);
  d_swept.reserve(n);
  Enclosure pivot(precision), a(precision), t(precision), u(precision);
  for (std::size_t i = 0; i < n; ++i) {
    pivot.set(d.b[i]);
    t.set(d.e[i]);
    if (i > 0) {
      a.set(d.a[i]);
      u.set_product(a, c_swept[i - 1]);
      pivot.set_difference(pivot, u);
      u.set_product(a, d_swept[i - 1]);
      t.set_difference(t, u);
    }
    c_swept.emplace_back(precision);
    d_swept.emplace_back(precision);
    u.set(d.c[i]);
    if (!c_swept[i].set_quotient(u, pivot) || !d_swept[i].set_quotient(t, pivot)) return std::nullopt;
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    // x[i] = d'[i] - c'[i] x[i+1], kept in d_swept[i].
    if (i + 1 < n) {
      u.set_product(c_swept[i], d_swept[i + 1]);
      d_swept[i].set_difference(d_swept[i], u);
    }
    const std::optional<double> xi = d_swept[i].rounded();
    if (!xi) return std::nullopt;
    x[i] = *xi;
  }
  return x;
}

// The rows as integers: each row multiplied by the common denominator of its four
// numbers, which changes neither the pivots' zeros nor the solution.
struct IntegerRows {
  std::vector<ExactInt> A, B, C, E;
  std::size_t widest = 0;  // the most bits of any of them
};

IntegerRows integer_rows(const Diagonals& d) {
  const std::size_t size = d.b.size();
  IntegerRows rows;
  rows.A.resize(size);
  rows.B.resize(size);
  rows.C.resize(size);
  rows.E.resize(size);
  ExactInt scale;
  for (std::size_t i = 0; i < size; ++i) {
    mpz_lcm(scale.get_mpz_t(), d.a[i].get_den_mpz_t(), d.b[i].get_den_mpz_t());
    mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), d.c[i].get_den_mpz_t());
    mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), d.e[i].get_den_mpz_t());
    rows.A[i] = d.a[i].get_num() * (scale / d.a[i].get_den());
    rows.B[i] = d.b[i].get_num() * (scale / d.b[i].get_den());
    rows.C[i] = d.c[i].get_num() * (scale / d.c[i].get_den());
    rows.E[i] = d.e[i].get_num() * (scale / d.e[i].get_den());
    for (const ExactInt* v : {&rows.A[i], &rows.B[i], &rows.C[i], &rows.E[i]}) {
      rows.widest = std::max<std::size_t>(rows.widest, mpz_sizeinbase(v->get_mpz_t(), 2));
    }
  }
  return rows;
}

// The sweep without fractions. With theta[i] the leading principal minors of the
// integer matrix (theta[-1] = 1), the Thomas pivots are m[i] = theta[i] / theta[i-1],
// the swept right-hand side is d'[i] = y[i] / theta[i], and x[i] theta[n-1] is an
// integer z[i] (Cramer's rule), so every step is an integer product or an exact
// division, and no gcd is ever taken.
ov::ScriptResultOf<std::vector<double>> exact_solution(const IntegerRows& rows) {
  const std::vector<ExactInt>& A = rows.A;
  const std::vector<ExactInt>& B = rows.B;
  const std::vector<ExactInt>& C = rows.C;
  const std::vector<ExactInt>& E = rows.E;
  const std::size_t size = B.size();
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
    if (sgn(theta[i]) == 0) return refuse(kZeroPivot);
  }
  const ExactInt& det = theta[size - 1];
  ExactInt z = y[size - 1], numerator;
  std::vector<double> x(size);
  x[size - 1] = signed_quotient_to_float(z, det);
  for (std::size_t i = size - 1; i-- > 0;) {
    OV_TRY(charge_steps(2));
    const ExactInt& before = i >= 1 ? theta[i - 1] : ExactInt(1);
    numerator = y[i] * det - C[i] * before * z;
    mpz_divexact(z.get_mpz_t(), numerator.get_mpz_t(), theta[i].get_mpz_t());
    x[i] = signed_quotient_to_float(z, det);
  }
  return x;
}

// While the minors stay within this many bits (n times the widest row integer bounds
// them), the exact sweep costs less than the enclosures: small integers, or few rows.
constexpr std::size_t kShortMinorBits = 4096;

}  // namespace

ScriptResult tridiagonal_solve_body(ScriptValue sub, ScriptValue diag, ScriptValue sup, ScriptValue d) {
  diag = OV_TRY(parse_vector_input(diag, "diag", std::nullopt, kMinOrder, kMaxOrder));
  const std::int64_t n = OV_TRY(length(diag));
  sub = OV_TRY(parse_vector_input(sub, "sub", n - 1, 1, std::nullopt));
  sup = OV_TRY(parse_vector_input(sup, "sup", n - 1, 1, std::nullopt));
  d = OV_TRY(parse_vector_input(d, "d", n, 1, std::nullopt));
  const auto size = static_cast<std::size_t>(n);
  Diagonals rows;
  rows.a = systems::exact_items(*OV_TRY(items(sub)));
  rows.a.insert(rows.a.begin(), Rational(0));
  rows.b = systems::exact_items(*OV_TRY(items(diag)));
  rows.c = systems::exact_items(*OV_TRY(items(sup)));
  rows.c.push_back(Rational(0));
  rows.e = systems::exact_items(*OV_TRY(items(d)));
  // Eight operations per row to set up the sweep, six per row of the sweep and two per
  // row of the back substitution, as the exact recurrences take them. The solution is
  // settled in enclosures when every pivot is provably nonzero; otherwise the exact
  // sweep finds the zero pivot or the solution.
  OV_TRY(charge_steps(8 * size));
  const IntegerRows integers = integer_rows(rows);
  if (integers.widest * size > kShortMinorBits) {
    for (mpfr_prec_t precision : kEnclosurePrecisions) {
      if (std::optional<std::vector<double>> x = enclosed_solution(rows, precision)) {
        OV_TRY(charge_steps(6 * size + 2 * (size - 1)));
        return result_dict({{"solution", systems::float_list(*x)}});
      }
    }
  }
  return result_dict({{"solution", systems::float_list(OV_TRY(exact_solution(integers)))}});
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
  // The residual of the dense matrix with the inputs' numbers on its three diagonals,
  // row by row. Its zeros add nothing to any row's terms (x is finite), so each row is
  // formed from its three entries alone.
  OV_TRY(charge_steps(12 * n + 4));
  std::vector<double> bands;
  bands.reserve(3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= 1) bands.push_back(sub[i - 1]);
    bands.push_back(diag[i]);
    if (i + 1 < n) bands.push_back(sup[i]);
  }
  std::vector<systems::RowSpan> rows;
  rows.reserve(n);
  for (std::size_t i = 0, at = 0; i < n; ++i) {
    const std::size_t width = 1 + (i >= 1) + (i + 1 < n);
    rows.push_back(systems::RowSpan{std::span<const double>(bands).subspan(at, width), i >= 1 ? i - 1 : 0});
    at += width;
  }
  return ScriptValue::from_float(systems::row_residual(rows, x, b));
}

ov::NativeOutcome tridiagonal_solve_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_tridiagonal_solution(in, out);
  });
}

}  // namespace la
