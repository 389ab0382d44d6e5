#include "procedures/systems/solution_agreement.hpp"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/kept_on_thread.hpp"
#include "la/lu_solves.hpp"
#include "la/own_scale.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/systems/system_support.hpp"

namespace la::systems {

namespace {

constexpr double kUnit = 0x1p-53;

// A bound, proved, on max_j |x_j - x*_j| for the exact solution x* of A x* = b, where A
// and b are the decimals of their doubles; nothing where doubles cannot give one: A too
// close to singular for them, or numbers below the normal range or scaled past it (the
// caller then compares with x* itself).
//
// The system is scaled by powers of two, S = D_r A D_c with each column and then each row
// brought to a largest entry in [1, 2), so that rows and columns of any sizes meet at
// unit size; x = D_c y. With R the inverse of S from its LU factors and alpha >=
// ||I - R S||_inf below 1, S^-1 = (R S)^-1 R gives ||S^-1 v|| <= ||R v|| / (1 - alpha),
// and y* - y = S^-1 D_r r for the residual r = b - A x. alpha counts the rounding of
// I - R S in doubles and the distance of S from the decimals (a unit of each entry for
// the decimal's own rounding, and the subnormal spacing where scaling took one below
// the normal range); |D_r r| is bounded by the rounded sum, its rounding and the same
// distances of S, y and D_r b.
// The working numbers of one bound, kept on the thread so that their room serves the
// next bound too: a check's bound, asked inside every solve, then allocates nothing but
// the LU factors.
struct BoundSpace {
  std::vector<int> column, row;
  DoubleMatrix S, R;
  std::vector<double> y, c, v, unit, solved;
};

ov::ScriptResultOf<std::optional<double>> proved_error_bound(std::span<const double> A, std::span<const double> b,
                                                            std::span<const double> x) {
  const std::size_t n = b.size();
  OV_TRY(charge_steps(4 * n * n * n + 8 * n * n));
  thread_local BoundSpace space;
  auto& [column, row, S, R, y, c, v, unit, solved] = space;
  auto a = [&](std::size_t i, std::size_t j) { return A[i * n + j]; };
  column.assign(n, INT_MIN);
  row.assign(n, INT_MIN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!normal_or_zero(b[i])) return std::optional<double>();
    for (std::size_t j = 0; j < n; ++j) {
      if (!normal_or_zero(a(i, j))) return std::optional<double>();
      if (a(i, j) != 0.0) column[j] = std::max(column[j], std::ilogb(a(i, j)));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (a(i, j) != 0.0) row[i] = std::max(row[i], std::ilogb(a(i, j)) - column[j]);
    }
  }
  if (std::find(column.begin(), column.end(), INT_MIN) != column.end() ||
      std::find(row.begin(), row.end(), INT_MIN) != row.end()) {
    return std::optional<double>();
  }
  S.rows = S.cols = R.rows = R.cols = n;
  S.entries.resize(n * n);
  R.entries.resize(n * n);
  y.resize(n);
  c.resize(n);
  v.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) S(i, j) = std::ldexp(a(i, j), -column[j] - row[i]);
    c[i] = std::ldexp(b[i], -row[i]);
    y[i] = std::ldexp(x[i], column[i]);
    if (!std::isfinite(c[i]) || !std::isfinite(y[i])) return std::optional<double>();
  }

  const LuSolver lu = OV_TRY(LuSolver::factor(S));
  unit.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    unit[j] = 1.0;
    OV_TRY(lu.solve(unit, solved));
    unit[j] = 0.0;
    for (std::size_t i = 0; i < n; ++i) R(i, j) = solved[i];
  }
  // Every sum below has at most n + 2 terms: 4 (n + 2) units of rounding cover each one
  // and the sums of their magnitudes.
  const double gamma = 4.0 * static_cast<double>(n + 2) * kUnit;
  double alpha = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double off = 0.0, sizes = 0.0, inverse_row = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      double e = i == j ? 1.0 : 0.0, size = 0.0;
      for (std::size_t k = 0; k < n; ++k) {
        e -= R(i, k) * S(k, j);
        size += std::fabs(R(i, k)) * std::fabs(S(k, j));
      }
      off += std::fabs(e);
      sizes += size;
      inverse_row += std::fabs(R(i, j));
    }
    const double bound = (off + (gamma + kUnit) * (1.0 + sizes) + inverse_row * kSubnormalSpacing) * (1.0 + gamma);
    if (!(bound <= alpha)) alpha = bound;  // a NaN sticks
  }
  if (!(alpha < 0.5)) return std::optional<double>();

  for (std::size_t i = 0; i < n; ++i) {
    double r = c[i], size = std::fabs(c[i]);
    for (std::size_t j = 0; j < n; ++j) {
      r -= S(i, j) * y[j];
      size += std::fabs(S(i, j)) * std::fabs(y[j]);
    }
    // The rounding of the sum, a unit for each decimal, and half the spacing for each of
    // the n + 1 numbers scaling may have taken below the normal range, twice over.
    v[i] = (std::fabs(r) + (gamma + 2.0 * kUnit) * size + static_cast<double>(2 * n + 2) * kSubnormalSpacing) *
           (1.0 + gamma);
  }
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) sum += std::fabs(R(i, k)) * v[k];
    if (!(sum <= largest)) largest = sum;
  }
  // max_j |x_j - x*_j| <= 2^-column_j ||y - y*||.
  const double scaled = std::ldexp(largest * (1.0 + gamma) / (1.0 - alpha) * (1.0 + gamma),
                                   -*std::min_element(column.begin(), column.end()));
  if (!std::isfinite(scaled)) return std::optional<double>();
  return std::optional<double>(scaled * (1.0 + gamma) + kSubnormalSpacing);
}

