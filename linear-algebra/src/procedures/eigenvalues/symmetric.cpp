// The symmetric eigenvalue capabilities: eigenvalues, and eigenvalues with unit
// eigenvectors, of a real symmetric matrix by cyclic Jacobi rotations. Eigenvalues are
// reported ascending; each eigenvector is scaled to length 1 and signed so that its
// first entry of largest magnitude is positive, which fixes it completely only when
// the eigenvalues are distinct, so close eigenvalues are refused for the eigenvectors.
#include <algorithm>
#include <cmath>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "ov/subscript.hpp"
#include "procedures/eigenvalues/eigen_support.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

constexpr double kRepeatedGap = 1e-08;

// The validated symmetric "A" decomposed: the eigenvalues in diagonal order and the
// accumulated rotations, whose column j belongs to eigenvalue j. The eigenvalues are
// those of A / 2^exponent (the matrix as read_kernel_matrix reads it).
struct Decomposition {
  SymmetricEigen eigen;
  int exponent = 0;
};

ScriptResultOf<Decomposition> decompose(ScriptValue& A) {
  A = OV_TRY(parse_symmetric_matrix_input(A, "A"));
  ScaledSquareMatrix read = OV_TRY(read_kernel_matrix(A));
  SymmetricEigen eigen = OV_TRY(jacobi_eigen_symmetric_floats(std::move(read.M.entries), read.M.n));
  return Decomposition{std::move(eigen), read.exponent};
}

// The eigenvalues at the size of A, or the refusal of one past the double range.
ScriptResultOf<std::vector<double>> scaled_back(std::vector<double> values, int exponent) {
  for (double& v : values) {
    v = std::ldexp(v, exponent);
    if (!std::isfinite(v)) return ScriptError::value(std::string(kResultTooLarge));
  }
  return values;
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
  std::vector<double> values = OV_TRY(scaled_back(d.eigen.values, d.exponent));
  std::stable_sort(values.begin(), values.end());
  return result_dict({{"eigenvalues", ov::value_new_float_list(values)}});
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
  std::vector<double> values;
  for (std::size_t i : order) values.push_back(eigen.values[i]);

  const std::vector<double> shown = OV_TRY(scaled_back(values, d.exponent));
  // The gap is relative to the largest eigenvalue, with no floor: a tiny matrix is
  // judged as the same matrix of ordinary size would be. It is measured on the values
  // the rotations gave, before any rounding into the subnormal range merges them.
  double scale = 0.0;
  for (double v : values) scale = std::max(scale, std::fabs(v));
  OV_TRY(charge_steps(3 * n));
  bool close = false;
  for (std::size_t k = 0; k + 1 < n; ++k) close = (values[k + 1] - values[k] <= kRepeatedGap * scale) || close;
  if (close) {
    // A repeated eigenvalue is stated where the exact matrix is proved to have one;
    // otherwise the refusal says what double precision shows, which holds of equal
    // eigenvalues as well.
    if (OV_TRY(has_repeated_eigenvalue(A))) {
      return refuse("A has a repeated eigenvalue, so its eigenvectors are not determined up to sign");
    }
    return refuse(
        "two eigenvalues of A lie too close together (a gap of at most 1e-08 of the largest) for double precision to "
        "determine their eigenvectors");
  }
  OV_TRY(ov::cell_set(cell, ov::value_new_float_list(shown)));

  ValueVec rows;
  rows.reserve(n);
  std::vector<double> column(n);
  OV_TRY(charge_steps(3 * n * n));
  for (std::size_t i : order) {
    for (std::size_t r = 0; r < n; ++r) column[r] = eigen.vectors[r * n + i];
    // The rotations keep the columns of unit length to rounding; dividing by the
    // column's own length makes the reported vector as close to unit as it can be.
    const double norm = float_norm(column);
    for (double& x : column) x /= norm;
    apply_sign_convention(column, kSignTolerance);
    rows.push_back(ov::value_new_float_list(column));
  }
  return result_dict({{"eigenvalues", OV_TRY(ov::cell_get(cell))}, {"eigenvectors", ov::value_new_list(std::move(rows))}});
}

ScriptResult check_symmetric_eigenvectors(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue values = OV_TRY(dict_get(outputs, "eigenvalues"));
  const ScriptValue vectors = OV_TRY(dict_get(outputs, "eigenvectors"));
  const std::int64_t n = OV_TRY(length(A));
  if (OV_TRY(length(values)) != n) return read_failure_residual();
  const ScriptValue shape = OV_TRY(get_value_shape(vectors));
  if (!ov::value_eq(shape, ov::value_new_tuple({integer(n), integer(n)}))) return read_failure_residual();
  if (!ov::value_eq(values, OV_TRY(ov::builtin_sorted(values, false)))) return read_failure_residual();
  const ValueVec& rows = *OV_TRY(items(vectors));
  bool all_signed = true;
  for (const ScriptValue& row : rows) all_signed = ov::value_is_true(OV_TRY(has_sign_convention(row, kSignTolerance))) && all_signed;
  if (!all_signed) return read_failure_residual();

  // Measured for A / 2^exponent, the eigenvalues divided by the same power: relative to
  // |A|_F at every size. An eigenvalue rounded into the subnormal range may lie its own
  // rounding away from the value whose residual is small.
  const ScaledSquareMatrix measured = OV_TRY(measuring_matrix(A));
  const SquareFloatMatrix& M = measured.M;
  const double scale = frobenius_norm(M);
  const ValueVec& lambdas = *OV_TRY(items(values));
  std::vector<double> v, Av, r;
  double residual = 0.0;
  bool first = true;
  OV_TRY(charge_steps(static_cast<std::size_t>(n * n * 4)));
  for (std::size_t k = 0; k < lambdas.size() && k < rows.size(); ++k) {
    const double reported = OV_TRY(ov::value_to_float(lambdas[k]));
    const double lambda = std::ldexp(reported, -measured.exponent);
    v.clear();
    for (const ScriptValue& x : *OV_TRY(items(rows[k]))) v.push_back(OV_TRY(ov::value_to_float(x)));
    float_matvec(M, v, Av);
    r.resize(std::min(Av.size(), v.size()));
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = Av[i] - lambda * v[i];
    double e = float_norm(r);
    const double rounding = subnormal_rounding({reported, 0.0});
    if (rounding > 0.0) e = beyond_allowance(e, std::ldexp(rounding, -measured.exponent) * float_norm(v));
    if (first || residual < e || std::isnan(e)) residual = e;
    first = false;
  }
  residual = error_relative_to(residual, scale);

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
  const ScriptValue eigen_error = OV_TRY(check_eigenvalues(A, values));
  return max_of({flt(residual), flt(orthonormality), eigen_error});
}

ov::NativeOutcome symmetric_eigenvectors_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_symmetric_eigenvectors(in, out);
  });
}

}  // namespace la
