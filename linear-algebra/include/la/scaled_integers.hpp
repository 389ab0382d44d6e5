// Rationals as integer numerators over one positive denominator, for exact loops: a
// loop that keeps its values so costs integer products and sums only, and the result
// is rounded once (ov::quotient_to_float) without a gcd anywhere. Decimal inputs have
// power-of-ten denominators, so the common one is found once and is small.
//
// Every conversion from rationals is one step applied to a list, a whole matrix or each
// row of a matrix: the values over their least common denominator (scale_over_lcm).
// Implemented in src/kernels/scaled_integers.cpp.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// den = the least common denominator of the values (1 for none), nums[j] = values[j] *
// den, an integer; nums has room for as many integers as there are values.
void scale_over_lcm(std::span<const ov::Rational> values, ov::ExactInt* nums, ov::ExactInt& den);
void scale_over_lcm(std::span<const ov::Rational* const> values, ov::ExactInt* nums, ov::ExactInt& den);

struct ScaledIntegers {
  std::vector<ov::ExactInt> nums;  // value i is nums[i] / den
  ov::ExactInt den = 1;            // positive
};

// The values over their least common denominator.
ScaledIntegers scale_to_integers(std::span<const ov::Rational> values);
ScaledIntegers scale_to_integers(std::span<const ov::Rational* const> values);

// n_0 / d_0 + n_1 / d_1 + ... as one quotient n / d, the denominators multiplied
// together pairwise in a balanced tree (so the operands of each product are of like
// size) and nothing reduced. Both lists are consumed; the sum of an empty list is 0 / 1.
// The denominators must not be zero; their signs are kept, so d may be negative.
void sum_quotients(std::vector<ov::ExactInt>& nums, std::vector<ov::ExactInt>& dens, ov::ExactInt& n, ov::ExactInt& d);

// The double nearest to n / d for a nonzero d of either sign.
double signed_quotient_to_float(const ov::ExactInt& n, const ov::ExactInt& d);

// The one rounding of an exact path's integers over a denominator to the doubles it
// shows: n / d (d nonzero, of either sign) rounded once to its nearest double, a 0 with
// the quotient's sign (as float() gives it), and, where `rounded_to_zero` is given, it set
// for a nonzero n that rounds to 0 (and left as it is otherwise), which the double alone
// cannot tell from an exact 0.
double nearest_double(const ov::ExactInt& n, const ov::ExactInt& d, bool* rounded_to_zero);
// The same for each nums[k] / den into out[k] (as many). A numerator and a positive
// denominator both below 2^53 are doubles exactly, whose quotient one division rounds the
// same, for a small part of the cost.
void nearest_doubles(std::span<const ov::ExactInt> nums, const ov::ExactInt& den, std::span<double> out,
                     bool* rounded_to_zero);
// The same for the quotient of the shortest decimals of the finite doubles b and a (a
// nonzero), formed from their digits and one power of ten: 0.3 / 0.1 is 3.0, where the
// doubles' quotient is 2.9999999999999996.
double nearest_decimal_quotient(double b, double a, bool* rounded_to_zero);
// The solution of A x = b for at most three equations, A (row by row) and b the finite
// doubles of the decimals typed: each x_j by Cramer's rule on the decimals' digits, every
// row over its own power of ten (which both determinants share), rounded once, with
// `rounded_to_zero` as nearest_double sets it. Nothing for a singular A or a larger one.
std::optional<std::vector<double>> nearest_small_decimal_solution(std::span<const double> A, std::span<const double> b,
                                                                  bool* rounded_to_zero);

// A matrix of integers, row by row, over one denominator: entry (i, j) is at(i, j) / den.
struct ScaledMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<ov::ExactInt> nums;
  ov::ExactInt den = 1;  // positive

  ov::ExactInt& at(std::size_t i, std::size_t j) { return nums[i * cols + j]; }
  const ov::ExactInt& at(std::size_t i, std::size_t j) const { return nums[i * cols + j]; }
  bool operator==(const ScaledMatrix& o) const { return rows == o.rows && cols == o.cols && den == o.den && nums == o.nums; }
};

// A matrix of rationals given row by row, `cols` to a row, with every entry over the
// least common denominator of them all.
ScaledMatrix scale_matrix(std::span<const ov::Rational> values, std::size_t cols);
// The same rows each multiplied by the least common denominator of its own entries: the
// integer matrix (den 1) with the rationals' row space, zero pattern and solutions, whose
// integers stay as small as each row allows. Elimination without fractions starts here.
ScaledMatrix scale_matrix_rows(std::span<const ov::Rational> values, std::size_t cols);

// The n x n identity over the denominator 1.
ScaledMatrix scaled_identity(std::size_t n);
// A rectangular List of row Lists of Fractions, every row `cols` long, over the least
// common denominator of its entries.
ScaledMatrix scale_fraction_rows(const ov::ScriptValue& rows, std::size_t cols);
// The first `cols` entries of every row of a List of row Lists, each a finite real number
// taken exactly (a Float as its shortest decimal text), over their least common
// denominator. TypeError("object is not iterable") when the rows or a row are no List or
// Tuple, IndexError for a row shorter than `cols` (or of another length, when
// exact_cols), Value("{name} must contain finite real numbers") for any other entry.
ov::ScriptResultOf<ScaledMatrix> scale_number_rows(const ov::ScriptValue& rows, std::size_t cols, std::string_view name,
                                                   bool exact_cols);
// The same for a square List of n row Lists of n numbers, over one power of ten and with
// no gcd: each Float as the digits of its shortest decimal and each Int as it is, scaled
// to the smallest decimal exponent among them. Where an entry is neither, or a row is
// not n long, as scale_number_rows gives it.
ov::ScriptResultOf<ScaledMatrix> scale_decimal_rows(const ov::ScriptValue& rows, std::size_t n);
ScaledMatrix scaled_transpose(const ScaledMatrix& a);
// a b, entry by entry an integer dot product over a.den * b.den; the step budget is the
// caller's to charge. The second form writes into c (neither a nor b), reusing its
// integers' storage.
ScaledMatrix multiply_scaled(const ScaledMatrix& a, const ScaledMatrix& b);
void multiply_scaled(const ScaledMatrix& a, const ScaledMatrix& b, ScaledMatrix& c);
// The entries as Fractions in lowest terms, as a List of row Lists.
ov::ScriptValue scaled_fractions(const ScaledMatrix& a);
// The entries each rounded once to the nearest double (beyond the range: an
// infinity), as a List of row Lists of Floats; nothing is reduced.
ov::ScriptValue scaled_rounded(const ScaledMatrix& a);

}  // namespace la
