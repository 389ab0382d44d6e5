// Floating-point kernels of the procedures: dot products, norms, products, transpose,
// shapes, the float form of exact results, and the power of two a homogeneous kernel
// scales its numbers by. Every sum of products is rounded once.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "ov/double_range.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

ScriptResult compute_float_dot(const ScriptValue& u, const ScriptValue& v);
ScriptResult compute_euclidean_norm(const ScriptValue& v);
ScriptResult compute_frobenius_norm(const ScriptValue& A);
ScriptResult multiply_float_matrices(const ScriptValue& A, const ScriptValue& B);
ScriptResult transpose_matrix(const ScriptValue& A);
ScriptResult get_value_shape(const ScriptValue& x);
ScriptResult convert_to_float_nested(const ScriptValue& x);

// Whether x is a nonzero number below the normal range, whose double is only as exact as
// the spacing 2^-1074 of the subnormal numbers: the runtime's test (ov/double_range.hpp),
// which the kernels and the procedures call by its own name.
using ov::is_subnormal;
// Whether x is 0 or subnormal, a wider test than is_subnormal's: a reported number there
// may have been rounded to it from a value as far as half the subnormal spacing away
// (subnormal_grant, own_scale.hpp), where an input 0 is exact. The runtime's test too.
using ov::below_normal_range;
// Whether x is 0 or a finite double in the normal range, where it holds every digit.
inline bool normal_or_zero(double x) { return std::isfinite(x) && !is_subnormal(x); }
// x with a number that is not finite taken as the range's end: the one rule by which such
// a number enters where a finite one must be formed (a search's bound in doubles, and the
// exact values of wide doubles and of MPFR numbers, which call it), since the exact and
// MPFR paths take finite values only. An overflow's infinity, past the largest double,
// stands for that end on its side; a NaN for the top end. Never for 0 or any other value
// inside the range, which would pass for a number computed there (a root at 0, a norm of
// 0) where the value should have been refused: at the range's end a search bounded there
// finds nothing new, and an exact value there fails the checks it meets.
inline double within_double_range(double x) {
  return std::isnan(x) ? DBL_MAX : std::fmax(-DBL_MAX, std::fmin(x, DBL_MAX));
}
// The next double from x towards `towards`, the range's end past the largest double.
inline double neighbour_within_range(double x, double towards) {
  return within_double_range(std::nextafter(x, towards));
}
// Whether any entry of x is.
bool has_subnormal(std::span<const double> x);

// The larger of two errors, where a NaN is the larger of any pair: a result that
// overflowed inside a check must not vanish from its maximum.
inline double worse(double a, double b) { return (b > a || b != b) ? b : a; }

// math.hypot(x, y) as the runtime computes it, abs() of a Complex too: the compensated
// two-term norm, a NaN whenever either is a NaN.
double runtime_hypot(double x, double y);

// The e with 2^e <= the largest magnitude in x < 2^(e+1): dividing by 2^e brings the
// largest entry into [1, 2), exactly. 0 when x holds nothing finite and nonzero to
// scale by, or an infinity, so that scaling by it changes nothing.
int unit_scale_exponent(std::span<const double> x);
// x divided in place by 2^e, e = unit_scale_exponent(x); returns e. Exact wherever the
// quotients stay normal: a homogeneous kernel run on the result gives the digits it
// gives x, its squares and products of tiny or huge entries inside the double range.
int scale_to_unit_size(std::span<double> x);
// The largest magnitude among the finite entries of x (a NaN is passed over); 0 when
// there is none.
double largest_finite_magnitude(std::span<const double> x);
// Every float kernel of the eigenvalue procedures is homogeneous: for A divided by a
// power of two it gives the results for A divided by that power, to the bit, as long as
// nothing underflows or overflows on the way. So each kernel chooses the size it
// computes at: the e of the power 2^e by which it divides its matrix, from the largest
// magnitude L of the entries. A tiny matrix (L below 1) is brought to a largest entry in
// [1, 2), where products of its entries do not underflow; one with L of 2^top or more is
// brought into [2^(top-1), 2^top), below which the kernel's products and sums cannot
// overflow; any other matrix is used as it is, so that the small entries of a graded
// matrix are not pushed below the normal range by a scaling they do not need. 0 when x
// holds nothing finite and nonzero.
int kernel_scale_exponent(std::span<const double> x, int top);
// x divided by 2^kernel_scale_exponent(x, top) in place (exact wherever the results stay
// normal); returns that exponent.
int scale_to_kernel_size(std::span<double> x, int top);
// Whether x's shortest decimal, the exact number it stands for, is x itself: a whole
// number below 2^53, or a multiple of 2^-8 below 2^22, whose decimal has at most 15
// significant digits (two decimals of 15 digits never round to one double, so the
// shortest is that one). Arithmetic on such numbers in doubles, where it is exact, is
// arithmetic on the decimals typed.
bool typed_as_double(double x);
// x times 2^-exponent, rounded once; a subnormal x counts as its shortest decimal, whose
// digits its double has lost (the 9.876e-321 typed is stored as 1999 * 2^-1074, about
// 9.876372e-321). Any other x scales exactly wherever the result stays normal.
double decimal_times_power_of_two(double x, int exponent);
// Each entry replaced by decimal_times_power_of_two(x_i, e), e = unit_scale_exponent(x),
// so that the largest lies in [1, 2); returns e.
int decimals_to_unit_size(std::span<double> x);
// Whether x scaled to unit size as a whole (by one power of two) keeps every entry, and
// the square or product of any two, in the normal range: no nonzero entry is subnormal
// and the nonzero magnitudes lie within 2^400 of one another (kUnitScalingSpread,
// own_scale.hpp). A kernel that scales so computes in doubles only then; otherwise some
// of its terms would underflow and it computes with WideDouble (wide_double.hpp)
// instead, which gives the same digits wherever the doubles stay in range.
bool within_unit_scaling_range(std::span<const double> x);
// How many binades the nonzero finite numbers span: the largest exponent less the
// smallest (0 for fewer than two of them).
int exponent_spread(std::span<const double> x);