ov::ScriptResultOf<ScaledIntegers> exact_solution(const ScriptValue& A, const ScriptValue& b) {
  return solve_exact_system_scaled(OV_TRY(to_exact_matrix(A)), OV_TRY(to_exact_vector(b)));
}

RoundedSolution rounded_solution(const ScaledIntegers& exact) {
  RoundedSolution out;
  out.x.resize(exact.nums.size());
  nearest_doubles(exact.nums, exact.den, out.x, &out.rounded_to_zero);
  return out;
}

// solution_agreement for the doubles of A (n x n, row by row), b and x (n each, x finite).
ov::ScriptResultOf<SolutionAgreement> agreement_of(const ScriptValue& A, const ScriptValue& b,
                                                   std::span<const double> entries, std::span<const double> rhs,
                                                   std::span<const double> x) {
  const std::size_t n = rhs.size();
  SolutionAgreement out;
  const std::optional<double> bound = OV_TRY(proved_error_bound(entries, rhs, x));
  if (bound) {
    double largest = 0.0;
    for (const double v : x) largest = std::max(largest, std::fabs(v));
    // ||x - x*|| <= E and ||x*|| >= ||x|| - E: E (1 + tol) <= tol ||x|| + the spacing keeps
    // x within tol ||x*|| and the spacing.
    if (*bound * (1.0 + kSolutionTolerance) <= largest * kSolutionTolerance + kSubnormalSpacing) {
      out.agrees = true;
      return out;
    }
  }
  // max_j |x_j - x*_j| / max_j |x*_j| = max_j |x_j d - n_j| / max_j |n_j| for x*_j = n_j / d,
  // less the subnormal spacing each entry is granted.
  const ScaledIntegers exact = OV_TRY(exact_solution(A, b));
  ov::Rational apart(0), top(0);
  for (std::size_t j = 0; j < n; ++j) {
    const ov::Rational difference = abs(ov::Rational(x[j]) * exact.den - exact.nums[j]);
    if (difference > apart) apart = difference;
    const ov::Rational size = abs(ov::Rational(exact.nums[j]));
    if (size > top) top = size;
  }
  out.exact = rounded_solution(exact);
  apart -= ov::Rational(kSubnormalSpacing) * exact.den;
  if (sgn(apart) < 0) apart = 0;
  if (sgn(top) == 0) {
    out.agrees = sgn(apart) == 0;
    out.error = out.agrees ? 0.0 : 1.0;
    return out;
  }
  // kSolutionTolerance as the exact 10^-9 it stands for.
  out.agrees = apart * 1'000'000'000 <= top;
  out.error = ov::rational_to_float(apart / top);
  return out;
}

}  // namespace

ov::ScriptResultOf<SolutionAgreement> solution_agreement(const ScriptValue& A, const ScriptValue& b,
                                                          std::span<const double> x) {
  const std::vector<double> rhs = OV_TRY(float_items(b));
  const std::size_t n = rhs.size();
  const ValueVec& rows = *OV_TRY(steps::items(A));
  if (n == 0 || rows.size() != n || x.size() != n) return ov::ScriptError::index();
  for (const ScriptValue& r : rows) {
    if (OV_TRY(steps::items(r))->size() != n) return ov::ScriptError::index();
  }
  if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); })) {
    SolutionAgreement out;
    out.error = std::nan("");
    return out;
  }
  // The body and then its check ask about the same A, b and x: the verdict is kept on the
  // thread under their doubles, and charged again as its work was, so that a limit on the
  // work stops the second asking where it would have stopped the first.
  thread_local std::vector<double> key;
  key = OV_TRY(flat_numbers(A));
  key.insert(key.end(), rhs.begin(), rhs.end());
  key.insert(key.end(), x.begin(), x.end());
  struct Verdict {
    SolutionAgreement agreement;
    std::uint64_t steps = 0;
  };
  thread_local KeptOnThread<std::vector<double>, Verdict> kept;
  if (const Verdict* found = kept.find(key)) {
    OV_TRY(charge_steps(found->steps));
    return found->agreement;
  }
  const std::uint64_t before = ov::step_budget().step_count;
  SolutionAgreement agreement =
      OV_TRY(agreement_of(A, b, std::span<const double>(key).first(n * n), rhs, x));
  return kept.keep(key, Verdict{std::move(agreement), ov::step_budget().step_count - before}).agreement;
}

ov::ScriptResultOf<RoundedSolution> rounded_exact_solution(const ScriptValue& A, const ScriptValue& b) {
  return rounded_solution(OV_TRY(exact_solution(A, b)));
}

}  // namespace la::systems
