// The iterative methods of the topic Linear systems: the Jacobi and Gauss-Seidel
// iterations and conjugate gradients, all from x = 0 in double precision.
//
// A matrix is admitted only after an exact test, on the decimal values of its entries,
// that the method converges for it; then the iteration runs in doubles, every sum of
// products correctly rounded, on the system scaled so that its numbers lie near 1
// whatever their exponents; where no scaling keeps them all, the method runs again on
// the residual of the given numbers, formed at their own sizes, what the scaling lost
// among it. An answer is accepted only when every equation holds to the size of its own
// terms: a stopping rule that looks at the whole vector at once passes over a row of
// tiny numbers beside rows of huge ones. And it is shown only where
// it lies within 1e-9 of the exact solution of the decimals (solution_agreement.hpp),
// which is shown, rounded once, otherwise: for a nearly singular A, equations that hold
// to the rounding of their terms leave the unknowns far from their values. The work is
// charged to the step budget as the runtime's operations would charge it, so the figure
// sampler can still stop a long iteration.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/systems/solution_agreement.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"

namespace la {

using namespace steps;
using systems::float_items;
using systems::float_rows;
using systems::Rows;
using Vec = std::vector<double>;

namespace {

constexpr int kMaxIterations = 50000;
// A change this small against the size of the iterate is rounding noise: accept.
constexpr double kTightChange = 2.3e-16;
// A change this small that no longer shrinks means the iterates have stopped improving.
constexpr double kStallChange = 1e-13;
// An answer is accepted when every equation holds to this much of the size of its own
// terms; the checks allow 1e-9. Where the iterates of a stationary method stop changing,
// an unknown found as a small difference of large terms carries their rounding, so
// its equation may hold only to 1e-11 or so; conjugate gradients, restarted from the
// true residual, reach the rounding of every equation.
constexpr double kStationaryTolerance = 1e-10;
constexpr double kGradientTolerance = 1e-12;
// Conjugate gradients on the diagonally scaled system: at most this many passes of at
// most 4n steps each.
constexpr int kScaledPasses = 12;
// How far above 1 the largest number of a scaled right side may be placed to keep its
// smallest in the normal range: a stationary step forms only products of it, conjugate
// gradients its squares.
constexpr std::int64_t kStationaryRoom = 960;
constexpr std::int64_t kGradientRoom = 480;
// Runs of a method on the residual left by the last, where a scaling lost numbers.
constexpr int kRefinementRuns = 3;

constexpr std::string_view kStationaryFailed = "the iteration did not converge";
constexpr std::string_view kGradientFailed = "conjugate gradients did not converge";

// A, square, of at most MAX_DIMENSION rows, and b with one entry per row.
ov::ScriptResultOf<std::pair<ScriptValue, ScriptValue>> parse_square_system(const ScriptValue& A, const ScriptValue& b) {
  ScriptValue a = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  ScriptValue v = OV_TRY(parse_vector_input(b, "b", OV_TRY(length(a)), 1, std::nullopt));
  return std::pair{std::move(a), std::move(v)};
}

// The exact rows of a validated matrix.
ov::ScriptResultOf<std::vector<std::vector<ov::Rational>>> exact_rows(const ScriptValue& A) {
  std::vector<std::vector<ov::Rational>> rows;
  for (const ScriptValue& row : *OV_TRY(items(A))) rows.push_back(systems::exact_items(*OV_TRY(items(row))));
  return rows;
}

// The numbers of a validated square system as the bodies take them (wide_of_decimal),
// with unbounded exponents.
struct GivenSystem {
  std::size_t n = 0;
  WideMatrix A;
  std::vector<WideDouble> b;

  static ov::ScriptResultOf<GivenSystem> of(const ScriptValue& A, const ScriptValue& b) {
    GivenSystem g;
    const Rows rows = OV_TRY(float_rows(A));
    g.n = rows.size();
    g.A = WideMatrix(g.n, g.n);
    for (std::size_t i = 0; i < g.n; ++i) {
      if (rows[i].size() != g.n) return ov::ScriptError::index();
      for (std::size_t j = 0; j < g.n; ++j) g.A(i, j) = wide_of_decimal(rows[i][j]);
    }
    for (double v : OV_TRY(float_items(b))) g.b.push_back(wide_of_decimal(v));
    return g;
  }
  const WideDouble& at(std::size_t i, std::size_t j) const { return A(i, j); }

