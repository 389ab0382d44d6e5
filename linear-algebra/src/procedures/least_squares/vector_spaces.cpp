// The vector-space capabilities: coordinates in a basis, linear independence,
// Gram-Schmidt orthonormalization, and the null and column spaces.
//
// Independence and pivots are decided exactly, on the Fractions of the entries'
// shortest decimal texts, so 0.3 is exactly three times 0.1 although its double is not.
// Coordinates and null-space vectors are exact and rounded once; Gram-Schmidt runs in
// double precision once the exact test has passed. Independence and the two spaces are
// verified by running the deterministic body a second time.
#include <optional>
#include <span>

#include "la/conventions.hpp"
#include "la/dispatch.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"
#include "procedures/least_squares/least_squares_steps.hpp"

namespace la {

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
  return result_dict({{"coordinates", OV_TRY(convert_to_float_nested(c.value()))}});
}

ScriptValue change_of_basis_build_result_closure() {
  return ov::value_new_function([](std::span<const ScriptValue> args) -> ScriptResult {
    if (args.size() != 3) return ov::ScriptError::type("the check takes basis, coordinates and v");
    const ScriptValue& basis = args[0];
    const ScriptValue& coordinates = args[1];
    const ScriptValue& v = args[2];
    if (OV_TRY(length(coordinates)) != OV_TRY(length(v))) return read_failure_residual();
    // c1 b1 + ... + cn bn, against v component by component.
    const ScriptValue p = OV_TRY(multiply_float_matrix_vector(OV_TRY(transpose_matrix(basis)), coordinates));
    const ValueVec& P = ov::list_box(p).items;
    const ValueVec& V = *OV_TRY(items(v));
    ValueVec errors;
    for (std::size_t i = 0; i < P.size() && i < V.size(); ++i) errors.push_back(OV_TRY(abs_of(OV_TRY(ov::op_sub(P[i], V[i])))));
    const ScriptValue d = OV_TRY(max_of_list(std::move(errors)));
    const ScriptValue FC = OV_TRY(ov::op_mul(OV_TRY(compute_frobenius_norm(basis)), OV_TRY(compute_euclidean_norm(coordinates))));
    // Relative to the size of the two sides with no floor of 1, so that coordinates of 0
    // for a tiny v fail as they would for any other.
    const ScriptValue scale = OV_TRY(ov::op_add(FC, OV_TRY(compute_euclidean_norm(v))));
    return flt(error_relative_to(OV_TRY(ov::value_to_float(d)), OV_TRY(ov::value_to_float(scale))));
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

ScriptResult gram_schmidt_body(ScriptValue vectors) {
  vectors = OV_TRY(parse_bounded_matrix(vectors, "vectors"));
  const std::int64_t k = OV_TRY(length(vectors));
  const std::int64_t n = OV_TRY(length(OV_TRY(item(vectors, 0))));
  constexpr std::string_view kDependent = "the vectors must be linearly independent";
  if (n < k) return refuse(kDependent);
  if (OV_TRY(compute_exact_rank(OV_TRY(to_exact_matrix(vectors)))).as_int() < k) return refuse(kDependent);

  ValueVec basis;
  for (const ScriptValue& v : *OV_TRY(items(vectors))) {
    ValueVec w;
    for (const ScriptValue& x : *OV_TRY(items(v))) w.push_back(OV_TRY(to_float(x)));
    // Two passes, always: the second removes what rounding left of the components
    // along the vectors already found, which keeps the result orthogonal to working
    // precision even for nearly dependent inputs.
    for (int pass = 0; pass < 2; ++pass) {
      for (const ScriptValue& e : basis) {
        const ScriptValue c = OV_TRY(compute_float_dot(e, ov::value_new_list(w)));
        const ValueVec& E = ov::list_box(e).items;
        ValueVec next;
        next.reserve(w.size());
        for (std::size_t i = 0; i < w.size() && i < E.size(); ++i) {
          next.push_back(OV_TRY(ov::op_sub(w[i], OV_TRY(ov::op_mul(c, E[i])))));
        }
        w = std::move(next);
      }
    }
    // No tolerance: the exact test above guarantees a non-zero w unless every square
    // underflows, and then the division fails rather than invent a direction.
    const ScriptValue r = OV_TRY(compute_euclidean_norm(ov::value_new_list(w)));
    ValueVec e;
    e.reserve(w.size());
    for (const ScriptValue& wi : w) e.push_back(OV_TRY(ov::op_truediv(wi, r)));
    basis.push_back(ov::value_new_list(std::move(e)));
  }
  return result_dict({{"orthonormal", ov::value_new_list(std::move(basis))}});
}

ScriptResult check_gram_schmidt(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue V = OV_TRY(dict_get(inputs, "vectors"));
  const ScriptValue Q = OV_TRY(dict_get(outputs, "orthonormal"));
  const std::int64_t k = OV_TRY(length(V));
  if (!ov::value_eq(OV_TRY(get_value_shape(Q)), OV_TRY(get_value_shape(V)))) return read_failure_residual();
  // Orthonormality, absolute: Q Q^T = I.
  const ScriptValue G = OV_TRY(multiply_float_matrices(Q, OV_TRY(transpose_matrix(Q))));
  const ScriptValue I = OV_TRY(make_float_identity_matrix(integer(k)));
  const ScriptValue orth = OV_TRY(max_of_list(OV_TRY(absolute_differences(G, I))));
  // P_ij = e_i . v_j: below the diagonal it must vanish (e_i is orthogonal to the
  // earlier inputs), on it it must be positive (e_j points along v_j).
  const ScriptValue P = OV_TRY(multiply_float_matrices(Q, OV_TRY(transpose_matrix(V))));
  // The triangle and the span are relative to |V|_F, with no floor of 1 under tiny V.
  const double scale = OV_TRY(compute_frobenius_norm(V)).as_float();
  const std::vector<const ValueVec*> p = OV_TRY(row_items(P));
  ValueVec below{flt(0.0)};
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = 0; j < i && j < p[i]->size(); ++j) below.push_back(OV_TRY(abs_of((*p[i])[j])));
  }
  const ScriptValue tri = flt(error_relative_to(OV_TRY(ov::value_to_float(OV_TRY(max_of_list(std::move(below))))), scale));
  for (std::size_t i = 0; i < p.size() && i < p[i]->size(); ++i) {
    if (ov::value_is_true(OV_TRY(ov::op_le((*p[i])[i], integer(0))))) return read_failure_residual();
  }
  // Span: P^T Q projects each v_j onto span(e_1, ..., e_k) and must give v_j back.
  const ScriptValue Rc = OV_TRY(multiply_float_matrices(OV_TRY(transpose_matrix(P)), Q));
  const ScriptValue span =
      flt(error_relative_to(OV_TRY(ov::value_to_float(OV_TRY(max_of_list(OV_TRY(absolute_differences(Rc, V)))))), scale));
  return max_of({orth, tri, span});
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
    basis.push_back(OV_TRY(convert_to_float_nested(ov::value_new_list(std::move(x)))));
  }
  const ScriptValue nullity = flt(static_cast<double>(basis.size()));
  return result_dict({{"nullity", nullity}, {"basis", ov::value_new_list(std::move(basis))}});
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
  for (const ScriptValue& p : pivots) {
    const auto j = static_cast<std::size_t>(p.as_int());
    ValueVec column;
    column.reserve(rows.size());
    for (const ValueVec* row : rows) column.push_back(OV_TRY(to_float((*row)[j])));
    basis.push_back(ov::value_new_list(std::move(column)));
  }
  const ScriptValue dimension = flt(static_cast<double>(pivots.size()));
  return result_dict({{"dimension", dimension}, {"basis", ov::value_new_list(std::move(basis))}});
}

ov::NativeOutcome column_space_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<column_space_body>, {"A"}, {"dimension", "basis"});
}

}  // namespace la
