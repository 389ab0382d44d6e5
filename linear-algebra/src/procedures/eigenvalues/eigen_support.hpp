// What the eigenvalue procedures share: the validation of "A", the sign convention of
// unit eigenvectors, the power-sum check of a claimed spectrum, and the float vector
// steps of the iterations.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/eigen_spectrum.hpp"
#include "la/own_scale.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// "A" as a square matrix of at most MAX_DIMENSION rows and columns.
ScriptResult parse_square_matrix_input(const ScriptValue& A);

// "A" as read_kernel_matrix reads it, then balanced (balance_matrix): the matrix the
// general spectrum is computed for, and judged at.
ov::ScriptResultOf<ScaledSquareMatrix> balanced_kernel_matrix(const ScriptValue& A);

// "A" at the size a check measures A v - lambda v at: read as read_kernel_matrix reads
// it, then divided by the power of two that brings its largest entry into [1, 2) when it
// was read from its decimals or that entry lies outside the measuring range
// (kMeasuringRangeExponent), where the products of A with a unit vector could underflow
// or overflow; otherwise as it is (exponent 0).
ov::ScriptResultOf<ScaledSquareMatrix> measuring_matrix(const ScriptValue& A);
// The same for a matrix already read (A = 2^exponent M), M balanced or not.
ScaledSquareMatrix at_measuring_size(ScaledSquareMatrix read);

// What rounding a computed number into the subnormal range can move it by: one spacing
// 2^-1074 of the subnormal numbers for each part of z that lies there, 0 for z in the
// normal range. Checks allow a result this much beyond their tolerance, for no double
// lies closer to the exact value.
double subnormal_rounding(ov::Complex z);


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

// ---- Eigenvalues at their own sizes ---------------------------------------------------------
//
// A method whose error is of the size of |A| (or of the balanced |B|) can get the small
// eigenvalues of a matrix graded on both sides (D S D) wrong in every digit, even in
// sign. Every eigenvalue shown is therefore proved against the exact characteristic
// polynomial of "A" (every number as its shortest decimal) to lie within 2^-kOwnScaleBits
// (about 9e-13) of its own modulus of an eigenvalue of A, one for one; where the method
// misses that, the values are taken from the polynomial itself.

inline constexpr int kOwnScaleBits = 40;

// The largest error a body lets its own eigenvector show by a measure the check uses too
// (graded_eigen_residual, entrywise_eigen_residual): a tenth of the engine's accepted
// error 1e-9, so that the check, which may measure at another size, agrees.
inline constexpr double kShownVectorTolerance = 1e-10;

// det(x I - A), exact, highest power first (leading coefficient 1).
ov::ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScriptValue& A);

// The real roots of the characteristic polynomial p, each rounded once, with multiplicity
// and ascending (rounded_real_roots), kept for the last p on this thread: the body of an
// answer and its check both fall back on them for the same matrix.
ov::ScriptResultOf<std::vector<double>> real_eigenvalues_of(const std::vector<ov::Rational>& p);

// The spectrum of A with every value right at its own size: `computed` (eigenvalues of
// A, in any order) where it already is, and otherwise the real roots of the exact
// characteristic polynomial, each rounded once, with as many conjugate pairs as the
// other roots make, moved by Newton steps from complex values of `computed` to the roots
// they stand for; nothing where that too fails to be proved (complex roots the steps do
// not reach), and the caller then keeps what its method found. An infinite value stands
// for one past the double range.
ov::ScriptResultOf<std::optional<std::vector<SpectrumValue>>> spectrum_at_own_scale(
    const ScriptValue& A, std::span<const SpectrumValue> computed);

// The spectrum of M = A / 2^exponent in canonical order: its QR spectrum (qr_spectrum),
// or, where the QR steps cannot classify their values into conjugate pairs (a defective
// eigenvalue comes out as values about it that pair with nothing) or do not finish, the
// spectrum at its own size from the exact characteristic polynomial of A, seeded by the
// values the steps found, divided by 2^exponent; the QR steps' refusal where that is not
// proved either.
ov::ScriptResultOf<std::vector<SpectrumValue>> reference_spectrum(const ScriptValue& A, const DoubleMatrix& M,
                                                                  int exponent);

// v divided by its length, each entry rounded once, under the sign convention, into
// `unit`: an eigenvector a wide computation gives, as shown. False, and `unit` left as
// it is, where v has no length (all 0, or a NaN).
bool round_unit_vector(std::span<const WideDouble> v, std::vector<double>& unit);

// The error of the eigenvector v of lambda at the sizes of A's own entries: the largest
// |A v - lambda v|_i / ((|A| |v|)_i + |lambda v_i|) over the rows, formed in wide doubles
// (each product rounded once, each sum rounded once), so that it is a few rounding units
// for a v right in every entry, however graded A is, and large for one right only beside
// |A|. A row whose terms are all 0 counts 0.
double entrywise_eigen_residual(const WideMatrix& A, double lambda, std::span<const double> v);

// ---- Power-sum check --------------------------------------------------------------------

// max_k |sum_j lambda_j^k - tr(A^k)| / |B|_F^k for k = 1 .. n, B the balanced A
// (balance_matrix), the traces exact (and divided by |B|_F^k exactly where those powers
// would leave the double range); FAILURE_RESIDUAL when lambda does not hold one value
// per row, holds a nonzero value for the zero matrix, or is not proved right at each
// value's own size (roots_confirmed at 2^-kOwnScaleBits) while a list that is can be
// had (spectrum_at_own_scale): the power sums are measured against the norm and cannot
// see the small eigenvalues of a graded matrix.
ScriptResult check_eigenvalues(const ScriptValue& A, const ScriptValue& lambda);

// ---- Float vector steps -----------------------------------------------------------------

// The matrix-vector product, each entry a correctly rounded dot product (rounded_dot).
void float_matvec(const DoubleMatrix& A, std::span<const double> x, std::vector<double>& y);

}  // namespace la