  // row_residual of the x with entries x[j] * unscale[j], charged as the check is.
  ov::ScriptResultOf<double> residual(std::span<const double> x, std::span<const WideDouble> unscale) const {
    std::vector<WideDouble> xs(n);
    for (std::size_t j = 0; j < n; ++j) xs[j] = WideDouble(x[j]) * unscale[j];
    return residual(xs);
  }
  ov::ScriptResultOf<double> residual(std::span<const WideDouble> x) const {
    OV_TRY(charge_steps(2 * n * n + 6 * n + 4));
    std::vector<systems::WideRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
      rows[i] = systems::WideRow{std::span<const WideDouble>(A.entries).subspan(i * n, n), 0};
    }
    return systems::row_residual(rows, x, b);
  }
  // b - A x at the numbers' own sizes, each entry a sum rounded once, charged as the
  // residual of a pass in doubles is.
  ov::ScriptStatus residual_vector(std::span<const WideDouble> x, std::vector<WideDouble>& r) const {
    OV_TRY(charge_steps(2 * n * n + n));
    std::vector<WideDouble> terms(n + 1);
    std::vector<double> scratch;
    r.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) terms[j] = -(A(i, j) * x[j]);
      terms[n] = b[i];
      r[i] = wide_sum(terms, scratch);
    }
    return ov::Ok{};
  }
};

std::int64_t floor_half(std::int64_t e) { return e >= 0 ? e / 2 : -((1 - e) / 2); }

// The given system scaled for an iteration in doubles: A^ = diag(row) A diag(column)
// and b^ = diag(row) b 2^-shift, solved for x^ with x = diag(column) 2^shift x^. Scaling
// by powers of two changes no digit of numbers that stay in the normal range, so with
// such factors a method that commutes with scaling runs exactly as it would on the
// given numbers.
struct ScaledSystem {
  Rows A;
  Vec b;
  std::vector<WideDouble> unscale;  // column[j] 2^shift
  bool lost = false;                // a nonzero number fell below the normal range
  bool overflowed = false;          // a number passed the largest double

  ScaledSystem(const GivenSystem& g, std::span<const WideDouble> row, std::span<const WideDouble> column,
               std::int64_t room)
      : A(g.n, Vec(g.n)), b(g.n), unscale(g.n) {
    auto scaled = [this](WideDouble w) {
      const double v = w.to_double();
      if (!w.is_zero() && below_normal_range(v)) lost = true;
      if (std::isinf(v)) overflowed = true;
      return v;
    };
    for (std::size_t i = 0; i < g.n; ++i) {
      for (std::size_t j = 0; j < g.n; ++j) A[i][j] = scaled(g.at(i, j) * row[i] * column[j]);
    }
    // The largest number of b^ is placed in [1, 2), unless that would take its smallest
    // below the normal range; then as far up as the room allows.
    std::vector<WideDouble> t(g.n);
    std::optional<std::int64_t> top, bottom;
    for (std::size_t i = 0; i < g.n; ++i) {
      t[i] = g.b[i] * row[i];
      if (t[i].is_zero()) continue;
      const std::int64_t e = t[i].exponent();
      top = top ? std::max(*top, e) : e;
      bottom = bottom ? std::min(*bottom, e) : e;
    }
    std::int64_t shift = top.value_or(0);
    if (top && *bottom - shift < ov::kLeastNormalExponent)
      shift = std::max(*bottom - ov::kLeastNormalExponent, *top - room);
    for (std::size_t i = 0; i < g.n; ++i) b[i] = scaled(t[i] * WideDouble(1.0, -shift));
    for (std::size_t j = 0; j < g.n; ++j) unscale[j] = column[j] * WideDouble(1.0, shift);
  }

  ScriptValue solution(const Vec& x) const {
    Vec out(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) out[j] = (WideDouble(x[j]) * unscale[j]).to_double();
    return systems::float_list(out);
  }
  // x^ in A's units, unrounded.
  std::vector<WideDouble> wide_solution(const Vec& x) const {
    std::vector<WideDouble> out(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) out[j] = WideDouble(x[j]) * unscale[j];
    return out;
  }
  // Whether the scaled iteration held numbers only below the normal range: the data,
  // or the last iterate x^.
  bool lost_below_range(const Vec& x) const {
    bool tiny = lost;
    for (double v : x) tiny = tiny || is_subnormal(v);
    return tiny;
  }
};

