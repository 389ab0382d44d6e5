// A square matrix as the float kernels read it from a script value: its doubles, or, for
// a tiny matrix holding a subnormal number, its decimals at unit size, with the power of
// two between them. Implemented in src/kernels/kernel_matrix.cpp.
#pragma once

#include "la/float_kernels.hpp"
#include "ov/value.hpp"

namespace la {

// A = 2^exponent M.
struct ScaledSquareMatrix {
  DoubleMatrix M;
  int exponent = 0;
};
// A as the float kernels read it: the doubles of its entries (exponent 0), except for a
// tiny matrix (largest magnitude below 1) that holds a subnormal number: the double of a
// subnormal number has lost digits that its shortest decimal keeps, so such a matrix is
// read from its decimals times 2^-exponent, its largest entry in [1, 2), each entry
// rounded once. Every check reads "A" the same way, so that it judges the numbers the
// body computed with.
ov::ScriptResultOf<ScaledSquareMatrix> read_kernel_matrix(const ScriptValue& A);
// The same from the doubles of a square "A" already read (read_double_matrix).
ScaledSquareMatrix kernel_matrix_of(DoubleMatrix doubles);

}  // namespace la