// The numbers of a List of numbers or of a List of rows (float() of each entry), in
// order.
ov::ScriptResultOf<std::vector<double>> flat_numbers(const ScriptValue& x);

// A new List of the same shape whose numbers are those of x (float() of each entry)
// times 2^exponent: exact wherever the products stay normal. A check measures a
// homogeneous result this way at unit size, where none of its products and squares
// underflows or overflows and its floors of 1 do not act.
ScriptResult scale_by_power_of_two(const ScriptValue& x, int exponent);

// sqrt of the correctly rounded sum of the squares of x, each entry first scaled by
// 2^-e with 2^e near the largest magnitude, so that no square underflows or overflows
// on the way: tiny and huge vectors keep their length. Scaling by a power of two is
// exact, so wherever the plain squares stay normal the digits are those of
// sqrt(fsum(x_i^2)). Not charged; `terms` is scratch space and may be x itself.
double euclidean_length(std::span<const double> x, std::vector<double>& terms);
// The same with scratch space of at least x.size() entries, which may be x itself.
double euclidean_length(std::span<const double> x, std::span<double> scratch);
// The same with scratch space of its own: on the stack for up to 16 entries.
double euclidean_length(std::span<const double> x);

// The products x_i y_i over the shorter of the two, rounded one by one, then summed once,
// correctly rounded. Not charged; `terms` is scratch space.
double rounded_dot(std::span<const double> x, std::span<const double> y, std::vector<double>& terms);
// The same with scratch space of its own: on the stack for up to 16 products.
double rounded_dot(std::span<const double> x, std::span<const double> y);
// a b exactly as p + e (Dekker's product on Veltkamp's halves), exact where no half or
// partial product leaves the normal range; past it, e is not finite.
void two_product(double a, double b, double& p, double& e);
// a + b exactly as s + e (Knuth's sum), exact where s does not overflow.
void two_sum(double a, double b, double& s, double& e);

// The products x_i y_i summed as if in twice the precision, then rounded (Ogita, Rump and
// Oishi's compensated dot product): each product and each partial sum split exactly into
// a double and its error, the errors summed apart. Within a few units of 2^-106 of the
// sum of |x_i y_i| besides the final rounding, so that a residual that cancels to 2^-53
// of its terms keeps its leading digits; where a product leaves the normal range, as
// plain products would. Not charged.
double compensated_dot(std::span<const double> x, std::span<const double> y);

// A matrix of doubles, row by row: the twin of WideMatrix (wide_double.hpp).
struct DoubleMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> entries;

  DoubleMatrix() = default;
  DoubleMatrix(std::size_t r, std::size_t c) : rows(r), cols(c), entries(r * c, 0.0) {}
  // The rows x cols doubles given row by row.
  DoubleMatrix(std::size_t r, std::size_t c, std::span<const double> values);
  static DoubleMatrix identity(std::size_t n);
  double& operator()(std::size_t i, std::size_t j) { return entries[i * cols + j]; }
  double operator()(std::size_t i, std::size_t j) const { return entries[i * cols + j]; }
  std::span<double> row(std::size_t i) { return {entries.data() + i * cols, cols}; }
  std::span<const double> row(std::size_t i) const { return {entries.data() + i * cols, cols}; }
  bool operator==(const DoubleMatrix&) const = default;
};

DoubleMatrix transpose(const DoubleMatrix& a);
// The one transpose of the kernels' matrices (DoubleMatrix, WideMatrix, MpMatrix): `out`,
// made a.cols x a.rows by each matrix kind's own transpose, with a's entries put in it.
template <class Matrix>
Matrix transposed_into(const Matrix& a, Matrix out) {
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < a.cols; ++j) out(j, i) = a(i, j);
  }
  return out;
}
// sqrt of the correctly rounded sum of the squares of the entries, formed without
// underflow or overflow (euclidean_length).
double frobenius_norm(const DoubleMatrix& a);
// The largest of the column sums of magnitudes, each sum rounded once; a NaN column sum
// is passed over, as std::max passes over it.
double one_norm(const DoubleMatrix& a);
// The result of an operation on operands whose shapes do not fit, a defect of the
// caller: rows x cols NaNs, so that it never measures as close.
DoubleMatrix nan_matrix(std::size_t rows, std::size_t cols);

// float() of every entry of a List (or Tuple) of rows, as wide as its first row: anything
// but a list of rows is a Type error, a row of another width an Index error, an entry
// that float() does not take its error (an Overflow error for an integer beyond the
// double range).
ov::ScriptResultOf<DoubleMatrix> read_double_matrix(const ScriptValue& m);
// A List of row Lists of Floats.
ScriptValue double_matrix_value(const DoubleMatrix& m);

// The same product as multiply_float_matrices on matrices of doubles: a b, each entry's
// products rounded one by one and summed once, correctly rounded. Charges one step per
// product. Operands whose shapes do not fit are a defect of the caller, as for
// WideMatrix: it stops a build with assertions, and otherwise gives a result whose every
// entry is a NaN.
ov::ScriptResultOf<DoubleMatrix> multiply_rounded_matrices(const DoubleMatrix& a, const DoubleMatrix& b);

}  // namespace la