// The refusal when no iterate was accepted, with its cause: a solution beyond the
// double range (found exactly, on the decimals); numbers below the normal range, where
// the iteration lost some there and the system or its exact solution holds such a
// number (numbers only a scaling took there are no cause to state); or the method.
ScriptResult unreached(const ScriptValue& A, const ScriptValue& b, bool lost_below_range,
                       std::string_view method_failed) {
  const ov::ScriptResultOf<ScaledIntegers> x = solve_exact_system_scaled(OV_TRY(to_exact_matrix(A)), OV_TRY(to_exact_vector(b)));
  if (!x.ok() && x.error().kind() != ov::ErrorKind::Value) return x.error();
  bool tiny = false;
  if (x.ok()) {
    for (const ov::ExactInt& v : x.value().nums) {
      const double d = signed_quotient_to_float(v, x.value().den);
      if (std::isinf(d)) return refuse(kResultTooLarge);
      tiny = tiny || (sgn(v) != 0 && below_normal_range(d));
    }
  }
  if (!lost_below_range) return refuse(method_failed);
  for (const std::vector<double>& row : OV_TRY(float_rows(A))) {
    tiny = tiny || has_subnormal(row);
  }
  const std::vector<double> given_b = OV_TRY(float_items(b));
  tiny = tiny || has_subnormal(given_b);
  return refuse(tiny ? kNumbersTooSmall : method_failed);
}

// Where a scaling lost numbers below the normal range (a right side 1e-305 beside 1e305,
// whose smallest no power of two keeps beside its largest, or beside that one's square for
// conjugate gradients): the method run again on the residual the last run left, formed
// from the given numbers at their own sizes, so that each run takes on the largest part
// of what is left. From x (in A's units); `run` gives a run's last iterate on such a
// system, in A's units. The solution once every equation holds to `tolerance` of its
// terms; nothing where the runs leave some equation short of it.
template <class Run>
ov::ScriptResultOf<std::optional<ScriptValue>> refined_on_given_residual(const GivenSystem& given,
                                                                         std::vector<WideDouble> x, double tolerance,
                                                                         Run run) {
  GivenSystem left = given;
  for (int k = 0; k < kRefinementRuns; ++k) {
    OV_TRY(given.residual_vector(x, left.b));
    const std::vector<WideDouble> correction = OV_TRY(run(left));
    for (std::size_t j = 0; j < x.size(); ++j) {
      if (!std::isfinite(correction[j].to_double())) return std::nullopt;
      x[j] = x[j] + correction[j];
    }
    if (OV_TRY(given.residual(x)) <= tolerance) {
      Vec solution(x.size());
      for (std::size_t j = 0; j < x.size(); ++j) solution[j] = x[j].to_double();
      return std::optional<ScriptValue>(systems::float_list(solution));
    }
  }
  return std::nullopt;
}

// Whether x solves A x = b exactly, told in doubles where that is cheap: every number of
// A and b its own decimal (typed_as_double) and every nonzero number of A, b and x within
// 2^+-400 of 1, so that each product a_ij x_j splits exactly into two doubles
// (two_product) and each row's terms sum, correctly rounded, to 0 exactly where their
// sum is 0. False where it cannot tell.
ov::ScriptResultOf<bool> solves_exactly(const Rows& rows, const Vec& rhs, std::span<const double> x) {
  auto fits = [](double v) { return v == 0.0 || (std::fabs(v) >= 0x1p-400 && std::fabs(v) <= 0x1p400); };
  if (!std::all_of(x.begin(), x.end(), fits)) return false;
  const std::size_t n = x.size();
  OV_TRY(charge_steps(4 * n * n + 2 * n));
  Vec terms(2 * n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (!typed_as_double(rhs[i]) || !fits(rhs[i])) return false;
    for (std::size_t j = 0; j < n; ++j) {
      if (!typed_as_double(rows[i][j]) || !fits(rows[i][j])) return false;
      two_product(rows[i][j], x[j], terms[2 * j], terms[2 * j + 1]);
    }
    terms[2 * n] = -rhs[i];
    if (ov::fsum_doubles(terms) != 0.0) return false;
  }
  return true;
}

