// Matrix norms, the matrix exponential and the principal square root.
//
// The Frobenius, 1- and infinity-norms are exact sums of the entries' decimal values,
// rounded once; the 2-norm, the exponential and the square root are computed in double
// precision, with every sum of products correctly rounded. The square root decides
// positive definiteness exactly before any floating-point work, and is shown as the
// nearest doubles of the exact root of the decimals, or where no precision settles them,
// only where it is proven within 1e-12 of that root (root_accuracy.hpp), each entry at the
// size of its row and column, or for a graded A at its own: where the double root cannot
// be, it is computed again in MPFR and rounded once. The latter is shown only where its
// doubles are positive definite, decided exactly; the nearest doubles are shown where
// they are not too, with a line that says so.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_sqrt.hpp"
#include "la/float_kernels.hpp"
#include "la/function_ref.hpp"
#include "la/input_parsing.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/jacobi_svd.hpp"
#include "la/kept_on_thread.hpp"
#include "la/matrix_exponential.hpp"
#include "la/nearest_root.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "la/symmetric_root.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/matrices/matrix_procedures.hpp"
#include "procedures/matrices/matrix_steps.hpp"
#include "procedures/matrices/root_accuracy.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la {

using namespace matrices;
using namespace steps;

namespace {

ScriptResult parse_bounded_matrix(const ScriptValue& A, bool square) {
  return parse_matrix_input(A, "A", square, std::nullopt, std::nullopt, OV_TRY(read_max_dimension()));
}

// The largest singular value of a matrix with at least as many rows as columns.
ov::ScriptResultOf<double> largest_singular_value(const DoubleMatrix& m) {
  const SvdColumns svd = OV_TRY(jacobi_svd_floats(m));
  return svd.sigma.front();
}

// The entries of A at unit size, a subnormal one as its decimal (decimals_at_unit_size),
// for the 2-norm: the rotations scale to unit size themselves, so entries of ordinary
// size give the same digits, while a subnormal double would stand for fewer digits than
// the exact norms beside it use.
ov::ScriptResultOf<DoubleMatrix> unit_sized_matrix(const ScriptValue& A, int& exponent) {
  const DoubleMatrix shape = OV_TRY(read_double_matrix(A));
  UnitSized u = OV_TRY(decimals_at_unit_size(A));
  exponent = u.exponent;
  DoubleMatrix out(shape.rows, shape.cols);
  out.entries = std::move(u.values);
  return out;
}

ScriptResult exact_max(ValueVec values) { return max_of_list(std::move(values)); }

}  // namespace

// ---- Norms -----------------------------------------------------------------------------------

ScriptResult matrix_norms_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, false));
  const ValueVec M = OV_TRY(exact_rows(A));
  const std::size_t n = column_count(A);
  ValueVec squares, column_sums(n, exact_zero()), row_sums;
  row_sums.reserve(M.size());
  for (const ScriptValue& row : M) {
    ScriptValue row_sum = exact_zero();
    const ValueVec& xs = *OV_TRY(items(row));
    for (std::size_t j = 0; j < xs.size() && j < n; ++j) {
      squares.push_back(OV_TRY(ov::op_mul(xs[j], xs[j])));
      const ScriptValue magnitude = OV_TRY(abs_of(xs[j]));
      row_sum = OV_TRY(ov::op_add(row_sum, magnitude));
      column_sums[j] = OV_TRY(ov::op_add(column_sums[j], magnitude));
    }
    row_sums.push_back(row_sum);
  }
  const ScriptValue frobenius = OV_TRY(compute_sqrt_through_float(OV_TRY(sum_from(exact_zero(), squares))));
  const ScriptValue norm1 = OV_TRY(to_float(OV_TRY(exact_max(std::move(column_sums)))));
  const ScriptValue norm_inf = OV_TRY(to_float(OV_TRY(exact_max(std::move(row_sums)))));
  // A wide matrix has the singular values of its transpose, which the kernel handles
  // with no more columns than rows.
  int exponent = 0;
  const DoubleMatrix F = OV_TRY(unit_sized_matrix(A, exponent));
  const double norm2 = std::ldexp(OV_TRY(largest_singular_value(F.rows < F.cols ? transpose(F) : F)), exponent);
  // A norm is at least the largest entry's magnitude, so none rounds a nonzero matrix to
  // 0; of subnormal entries it is subnormal.
  const double f = frobenius.as_float(), one = norm1.as_float(), inf = norm_inf.as_float();
  return result_with_lines({{"frobenius", frobenius}, {"norm1", norm1}, {"norm_inf", norm_inf}, {"norm2", flt(norm2)}},
                           {below_range_line({shown_one("the Frobenius norm", f), shown_one("the 1-norm", one),
                                              shown_one("the infinity-norm", inf), shown_one("the 2-norm", norm2)})});
}

