// The procedure keys of the model and what each one calls: one row per key, the
// inputs in the model's order. Every key of the model document has a row and no other
// key does (the tests hold the two to each other).
#include <vector>

#include "la/dispatch.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/matrices/matrix_procedures.hpp"
#include "procedures/vectors/vector_procedures.hpp"

namespace la {

std::span<const DispatchRow> dispatch_table() {
  static const std::vector<DispatchRow> rows = {
      // {key, {inputs...}, body_of<key_body>, key_build_result},
      // Vectors and linear transformations of vectors.
      {"vector_addition", {"u", "v"}, body_of<vector_addition_body>, vector_addition_build_result},
      {"vector_subtraction", {"u", "v"}, body_of<vector_subtraction_body>, vector_subtraction_build_result},
      {"scalar_vector_multiplication", {"k", "v"}, body_of<scalar_vector_multiplication_body>,
       scalar_vector_multiplication_build_result},
      {"dot_product", {"u", "v"}, body_of<dot_product_body>, dot_product_build_result},
      {"vector_norm", {"v"}, body_of<vector_norm_body>, vector_norm_build_result},
      {"unit_vector", {"v"}, body_of<unit_vector_body>, unit_vector_build_result},
      {"distance_between_points", {"p", "r"}, body_of<distance_between_points_body>,
       distance_between_points_build_result},
      {"angle_between_vectors", {"u", "v"}, body_of<angle_between_vectors_body>, angle_between_vectors_build_result},
      {"vector_projection", {"u", "v"}, body_of<vector_projection_body>, vector_projection_build_result},
      {"cross_product", {"u", "v"}, body_of<cross_product_body>, cross_product_build_result},
      {"triple_scalar_product", {"u", "v", "w"}, body_of<triple_scalar_product_body>,
       triple_scalar_product_build_result},
      {"parallelogram_area", {"u", "v"}, body_of<parallelogram_area_body>, parallelogram_area_build_result},
      {"outer_product", {"u", "v"}, body_of<outer_product_body>, outer_product_build_result},
      {"matrix_vector_product", {"A", "x"}, body_of<matrix_vector_product_body>, matrix_vector_product_build_result},
      {"rotate_vector_2d", {"v", "angle"}, body_of<rotate_vector_2d_body>, rotate_vector_2d_build_result},
      // Matrices: arithmetic, products and powers, inverse and rank, minors, norms, functions.
      {"matrix_addition", {"A", "B"}, body_of<matrix_addition_body>, matrix_addition_build_result},
      {"matrix_subtraction", {"A", "B"}, body_of<matrix_subtraction_body>, matrix_subtraction_build_result},
      {"scalar_matrix_multiplication", {"k", "A"}, body_of<scalar_matrix_multiplication_body>,
       scalar_matrix_multiplication_build_result},
      {"matrix_transpose", {"A"}, body_of<matrix_transpose_body>, matrix_transpose_build_result},
      {"matrix_trace", {"A"}, body_of<matrix_trace_body>, matrix_trace_build_result},
      {"matrix_multiplication", {"A", "B"}, body_of<matrix_multiplication_body>, matrix_multiplication_build_result},
      {"matrix_power", {"A", "k"}, body_of<matrix_power_body>, matrix_power_build_result},
      {"matrix_inverse", {"A"}, body_of<matrix_inverse_body>, matrix_inverse_build_result},
      {"matrix_rank", {"A"}, body_of<matrix_rank_body>, matrix_rank_build_result},
      {"minor_cofactor", {"A", "i", "j"}, body_of<minor_cofactor_body>, minor_cofactor_build_result},
      {"matrix_norms", {"A"}, body_of<matrix_norms_body>, matrix_norms_build_result},
      {"matrix_exponential", {"A"}, body_of<matrix_exponential_body>, matrix_exponential_build_result},
      {"matrix_square_root", {"A"}, body_of<matrix_square_root_body>, matrix_square_root_build_result},
      // Eigenvalues.
      {"characteristic_polynomial", {"A"}, body_of<characteristic_polynomial_body>,
       characteristic_polynomial_build_result},
      {"eigenvalues_2x2", {"A"}, body_of<eigenvalues_2x2_body>, eigenvalues_2x2_build_result},
      {"general_eigenvalues", {"A"}, body_of<general_eigenvalues_body>, general_eigenvalues_build_result},
      {"symmetric_eigenvalues", {"A"}, body_of<symmetric_eigenvalues_body>, symmetric_eigenvalues_build_result},
      {"symmetric_eigenvectors", {"A"}, body_of<symmetric_eigenvectors_body>, symmetric_eigenvectors_build_result},
      {"positive_definiteness", {"A"}, body_of<positive_definiteness_body>, positive_definiteness_build_result},
      {"power_iteration", {"A"}, body_of<power_iteration_body>, power_iteration_build_result},
      {"inverse_iteration", {"A"}, body_of<inverse_iteration_body>, inverse_iteration_build_result},
  };
  return rows;
}

}  // namespace la
