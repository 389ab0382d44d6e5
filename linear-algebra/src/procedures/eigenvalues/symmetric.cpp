// The symmetric eigenvalue capabilities: eigenvalues, and eigenvalues with unit
// eigenvectors, of a real symmetric matrix by cyclic Jacobi rotations. The rotations'
// values seed the proof on the exact characteristic polynomial, which shows each
// eigenvalue as the double nearest to it, ascending; each eigenvector comes from the
// exact entries, each entry its nearest double, the rotations' column its start, scaled
// to length 1 and signed so that its first entry of largest magnitude is positive,
// which fixes it completely only when the eigenvalues are distinct, so close eigenvalues
// are refused for the eigenvectors.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_eigenvector.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "ov/subscript.hpp"
#include "procedures/eigenvalues/eigen_inputs.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"
#include "procedures/eigenvalues/characteristic_data.hpp"
#include "procedures/eigenvalues/proved_spectrum.hpp"
#include "procedures/eigenvalues/power_sum_check.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la {

using namespace steps;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

constexpr double kRepeatedGap = 1e-08;

// The validated symmetric "A", read once, decomposed: the eigenvalues in diagonal order
// and the accumulated rotations, whose column j belongs to eigenvalue j. The eigenvalues
// are those of A / 2^exponent (the matrix as read_kernel_matrix reads it).
struct Decomposition {
  EigenInput input;
  SymmetricEigen eigen;
  int exponent = 0;
};

ScriptResultOf<Decomposition> decompose(const ScriptValue& A) {
  EigenInput input = OV_TRY(read_eigen_input(OV_TRY(parse_symmetric_matrix_input(A, "A"))));
  SymmetricEigen eigen = OV_TRY(jacobi_eigen_symmetric_floats(input.kernel.M));
  const int exponent = input.kernel.exponent;
  return Decomposition{std::move(input), std::move(eigen), exponent};
}

// The eigenvalues, ascending, each the double nearest to it (proved_eigenvalues, seeded
// by the rotations' values at A's size): every eigenvalue of a symmetric matrix is a real
// root of its characteristic polynomial, which the rotations in doubles find only to
// within a rounding error of |A|. And whether a nonzero one is shown as 0.
struct Ascending {
  std::vector<double> values;
  bool rounded_to_zero = false;
};
ScriptResultOf<Ascending> proved_ascending(const Decomposition& d, std::span<const std::size_t> order) {
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(d.input.exact));
  std::vector<SpectrumValue> seeds;
  seeds.reserve(order.size());
  for (std::size_t i : order) seeds.push_back({std::ldexp(d.eigen.values[i], d.exponent), 0.0, false});
  const auto proved = OV_TRY(proved_eigenvalues(p, seeds));
  if (!proved || proved->values.size() != seeds.size()) {
    return ScriptError::value(std::string(OV_TRY(unproved_spectrum_cause(p))));
  }
  Ascending ascending{{}, proved->rounded_to_zero};
  ascending.values.reserve(proved->values.size());
  for (const SpectrumValue& v : proved->values) {
    if (v.complex) return ScriptError::value(kSpectrumUnresolved);
    if (!std::isfinite(v.re)) return ScriptError::value(std::string(kResultTooLarge));
    ascending.values.push_back(v.re);
  }
  return ascending;
}

// The indices of the rotations' eigenvalues, ascending.
std::vector<std::size_t> ascending_order(const SymmetricEigen& eigen) {
  std::vector<std::size_t> order(eigen.values.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return eigen.values[a] < eigen.values[b]; });
  return order;
}

// Whether two neighbours of the ascending values lie at most `gap` apart.
bool lie_close(std::span<const double> values, double gap) {
  bool close = false;
  for (std::size_t k = 0; k + 1 < values.size(); ++k) close = (values[k + 1] - values[k] <= gap) || close;
  return close;
}

// The refusal for two eigenvalues that lie within kRepeatedGap of the larger of the two:
// stated as a repeated eigenvalue where the exact matrix is proved to have one, and
// otherwise as what double precision shows, which holds of equal eigenvalues as well;
// the gap is named beside the largest eigenvalue where it is that small beside it too.
ScriptResult refuse_close_eigenvalues(const std::vector<ov::Rational>& p, bool beside_largest) {
  if (OV_TRY(has_repeated_eigenvalue(p))) {
    return refuse("A has a repeated eigenvalue, so its eigenvectors are not determined up to sign");
  }
  return refuse(std::string("two eigenvalues of A lie too close together (a gap of at most 1e-08 of the ") +
                (beside_largest ? "largest" : "larger of them") + ") for double precision to determine their eigenvectors");
}

