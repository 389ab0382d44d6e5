// LU decomposition with partial pivoting and the Cholesky decomposition.
//
// LU is Gaussian elimination in double precision after an exact test that the input is
// nonsingular. Data of ordinary size, or all tiny or all huge alike, is factored scaled
// to unit size; other data with an unbounded exponent (decomposition_steps.hpp). The
// exact test passing does not make the double-precision elimination safe: rounding can
// break a tie between candidate pivots the other way, for an input within rounding of
// singular a pivot can round to zero or to the wrong sign, and a pivot formed by
// cancellation keeps only the digits it left. Such factors are not shown: where the P
// they choose is not that of the exact elimination the determinant comes from, a pivot
// they give disagrees with its exact pivot, or one was formed by a cancellation that may
// have cost it digits, the elimination is done again on the exact decimals and each
// factor rounded once.
//
// The Cholesky factor is found exactly from the decimals of A, which decides positive
// definiteness on the way, and each entry is rounded once to its nearest double.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "la/cholesky.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/kept_on_thread.hpp"
#include "la/own_scale.hpp"
#include "la/partial_pivoting.hpp"
#include "la/result_comparison.hpp"
#include "la/result_builder.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/builtins.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/decompositions/decomposition_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"

namespace la {

using namespace decomp;

// ---- LU decomposition with partial pivoting --------------------------------------------

namespace {

// P, L and U as shown, each rounded to doubles, with the row order that P holds, and
// whether some entry of L or of U is a nonzero number rounded to 0.
struct LuFactors {
  DoubleMatrix P, L, U;
  std::vector<std::size_t> order;
  bool L_rounded_to_zero = false, U_rounded_to_zero = false;
  // Whether the elimination with an unbounded exponent formed some entry by a
  // cancellation that may have cost it digits.
  bool entries_lose_digits = false;
};

// x rounded to its double, noting in `rounded_to_zero` where a nonzero x rounds to 0.
template <class T>
double noted_rounding(const T& x, bool& rounded_to_zero) {
  double d = 0.0;
  if constexpr (std::is_same_v<T, WideDouble>) {
    d = x.to_double();
    rounded_to_zero = rounded_to_zero || (d == 0.0 && !x.is_zero());
  } else {
    d = ov::rational_to_float(x);
    rounded_to_zero = rounded_to_zero || (d == 0.0 && sgn(x) != 0);
  }
  return d;
}

void complete(LuFactors& f) {
  const std::size_t n = f.U.rows;
  for (std::size_t i = 0; i < n; ++i) f.L(i, i) = 1.0;
  f.P = DoubleMatrix(n, n);
  for (std::size_t i = 0; i < n; ++i) f.P(f.order[i], i) = 1.0;
}

// Whether an entry of L or U of the elimination with an unbounded exponent may have lost
// digits to cancellation: the entry of A less sum_t L_it U_tj (with L_ij U_jj for a
// multiplier) far smaller than those terms. Multipliers and entries of U far below their
// rows' sizes arise in data scaled far apart, and there a 0 formed from nonzero terms may
// stand for an exact entry of any size; a 0 where every term is 0 is exact.
bool eliminated_entries_lose_digits(const WideMatrix& L, const WideMatrix& U) {
  const std::size_t n = U.rows;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      WideDouble terms(0.0);
      for (std::size_t t = 0; t < std::min(i, j); ++t) terms = terms + (L(i, t) * U(t, j)).abs();
      if (terms.is_zero()) continue;
      const WideDouble own = i <= j ? U(i, j).abs() : (L(i, j) * U(j, j)).abs();
      if (own.is_zero() || cancellation_loses_digits(((terms + own) / own).to_double(), n)) return true;
    }
  }
  return false;
}

