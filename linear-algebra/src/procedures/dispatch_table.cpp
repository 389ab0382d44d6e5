// The procedure keys of the model and what each one calls: one row per key, the
// inputs in the model's order. Every key of the model document has a row and no other
// key does (the tests hold the two to each other).
#include <vector>

#include "la/dispatch.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/determinants/determinants_procedures.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"
#include "procedures/matrices/matrix_procedures.hpp"
#include "procedures/numerical/numerical_procedures.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "procedures/systems/systems_procedures.hpp"
#include "procedures/vectors/vector_procedures.hpp"

namespace la {

// Pairs each capability key with the names of its inputs, its computing body wrapped by body_of,
// and the builder that turns the body's result into a checked outcome, and hands the whole set out
// as a read-only view. Control runs through a row in that order: the named inputs feed the body,
// and its Dict or refusal goes to the builder together with the inputs. Several keys share one
// builder where their answers are checked alike: the three determinant keys, newton_root and
// secant_root, the 2x2 and 3x3 system solvers, and the three iterative solvers. bisection_root
// keeps a builder of its own.
std::span<const DispatchRow> dispatch_table() {
  // Static, because the returned span only points at these rows: a plain local would be destroyed
  // on return and leave it dangling. The first call builds the vector, and the language makes
  // concurrent first calls wait for it. The names in a row must stand in the order of the body's
  // parameters, since all of these are ScriptValue and a swap would still compile. For
  // kronecker_product with A = [[1, 2]] and B = [[1, 3]] the entries are [1, 3, 2, 6]; with the
  // two exchanged they would be [1, 2, 3, 6]. Rows are grouped by subject, not sorted by key, and
  // the vector itself does not reject a repeated key.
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
      // Determinants, adjugate, condition number and Kronecker product.
      {"determinant", {"A"}, body_of<determinant_body>, build_determinant_result},
      {"determinant_2x2", {"A"}, body_of<determinant_2x2_body>, build_determinant_result},
      {"determinant_3x3", {"A"}, body_of<determinant_3x3_body>, build_determinant_result},
      {"adjugate", {"A"}, body_of<adjugate_body>, adjugate_build_result},
      {"condition_number", {"A"}, body_of<condition_number_body>, condition_number_build_result},
      {"kronecker_product", {"A", "B"}, body_of<kronecker_product_body>, kronecker_product_build_result},
      // Least squares and vector spaces.
      {"least_squares_solution", {"A", "b"}, body_of<least_squares_solution_body>,
       least_squares_solution_build_result},
      {"least_squares_polynomial", {"x", "y", "degree"}, body_of<least_squares_polynomial_body>,
       least_squares_polynomial_build_result},
      {"least_squares_line", {"x", "y"}, body_of<least_squares_line_body>, least_squares_line_build_result},
      {"change_of_basis", {"basis", "v"}, body_of<change_of_basis_body>, change_of_basis_build_result},
      {"pseudoinverse", {"A"}, body_of<pseudoinverse_body>, pseudoinverse_build_result},
      {"projection_matrix", {"A"}, body_of<projection_matrix_body>, projection_matrix_build_result},
      {"linear_independence", {"vectors"}, body_of<linear_independence_body>, linear_independence_build_result},
      {"gram_schmidt", {"vectors"}, body_of<gram_schmidt_body>, gram_schmidt_build_result},
      {"null_space", {"A"}, body_of<null_space_body>, null_space_build_result},
      {"column_space", {"A"}, body_of<column_space_body>, column_space_build_result},
      // Numerical methods: roots of polynomials, evaluation, interpolation and splines.
      {"polynomial_evaluation", {"coefficients", "x"}, body_of<polynomial_evaluation_body>,
       polynomial_evaluation_build_result},
      {"newton_root", {"coefficients", "x0"}, body_of<newton_root_body>, build_root_result},
      {"secant_root", {"coefficients", "x0", "x1"}, body_of<secant_root_body>, build_root_result},
      {"bisection_root", {"coefficients", "a", "b"}, body_of<bisection_root_body>, bisection_root_build_result},
      {"linear_interpolation", {"x", "y", "at"}, body_of<linear_interpolation_body>, linear_interpolation_build_result},
      {"lagrange_interpolation", {"x", "y", "at"}, body_of<lagrange_interpolation_body>,
       lagrange_interpolation_build_result},
      {"newton_divided_differences", {"x", "y"}, body_of<newton_divided_differences_body>,
       newton_divided_differences_build_result},
      {"natural_cubic_spline", {"x", "y", "at"}, body_of<natural_cubic_spline_body>, natural_cubic_spline_build_result},
      {"clamped_cubic_spline", {"x", "y", "slope_start", "slope_end", "at"}, body_of<clamped_cubic_spline_body>,
       clamped_cubic_spline_build_result},
      {"interpolating_polynomial", {"x", "y"}, body_of<interpolating_polynomial_body>,
       interpolating_polynomial_build_result},
      // Quadrature, differentiation and the discrete Poisson problems.
      {"midpoint_rule", {"coefficients", "a", "b", "n"}, body_of<midpoint_rule_body>, midpoint_rule_build_result},
      {"trapezoid_rule", {"x", "y"}, body_of<trapezoid_rule_body>, trapezoid_rule_build_result},
      {"simpson_rule", {"x", "y"}, body_of<simpson_rule_body>, simpson_rule_build_result},
      {"gauss_legendre_rule", {"n"}, body_of<gauss_legendre_rule_body>, gauss_legendre_rule_build_result},
      {"gauss_legendre_integral", {"coefficients", "a", "b", "n"}, body_of<gauss_legendre_integral_body>,
       gauss_legendre_integral_build_result},
      {"numerical_derivative", {"y", "h"}, body_of<numerical_derivative_body>, numerical_derivative_build_result},
      {"poisson_1d", {"f", "L"}, body_of<poisson_1d_body>, poisson_1d_build_result},
      {"poisson_2d", {"f", "h"}, body_of<poisson_2d_body>, poisson_2d_build_result},
      // Linear systems and sparse matrices.
      {"solve_linear_system", {"A", "b"}, body_of<solve_linear_system_body>, build_linear_solution_result},
      {"solve_2x2_system", {"A", "b"}, body_of<solve_2x2_system_body>, build_small_system_result},
      {"solve_3x3_system", {"A", "b"}, body_of<solve_3x3_system_body>, build_small_system_result},
      {"rref", {"A"}, body_of<rref_body>, rref_build_result},
      {"linear_system_classification", {"A", "b"}, body_of<linear_system_classification_body>,
       linear_system_classification_build_result},
      {"jacobi_iteration", {"A", "b"}, body_of<jacobi_iteration_body>, build_iterative_solution_result},
      {"gauss_seidel", {"A", "b"}, body_of<gauss_seidel_body>, build_iterative_solution_result},
      {"conjugate_gradient", {"A", "b"}, body_of<conjugate_gradient_body>, build_iterative_solution_result},
      {"tridiagonal_solve", {"sub", "diag", "sup", "d"}, body_of<tridiagonal_solve_body>, tridiagonal_solve_build_result},
      {"csr_format", {"A"}, body_of<csr_format_body>, csr_format_build_result},
      {"csc_format", {"A"}, body_of<csc_format_body>, csc_format_build_result},
      {"csr_to_dense", {"data", "indices", "indptr", "ncols"}, body_of<csr_to_dense_body>, csr_to_dense_build_result},
      {"sparse_matvec", {"data", "indices", "indptr", "x"}, body_of<sparse_matvec_body>, sparse_matvec_build_result},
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
      // Decompositions.
      {"singular_values", {"A"}, body_of<singular_values_body>, singular_values_build_result},
      {"qr_decomposition", {"A"}, body_of<qr_decomposition_body>, qr_decomposition_build_result},
      {"polar_decomposition", {"A"}, body_of<polar_decomposition_body>, polar_decomposition_build_result},
      {"lu_decomposition", {"A"}, body_of<lu_decomposition_body>, lu_decomposition_build_result},
      {"low_rank_approximation", {"A", "k"}, body_of<low_rank_approximation_body>,
       low_rank_approximation_build_result},
      {"cholesky", {"A"}, body_of<cholesky_body>, cholesky_build_result},
  };
  // The vector converts to a span here, a pointer and a length, so no row is copied and each call
  // returns a view of the same storage. As the vector is const it never reallocates, and pointers
  // to rows or to their members stay valid until static objects are destroyed at program exit;
  // code running in a later static destructor must not use them.
  return rows;
}

}  // namespace la