// The unknowns that A and b alone make exact zeros of the solution of A x* = b, A
// nonsingular: a set S of unknowns whose equations have a 0 on the right and use no
// unknown outside S makes A block triangular, its block on S nonsingular with A, so that
// x*_S = 0. The largest such S is found by dropping, from the equations with a 0 on the
// right, each one that uses an unknown already dropped.
ov::ScriptResultOf<std::vector<bool>> zeros_of_structure(const Rows& rows, const Vec& rhs) {
  const std::size_t n = rhs.size();
  std::vector<bool> zero(n);
  for (std::size_t i = 0; i < n; ++i) zero[i] = rhs[i] == 0.0;
  for (bool dropped = true; dropped;) {
    OV_TRY(charge_steps(n * n));
    dropped = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!zero[i]) continue;
      for (std::size_t j = 0; j < n; ++j) {
        if (rows[i][j] != 0.0 && !zero[j]) {
          zero[i] = false;
          dropped = true;
          break;
        }
      }
    }
  }
  return zero;
}

// The exact solution of A x* = b, each entry rounded once, found on the unknowns outside
// `zero` alone: with x*_zero = 0 their equations are A's block on them, with the same
// right side, and a system of fewer unknowns is solved for less. Where that block is
// diagonal, each unknown is the quotient of two decimals; where it has at most three
// unknowns, a quotient of two determinants of their digits; only a larger one is
// eliminated.
ov::ScriptResultOf<systems::RoundedSolution> exact_solution_beside_zeros(const ScriptValue& A, const ScriptValue& b,
                                                                          const Rows& given, const Vec& rhs,
                                                                          const std::vector<bool>& zero) {
  const std::size_t n = rhs.size();
  systems::RoundedSolution out;
  out.x.assign(n, 0.0);
  bool diagonal = true;
  for (std::size_t i = 0; i < n && diagonal; ++i) {
    for (std::size_t j = 0; j < n && diagonal; ++j) {
      diagonal = zero[i] || zero[j] || (i == j ? given[i][j] != 0.0 : given[i][j] == 0.0);
    }
  }
  if (diagonal) {
    OV_TRY(charge_steps(n));
    for (std::size_t j = 0; j < n; ++j) {
      if (!zero[j]) out.x[j] = nearest_decimal_quotient(rhs[j], given[j][j], &out.rounded_to_zero);
    }
    return out;
  }
  std::vector<std::size_t> kept;
  for (std::size_t j = 0; j < n; ++j) {
    if (!zero[j]) kept.push_back(j);
  }
  if (kept.size() <= 3) {
    OV_TRY(charge_steps(kept.size() * kept.size() * kept.size() + 1));
    Vec block, side;
    for (const std::size_t i : kept) {
      for (const std::size_t j : kept) block.push_back(given[i][j]);
      side.push_back(rhs[i]);
    }
    if (const std::optional<Vec> part = nearest_small_decimal_solution(block, side, &out.rounded_to_zero)) {
      for (std::size_t k = 0; k < kept.size(); ++k) out.x[kept[k]] = (*part)[k];
      return out;
    }
  }
  const ValueVec& rows = *OV_TRY(items(A));
  const ValueVec& values = *OV_TRY(items(b));
  ValueVec kept_rows, kept_rhs;
  for (std::size_t i = 0; i < n; ++i) {
    if (zero[i]) continue;
    const ValueVec& row = *OV_TRY(items(rows[i]));
    ValueVec kept;
    for (std::size_t j = 0; j < n; ++j) {
      if (!zero[j]) kept.push_back(row[j]);
    }
    kept_rows.push_back(ov::value_new_list(std::move(kept)));
    kept_rhs.push_back(values[i]);
  }
  const systems::RoundedSolution part = OV_TRY(systems::rounded_exact_solution(ov::value_new_list(std::move(kept_rows)),
                                                                              ov::value_new_list(std::move(kept_rhs))));
  out.rounded_to_zero = part.rounded_to_zero;
  for (std::size_t j = 0, k = 0; j < n; ++j) {
    if (!zero[j]) out.x[j] = part.x[k++];
  }
  return out;
}