// Whether a product L_it U_tj that the elimination at unit size formed left the normal
// range, where it kept fewer digits than a double: data within the scaling's range can
// still form products of several small ratios (multipliers of 1e-110 against entries of
// 1e-220), whose rounding there, or to 0, loses what the exact factors hold.
bool products_leave_normal_range(const DoubleMatrix& L, const DoubleMatrix& U) {
  const std::size_t n = U.rows;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t t = 0; t < i; ++t) {
      if (L(i, t) == 0.0) continue;
      for (std::size_t j = t + 1; j < n; ++j) {
        if (U(t, j) != 0.0 && below_normal_range(L(i, t) * U(t, j))) return true;
      }
    }
  }
  return false;
}

// The elimination runs on A scaled to unit size (U scaled back at the end), which keeps
// the digits of data of ordinary size: the pivots and multipliers do not depend on the
// scale. Data that no one power of two brings into range (subnormal entries, or rows or
// columns of 1e200 beside others of 1e-200) is eliminated with an unbounded exponent
// from its decimals, so that a multiplier far below 1e-308 still subtracts what it must
// from its row; each factor is rounded once at the end. So is data whose elimination at
// unit size formed a product below the normal range.
ov::ScriptResultOf<LuFactors> floating_point_lu(const ScriptValue& A) {
  LuFactors f;
  const DoubleMatrix doubles = OV_TRY(input_doubles(A));
  const std::size_t n = doubles.rows;
  f.order.resize(n);
  if (within_unit_scaling_range(doubles.entries)) {
    f.U = doubles;
    f.L = DoubleMatrix(n, n);
    std::iota(f.order.begin(), f.order.end(), std::size_t{0});
    const int exponent = scale_to_unit_size(f.U.entries);
    OV_TRY(eliminate_with_partial_pivoting<double>(f.U.entries, f.L.entries, n, f.order));
    if (!products_leave_normal_range(f.L, f.U)) {
      for (double& x : f.U.entries) {
        const double scaled = std::ldexp(x, exponent);
        f.U_rounded_to_zero = f.U_rounded_to_zero || (scaled == 0.0 && x != 0.0);
        x = scaled;
      }
      complete(f);
      return f;
    }
  }
  std::iota(f.order.begin(), f.order.end(), std::size_t{0});
  WideMatrix wide_U = OV_TRY(exact_wide_matrix(A));
  WideMatrix wide_L(n, n);
  OV_TRY(eliminate_with_partial_pivoting<WideDouble>(wide_U.entries, wide_L.entries, n, f.order));
  f.entries_lose_digits = eliminated_entries_lose_digits(wide_L, wide_U);
  f.U = DoubleMatrix(n, n);
  f.L = DoubleMatrix(n, n);
  for (std::size_t k = 0; k < n * n; ++k) {
    f.U.entries[k] = noted_rounding(wide_U.entries[k], f.U_rounded_to_zero);
    f.L.entries[k] = noted_rounding(wide_L.entries[k], f.L_rounded_to_zero);
  }
  complete(f);
  return f;
}

// The factors of A's decimals for the row order `order`, each entry rounded once:
// eliminating A's integers N (A = N / den) with the rows in that order gives A's L, and
// U times den.
ov::ScriptResultOf<LuFactors> exact_lu(const ScriptValue& A, const std::vector<std::size_t>& order) {
  const std::size_t n = shape_of(A).first;
  const ScaledMatrix N = OV_TRY(scale_decimal_rows(A, n));
  std::vector<ov::Rational> U(n * n), L(n * n);
  LuFactors f;
  f.order = order;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) U[i * n + j] = ov::Rational(N.nums[order[i] * n + j]);
  }
  OV_TRY(eliminate_in_row_order(U, L, n));
  f.U = DoubleMatrix(n, n);
  f.L = DoubleMatrix(n, n);
  const ov::Rational den(N.den);
  for (std::size_t k = 0; k < n * n; ++k) {
    f.U.entries[k] = noted_rounding(U[k] / den, f.U_rounded_to_zero);
    f.L.entries[k] = noted_rounding(L[k], f.L_rounded_to_zero);
  }
  complete(f);
  return f;
}