ScriptValue matrix_norms_build_result_closure(ScriptValue reported) {
  return ov::value_new_function([D = std::move(reported)](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue R = args.size() > 0 ? args[0] : ScriptValue::none();
    const ScriptValue s = args.size() > 1 ? args[1] : ScriptValue::none();
    // Each norm relative to its recomputed value, with no floor under small ones: a
    // norm of 0 for a tiny nonzero matrix is as wrong as for any other.
    auto error = [&](std::string_view key, const ScriptValue& reference) -> ScriptResult {
      const double got = OV_TRY(ov::value_to_float(OV_TRY(dict_get(D, key))));
      return flt(relative_error(got, OV_TRY(ov::value_to_float(reference))));
    };
    const ScriptValue e_f = OV_TRY(error("frobenius", OV_TRY(dict_get(R, "frobenius"))));
    const ScriptValue e_1 = OV_TRY(error("norm1", OV_TRY(dict_get(R, "norm1"))));
    const ScriptValue e_inf = OV_TRY(error("norm_inf", OV_TRY(dict_get(R, "norm_inf"))));
    const ScriptValue e_2 = OV_TRY(error("norm2", s));
    return max_of({e_f, e_1, e_inf, e_2});
  });
}

ov::NativeOutcome matrix_norms_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue A = OV_TRY(dict_get(in, "A"));
    const ScriptValue R = OV_TRY(matrix_norms_body(A));
    // An independent 2-norm: a tall matrix with its columns in reverse order (a
    // permutation that keeps every norm) takes the kernel along another path.
    int exponent = 0;
    DoubleMatrix B = OV_TRY(unit_sized_matrix(A, exponent));
    if (B.rows < B.cols) {
      B = transpose(B);
    } else {
      for (std::size_t i = 0; i < B.rows; ++i) {
        const std::span<double> row = B.row(i);
        std::reverse(row.begin(), row.end());
      }
    }
    const ScriptValue args[] = {R, flt(std::ldexp(OV_TRY(largest_singular_value(B)), exponent))};
    return ov::call_function_value(matrix_norms_build_result_closure(out), args);
  });
}

// ---- Exponential ------------------------------------------------------------------------------

ScriptResult matrix_exponential_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, true));
  const DoubleMatrix F = OV_TRY(read_double_matrix(A));
  const double norm = one_norm(F);
  OV_TRY(ov::charge_step());
  if (50 < norm) return refuse("this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)");
  const DoubleMatrix E = OV_TRY(compute_matrix_exponential(F, 0));
  return result_with_lines({{"exponential", double_matrix_value(E)}},
                           {below_range_line({shown_formed("entries of the exponential", E.entries)})});
}

// The answer against a second evaluation that halves and squares twice more, and the
// commutation A E = E A that exp(A) must satisfy.
ScriptResult check_matrix_exponential(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue a_value = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue e_value = OV_TRY(dict_get(outputs, "exponential"));
  if (!ov::value_eq(OV_TRY(get_value_shape(e_value)), OV_TRY(get_value_shape(a_value)))) return read_failure_residual();
  const DoubleMatrix A = OV_TRY(read_double_matrix(a_value));
  const DoubleMatrix E = OV_TRY(read_double_matrix(e_value));
  const std::size_t n = A.rows;
  if (A.cols != n) return read_failure_residual();
  const DoubleMatrix R = OV_TRY(compute_matrix_exponential(A, 2));
  double scale = 1.0, e_value_err = 0.0, e_commute = 0.0;
  for (double r : R.entries) scale = worse(scale, std::fabs(r));
  for (std::size_t k = 0; k < n * n; ++k) e_value_err = worse(e_value_err, std::fabs(E.entries[k] - R.entries[k]));
  const DoubleMatrix P = OV_TRY(multiply_rounded_matrices(A, E));
  const DoubleMatrix Q = OV_TRY(multiply_rounded_matrices(E, A));
  for (std::size_t k = 0; k < n * n; ++k) e_commute = worse(e_commute, std::fabs(P.entries[k] - Q.entries[k]));
  const double frobenius = OV_TRY(compute_frobenius_norm(a_value)).as_float();
  return flt(worse(e_value_err / scale, e_commute / (scale * std::max(1.0, frobenius))));
}

