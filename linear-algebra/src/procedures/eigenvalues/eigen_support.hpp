// What the eigenvalue procedures share: the validation of "A", the sign convention of
// unit eigenvectors, the power-sum check of a claimed spectrum, and the float vector
// steps of the iterations.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "la/eigen_spectrum.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The refusal of a matrix whose squares leave the double range.
inline constexpr std::string_view kEigenTooLarge =
    "A has entries too large in magnitude for its eigenvalues to be computed in double precision";

// "A" as a square matrix of at most MAX_DIMENSION rows and columns.
ScriptResult parse_square_matrix_input(const ScriptValue& A);
// The float form of a validated "A", refused with kEigenTooLarge when its Frobenius
// norm overflows (every tolerance of these procedures is relative to that norm).
ov::ScriptResultOf<SquareFloatMatrix> representable_float_matrix(const ScriptValue& A);

// |z| correctly rounded in almost every case: an infinite part wins over a NaN one.
double complex_modulus(ov::Complex z);

// ---- Sign convention: the first entry of largest magnitude is positive ---------------
//
// "Largest" with a tolerance: entries within tol x max(1, m) of the largest magnitude m
// count as largest, and the first of them decides. Only its real part's sign counts.

// A new List negated or not (v itself when empty); each entry keeps its kind.
ScriptResult normalize_eigenvector_sign(const ScriptValue& v, double tol);
// True when v already follows the convention (a vector holding NaN never does).
ScriptResult has_sign_convention(const ScriptValue& v, double tol);
// The same rule on doubles, in place.
void apply_sign_convention(std::vector<double>& v, double tol);

inline constexpr double kSignTolerance = 1e-09;

// ---- Power-sum check --------------------------------------------------------------------

// max_k |sum_j lambda_j^k - tr(A^k)| / |A|_F^k for k = 1 .. n, the traces exact (and
// divided by |A|_F^k exactly where those powers would leave the double range);
// FAILURE_RESIDUAL when lambda does not hold one value per row, or holds a nonzero
// value for the zero matrix.
ScriptResult check_eigenvalues(const ScriptValue& A, const ScriptValue& lambda);

// ---- Float vector steps -----------------------------------------------------------------

// Correctly rounded dot product, Euclidean norm (without underflow or overflow) and
// matrix-vector product.
double float_dot(std::span<const double> u, std::span<const double> v);
double float_norm(std::span<const double> v);
void float_matvec(const SquareFloatMatrix& A, std::span<const double> x, std::vector<double>& y);

}  // namespace la
