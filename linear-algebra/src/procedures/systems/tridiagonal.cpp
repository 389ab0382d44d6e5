// A tridiagonal system from its three diagonals by the Thomas algorithm: a forward
// sweep that eliminates the sub-diagonal, then back substitution, in exact decimal
// arithmetic (the exact tridiagonal kernel, or enclosures that settle the same values).
// Only the solution is rounded, once per entry; the matrix is never stored. The check
// measures the residual of A x = d for the matrix of the diagonals, each equation
// against the size of its own terms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/enclosure.hpp"
#include "la/exact_tridiagonal.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "ov/builtins.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"

namespace la {

using namespace steps;
using ov::ExactInt;
using ov::Rational;

namespace {

constexpr std::int64_t kMinOrder = 2;
constexpr std::int64_t kMaxOrder = 200;

constexpr std::string_view kZeroPivot =
    "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)";

// Row i of the n x 4 rows (a_i, b_i, c_i, e_i) reads a_i x_(i-1) + b_i x_i + c_i x_(i+1)
// = e_i, with a_0 = c_(n-1) = 0.
constexpr std::size_t kRowWidth = 4;

// Where an evaluation in enclosures stopped: at a pivot, or at a solution entry's index.
constexpr std::size_t kAtPivot = SIZE_MAX;

// The sweep and the back substitution in enclosures, each solution entry rounded from
// its enclosure into x, and `rounded_to_zero` set where a nonzero one rounds to 0 (its
// enclosure holds no zero). Unsettled at zero when a pivot's enclosure holds zero (the
// pivot may be zero: only the exact sweep can tell) or an entry's does; `unsettled` says
// which.
Settling enclosed_solution(std::span<const Rational> rows, mpfr_prec_t precision, std::vector<double>& x,
                           std::size_t& unsettled, bool& rounded_to_zero) {
  const std::size_t n = rows.size() / kRowWidth;
  auto entry = [&](std::size_t i, std::size_t j) -> const Rational& { return rows[i * kRowWidth + j]; };
  std::vector<Enclosure> c_swept, d_swept;  // c'[i], d'[i]
  c_swept.reserve(n);
  d_swept.reserve(n);
  Enclosure pivot(precision), a(precision), t(precision), u(precision);
  for (std::size_t i = 0; i < n; ++i) {
    pivot.set(entry(i, 1));
    t.set(entry(i, 3));
    if (i > 0) {
      a.set(entry(i, 0));
      u.set_product(a, c_swept[i - 1]);
      pivot.set_difference(pivot, u);
      u.set_product(a, d_swept[i - 1]);
      t.set_difference(t, u);
    }
    c_swept.emplace_back(precision);
    d_swept.emplace_back(precision);
    u.set(entry(i, 2));
    if (!c_swept[i].set_quotient(u, pivot) || !d_swept[i].set_quotient(t, pivot)) {
      unsettled = kAtPivot;
      return Settling::kUnsettledAtZero;
    }
  }
  for (std::size_t i = n; i-- > 0;) {
    // x[i] = d'[i] - c'[i] x[i+1], kept in d_swept[i].
    if (i + 1 < n) {
      u.set_product(c_swept[i], d_swept[i + 1]);
      d_swept[i].set_difference(d_swept[i], u);
    }
    const std::optional<double> xi = d_swept[i].rounded();
    if (!xi) {
      unsettled = i;
      return d_swept[i].holds_zero() ? Settling::kUnsettledAtZero : Settling::kUnsettled;
    }
    x[i] = *xi;
    rounded_to_zero = rounded_to_zero || (*xi == 0.0 && d_swept[i].sign() != 0);
  }
  return Settling::kSettled;
}

// The most bits of any of the integers.
std::size_t widest_bits(const ScaledMatrix& m) {
  std::size_t widest = 0;
  for (const ExactInt& v : m.nums) widest = std::max<std::size_t>(widest, mpz_sizeinbase(v.get_mpz_t(), 2));
  return widest;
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
  const std::vector<Rational> a = systems::exact_items(*OV_TRY(items(sub)));
  const std::vector<Rational> b = systems::exact_items(*OV_TRY(items(diag)));
  const std::vector<Rational> c = systems::exact_items(*OV_TRY(items(sup)));
  const std::vector<Rational> e = systems::exact_items(*OV_TRY(items(d)));
  std::vector<Rational> rows(kRowWidth * size);
  for (std::size_t i = 0; i < size; ++i) {
    Rational* row = &rows[i * kRowWidth];
    if (i > 0) row[0] = a[i - 1];
    row[1] = b[i];
    if (i + 1 < size) row[2] = c[i];
    row[3] = e[i];
  }
  // Eight operations per row to set up the sweep, six per row of the sweep and two per
  // row of the back substitution, as the exact recurrences take them. The solution is
  // settled in enclosures unless the rows' integers are short; an enclosure that holds
  // zero is refined only while the value is provably nonzero, else the exact sweep
  // finds the zero pivot or the solution.
  OV_TRY(charge_steps(8 * size));
  const ScaledMatrix integers = scale_matrix_rows(rows, kRowWidth);
  if (widest_bits(integers) * size > kShortMinorBits) {
    std::vector<double> x(size);
    std::size_t unsettled = kAtPivot;
    bool rounded_to_zero = false;
    std::optional<std::optional<std::vector<std::uint64_t>>> residues;
    const bool settled = settle_in_enclosures(
        [&](mpfr_prec_t precision) {
          rounded_to_zero = false;
          return enclosed_solution(rows, precision, x, unsettled, rounded_to_zero);
        },
        [&] {
          if (!residues) residues = tridiagonal_solution_residues(integers);
          return residues->has_value() && (unsettled == kAtPivot || (**residues)[unsettled] != 0);
        });
    if (settled) {
      OV_TRY(charge_steps(6 * size + 2 * (size - 1)));
      return result_with_lines({{"solution", systems::float_list(x)}},
                               {below_range_line({{"entries of the solution", x, rounded_to_zero}})});
    }
  }
  const std::optional<ScaledIntegers> exact = OV_TRY(solve_tridiagonal_exact(integers, TridiagonalCharges{}));
  if (!exact) return refuse(kZeroPivot);
  std::vector<double> x(size);
  NearestDoubles shown;
  for (std::size_t i = 0; i < size; ++i) x[i] = shown.round(exact->nums[i], exact->den);
  return result_with_lines({{"solution", systems::float_list(x)}},
                           {below_range_line({shown.shown("entries of the solution")})});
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