ov::NativeOutcome matrix_exponential_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_matrix_exponential);
}

// ---- Square root --------------------------------------------------------------------------------

namespace {

// The diagonal entries of a square matrix.
std::vector<double> diagonal_of(const DoubleMatrix& a) {
  std::vector<double> d(a.rows);
  for (std::size_t i = 0; i < a.rows; ++i) d[i] = a(i, i);
  return d;
}

// Whether the root of A is taken, and checked, entry by entry at the size of each
// entry's row and column: A graded, or holding subnormal doubles (whose decimals the
// wide numbers keep).
bool graded_root(const DoubleMatrix& a) {
  return has_subnormal(a.entries) || exponent_spread(diagonal_of(a)) > kGradedDiagonalSpread;
}

// The principal root of a graded A (graded_root), on the decimals of A: from the
// rotations of relative_jacobi_eigen (root_from_rotations), each entry rounded once and
// mirrored, so that the root is exactly symmetric. Nothing when an eigenvalue comes out
// not positive.
ov::ScriptResultOf<std::optional<DoubleMatrix>> graded_square_root(const WideMatrix& decimals) {
  const std::size_t n = decimals.rows;
  const WideEigen e = OV_TRY(relative_jacobi_eigen(decimals));
  const std::optional<WideMatrix> root = OV_TRY(root_from_rotations(e));
  if (!root) return std::optional<DoubleMatrix>();
  DoubleMatrix S(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) S(i, j) = S(j, i) = (*root)(i, j).to_double();
  }
  return std::optional<DoubleMatrix>(std::move(S));
}

// The principal root of A at unit size (its largest entry near 1) by the Jacobi
// eigenvalues in doubles, exactly symmetric, with the eigenvectors; nothing when
// rounding leaves a nearly singular A, exactly positive definite, with a negative
// computed eigenvalue. `log2_condition`, where given, is set to log2 of the ratio of the
// largest eigenvalue to the smallest (NaN where the smallest is 0).
ov::ScriptResultOf<std::optional<RootStart>> unit_square_root(const DoubleMatrix& a, double* log2_condition = nullptr) {
  const std::size_t n = a.rows;
  SymmetricEigen e = OV_TRY(jacobi_eigen_symmetric_floats(a));
  std::vector<double> roots(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (e.values[k] < 0) return std::optional<RootStart>();
    roots[k] = std::sqrt(e.values[k]);
  }
  if (log2_condition) {
    const auto [smallest, largest] = std::minmax_element(e.values.begin(), e.values.end());
    *log2_condition = *smallest > 0 ? std::log2(*largest) - std::log2(*smallest) : std::nan("");
  }
  const DoubleMatrix& Q = e.vectors;
  // S = (Q diag(roots)) Q^T.
  DoubleMatrix QR(n, n), S(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k) QR(i, k) = Q(i, k) * roots[k];
  std::vector<double> terms;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) S(i, j) = rounded_dot(QR.row(i), Q.row(j), terms);
  OV_TRY(charge_steps(2 * n * n * n));
  // (S + S^T) / 2 is exactly symmetric: a + b and b + a are the same double.
  DoubleMatrix T(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) T(i, j) = (S(i, j) + S(j, i)) / 2;
  return std::optional<RootStart>(RootStart{std::move(T), std::move(e.vectors), 0});
}

