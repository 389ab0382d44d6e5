// Tridiagonal systems solved exactly without fractions. Row i of the system reads
//     a_i x_(i-1) + b_i x_i + c_i x_(i+1) = e_i        (a_0 = c_(n-1) = 0),
// held as the row (a_i, b_i, c_i, e_i) of an n x 4 matrix of integers (the rationals'
// rows each multiplied by their own common denominator, scale_matrix_rows, which
// changes neither the pivots' zeros nor the solution). With theta_i the leading
// principal minors of that matrix (theta_(-1) = 1), the pivots of elimination without
// row exchanges are theta_i / theta_(i-1), the swept right-hand side is y_i / theta_i,
// and x_i theta_(n-1) is an integer z_i (Cramer's rule): every step is an integer
// product or an exact division, and no gcd is taken.
// Implemented in src/kernels/exact_tridiagonal.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "la/scaled_integers.hpp"
#include "ov/result.hpp"

namespace la {

// The steps charged to the thread's budget: for the first row of the sweep, for each
// later row, and for each row of the back substitution after the last.
struct TridiagonalCharges {
  std::size_t first_row = 6;
  std::size_t row = 6;
  std::size_t back_row = 2;
};

// The solution x_i = nums[i] / den (den > 0, nothing reduced) of the system whose rows
// are the n x 4 integers `rows` (their denominator plays no part), or nothing when a
// pivot is zero (theta_i = 0), found at the row where elimination meets it.
ov::ScriptResultOf<std::optional<ScaledIntegers>> solve_tridiagonal_exact(const ScaledMatrix& rows,
                                                                          TridiagonalCharges charges);

// The residues of x_0 .. x_(n-1) modulo a prime (la::residues), for the zero tests of
// a caller that solves in enclosures: a nonzero residue proves a nonzero value. Nothing
// when a pivot's residue is zero: the pivot is zero, or (rarely) the prime divides it.
std::optional<std::vector<std::uint64_t>> tridiagonal_solution_residues(const ScaledMatrix& rows);

}  // namespace la
