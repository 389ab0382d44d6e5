// The vector-space capabilities: coordinates in a basis, linear independence,
// Gram-Schmidt orthonormalization, and the null and column spaces.
//
// Independence and pivots are decided exactly, on the Fractions of the entries'
// shortest decimal texts, so 0.3 is exactly three times 0.1 although its double is not.
// Coordinates and null-space vectors are exact and rounded once; Gram-Schmidt runs in
// double precision once the exact test has passed (with no bound on the exponents for
// data beyond the safe range), and takes the exact process, rounded once, for vectors so
// near dependent that the passes may lose digits of the vectors they find.
// Independence and the two spaces are verified by running the deterministic body a
// second time.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"
#include "la/conventions.hpp"
#include "la/dispatch.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_orthonormal.hpp"
#include "la/float_kernels.hpp"
#include "la/gram_schmidt.hpp"
#include "la/input_parsing.hpp"
#include "la/kept_on_thread.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"
#include "procedures/least_squares/least_squares_steps.hpp"
#include "procedures/steps/exact_agreement.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/worst_excess.hpp"

namespace la {

using namespace least_squares;
using namespace steps;

// ---- Coordinates in a basis -------------------------------------------------------------------

ScriptResult solve_basis_coordinates(const ScriptValue& basis_rows, const ScriptValue& v) {
  const ScriptValue M = OV_TRY(to_exact_matrix(basis_rows));
  // The rows are the basis vectors; as columns they make B with B c = v.
  const ScriptValue T = OV_TRY(transpose_matrix(M));
  const ScriptValue w = OV_TRY(to_exact_vector(v));
  return solve_exact_system(T, w);
}

ScriptResult change_of_basis_body(ScriptValue basis, ScriptValue v) {
  basis = OV_TRY(parse_bounded_matrix(basis, "basis", true));
  const std::int64_t n = OV_TRY(length(basis));
  v = OV_TRY(parse_vector_input(v, "v", n, 1, std::nullopt));
  ScriptResult c = solve_basis_coordinates(basis, v);
  if (!c.ok()) {
    // A singular system is exactly a dependent basis; other errors pass unchanged.
    if (c.error().kind() == ov::ErrorKind::Value) {
      return refuse("the basis vectors are linearly dependent, so they are not a basis");
    }
    return c;
  }
  NearestDoubles shown;
  const ScriptValue coordinates = OV_TRY(shown.round_nested(c.value()));
  return result_with_lines({{"coordinates", coordinates}}, {below_range_line({shown.shown("coordinates")})});
}

ScriptValue change_of_basis_build_result_closure() {
  return ov::value_new_function([](std::span<const ScriptValue> args) -> ScriptResult {
    if (args.size() != 3) return ov::ScriptError::type("the check takes basis, coordinates and v");
    const ScriptValue& basis = args[0];
    const ScriptValue& coordinates = args[1];
    const ScriptValue& v = args[2];
    if (OV_TRY(length(coordinates)) != OV_TRY(length(v))) return read_failure_residual();
    // c1 b1 + ... + cn bn against v component by component, with the basis and v as the
    // body read them, in numbers whose exponents have no bound. Each component is
    // measured against the size of the terms that make it, with no floor of 1, so that
    // neither a tiny v nor a basis vector far smaller than the others lets wrong
    // coordinates pass. A coordinate rounded below the normal range is exact only to
    // half the subnormal spacing h: each component is granted h times its row of the
    // basis.
    const std::vector<WideDouble> B = OV_TRY(decimal_numbers(basis));
    const std::vector<WideDouble> V = OV_TRY(decimal_numbers(v));
    const std::vector<double> c = OV_TRY(flat_numbers(coordinates));
    const std::size_t n = std::min(c.size(), V.size());
    if (B.size() < n * n) return read_failure_residual();
    OV_TRY(charge_steps(2 * n * n + 4 * n));
    const WideDouble h = subnormal_grant();
    std::vector<WideDouble> terms(n + 1), sizes(n + 1), rows(n);
    std::vector<double> scratch;
    WorstExcess worst;
    for (std::size_t i = 0; i < n; ++i) {
      terms[n] = -V[i];
      sizes[n] = V[i].abs();
      for (std::size_t j = 0; j < n; ++j) {
        terms[j] = B[j * n + i] * WideDouble(c[j]);  // the basis vectors are B's rows
        sizes[j] = terms[j].abs();
        rows[j] = B[j * n + i].abs();
      }
      const WideDouble error = wide_sum(terms, scratch).abs(), granted = wide_sum(rows, scratch) * h;
      worst.add(error, wide_sum(sizes, scratch), granted);
    }
    return flt(worst.worst());
  });
}

ov::NativeOutcome change_of_basis_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue check = change_of_basis_build_result_closure();
    const ScriptValue args[] = {OV_TRY(dict_get(in, "basis")), OV_TRY(dict_get(out, "coordinates")),
                                OV_TRY(dict_get(in, "v"))};
    return ov::call_function_value(check, args);
  });
}