// log2 of the ratio of the largest eigenvalue on the diagonal of the rotated matrix to the
// smallest, NaN where one is not positive.
double log2_condition_of(const WideEigen& e) {
  auto log2_of = [](WideDouble x) { return static_cast<double>(x.exponent()) + std::log2(x.significand()); };
  double smallest = std::numeric_limits<double>::infinity(), largest = -smallest;
  for (std::size_t k = 0; k < e.rotated.rows; ++k) {
    const WideDouble lambda = e.rotated(k, k);
    if (!(lambda.significand() > 0)) return std::numeric_limits<double>::quiet_NaN();
    smallest = std::fmin(smallest, log2_of(lambda));
    largest = std::fmax(largest, log2_of(lambda));
  }
  return largest - smallest;
}

// The precisions for the MPFR root of A: estimated from the eigenvalues that
// relative_jacobi_eigen finds (each to nearly its own precision where the scaled form of A is
// well conditioned), sufficient by the exact determinant.
ov::ScriptResultOf<RootPrecisions> root_precisions(const ScriptValue& A, std::span<const ov::Rational> decimals,
                                                   const ScriptValue& determinant, std::size_t n) {
  const WideEigen e = OV_TRY(relative_jacobi_eigen(OV_TRY(decimal_matrix(A, n, n))));
  const std::optional<ov::Rational> det = ov::value_to_rational(determinant);
  if (!det) return ov::ScriptError::type("expected a number");
  return RootPrecisions{precision_for_condition(log2_condition_of(e)), sufficient_root_precision(decimals, *det, n)};
}

// What the double methods find of the root of A, for its nearest doubles: for a graded A
// (graded_root), the root from the rotations in wide numbers; otherwise the root at unit
// size, where rounding leaves it one (unit_square_root), with its eigenvectors for
// Newton's method, else the rotations' root in wide numbers; the precision from the
// condition number their eigenvalues show.
ov::ScriptResultOf<RootSeed> root_seed(const ScriptValue& A, std::size_t n) {
  RootSeed seed;
  DoubleMatrix F = OV_TRY(read_double_matrix(A));
  if (!graded_root(F)) {
    const int half_exponent = unit_scale_exponent(F.entries) / 2;
    for (double& x : F.entries) x = std::ldexp(x, -2 * half_exponent);
    double log2_condition = std::nan("");
    std::optional<RootStart> unit = OV_TRY(unit_square_root(F, &log2_condition));
    if (unit && !std::isnan(log2_condition)) {
      unit->exponent = half_exponent;
      seed.S = unit->S;
      for (double& x : seed.S.entries) x = std::ldexp(x, half_exponent);
      seed.estimated = precision_for_condition(log2_condition);
      seed.start = std::move(unit);
      return seed;
    }
  }
  const WideEigen e = OV_TRY(relative_jacobi_eigen(OV_TRY(decimal_matrix(A, n, n))));
  seed.estimated = precision_for_condition(log2_condition_of(e));
  if (const std::optional<WideMatrix> root = OV_TRY(root_from_rotations(e))) {
    seed.S = DoubleMatrix(n, n);
    for (std::size_t k = 0; k < n * n; ++k) seed.S.entries[k] = root->entries[k].to_double();
  }
  return seed;
}

// The root of A's decimals, each entry its nearest double (nearest_square_root), from the
// seed of the double methods; nothing where no precision settles every entry, or, unless
// A is `known_definite`, where A is not positive definite. The body and then its check
// ask for the root of one A: the last is kept on the thread under A's doubles where those
// name its entries.
ov::ScriptResultOf<std::optional<NearestRoot>> nearest_root_of(const ScriptValue& A, std::size_t n, bool known_definite) {
  thread_local KeptOnThread<DoubleMatrix, std::optional<NearestRoot>> kept;
  const bool keyed = doubles_name_entries(A);
  const DoubleMatrix doubles = OV_TRY(read_double_matrix(A));
  if (keyed) {
    if (const std::optional<NearestRoot>* root = kept.find(doubles)) return *root;
  }
  const ScaledMatrix decimals = OV_TRY(scale_decimal_rows(A, n));
  std::optional<NearestRoot> root;
  if (known_definite || OV_TRY(nearest_cholesky_factor(decimals))) {
    root = OV_TRY(nearest_square_root(decimals, OV_TRY(root_seed(A, n))));
  }
  if (keyed) kept.keep(doubles, root);
  return root;
}