// Whether the factors show a number below the double range, or one past its end. Those of
// the elimination in doubles are not each the double nearest an exact value, as the line
// on such numbers says they are, and can pass the largest double where the exact ones do
// not (a sum of entries near it rounded up).
bool shows_range_end(const LuFactors& f) {
  if (f.L_rounded_to_zero || f.U_rounded_to_zero) return true;
  for (const DoubleMatrix* M : {&f.L, &f.U}) {
    for (const double x : M->entries) {
      if (is_subnormal(x) || !std::isfinite(x)) return true;
    }
  }
  // A pivot of 0 is a nonzero exact pivot rounded: A is nonsingular.
  for (std::size_t k = 0; k < f.U.rows; ++k) {
    if (f.U(k, k) == 0.0) return true;
  }
  return false;
}

// Whether every pivot on U's diagonal agrees with the exact pivot.
bool pivots_agree(const DoubleMatrix& U, const std::vector<WideDouble>& pivots) {
  if (pivots.size() != U.rows) return false;
  for (std::size_t k = 0; k < U.rows; ++k) {
    if (!agrees_with_exact(U(k, k), pivots[k])) return false;
  }
  return true;
}

// Whether a pivot of the elimination in doubles may have lost digits to cancellation:
// U_kk = A_kk - sum_t L_kt U_tk is far smaller than the terms it was formed from, whose
// sizes add up to (|L| |U|)_kk, each taken against U_kk so that no sum overflows.
bool pivots_lose_digits(const LuFactors& f) {
  const std::size_t n = f.U.rows;
  for (std::size_t k = 0; k < n; ++k) {
    const double pivot = std::fabs(f.U(k, k));
    double ratio = 1.0;
    for (std::size_t t = 0; t < k; ++t) ratio += std::fabs(f.L(k, t)) * (std::fabs(f.U(t, k)) / pivot);
    if (cancellation_loses_digits(ratio, n)) return true;
  }
  return false;
}

}  // namespace

// The factors in floating point stand while their P is the one partial pivoting chooses
// on the exact entries and each pivot agrees with the exact pivot (pivots_agree) and was
// formed with little cancellation. Rounding can break an exact tie or a near tie the
// other way (scaled by 1e-150, a tie of whole numbers is no longer one in doubles), and
// where A lies within rounding of singular the pivots need not agree, though the factors
// reproduce A to rounding (a pivot of 0.0, of the wrong sign, orders of magnitude off or
// keeping only a few digits): the factors of A's exact decimals are shown instead, each
// the double nearest its exact value, for the P of the exact entries. So are they where
// the factors in doubles show a number below the double range or past its end
// (shows_range_end); numbers below the range are then shown as their nearest doubles, 0
// where they round to zero, and the answer says so; and where data scaled far apart left
// an entry of L or U formed by cancellation.
ScriptResult lu_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/true));
  const ExactPivoting exact = OV_TRY(exact_pivoting(A));
  if (sgn(exact.determinant) == 0) return refuse("A is singular: this capability factors nonsingular matrices");
  LuFactors f = OV_TRY(floating_point_lu(A));
  if (f.order != exact.order || !pivots_agree(f.U, exact.pivots) || pivots_lose_digits(f) || f.entries_lose_digits ||
      shows_range_end(f) || std::any_of(exact.pivots.begin(), exact.pivots.end(), near_or_below_normal_range)) {
    f = OV_TRY(exact_lu(A, exact.order));
  }
  // Exact elimination bounds the multipliers, not U: its entries can grow past the range.
  for (const double x : f.U.entries) {
    if (std::isinf(x)) return refuse(kResultTooLarge);
  }
  return result_with_lines({{"P", double_matrix_value(f.P)}, {"L", double_matrix_value(f.L)}, {"U", double_matrix_value(f.U)}},
                           {below_range_line({{"entries of L", f.L.entries, f.L_rounded_to_zero},
                                              {"entries of U", f.U.entries, f.U_rounded_to_zero}})});
}

