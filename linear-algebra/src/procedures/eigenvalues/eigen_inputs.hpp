// "A" as the eigenvalue procedures read it: a square matrix, and its doubles as the
// float kernels read them, balanced or as its decimals in wide doubles. Implemented in
// eigen_inputs.cpp.
#pragma once

#include "la/kernel_matrix.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// "A" as a square matrix of at most MAX_DIMENSION rows and columns.
ScriptResult parse_square_matrix_input(const ScriptValue& A);

// A validated "A" read once for an answer, in every form it is computed with: its doubles,
// the matrix the float kernels take (read_kernel_matrix), and its exact entries, each
// number as its shortest decimal (scaled_integer_matrix), from which the exact
// characteristic polynomial comes. Each is made once rather than from "A" again.
struct EigenInput {
  DoubleMatrix doubles;
  ScaledSquareMatrix kernel;
  ScaledMatrix exact;
};
ov::ScriptResultOf<EigenInput> read_eigen_input(const ScriptValue& A);
// The kernels' matrix of the input, balanced (balance_matrix): the matrix the general
// spectrum is computed for.
ov::ScriptResultOf<ScaledSquareMatrix> balanced_kernel_matrix(const EigenInput& in);
// The entries as the exact paths read them, each rounded once to a wide double
// (wide_of_decimal): the decimals of "A" (decimal_matrix).
WideMatrix decimals_of(const EigenInput& in);

}  // namespace la