// The root computed again in MPFR from the exact decimals of A: newton_root from the
// double root where there is one, else rotated_root (at every entry's own size where the
// blocks of a graded A are given), A's exact determinant asked of `determinant` only
// then. Nothing where neither shows it close enough.
ov::ScriptResultOf<std::optional<PreciseRoot>> recomputed_root(const ScriptValue& A, std::span<const ov::Rational> decimals,
                                                               std::size_t n, const std::optional<RootStart>& start,
                                                               FunctionRef<ScriptResult()> determinant,
                                                               const RootBlocks* blocks) {
  std::optional<PreciseRoot> root;
  if (start) root = OV_TRY(newton_root(decimals_at(decimals, n, kNewtonPrecision), *start));
  if (root) return root;
  // The root at own sizes is the costliest answer here, asked by the body and then by its
  // check: the last one is kept on the thread.
  thread_local KeptOnThread<std::vector<ov::Rational>, std::optional<PreciseRoot>> kept_at_own_sizes;
  std::vector<ov::Rational> key;
  if (blocks) {
    key.assign(decimals.begin(), decimals.end());
    if (const std::optional<PreciseRoot>* kept = kept_at_own_sizes.find(key)) return *kept;
  }
  const RootPrecisions precisions = OV_TRY(root_precisions(A, decimals, OV_TRY(determinant()), n));
  root = OV_TRY(rotated_root(decimals, n, precisions, blocks));
  if (blocks) kept_at_own_sizes.keep(std::move(key), root);
  return root;
}

// The root computed again in MPFR, each entry rounded once, where it is shown within
// kRootTolerance of the exact root (error_against); nothing elsewhere.
std::optional<DoubleMatrix> rounded_if_close(const std::optional<PreciseRoot>& root, const RootBlocks* blocks) {
  if (!root) return std::nullopt;
  DoubleMatrix S = rounded_root(*root);
  if (!(error_against(*root, S, blocks) <= kRootTolerance)) return std::nullopt;
  return S;
}

constexpr std::string_view kRootTooClose = "A is too close to singular for its square root to be computed accurately";

// A root other than the nearest doubles (where no precision settles them) shown where its
// doubles are positive definite, decided exactly (shown_positive_definite); otherwise the
// cause that holds: the root is near enough, but A so near singular that its doubles are
// not positive definite, and no root but the nearest doubles can then be vouched for.
// Its entries are held only to the root's tolerance: one below the normal range is no
// nearest double.
ScriptResult definite_root_answer(const DoubleMatrix& S) {
  if (!OV_TRY(shown_positive_definite(S))) {
    return refuse("A is too close to singular for its square root to stay positive definite in double precision");
  }
  return result_with_lines({{"sqrt", double_matrix_value(S)}},
                           {below_range_line({shown_formed("entries of the root", S.entries)})});
}

constexpr std::string_view kRootNotDefinite =
    "the doubles nearest the root are not positive definite, though the root is: A is close to singular";

// The root's nearest doubles, shown whether or not they are positive definite: where A
// lies so near singular that the root's small eigenvalues sink below the rounding of its
// large entries, they are not, though the root is, and a line says so.
ScriptResult nearest_root_answer(const NearestRoot& nearest) {
  const DoubleMatrix& S = nearest.S;
  const ScriptValue root = double_matrix_value(S);
  const std::optional<std::string> below_range =
      below_range_line({{"entries of the root", S.entries, nearest.rounded_to_zero}});
  if (OV_TRY(shown_positive_definite(S))) return result_with_lines({{"sqrt", root}}, {below_range});
  return result_with_lines({{"sqrt", root}}, {below_range, std::string(kRootNotDefinite)});
}

// The root computed again in MPFR (recomputed_root), each entry rounded once: for an A
// too ill-conditioned for the double root to be shown within kRootTolerance of the
// exact one.
ScriptResult precise_square_root(const ScriptValue& A, const ValueVec& M, const ScriptValue& determinant, std::size_t n,
                                 const std::optional<RootStart>& start) {
  const std::vector<ov::Rational> decimals = rationals_of(M);
  const std::optional<PreciseRoot> root =
      OV_TRY(recomputed_root(A, decimals, n, start, [&]() -> ScriptResult { return determinant; }, nullptr));
  if (const std::optional<DoubleMatrix> S = rounded_if_close(root, nullptr)) {
    return definite_root_answer(*S);
  }
  return refuse(kRootTooClose);
}

