// The spectrum of a general real square matrix: Householder reduction to upper
// Hessenberg form, the explicitly shifted single-shift QR algorithm in complex double
// precision, and the canonical order of the result (real eigenvalues ascending, then
// conjugate pairs by real part, the member with positive imaginary part first).
//
// The kernels compute on plain doubles for speed, but charge the calling thread's step
// budget for their arithmetic as the runtime's operators would, so the work limit of
// the figure sampler still ends them with Unsupported "work limit".
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/kernel_matrix.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// One eigenvalue of the canonical list: a Float when `complex` is false (im is then 0).
struct SpectrumValue {
  double re = 0.0;
  double im = 0.0;
  bool complex = false;
};
// The List of the values: Floats and Complex values.
ScriptValue spectrum_value(std::span<const SpectrumValue> values);

// H = Q^T A Q upper Hessenberg by Householder reflections; A is only read.
ov::ScriptResultOf<DoubleMatrix> reduce_to_hessenberg(const DoubleMatrix& A);

// The largest magnitude the shifted QR steps compute with: the squares of the shifts stay
// inside the double range below it (kernel_scale_exponent).
inline constexpr int kQrScaleTop = 500;

// The n eigenvalues of A in canonical order, computed for A at the size
// kernel_scale_exponent(A, kQrScaleTop) chooses and scaled back (classified with the
// tolerance 1e-11 |A|_F). A value past the double range comes back infinite. Value "the
// QR algorithm did not converge" after more than 200 n steps; Value "the eigenvalues
// could not be separated into conjugate pairs".
ov::ScriptResultOf<std::vector<SpectrumValue>> qr_spectrum(const DoubleMatrix& A);
// The same, with the eigenvalues as the steps deflated them, at A's size and not yet
// classified, in `found`: all of them where the classification fails, those found so far
// where the steps do not converge.
ov::ScriptResultOf<std::vector<SpectrumValue>> qr_spectrum(const DoubleMatrix& A, std::vector<ov::Complex>& found);
// A canonical list computed for A / 2^exponent scaled back to A's size, scale being the
// Frobenius norm of A / 2^exponent. Each part is rounded once; where one falls below
// the normal range the rounding can merge values or clear a small imaginary part, so the
// list is then ordered again as canonical_eigenvalue_order orders it for A.
ov::ScriptResultOf<std::vector<SpectrumValue>> scale_spectrum_back(std::vector<SpectrumValue> values, int exponent,
                                                                   double scale);

// Canonical order of computed eigenvalues: |im| <= tol real (a Float of the real part),
// each value of positive imaginary part matched greedily with the nearest conjugate of
// a value of negative imaginary part and both replaced by their exactly conjugate mean.
ov::ScriptResultOf<std::vector<SpectrumValue>> separate_conjugate_pairs(std::span<const ov::Complex> values,
                                                                       double scale);
// The canonical order of values each known to be real or not, as eigenvalues proved at
// their own sizes are (the classification beside |A| would take a pair far smaller than
// |A| for two real values): the real ones ascending, then the others as
// separate_conjugate_pairs orders its pairs; no value changes. A List's items are real
// where their imaginary part is 0; Type "unsupported operand for complex" for an item
// that is not a number.
std::vector<SpectrumValue> proved_eigenvalue_order(std::vector<SpectrumValue> values);
ov::ScriptResultOf<std::vector<SpectrumValue>> proved_eigenvalue_order(const ScriptValue& values);
// The order qr_spectrum gives a List of numbers: separate_conjugate_pairs of the values
// and of A (read as read_kernel_matrix reads it) divided by the same power of two as
// qr_spectrum divides it, with the Frobenius norm of the divided A as the scale; Type
// "unsupported operand for complex" for an item that is not a number.
ScriptResult canonical_eigenvalue_order(const ScriptValue& values, const ScriptValue& A);
// The same for a matrix already read (A = 2^exponent M), M balanced or not: the order
// qr_spectrum gives the values for M, scaled by 2^exponent.
ScriptResult canonical_eigenvalue_order(const ScriptValue& values, ScaledSquareMatrix read);

}  // namespace la
