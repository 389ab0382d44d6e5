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

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// An n x n matrix of doubles, row by row.
struct SquareFloatMatrix {
  std::size_t n = 0;
  std::vector<double> entries;

  SquareFloatMatrix() = default;
  explicit SquareFloatMatrix(std::size_t order) : n(order), entries(order * order, 0.0) {}
  double& operator()(std::size_t i, std::size_t j) { return entries[i * n + j]; }
  double operator()(std::size_t i, std::size_t j) const { return entries[i * n + j]; }
};

// float() of every entry of a square List of rows (n from the number of rows); a row
// shorter than n is an Index error, a non-number the error of float().
ov::ScriptResultOf<SquareFloatMatrix> read_square_float_matrix(const ScriptValue& A);
// A new List of row Lists of Floats.
ScriptValue square_float_matrix_value(const SquareFloatMatrix& A);
// sqrt of the correctly rounded sum of the squares of the entries, formed without
// underflow or overflow (euclidean_length).
double frobenius_norm(const SquareFloatMatrix& A);

// One eigenvalue of the canonical list: a Float when `complex` is false (im is then 0).
struct SpectrumValue {
  double re = 0.0;
  double im = 0.0;
  bool complex = false;
};
// The List of the values: Floats and Complex values.
ScriptValue spectrum_value(std::span<const SpectrumValue> values);

// H = Q^T A Q upper Hessenberg by Householder reflections; A is only read.
ov::ScriptResultOf<SquareFloatMatrix> reduce_to_hessenberg(const SquareFloatMatrix& A);

// What one run of the QR algorithm did, for the tests.
struct QrTrace {
  int steps = 0;                       // QR steps taken in all
  std::vector<int> exceptional_steps;  // the step numbers (1-based) that used the exceptional shift
};

// The n eigenvalues of A in canonical order, computed for A scaled to a largest entry
// in [1, 2) and scaled back (classified with the tolerance 1e-11 |A|_F). Value "the QR
// algorithm did not converge" after more than 200 n steps; Value "the eigenvalues could
// not be separated into conjugate pairs".
ov::ScriptResultOf<std::vector<SpectrumValue>> qr_spectrum(const SquareFloatMatrix& A, QrTrace* trace = nullptr);
// The same over a List of rows, as a List of Floats and Complex values.
ScriptResult qr_algorithm_eigenvalues(const ScriptValue& A);

// Canonical order of computed eigenvalues: |im| <= tol real (a Float of the real part),
// each value of positive imaginary part matched greedily with the nearest conjugate of
// a value of negative imaginary part and both replaced by their exactly conjugate mean.
ov::ScriptResultOf<std::vector<SpectrumValue>> separate_conjugate_pairs(std::span<const ov::Complex> values,
                                                                       double scale);
// The order qr_spectrum gives a List of numbers: separate_conjugate_pairs of the values
// and of A scaled by the same power of two, with the Frobenius norm of the scaled A as
// the scale; Type "unsupported operand for complex" for an item that is not a number.
ScriptResult canonical_eigenvalue_order(const ScriptValue& values, const ScriptValue& A);

}  // namespace la