// The root of a graded A, shown at every entry's own size: the root from the rotations
// in wide numbers where its bound shows it so, else the root computed again in MPFR at
// the precision each entry needs. Where no precision up to kLargestRootPrecision shows
// every entry at its own size (an entry of the root that is 0 inside a block of A, or
// lies far below the double range), the root shown at the size of its rows and columns:
// the wide one where it is, else the MPFR one.
ScriptResult graded_square_root_answer(const ScriptValue& A, const ValueVec& M, const ScriptValue& determinant,
                                       std::size_t n) {
  const WideMatrix decimals = OV_TRY(decimal_matrix(A, n, n));
  const RootBlocks blocks(decimals);
  const std::optional<DoubleMatrix> S = OV_TRY(graded_square_root(decimals));
  GradedRootError error;
  if (S) {
    error = OV_TRY(graded_root_error(*S, decimals, blocks));
    if (error.own_size <= kRootTolerance) return definite_root_answer(*S);
  }
  const std::vector<ov::Rational> rationals = rationals_of(M);
  const std::optional<PreciseRoot> root = OV_TRY(
      recomputed_root(A, rationals, n, std::nullopt, [&]() -> ScriptResult { return determinant; }, &blocks));
  if (root && root->own_size) {
    if (const std::optional<DoubleMatrix> Y = rounded_if_close(root, &blocks)) {
      return definite_root_answer(*Y);
    }
  }
  if (S && error.rows_and_columns <= kRootTolerance) return definite_root_answer(*S);
  if (const std::optional<DoubleMatrix> Y = rounded_if_close(root, &blocks)) {
    return definite_root_answer(*Y);
  }
  return refuse(kRootTooClose);
}

}  // namespace

ScriptResult matrix_square_root_body(ScriptValue A) {
  A = OV_TRY(parse_symmetric_matrix_input(A, "A"));
  const ValueVec M = OV_TRY(exact_rows(A));
  const std::size_t n = M.size();
  // Positive definite exactly when every leading principal minor is positive.
  ScriptValue determinant;
  for (std::size_t k = 1; k <= n; ++k) {
    ValueVec block;
    block.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
      const ValueVec& row = *OV_TRY(items(M[i]));
      block.push_back(ov::value_new_list(ValueVec(row.begin(), row.begin() + k)));
    }
    const ScriptValue minor = OV_TRY(compute_exact_determinant(ov::value_new_list(std::move(block))));
    if (ov::value_is_true(OV_TRY(ov::op_le(minor, integer(0))))) {
      return refuse("A must be positive definite (a leading principal minor is not positive)");
    }
    determinant = minor;
  }
  if (const std::optional<NearestRoot> nearest = OV_TRY(nearest_root_of(A, n, true))) return nearest_root_answer(*nearest);
  DoubleMatrix F = OV_TRY(read_double_matrix(A));
  // Where no precision settles the nearest doubles: the double root wherever it can be
  // shown within kRootTolerance of the exact root, and the MPFR one where it cannot.
  if (graded_root(F)) return graded_square_root_answer(A, M, determinant, n);
  // The root is taken of A / 4^k with its largest entry near 1 and scaled back by 2^k:
  // an eigenvalue of A past the double range still has a root that fits. Scaling by a
  // power of four is exact, so entries of ordinary size keep their digits.
  const int half_exponent = unit_scale_exponent(F.entries) / 2;
  for (double& x : F.entries) x = std::ldexp(x, -2 * half_exponent);
  std::optional<RootStart> unit = OV_TRY(unit_square_root(F));
  if (!unit) return precise_square_root(A, M, determinant, n, std::nullopt);
  const DoubleMatrix P = OV_TRY(multiply_rounded_matrices(unit->S, unit->S));
  if (!(OV_TRY(ordinary_root_error(unit->S, F, P)) <= kRootTolerance)) {
    unit->exponent = half_exponent;
    return precise_square_root(A, M, determinant, n, unit);
  }
  for (double& x : unit->S.entries) x = std::ldexp(x, half_exponent);
  return definite_root_answer(unit->S);
}