// ---- Linear independence -----------------------------------------------------------------------

ScriptResult linear_independence_body(ScriptValue vectors) {
  vectors = OV_TRY(parse_bounded_matrix(vectors, "vectors"));
  const ScriptValue r = OV_TRY(compute_exact_rank(OV_TRY(to_exact_matrix(vectors))));
  const bool independent = ov::value_eq(r, integer(OV_TRY(length(vectors))));
  return result_dict({{"independent", ScriptValue::from_bool(independent)}, {"rank", OV_TRY(to_float(r))}});
}

ov::NativeOutcome linear_independence_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<linear_independence_body>, {"vectors"},
                            {"independent", "rank"});
}

// ---- Gram-Schmidt ------------------------------------------------------------------------------

namespace {

// A vector whose remainder after both passes is at most 2^-40 of its length lies so
// close to the span of the vectors before it that the rounding of the passes (about
// 2^-53 of its length) may decide the remainder's direction, and even the sign of
// e_j . v_j: modified Gram-Schmidt has lost the answer, and the exact process gives it.
constexpr int kTrustedRemainder = -40;

// How far the vectors shown may lie from those of the exact process, entry by entry (the
// vectors have unit length): the tolerance every check grants a floating-point answer.
constexpr double kGramSchmidtTolerance = 1e-9;

// The rounding of the passes, about a unit of each number, moves the e_j by up to about
// u ||L||_F ||L^-1||_F (row_spread): a quarter of that at the most over some 800 nearly
// dependent sets of whole numbers up to 2^53 and of 17-digit decimals. So the e_j, of
// unit length, keep ten digits where four such roundings of terms row_spread times their
// size do (cancellation_loses_digits).
constexpr std::size_t kPassesRoundings = 4;

// Where the vectors have unit length, L with V = L Q is lower triangular, L_ji = e_i . v_j
// / |v_j| for i <= j: how near the rows of V lie to dependent, as the factor
// ||L||_F ||L^-1||_F by which rounding errors in them can move the e_j. Infinite where a
// diagonal entry is not positive or the inverse passes the double range.
double row_spread(const DoubleMatrix& L) {
  for (std::size_t j = 0; j < L.rows; ++j) {
    if (!(L(j, j) > 0.0)) return INFINITY;
  }
  DoubleMatrix Z;
  lower_triangular_inverse(L, Z);
  // An estimate: plain sums of squares, whose overflow reads as a spread past any bound.
  double l2 = 0.0, z2 = 0.0;
  for (const double x : L.entries) l2 += x * x;
  for (const double x : Z.entries) z2 += x * x;
  const double spread = std::sqrt(l2 * z2);
  return std::isnan(spread) ? INFINITY : spread;
}

// Whether every nonzero entry lies in [2^-450, 2^450) (kGramSchmidtRangeExponent): no
// square, product or sum of the passes then leaves the double range, and each entry is
// its decimal's double.
bool inside_safe_range(std::span<const double> entries) {
  for (const double x : entries) {
    if (x == 0.0) continue;
    const int e = std::ilogb(x);
    if (e < -kGramSchmidtRangeExponent || e >= kGramSchmidtRangeExponent) return false;
  }
  return true;
}

// The exact process for the vectors as validated, kept on the thread under their doubles,
// for the body and then its check ask for it of the same vectors; charged each time as the
// rational products and sums of the process are.
ov::ScriptResultOf<std::optional<NearestBasis>> kept_exact_gram_schmidt(const ScriptValue& vectors, std::size_t rows,
                                                                        std::size_t cols) {
  OV_TRY(charge_steps(2 * rows * rows * cols));
  std::vector<double> key = OV_TRY(flat_numbers(vectors));
  key.push_back(static_cast<double>(cols));
  thread_local KeptOnThread<std::vector<double>, std::optional<NearestBasis>> kept;
  if (const std::optional<NearestBasis>* found = kept.find(key)) return *found;
  std::vector<std::vector<ov::Rational>> decimals;
  const ScriptValue exact = OV_TRY(to_exact_matrix(vectors));
  for (const ScriptValue& row : *OV_TRY(items(exact))) decimals.push_back(rationals_of(row));
  return kept.keep(std::move(key), exact_gram_schmidt(decimals, cols));
}

// Whether the passes' vectors keep ten digits of those of the exact process: their
// rounding moves each e_j by up to about kPassesRoundings units of row_spread(L), so
// every entry of unit size keeps them where that bound does (cancellation_loses_digits).
// Where `every_entry`, for data beyond the safe range, whose sizes lie far apart, so must
// each entry far below unit size, which keeps only the digits the bound leaves it, a 0
// among them standing for an exact entry of any size. Within the range such entries are
// most often zeros shown as rounding.
bool passes_keep_digits(const DoubleMatrix& basis, const DoubleMatrix& L, bool every_entry) {
  const double spread = row_spread(L);
  if (cancellation_loses_digits(spread, kPassesRoundings)) return false;
  return !every_entry || std::none_of(basis.entries.begin(), basis.entries.end(), [&](double x) {
    return cancellation_loses_digits(spread / std::fabs(x), kPassesRoundings);
  });
}

// The largest distance between the entries of two matrices of one shape.
double largest_distance(std::span<const double> a, std::span<const double> b) {
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = worse(worst, std::fabs(a[i] - b[i]));
  return worst;
}

}  // namespace