// The iteration's answer where it stands for the exact solution of the decimals typed;
// otherwise that solution, each entry rounded once: the limit the iterates approach in
// exact arithmetic, which rounding kept them from. A nearly singular A lets a vector far
// from its solution satisfy every equation to the rounding of its terms, so the test that
// stopped the iteration cannot tell the two apart. The exact solution is shown too where
// the iterate shows a number below the normal range or a 0: the iterate holds each entry
// only to the tolerance of its largest, so that such an entry may lie anywhere near its
// value, and a 0 may stand for a nonzero one. An iterate past the double range is left as
// it is, for the result builder to refuse.
ScriptResult standing_solution(const ScriptValue& A, const ScriptValue& b, const ScriptValue& x) {
  const std::vector<double> values = OV_TRY(float_items(x));
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
    return result_dict({{"solution", x}});
  }
  const systems::SolutionAgreement agreement = OV_TRY(systems::solution_agreement(A, b, values));
  if (agreement.agrees &&
      std::none_of(values.begin(), values.end(), [](double v) { return v == 0.0 || is_subnormal(v); })) {
    return result_dict({{"solution", x}});
  }
  systems::RoundedSolution exact = agreement.exact;
  if (exact.x.empty()) {
    // A 0 the iterate shows is an exact one where the iterate is the exact solution itself,
    // as it often is for small whole systems: no elimination is needed to tell it. Where
    // the zeros of A and b make some unknowns exact zeros, only the others are eliminated.
    const Rows rows = OV_TRY(float_rows(A));
    const Vec rhs = OV_TRY(float_items(b));
    if (agreement.agrees && OV_TRY(solves_exactly(rows, rhs, values))) {
      for (const double v : values) exact.x.push_back(v + 0.0);
    } else {
      exact = OV_TRY(exact_solution_beside_zeros(A, b, rows, rhs, OV_TRY(zeros_of_structure(rows, rhs))));
    }
  }
  for (const double v : exact.x) {
    if (std::isinf(v)) return refuse(kResultTooLarge);
  }
  return result_with_lines({{"solution", systems::float_list(exact.x)}},
                           {below_range_line({{"entries of the solution", exact.x, exact.rounded_to_zero}})});
}

// One step of a stationary method: the next iterate y from x.
struct StationaryMethod {
  const Rows& A;
  const Vec& b;
  bool in_place;  // Gauss-Seidel uses each new entry as soon as it is known
  Vec terms;

  ov::ScriptStatus step(const Vec& x, Vec& y) {
    const std::size_t n = b.size();
    OV_TRY(charge_steps(n * (n + 1)));
    if (in_place) y = x;
    const Vec& source = in_place ? y : x;
    for (std::size_t i = 0; i < n; ++i) {
      terms.clear();
      for (std::size_t j = 0; j < n; ++j) {
        if (j != i) terms.push_back(A[i][j] * source[j]);
      }
      y[i] = (b[i] - ov::fsum_doubles(terms)) / A[i][i];
    }
    return ov::Ok{};
  }
};

// Repeats the step until the iterates stop changing and every equation holds, and
// tells whether they did; x ends as the last iterate. The changes are measured in the
// units of x, whatever the scaling of its entries.
ov::ScriptResultOf<bool> iterate_until_stationary(StationaryMethod& method, const ScaledSystem& system,
                                                  const GivenSystem& given, Vec& x) {
  const std::size_t n = x.size();
  std::vector<int> units(n, 0);
  const std::int64_t widest = std::max_element(system.unscale.begin(), system.unscale.end(),
                                               [](const WideDouble& a, const WideDouble& b) {
                                                 return a.exponent() < b.exponent();
                                               })->exponent();
  bool uniform = true;
  for (std::size_t j = 0; j < n; ++j) {
    units[j] = static_cast<int>(std::max<std::int64_t>(system.unscale[j].exponent() - widest, -4000));
    uniform = uniform && units[j] == 0;
  }
  auto in_units = [&](std::size_t j, double v) { return uniform ? v : std::ldexp(v, units[j]); };
  std::optional<double> best;
  int next_test = 0, gap = 1;
  Vec next(n);
  for (int count = 1;; ++count) {
    OV_TRY(method.step(x, next));
    // max() keeps its running value unless a later one is strictly greater.
    double change = in_units(0, std::fabs(x[0] - next[0]));
    for (std::size_t i = 1; i < n; ++i) {
      const double d = in_units(i, std::fabs(x[i] - next[i]));
      if (change < d) change = d;
    }
    x.swap(next);
    double largest = in_units(0, std::fabs(x[0]));
    for (std::size_t i = 1; i < n; ++i) {
      if (largest < in_units(i, std::fabs(x[i]))) largest = in_units(i, std::fabs(x[i]));
    }
    // Relative to the iterate itself, with no floor of 1: a solution of size 1e-170
    // is iterated as far as one of size 1.
    const bool stationary =
        change <= kTightChange * largest || (best && *best <= change && change <= kStallChange * largest);
    // A small entry beside large ones may still be far from its value: every equation
    // is tested, at iterates ever further apart while it fails (a test costs a step),
    // and at once when the iterates no longer change at all.
    if (stationary && (count >= next_test || change == 0.0)) {
      if (OV_TRY(given.residual(x, system.unscale)) <= kStationaryTolerance) return true;
      if (change == 0.0) return false;
      next_test = count + gap;
      gap *= 2;
    }
    if (!best || change < *best) best = change;
    if (count == kMaxIterations) return false;
  }
}