namespace {

// Rows of exactly one 1 and otherwise 0, no two rows alike: a permutation matrix.
bool is_permutation(const DoubleMatrix& P) {
  std::vector<bool> taken(P.cols, false);
  for (std::size_t i = 0; i < P.rows; ++i) {
    std::size_t ones = 0, at = 0;
    for (std::size_t j = 0; j < P.cols; ++j) {
      if (P(i, j) == 1.0) {
        ++ones;
        at = j;
      } else if (P(i, j) != 0.0) {
        return false;
      }
    }
    if (ones != 1 || taken[at]) return false;
    taken[at] = true;
  }
  return true;
}

bool below_diagonal_is_zero(const DoubleMatrix& M) {
  for (std::size_t i = 0; i < M.rows; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (M(i, j) != 0.0) return false;
    }
  }
  return true;
}

bool above_diagonal_is_zero(const DoubleMatrix& M) { return below_diagonal_is_zero(transpose(M)); }

}  // namespace

// Form first (a permutation P, a unit lower triangular L with multipliers of at most 1,
// an upper triangular U, with no tolerance), then the reconstruction error of P L U,
// column by column against each column of A at its own size: with multipliers bounded
// by 1, every column of L U stays within rounding of its column of A, however far the
// columns' sizes lie apart.
ScriptResult check_lu_decomposition(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A_value = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue P_value = OV_TRY(dict_get(outputs, "P"));
  const ScriptValue L_value = OV_TRY(dict_get(outputs, "L"));
  const ScriptValue U_value = OV_TRY(dict_get(outputs, "U"));
  const std::size_t n = shape_of(A_value).first;
  const DoubleMatrix P = OV_TRY(read_double_matrix(P_value));
  const DoubleMatrix L = OV_TRY(read_double_matrix(L_value));
  const DoubleMatrix U = OV_TRY(read_double_matrix(U_value));
  if (!has_shape(P, n, n) || !has_shape(L, n, n) || !has_shape(U, n, n)) return read_failure_residual();
  if (!is_permutation(P)) return read_failure_residual();
  for (std::size_t i = 0; i < n; ++i) {
    if (L(i, i) != 1.0) return read_failure_residual();
  }
  if (!above_diagonal_is_zero(L)) return read_failure_residual();
  // Partial pivoting bounds every multiplier by 1; the slack is for a result that
  // was rounded on its way back in.
  const double bound = 1.0 + 1e-12;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(std::fabs(L(i, j)) <= bound)) return read_failure_residual();
    }
  }
  if (!below_diagonal_is_zero(U)) return read_failure_residual();
  const DoubleMatrix A = OV_TRY(read_double_matrix(A_value));
  if (!has_shape(A, n, n)) return ScriptError::type("A must be a matrix");
  // P L is L with its rows permuted: exact.
  const DoubleMatrix PL = OV_TRY(multiply(P, L));
  const double error = OV_TRY(columnwise_product_error(PL, U, A));
  // A reconstruction within rounding does not make the factors those of A where A is
  // within rounding of singular, nor P the one the pivoting rule chooses where rounding
  // broke a tie: P is held to the row order of the exact entries, and each pivot to the
  // exact one.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t r = 0; r < n; ++r) {
      if (P(r, i) == 1.0) order[i] = r;
    }
  }
  const ExactPivoting exact = OV_TRY(exact_pivoting(A_value));
  if (order != exact.order || !pivots_agree(U, exact.pivots)) return read_failure_residual();
  return ScriptValue::from_float(error);
}

ov::NativeOutcome lu_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_lu_decomposition);
}

// ---- Cholesky decomposition -------------------------------------------------------------