ScriptResult gram_schmidt_body(ScriptValue vectors) {
  vectors = OV_TRY(parse_bounded_matrix(vectors, "vectors"));
  const std::int64_t k = OV_TRY(length(vectors));
  const std::int64_t n = OV_TRY(length(OV_TRY(item(vectors, 0))));
  constexpr std::string_view kDependent = "the vectors must be linearly independent";
  if (n < k) return refuse(kDependent);
  const ScriptValue exact = OV_TRY(to_exact_matrix(vectors));
  if (OV_TRY(compute_exact_rank(exact)).as_int() < k) return refuse(kDependent);

  const auto rows = static_cast<std::size_t>(k), cols = static_cast<std::size_t>(n);
  std::optional<DoubleMatrix> basis;
  DoubleMatrix L;
  const bool in_range = inside_safe_range(OV_TRY(flat_numbers(vectors)));
  if (in_range) {
    basis = OV_TRY(two_pass_gram_schmidt<double>(OV_TRY(read_double_matrix(vectors)), L, kTrustedRemainder));
  } else {
    // Beyond the range each number is its decimal to 53 bits, as the rank test read it:
    // a subnormal's own few bits could make independent decimals dependent; there the
    // passes run with no bound on the exponent, so that nothing overflows or underflows.
    const std::optional<WideMatrix> found = OV_TRY(
        two_pass_gram_schmidt<WideDouble>(OV_TRY(decimal_matrix(vectors, rows, cols)), L, kTrustedRemainder));
    if (found) basis = rounded(*found);
  }
  // A subnormal entry keeps only the digits the passes' bound leaves it beside unit size,
  // as every entry of data beyond the range must: it is tested as they are.
  if (basis && passes_keep_digits(*basis, L, /*every_entry=*/!in_range || has_subnormal(basis->entries))) {
    return result_dict({{"orthonormal", double_matrix_value(*basis)}});
  }
  // The passes may have lost digits of the e_j (for nearly dependent vectors, a direction
  // exactly along an axis shown off it by 1e-10): the vectors of the exact process are
  // shown, each entry rounded once.
  const std::optional<NearestBasis> exact_basis = OV_TRY(kept_exact_gram_schmidt(vectors, rows, cols));
  if (!exact_basis) return refuse(kDependent);
  return result_with_lines({{"orthonormal", double_matrix_value(exact_basis->vectors)}},
                           {below_range_line({{"entries of the orthonormal vectors", exact_basis->vectors.entries,
                                               exact_basis->rounded_to_zero}})});
}

