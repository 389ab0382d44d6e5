// The procedure keys of the model and what each one calls: one row per key, the
// inputs in the model's order. Every key of the model document has a row and no other
// key does (the tests hold the two to each other).
#include <vector>

#include "la/dispatch.hpp"
#include "procedures/systems/systems_procedures.hpp"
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
      // Linear systems and sparse matrices.
      {"solve_linear_system", {"A", "b"}, body_of<solve_linear_system_body>, build_linear_solution_result},
      {"solve_2x2_system", {"A", "b"}, body_of<solve_2x2_system_body>, build_small_system_result},
      {"solve_3x3_system", {"A", "b"}, body_of<solve_3x3_system_body>, build_small_system_result},
      {"rref", {"A"}, body_of<rref_body>, rref_build_result},
      {"linear_system_classification", {"A", "b"}, body_of<linear_system_classification_body>,
       linear_system_classification_build_result},
      {"jacobi_iteration", {"A", "b"}, body_of<jacobi_iteration_body>, build_linear_solution_result},
      {"gauss_seidel", {"A", "b"}, body_of<gauss_seidel_body>, build_linear_solution_result},
      {"conjugate_gradient", {"A", "b"}, body_of<conjugate_gradient_body>, build_linear_solution_result},
      {"tridiagonal_solve", {"sub", "diag", "sup", "d"}, body_of<tridiagonal_solve_body>, tridiagonal_solve_build_result},
      {"csr_format", {"A"}, body_of<csr_format_body>, csr_format_build_result},
      {"csc_format", {"A"}, body_of<csc_format_body>, csc_format_build_result},
      {"csr_to_dense", {"data", "indices", "indptr", "ncols"}, body_of<csr_to_dense_body>, csr_to_dense_build_result},
      {"sparse_matvec", {"data", "indices", "indptr", "x"}, body_of<sparse_matvec_body>, sparse_matvec_build_result},
  };
  return rows;
}

}  // namespace la