ScriptResult stationary_body(const ScriptValue& A_in, const ScriptValue& b_in, bool gauss_seidel) {
  auto [A, b] = OV_TRY(parse_square_system(A_in, b_in));
  const bool dominant = OV_TRY(is_strictly_diagonally_dominant(A));
  if (!gauss_seidel && !dominant) {
    return refuse("A must be strictly diagonally dominant by rows (then the Jacobi iteration converges)");
  }
  if (!dominant && !OV_TRY(is_symmetric_positive_definite_exact(A))) {
    return refuse("A must be strictly diagonally dominant or symmetric positive definite (then Gauss-Seidel converges)");
  }
  // Both methods commute with scaling rows and columns. A dominant row is divided by the
  // power of two of its diagonal entry, its largest; a positive definite matrix is
  // scaled on both sides by powers of two near 1 / sqrt(a_ii), which bounds every entry.
  // When the first scaling loses an entry below the normal range (a tiny entry of a
  // huge row, beside an unknown far larger than the others), the other may keep it.
  const GivenSystem given = OV_TRY(GivenSystem::of(A, b));
  const std::size_t n = given.n;
  auto scaled = [&](const GivenSystem& g, bool on_both_sides) {
    std::vector<WideDouble> row(n), column(n, WideDouble(1.0));
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t e = g.at(i, i).exponent();
      row[i] = WideDouble(1.0, on_both_sides ? -floor_half(e) : -e);
      if (on_both_sides) column[i] = row[i];
    }
    return ScaledSystem(g, row, column, kStationaryRoom);
  };
  auto scaled_for = [&](const GivenSystem& g) {
    ScaledSystem system = scaled(g, !dominant);
    if (system.lost) {
      ScaledSystem other = scaled(g, dominant);
      if (!other.lost && !other.overflowed) system = std::move(other);
    }
    return system;
  };
  // The iteration from 0 on g, scaled for it: whether it met its tests, and its last iterate.
  auto iterate_on = [&](const GivenSystem& g, Vec& x) -> ov::ScriptResultOf<std::pair<bool, ScaledSystem>> {
    ScaledSystem system = scaled_for(g);
    StationaryMethod method{system.A, system.b, gauss_seidel, {}};
    method.terms.reserve(n);
    x.assign(n, 0.0);
    const bool met = OV_TRY(iterate_until_stationary(method, system, g, x));
    return std::pair{met, std::move(system)};
  };
  Vec x;
  const auto [met, system] = OV_TRY(iterate_on(given, x));
  if (met) return standing_solution(A, b, system.solution(x));
  if (system.lost_below_range(x)) {
    auto run = [&](const GivenSystem& left) -> ov::ScriptResultOf<std::vector<WideDouble>> {
      Vec y;
      const auto ran = OV_TRY(iterate_on(left, y));
      return ran.second.wide_solution(y);
    };
    const std::optional<ScriptValue> refined =
        OV_TRY(refined_on_given_residual(given, system.wide_solution(x), kStationaryTolerance, run));
    if (refined) return standing_solution(A, b, *refined);
  }
  return unreached(A, b, system.lost_below_range(x), kStationaryFailed);
}

// How a run of conjugate-gradient passes ended.
enum class PassesEnd {
  kDone,       // `done` was satisfied after a pass
  kExhausted,  // every pass was taken, or one took no step (as would every pass after it)
  kBrokeDown,  // a direction with p.q = 0, possible only when numbers underflow
};