ScriptResult check_gram_schmidt(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given_V = OV_TRY(dict_get(inputs, "vectors"));
  const ScriptValue given_Q = OV_TRY(dict_get(outputs, "orthonormal"));
  const std::int64_t k = OV_TRY(length(given_V));
  if (!ov::value_eq(OV_TRY(get_value_shape(given_Q)), OV_TRY(get_value_shape(given_V)))) return read_failure_residual();
  // Orthonormality, absolute: Q Q^T = I.
  const ScriptValue G = OV_TRY(multiply_float_matrices(given_Q, OV_TRY(transpose_matrix(given_Q))));
  const ScriptValue I = OV_TRY(make_float_identity_matrix(integer(k)));
  const double orth = OV_TRY(ov::value_to_float(OV_TRY(max_of_list(OV_TRY(absolute_differences(G, I))))));
  // P_ij = e_i . v_j, in numbers whose exponents have no bound and with V as the body
  // read it: below the diagonal it must vanish (e_i is orthogonal to the earlier
  // inputs), on it it must be positive (e_j points along v_j), and P^T Q must give each
  // v_j back (V lies in the span of Q). Each v_j is measured against its own length, so
  // that neither tiny vectors nor one far shorter than the others pass wrong directions.
  const auto rows = static_cast<std::size_t>(k);
  const std::size_t cols = static_cast<std::size_t>(OV_TRY(length(OV_TRY(item(given_V, 0)))));
  OV_TRY(charge_steps(2 * rows * rows * cols + 4 * rows * cols));
  const WideMatrix V = OV_TRY(decimal_matrix(given_V, rows, cols));
  const WideMatrix Q(rows, cols, OV_TRY(flat_numbers(given_Q)));
  const WideMatrix P = Q * transpose(V);
  std::vector<WideDouble> lengths(rows);
  std::vector<double> scratch;
  for (std::size_t j = 0; j < rows; ++j) lengths[j] = wide_length(std::span(V.entries).subspan(j * cols, cols), scratch);
  double tri = 0.0;
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const double e = error_relative_to(P(i, j).abs(), lengths[j]);
      if (std::isnan(e) || e > tri) tri = e;  // a NaN sticks
    }
  }
  // The sign of e_j . v_j. Rounding e_j to doubles moves it by up to 2^-53 of each term
  // |e_jc v_jc| and, below the normal range, by half the subnormal spacing h times
  // |v_jc|; reading v_j to 53 bits and the sum move it as much again. So much is
  // granted: only a diagonal entry negative beyond it has the wrong sign.
  for (std::size_t j = 0; j < rows; ++j) {
    WideDouble terms, weight;
    for (std::size_t c = 0; c < cols; ++c) {
      terms = terms + Q(j, c).abs() * V(j, c).abs();
      weight = weight + V(j, c).abs();
    }
    const WideDouble granted = terms * WideDouble(1.0, -51) + weight * subnormal_grant();
    if ((P(j, j) + granted).significand() <= 0.0) return read_failure_residual();
  }
  const WideMatrix Rc = transpose(P) * Q;
  double span = 0.0;
  for (std::size_t j = 0; j < rows; ++j) {
    for (std::size_t c = 0; c < cols; ++c) {
      const double e = error_relative_to((Rc(j, c) + -V(j, c)).abs(), lengths[j]);
      if (std::isnan(e) || e > span) span = e;
    }
  }
  // These hold for any orthonormal vectors that differ from the right ones only along the
  // directions the nearly dependent v_j hardly reach, where P's small diagonal entries
  // hide them. To first order the e_j lie within about k ||L|| ||L^-1|| times the largest
  // of these errors of the vectors of the exact process (L from P at unit lengths, as in
  // row_spread): where the errors pass and that bound, four times over, is not below the
  // tolerance, the vectors are measured against those of the exact process themselves.
  const double measured = std::fmax(0x1p-53, worse(worse(orth, tri), span));
  if (!(measured <= kGramSchmidtTolerance)) return max_of({flt(orth), flt(tri), flt(span)});
  DoubleMatrix L(rows, rows);
  for (std::size_t j = 0; j < rows; ++j) {
    for (std::size_t i = 0; i <= j; ++i) L(j, i) = (P(i, j) / lengths[j]).to_double();
  }
  double distance = 0.0;
  if (!(4.0 * static_cast<double>(rows) * row_spread(L) * measured <= kGramSchmidtTolerance)) {
    const std::optional<NearestBasis> exact_basis = OV_TRY(kept_exact_gram_schmidt(given_V, rows, cols));
    if (!exact_basis) return read_failure_residual();
    distance = largest_distance(OV_TRY(flat_numbers(given_Q)), exact_basis->vectors.entries);
  }
  return max_of({flt(orth), flt(tri), flt(span), flt(distance)});
}