namespace {

// The graded form of the check: S S = A entry by entry, each deviation relative to
// sqrt(a_ii a_jj), the size of the entry's row and column, over |D^-1 A D^-1|_F with
// D = diag(sqrt(a_ii)); all in wide numbers, on the decimals of A (decimal_matrix). An
// entry of S rounded below the normal range is exact only to half the subnormal spacing
// h, which each entry of S S is granted.
ScriptResult check_graded_root(const WideMatrix& A, const DoubleMatrix& reported) {
  const std::size_t n = reported.rows;
  const WideMatrix S(n, n, reported.entries);
  OV_TRY(charge_steps(4 * n * n * n));
  std::vector<WideDouble> terms;
  std::vector<double> scratch;
  std::vector<WideDouble> D(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(A(i, i).significand() > 0)) return read_failure_residual();
    D[i] = sqrt(A(i, i));
  }
  const WideMatrix deviation = S * S - A;
  // Half a spacing on each entry of S moves (S S)_ij by at most h (|S| row i + |S| row j),
  // S being symmetric.
  std::vector<WideDouble> row_sums(n);
  for (std::size_t i = 0; i < n; ++i) {
    terms.clear();
    for (std::size_t k = 0; k < n; ++k) terms.push_back(S(i, k).abs());
    row_sums[i] = wide_sum(terms, scratch);
  }
  WideMatrix scaled(n, n);
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const WideDouble size = D[i] * D[j], e = deviation(i, j).abs();
      const WideDouble g = subnormal_grant() * (row_sums[i] + row_sums[j]);
      scaled(i, j) = A(i, j) / size;
      worst = worse(worst, (excess(e, g) / size).to_double());
    }
  }
  return flt(error_relative_to(WideDouble(worst), frobenius_norm(scaled)));
}

// The forward bound of a reported root against the root computed again in MPFR from
// the exact decimals of A (recomputed_root). For a graded A (its blocks given) where no
// precision shows the root at every entry's own size, the better of that root's bound
// and `rows_and_columns` at the size of the rows and columns, as the body shows it then;
// otherwise an infinity when no bound can be shown.
ov::ScriptResultOf<double> recomputed_root_error(const ScriptValue& a_value, const DoubleMatrix& reported,
                                                 const std::optional<RootStart>& start, const RootBlocks* blocks,
                                                 double rows_and_columns) {
  const std::size_t n = reported.rows;
  const ScriptValue exact = OV_TRY(to_exact_matrix(a_value));
  const std::vector<ov::Rational> decimals = rationals_of(*OV_TRY(items(exact)));
  const std::optional<PreciseRoot> root =
      OV_TRY(recomputed_root(a_value, decimals, n, start, [&] { return compute_exact_determinant(exact); }, blocks));
  if (!root) return rows_and_columns;
  const double error = error_against(*root, reported, blocks);
  return blocks && !root->own_size ? std::fmin(error, rows_and_columns) : error;
}

// Each entry of a reported root against the root's nearest double, at the reference's
// own size, two roundings below the normal range granted (the reported one and the
// reference's): the largest error.
double error_against_nearest(const DoubleMatrix& reported, const DoubleMatrix& reference) {
  double worst = 0.0;
  for (std::size_t k = 0; k < reported.entries.size(); ++k) {
    const double error = excess(std::fabs(reported.entries[k] - reference.entries[k]), kTwoRoundingsGrant);
    worst = worse(worst, error_relative_to(error, std::fabs(reference.entries[k])));
  }
  return worst;
}

}  // namespace