// 0.0 when the list equals its own ascending sort, FAILURE_RESIDUAL otherwise.
ScriptResult order_penalty(const ScriptValue& values) {
  const ScriptValue sorted = OV_TRY(ov::builtin_sorted(values, false));
  if (ov::value_eq(values, sorted)) return flt(0.0);
  return read_failure_residual();
}

}  // namespace

ScriptValue sort_index_key_closure(ov::CellRef cell) {
  return ov::value_new_function([cell = std::move(cell)](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue index = args.empty() ? ScriptValue::none() : args[0];
    const ScriptValue values = OV_TRY(ov::cell_get(cell));
    return ov::value_get_item(values, index);
  });
}

// ---- Symmetric eigenvalues ------------------------------------------------------------------

ScriptResult symmetric_eigenvalues_body(ScriptValue A) {
  const Decomposition d = OV_TRY(decompose(A));
  const Ascending ascending = OV_TRY(proved_ascending(d, ascending_order(d.eigen)));
  return result_with_lines({{"eigenvalues", ov::value_new_float_list(ascending.values)}},
                           {below_range_line({{"eigenvalues", ascending.values, ascending.rounded_to_zero}})});
}

ScriptResult check_symmetric_eigenvalues(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue lambda = OV_TRY(dict_get(outputs, "eigenvalues"));
  const ScriptValue r1 = OV_TRY(check_eigenvalues(A, lambda));
  // The power sums cannot see the order; the ascending order is tested on its own.
  const ScriptValue r2 = OV_TRY(order_penalty(lambda));
  return max_of({r1, r2});
}

ov::NativeOutcome symmetric_eigenvalues_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_symmetric_eigenvalues(in, out);
  });
}

// ---- Symmetric eigenvectors -----------------------------------------------------------------

ScriptResult symmetric_eigenvectors_body(ScriptValue A) {
  const Decomposition d = OV_TRY(decompose(A));
  const SymmetricEigen& eigen = d.eigen;
  const std::size_t n = eigen.n;
  const ov::CellRef cell = ov::cell_new();
  OV_TRY(ov::cell_set(cell, ov::value_new_float_list(eigen.values)));
  // Indices by ascending eigenvalue, equal ones by index (the sort is stable).
  ValueVec indices;
  for (std::size_t i = 0; i < n; ++i) indices.push_back(integer(static_cast<std::int64_t>(i)));
  const ScriptValue order_value =
      OV_TRY(ov::builtin_sorted_key(ov::value_new_list(std::move(indices)), sort_index_key_closure(cell), false));
  std::vector<std::size_t> order;
  for (const ScriptValue& i : *OV_TRY(items(order_value))) order.push_back(static_cast<std::size_t>(i.as_int()));
  OV_TRY(charge_steps(3 * n * n));

  const Ascending ascending = OV_TRY(proved_ascending(d, order));
  const std::vector<double>& values = ascending.values;
  // The eigenvectors of eigenvalues that close are not determined by the digits of A.
  std::vector<double> rotated;
  for (std::size_t i : order) rotated.push_back(eigen.values[i]);
  const bool beside_largest = lie_close(rotated, kRepeatedGap * largest_finite_magnitude(rotated));
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (!(values[k + 1] - values[k] > kRepeatedGap * std::max(std::fabs(values[k]), std::fabs(values[k + 1])))) {
      return refuse_close_eigenvalues(OV_TRY(exact_characteristic_polynomial(d.input.exact)), beside_largest);
    }
  }
  // Each eigenvector from the exact entries, each entry the double nearest to it, the
  // rotations' column its start.
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(d.input.exact));
  ValueVec rows;
  rows.reserve(n);
  std::vector<double> start(n), entries;
  entries.reserve(n * n);
  // Each eigenvalue shown lies alone in its cell: its neighbours stand 1e-8 of it apart.
  const std::vector<std::optional<IsolatedRoot>> eigenvalues = OV_TRY(eigenvalues_in_cells(p, values));
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t r = 0; r < n; ++r) start[r] = eigen.vectors(r, order[k]);
    const std::optional<IsolatedRoot>& eigenvalue = eigenvalues[k];
    std::optional<std::vector<double>> v;
    if (eigenvalue) v = OV_TRY(signed_exact_eigenvector(d.input.exact, p, *eigenvalue, start));
    if (!v) return refuse("the eigenvectors of A are so sensitive to its digits that no precision up to 8192 bits settles them");
    rows.push_back(ov::value_new_float_list(*v));
    entries.insert(entries.end(), v->begin(), v->end());
  }
  // An entry of an eigenvector shown as 0 may be exact or rounded: only subnormal ones are
  // said to lie below the range.
  return result_with_lines({{"eigenvalues", ov::value_new_float_list(values)},
                            {"eigenvectors", ov::value_new_list(std::move(rows))}},
                           {below_range_line({{"eigenvalues", values, ascending.rounded_to_zero},
                                              {"entries of the eigenvectors", entries}})});
}

