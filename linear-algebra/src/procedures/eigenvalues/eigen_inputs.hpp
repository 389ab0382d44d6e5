// "A" as the eigenvalue procedures read it: a square matrix, and its doubles as the
// float kernels read them, balanced or at the size a check measures at. Implemented in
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

// "A" read (A = 2^exponent M, M balanced or not) at the size a check measures
// A v - lambda v at: divided by the power of two that brings its largest entry into
// [1, 2) when it was read from its decimals or that entry lies outside the measuring
// range (kMeasuringRangeExponent), where the products of A with a unit vector could
// underflow or overflow; otherwise as it is (exponent 0).
ScaledSquareMatrix at_measuring_size(ScaledSquareMatrix read);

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