// A square, exactly symmetric S, positive definite as its doubles are, decided exactly
// (shown_positive_definite), or else the root's nearest doubles themselves (the exact root
// being positive definite, they are the closest the doubles come to it), whose square
// reproduces A, the largest deviation relative to |A|_F. A and S are measured at unit
// size (A divided by 4^k, S by 2^k), so that a root near 1.3e154 or 1e-154 squares
// without overflow or underflow; a graded A, whose root was taken entry by entry, is
// checked so too (check_graded_root).
// A residual that passes does not make S accurate, so S must then also lie at each
// entry within kRootTolerance of the root's nearest double, relative to the entry's own
// size, as the Cholesky factor is held to its own (scaled so that it fails as surely as
// it exceeds kRootTolerance). Where no precision settles the
// nearest doubles, S must be shown within kRootTolerance of the exact root of A's
// decimals, each entry relative to the size of its row and column, or for a graded A to
// its own size as the body shows it (root_accuracy.hpp): at double cost where the data
// allow it, else against the root computed again in MPFR. The residual of a root so
// shown is its backward one; a bound past kRootTolerance is the residual, scaled so that
// it fails as surely as it exceeds kRootTolerance.
ScriptResult check_matrix_square_root(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue a_value = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue s_value = OV_TRY(dict_get(outputs, "sqrt"));
  DoubleMatrix A = OV_TRY(read_double_matrix(a_value));
  const std::size_t n = A.rows;
  if (!OV_TRY(has_shape(s_value, n, n)) || A.cols != n) return read_failure_residual();
  const DoubleMatrix reported = OV_TRY(read_double_matrix(s_value));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (reported(i, j) != reported(j, i)) return read_failure_residual();
  if (!OV_TRY(shown_positive_definite(reported))) {
    const std::optional<NearestRoot> nearest = OV_TRY(nearest_root_of(a_value, n, false));
    if (!nearest || !(reported.entries == nearest->S.entries)) return read_failure_residual();
  }
  double backward = 0.0;
  const bool graded = graded_root(A);
  std::optional<WideMatrix> decimals;
  DoubleMatrix S = reported, P;
  int half_exponent = 0;
  if (graded) {
    decimals = OV_TRY(decimal_matrix(a_value, n, n));
    backward = OV_TRY(check_graded_root(*decimals, reported)).as_float();
  } else {
    half_exponent = unit_scale_exponent(A.entries) / 2;
    for (double& x : A.entries) x = std::ldexp(x, -2 * half_exponent);
    for (double& x : S.entries) x = std::ldexp(x, -half_exponent);
    OV_TRY(charge_steps(n * n * n));
    P = OV_TRY(multiply_rounded_matrices(S, S));
    double worst = 0.0;
    for (std::size_t r = 0; r < n; ++r)
      for (std::size_t c = 0; c < n; ++c) worst = worse(worst, std::fabs(P(r, c) - A(r, c)));
    std::vector<double> scratch;
    backward = error_relative_to(worst, euclidean_length(A.entries, scratch));
  }
  if (!(backward <= kAcceptedResidual)) return flt(backward);
  if (const std::optional<NearestRoot> nearest = OV_TRY(nearest_root_of(a_value, n, false))) {
    return flt(worse(backward, error_against_nearest(reported, nearest->S) * (kAcceptedResidual / kRootTolerance)));
  }
  double forward = 0.0, rows_and_columns = std::numeric_limits<double>::infinity();
  std::optional<RootStart> start;
  std::optional<RootBlocks> blocks;
  if (graded) {
    blocks.emplace(*decimals);
    const GradedRootError error = OV_TRY(graded_root_error(reported, *decimals, *blocks));
    forward = error.own_size;
    rows_and_columns = error.rows_and_columns;
  } else {
    forward = OV_TRY(ordinary_root_error(S, A, P));
    if (!(forward <= kRootTolerance)) {
      // Newton's method for the root again starts from S, in the eigenvectors of S.
      SymmetricEigen e = OV_TRY(jacobi_eigen_symmetric_floats(S));
      start = RootStart{S, std::move(e.vectors), half_exponent};
    }
  }
  if (!(forward <= kRootTolerance)) {
    forward = OV_TRY(recomputed_root_error(a_value, reported, start, blocks ? &*blocks : nullptr, rows_and_columns));
  }
  if (forward <= kRootTolerance) return flt(backward);
  const double residual = forward * (kAcceptedResidual / kRootTolerance);
  return std::isfinite(residual) ? flt(residual) : read_failure_residual();
}

ov::NativeOutcome matrix_square_root_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_matrix_square_root);
}

}  // namespace la