namespace {

// The factor of A's decimals, each entry its nearest double (nearest_cholesky_factor),
// which also decides positive definiteness: its leading minors are those of A's integers.
// Nothing where A is not positive definite. `rounded_to_zero` where a nonzero entry of it
// is shown as 0. The body and then its check ask for the factor of one A: the last is
// kept on the thread under A's doubles (none where A has an entry beyond the double
// range) where those name its entries, so that the check reads no decimal again.
struct ExactFactor {
  std::optional<DoubleMatrix> L;
  bool rounded_to_zero = false;
};
ov::ScriptResultOf<ExactFactor> exact_factor_of(const ScriptValue& A, const DoubleMatrix* doubles) {
  thread_local KeptOnThread<DoubleMatrix, ExactFactor> kept;
  const bool keyed = doubles && steps::doubles_name_entries(A);
  if (keyed) {
    if (const ExactFactor* factor = kept.find(*doubles)) return *factor;
  }
  ExactFactor factor;
  factor.L = OV_TRY(nearest_cholesky_factor(OV_TRY(scale_decimal_rows(A, shape_of(A).first)), &factor.rounded_to_zero));
  if (keyed) kept.keep(*doubles, factor);
  return factor;
}

}  // namespace

// The factor is found from A's exact decimals, each entry rounded once: a recursion in
// doubles, however its sums are rounded, loses a pivot that cancels (an A near singular,
// or graded so that a column's pivot is far below its diagonal entry) and every entry
// below it with it.
ScriptResult cholesky_body(ScriptValue A) {
  A = OV_TRY(parse_symmetric_matrix_input(A, "A"));
  // An integer beyond the double range is refused once A is known positive definite.
  const ov::ScriptResultOf<DoubleMatrix> doubles = input_doubles(A);
  const ExactFactor factor = OV_TRY(exact_factor_of(A, doubles.ok() ? &doubles.value() : nullptr));
  const std::optional<DoubleMatrix>& L = factor.L;
  if (!L) return refuse("A is not positive definite (a leading principal minor is not positive)");
  if (!doubles.ok()) return doubles.error();
  for (std::size_t j = 0; j < L->rows; ++j) {
    // A diagonal entry below the double range rounds to 0, which no factor may have.
    if ((*L)(j, j) == 0.0) return ScriptError::value(std::string(kNumbersTooSmall));
  }
  return result_with_lines({{"L", double_matrix_value(*L)}},
                           {below_range_line({{"entries of L", L->entries, factor.rounded_to_zero}})});
}

// Form first (L lower triangular with a positive diagonal, with no tolerance), then the
// reconstruction error of L L^T entry by entry, (i, j) against sqrt(a_ii a_jj): the size
// that rows i and j of a Cholesky factor give it, however far A's diagonal entries lie
// apart; and each entry against the factor of A's decimals rounded once, at its own size,
// for a small reconstruction error leaves an entry below a pivot that cancels free to be
// far off. Two roundings below the normal range, the reported one and the reference's,
// are granted.
ScriptResult check_cholesky(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A_value = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue L_value = OV_TRY(dict_get(outputs, "L"));
  const std::size_t n = shape_of(A_value).first;
  const DoubleMatrix L = OV_TRY(read_double_matrix(L_value));
  if (!has_shape(L, n, n) || !above_diagonal_is_zero(L)) return read_failure_residual();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(L(i, i) > 0.0)) return read_failure_residual();
  }
  const DoubleMatrix A = OV_TRY(read_double_matrix(A_value));
  if (!has_shape(A, n, n)) return ScriptError::type("A must be a matrix");
  const double backward = OV_TRY(symmetric_product_error(L, A));
  const std::optional<DoubleMatrix> exact = OV_TRY(exact_factor_of(A_value, &A)).L;
  if (!exact) return read_failure_residual();
  double forward = 0.0;
  for (std::size_t k = 0; k < L.entries.size(); ++k) {
    const double reference = exact->entries[k];
    const double error = excess(std::fabs(L.entries[k] - reference), kTwoRoundingsGrant);
    forward = worse(forward, error_relative_to(error, std::fabs(reference)));
  }
  return ScriptValue::from_float(worse(backward, forward));
}

ov::NativeOutcome cholesky_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_cholesky);
}

}  // namespace la