// Conjugate gradients on a scaled system from x, in passes of at most 4n steps, each
// started afresh from the true residual of the current x, until `done` says so after a
// pass. A pass ends once the residual's length is 1e-17 of b's or, with
// `each_pass_anew`, of the residual the pass started from, which it then solves for at
// unit size: every pass makes progress on what is left, however small beside b.
template <class Done>
ov::ScriptResultOf<PassesEnd> gradient_passes(const ScaledSystem& system, Vec& x, int passes, bool each_pass_anew,
                                              Done done) {
  const Rows& Af = system.A;
  const Vec& bf = system.b;
  const std::size_t n = bf.size();
  Vec r(n), p(n), q(n), correction(n), terms;
  terms.reserve(n * n);
  const double bnorm = euclidean_length(bf, terms);
  for (int pass = 0; pass < passes; ++pass) {
    // r = b - A x, the true residual of the current x.
    OV_TRY(charge_steps(2 * n * n + n));
    for (std::size_t i = 0; i < n; ++i) r[i] = bf[i] - rounded_dot(Af[i], x, terms);
    // Anew: the correction A c = r solved for r scaled by 2^-k, then x + c 2^k.
    const int k = each_pass_anew ? scale_to_unit_size(r) : 0;
    Vec& y = each_pass_anew ? correction : x;
    if (each_pass_anew) correction.assign(n, 0.0);
    p = r;
    double rr = rounded_dot(r, r, terms);
    const double size = each_pass_anew ? std::sqrt(rr) : bnorm;
    std::size_t step = 0;
    for (; step < 4 * n; ++step) {
      if (std::sqrt(rr) <= 1e-17 * size) break;
      OV_TRY(charge_steps(2 * n * n + 10 * n));
      for (std::size_t i = 0; i < n; ++i) q[i] = rounded_dot(Af[i], p, terms);
      const double pq = rounded_dot(p, q, terms);
      if (pq == 0) return PassesEnd::kBrokeDown;
      const double alpha = rr / pq;
      for (std::size_t i = 0; i < n; ++i) y[i] = y[i] + alpha * p[i];
      for (std::size_t i = 0; i < n; ++i) r[i] = r[i] - alpha * q[i];
      const double rr_new = rounded_dot(r, r, terms);
      const double beta = rr_new / rr;
      for (std::size_t i = 0; i < n; ++i) p[i] = r[i] + beta * p[i];
      rr = rr_new;
    }
    if (each_pass_anew) {
      for (std::size_t i = 0; i < n; ++i) x[i] = x[i] + std::ldexp(correction[i], k);
    }
    if (OV_TRY(done(x))) return PassesEnd::kDone;
    if (step == 0) break;
  }
  return PassesEnd::kExhausted;
}

}  // namespace

ov::ScriptResultOf<bool> is_strictly_diagonally_dominant(const ScriptValue& A) {
  const auto M = OV_TRY(exact_rows(A));
  bool dominant = true;
  for (std::size_t i = 0; i < M.size(); ++i) {
    if (i >= M[i].size()) return ov::ScriptError::index();
    OV_TRY(charge_steps(2 * M[i].size()));
    ov::Rational others(0);
    for (std::size_t j = 0; j < M[i].size(); ++j) {
      if (j != i) others += abs(M[i][j]);
    }
    if (!(others < abs(M[i][i]))) dominant = false;
  }
  return dominant;
}

ov::ScriptResultOf<bool> is_symmetric_positive_definite_exact(const ScriptValue& A) {
  const ScriptValue exact = OV_TRY(to_exact_matrix(A));
  const ValueVec& rows = *OV_TRY(items(exact));
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ValueVec& row = *OV_TRY(items(rows[i]));
    for (std::size_t j = 0; j < i; ++j) {
      const ValueVec& mirror = *OV_TRY(items(rows[j]));
      if (j >= row.size() || i >= mirror.size()) return ov::ScriptError::index();
      if (ov::fraction_of(row[j]) != ov::fraction_of(mirror[i])) return false;
    }
  }
  // Sylvester's criterion: every leading principal minor is positive.
  bool positive = true;
  for (std::size_t k = 1; k <= n; ++k) {
    ValueVec block;
    block.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
      const ValueVec& row = *OV_TRY(items(rows[i]));
      block.push_back(ov::value_new_list(ValueVec(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k))));
    }
    const ScriptValue minor = OV_TRY(compute_exact_determinant(ov::value_new_list(std::move(block))));
    if (!(ov::fraction_of(minor) > 0)) positive = false;
  }
  return positive;
}

ScriptResult jacobi_iteration_body(ScriptValue A, ScriptValue b) { return stationary_body(A, b, false); }

