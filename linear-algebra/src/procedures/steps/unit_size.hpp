// Numbers as the exact paths read them, at unit size or with no bound on the exponent.
//
// The exact paths read a Float as the value of its shortest decimal text. A subnormal
// double holds only the few digits its spacing leaves (the 9.876e-321 typed is stored as
// 1999 * 2^-1074, about 9.876372e-321), so where a float method or a check meets one it
// takes the decimal instead, scaled by a power of two into the normal range where every
// digit fits. Any other double scales exactly wherever the result stays normal, so data
// of ordinary size keeps its digits.
#pragma once

#include <span>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la::steps {

using ov::ScriptValue;

// The numbers of a List of numbers or of a List of rows, row by row, brought to unit
// size (decimals_to_unit_size of float_kernels): x = values times 2^exponent.
struct UnitSized {
  std::vector<double> values;
  int exponent = 0;
};
ov::ScriptResultOf<UnitSized> decimals_at_unit_size(const ScriptValue& x);

// A reported number as a check measures it at unit size, where it stands divided by
// 2^exponent beside the check's own `reference`. A number reported below the normal
// range holds only the digits a subnormal can: within two grants of the reference scaled
// back (kTwoRoundingsGrant: the reported number was rounded there once, and the
// reference scaled back is rounded there too) it is taken as the reference itself, so
// that a result correctly rounded into that range is not failed for the digits it cannot
// have.
double reported_at_unit_size(double reported, double reference, int exponent);

// The numbers of a List of numbers or of rows (float() of each entry), in order, as the
// bodies read them: each one's shortest decimal text to 53 bits (wide_of_decimal). That
// is the double itself but below the normal range, where a subnormal keeps too few bits
// to stand for its decimal: a check measures there with the numbers the exact bodies
// worked on.
ov::ScriptResultOf<std::vector<WideDouble>> decimal_numbers(const ScriptValue& x);

// The rows x cols matrix of the decimals of a validated input (decimal_numbers); a count
// that does not fit the shape is a defect of the caller, an error.
ov::ScriptResultOf<WideMatrix> decimal_matrix(const ScriptValue& x, std::size_t rows, std::size_t cols);

}  // namespace la::steps
