// Modified Gram-Schmidt with two passes over rows of numbers, written once over doubles
// and doubles whose exponent has no bound. Implemented in src/kernels/gram_schmidt.cpp.
#pragma once

#include <optional>

#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/result.hpp"

namespace la {

// The orthonormal vectors e_j of the rows v_j of V, row j of the result, by two passes of
// modified Gram-Schmidt: the second removes what rounding left of the components along
// the vectors already found, which keeps the result orthogonal to working precision even
// for nearly dependent rows. Every coefficient e_i . w is a correctly rounded sum of
// rounded products (rounded_dot), every length the root of one (vector_length), every
// other step one rounded operation. L receives V = L Q at unit length, L_ji = e_i . v_j /
// |v_j| for i <= j, from the passes' own coefficients. Nothing where some remainder is at
// most 2^trusted_exponent of its vector's length: too small to trust. The work is charged
// to the thread's step budget.
template <class Number>
ov::ScriptResultOf<std::optional<MatrixOf<Number>>> two_pass_gram_schmidt(const MatrixOf<Number>& V, DoubleMatrix& L,
                                                                          int trusted_exponent);

extern template ov::ScriptResultOf<std::optional<DoubleMatrix>> two_pass_gram_schmidt<double>(const DoubleMatrix&,
                                                                                             DoubleMatrix&, int);
extern template ov::ScriptResultOf<std::optional<WideMatrix>> two_pass_gram_schmidt<WideDouble>(const WideMatrix&,
                                                                                               DoubleMatrix&, int);

}  // namespace la