ov::NativeOutcome gram_schmidt_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_gram_schmidt);
}

// ---- Null space ----------------------------------------------------------------------------------

ScriptResult null_space_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, "A"));
  const ScriptValue reduced = OV_TRY(compute_exact_rref(OV_TRY(to_exact_matrix(A))));
  const ScriptValue& R = ov::tuple_box(reduced).items[0];
  const ScriptValue& pivots = ov::tuple_box(reduced).items[1];
  const std::vector<const ValueVec*> rows = OV_TRY(row_items(R));
  const ValueVec& pivot_columns = ov::list_box(pivots).items;
  const std::int64_t n = OV_TRY(length(OV_TRY(item(A, 0))));
  ValueVec basis;
  NearestDoubles shown;
  for (std::int64_t f = 0; f < n; ++f) {
    const ScriptValue column = integer(f);
    if (ov::value_is_true(OV_TRY(ov::op_contains(pivots, column)))) continue;
    // The free variable f is 1, the other free variables 0, and each pivot variable
    // is what row i of the reduced form then forces: minus its entry in column f.
    ValueVec x(static_cast<std::size_t>(n), exact_zero());
    x[static_cast<std::size_t>(f)] = ov::new_fraction_value(ov::Rational(1));
    for (std::size_t i = 0; i < pivot_columns.size() && i < rows.size(); ++i) {
      const std::int64_t p = pivot_columns[i].as_int();
      x[static_cast<std::size_t>(p)] = OV_TRY(ov::op_neg((*rows[i])[static_cast<std::size_t>(f)]));
    }
    basis.push_back(OV_TRY(shown.round_nested(ov::value_new_list(std::move(x)))));
  }
  const ScriptValue nullity = flt(static_cast<double>(basis.size()));
  return result_with_lines({{"nullity", nullity}, {"basis", ov::value_new_list(std::move(basis))}},
                           {below_range_line({shown.shown("entries of the basis vectors")})});
}

ov::NativeOutcome null_space_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<null_space_body>, {"A"}, {"nullity", "basis"});
}

// ---- Column space --------------------------------------------------------------------------------

ScriptResult column_space_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, "A"));
  const ScriptValue reduced = OV_TRY(compute_exact_rref(OV_TRY(to_exact_matrix(A))));
  const ValueVec& pivots = ov::list_box(ov::tuple_box(reduced).items[1]).items;
  const std::vector<const ValueVec*> rows = OV_TRY(row_items(A));
  // The basis is made of A's own columns, as the user typed them, not the reduced form's.
  ValueVec basis;
  basis.reserve(pivots.size());
  NearestDoubles shown;
  for (const ScriptValue& p : pivots) {
    const auto j = static_cast<std::size_t>(p.as_int());
    ValueVec column;
    column.reserve(rows.size());
    for (const ValueVec* row : rows) column.push_back(OV_TRY(shown.round((*row)[j])));
    basis.push_back(ov::value_new_list(std::move(column)));
  }
  const ScriptValue dimension = flt(static_cast<double>(pivots.size()));
  // A's own entries: a subnormal one lies below the double range here as there.
  return result_with_lines({{"dimension", dimension}, {"basis", ov::value_new_list(std::move(basis))}},
                           {below_range_line({shown.shown("entries of the basis vectors")})});
}

ov::NativeOutcome column_space_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<column_space_body>, {"A"}, {"dimension", "basis"});
}

}  // namespace la