ScriptResult gauss_seidel_body(ScriptValue A, ScriptValue b) { return stationary_body(A, b, true); }

ScriptResult conjugate_gradient_body(ScriptValue A_in, ScriptValue b_in) {
  auto [A, b] = OV_TRY(parse_square_system(A_in, b_in));
  if (!OV_TRY(is_symmetric_positive_definite_exact(A))) return refuse("A must be symmetric positive definite");
  const GivenSystem given = OV_TRY(GivenSystem::of(A, b));
  const std::size_t n = given.n;
  // First the system scaled as a whole, A and b each by the power of two of its largest
  // number, and three passes: the answer for a matrix of ordinary spread.
  std::int64_t largest = given.at(0, 0).exponent();
  for (const WideDouble& a : given.A.entries) {
    if (!a.is_zero()) largest = std::max(largest, a.exponent());
  }
  const std::vector<WideDouble> uniform(n, WideDouble(1.0, -largest)), ones(n, WideDouble(1.0));
  const ScaledSystem whole(given, uniform, ones, kGradientRoom);
  Vec x(n, 0.0), terms;
  if (euclidean_length(whole.b, terms) == 0) return result_dict({{"solution", whole.solution(x)}});
  auto no_test = [](const Vec&) -> ov::ScriptResultOf<bool> { return false; };
  if (OV_TRY(gradient_passes(whole, x, 3, false, no_test)) == PassesEnd::kExhausted &&
      OV_TRY(given.residual(x, whole.unscale)) <= kGradientTolerance) {
    return standing_solution(A, b, whole.solution(x));
  }
  // Rows far smaller than others: the system scaled on both sides by 1 / sqrt(a_ii),
  // whose diagonal is 1 to rounding and whose other entries are below 1, which is what
  // conjugate gradients converge on fastest; passes go on until every equation holds.
  std::vector<WideDouble> diagonal(n);
  for (std::size_t i = 0; i < n; ++i) diagonal[i] = WideDouble(1.0) / sqrt(given.at(i, i));
  const ScaledSystem balanced(given, diagonal, diagonal, kGradientRoom);
  x.assign(n, 0.0);
  auto every_row_holds = [&](const Vec& y) -> ov::ScriptResultOf<bool> {
    return OV_TRY(given.residual(y, balanced.unscale)) <= kGradientTolerance;
  };
  if (OV_TRY(gradient_passes(balanced, x, kScaledPasses, true, every_row_holds)) == PassesEnd::kDone) {
    return standing_solution(A, b, balanced.solution(x));
  }
  if (balanced.lost_below_range(x)) {
    auto run = [&](const GivenSystem& left) -> ov::ScriptResultOf<std::vector<WideDouble>> {
      const ScaledSystem scaled(left, diagonal, diagonal, kGradientRoom);
      auto holds = [&](const Vec& y) -> ov::ScriptResultOf<bool> {
        return OV_TRY(left.residual(y, scaled.unscale)) <= kGradientTolerance;
      };
      Vec y(n, 0.0);
      OV_TRY(gradient_passes(scaled, y, kScaledPasses, true, holds));
      return scaled.wide_solution(y);
    };
    const std::optional<ScriptValue> refined =
        OV_TRY(refined_on_given_residual(given, balanced.wide_solution(x), kGradientTolerance, run));
    if (refined) return standing_solution(A, b, *refined);
  }
  return unreached(A, b, balanced.lost_below_range(x), kGradientFailed);
}

// The residual of every equation, and the solution shown against the exact one of the
// decimals typed (solution_agreement), which the residual alone cannot tell from a vector
// far from it where A is nearly singular.
ScriptResult check_iterative_solution(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue equations = OV_TRY(check_linear_solution(inputs, outputs, "solution"));
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const std::vector<double> x = OV_TRY(float_items(OV_TRY(dict_get(outputs, "solution"))));
  if (x.size() != OV_TRY(items(A))->size()) return equations;  // already a failure
  const systems::SolutionAgreement agreement =
      OV_TRY(systems::solution_agreement(A, OV_TRY(dict_get(inputs, "b")), x));
  const double error = agreement.agrees || std::isnan(agreement.error)
                           ? agreement.error
                           : std::fmax(agreement.error, std::nextafter(systems::kSolutionTolerance, 1.0));
  return max_of({equations, flt(error)});
}

ov::NativeOutcome build_iterative_solution_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_iterative_solution);
}

}  // namespace la