ScriptResult check_symmetric_eigenvectors(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue values = OV_TRY(dict_get(outputs, "eigenvalues"));
  const ScriptValue vectors = OV_TRY(dict_get(outputs, "eigenvectors"));
  const EigenInput in = OV_TRY(read_eigen_input(A));
  const auto n = static_cast<std::int64_t>(in.doubles.rows);
  if (OV_TRY(length(values)) != n) return read_failure_residual();
  const ScriptValue shape = OV_TRY(get_value_shape(vectors));
  if (!ov::value_eq(shape, ov::value_new_tuple({integer(n), integer(n)}))) return read_failure_residual();
  if (!ov::value_eq(values, OV_TRY(ov::builtin_sorted(values, false)))) return read_failure_residual();
  const ValueVec& rows = *OV_TRY(items(vectors));
  bool all_signed = true;
  for (const ScriptValue& row : rows) all_signed = ov::value_is_true(OV_TRY(has_sign_convention(row, kSignTolerance))) && all_signed;
  if (!all_signed) return read_failure_residual();

  // Each eigenvector at its own scale, as the iterations' check measures one: its
  // eigen-equation row by row at the size of the row's own terms (own_scale_eigen_residual,
  // formed so that nothing underflows), and entry by entry against the vector
  // the exact entries give for the eigenvalue held alone in its cell, each entry at its
  // own size. A residual relative to |A|_F, the size at which the eigenvalue of largest
  // magnitude is measured, would pass a vector right only beside |A|: wrong in its entries
  // far below the largest, or belonging to an eigenvalue far below |A| by a residual no
  // larger than that eigenvalue.
  const ValueVec& lambdas = *OV_TRY(items(values));
  std::vector<double> reported_values;
  for (const ScriptValue& x : lambdas) reported_values.push_back(OV_TRY(ov::value_to_float(x)));
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const std::vector<std::optional<IsolatedRoot>> cells = OV_TRY(eigenvalues_in_cells(p, reported_values));
  const WideMatrix decimals = decimals_of(in);
  std::vector<double> v;
  double residual = 0.0;
  OV_TRY(charge_steps(static_cast<std::size_t>(n * n * 8)));
  for (std::size_t k = 0; k < lambdas.size() && k < rows.size(); ++k) {
    v.clear();
    for (const ScriptValue& x : *OV_TRY(items(rows[k]))) v.push_back(OV_TRY(ov::value_to_float(x)));
    if (v.size() != static_cast<std::size_t>(n)) return read_failure_residual();
    std::optional<std::vector<double>> exact;
    if (cells[k]) exact = OV_TRY(exact_eigenvector(in.exact, p, *cells[k], v));
    double e = own_scale_eigen_residual(decimals, reported_values[k], v,
                                        exact ? UndecidedRows::Skipped : UndecidedRows::Measured);
    if (exact) e = worse(e, own_scale_distance(v, *exact));
    residual = worse(residual, e);
  }

  // Orthonormality of the rows: V V^T against the identity, unscaled.
  const ScriptValue P = OV_TRY(multiply_float_matrices(vectors, OV_TRY(transpose_matrix(vectors))));
  const ValueVec& prow = *OV_TRY(items(P));
  double orthonormality = 0.0;
  for (std::size_t i = 0; i < prow.size(); ++i) {
    const ValueVec& entries = *OV_TRY(items(prow[i]));
    for (std::size_t j = 0; j < entries.size() && j < static_cast<std::size_t>(n); ++j) {
      const double e = std::fabs(entries[j].as_float() - (i == j ? 1.0 : 0.0));
      if (orthonormality < e || std::isnan(e)) orthonormality = e;
    }
  }
  const ScriptValue eigen_error = OV_TRY(check_eigenvalues(in, values));
  return max_of({flt(residual), flt(orthonormality), eigen_error});
}

ov::NativeOutcome symmetric_eigenvectors_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_symmetric_eigenvectors(in, out);
  });
}

}  // namespace la
