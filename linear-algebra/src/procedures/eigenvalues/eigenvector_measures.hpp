// How an eigenvector shown is measured: at the sizes of the rows' own terms, beside the
// norm, and in the frame of the balanced matrix; and a wide eigenvector rounded into a
// unit vector. Implemented in eigenvector_measures.cpp.
#pragma once

#include <span>
#include <vector>

#include "la/balancing.hpp"
#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

// The largest error a body lets its own eigenvector show by a measure the check uses too
// (graded_eigen_residual, entrywise_eigen_residual): a tenth of the engine's accepted
// error 1e-9, so that the check, which may measure at another size, agrees.
inline constexpr double kShownVectorTolerance = 1e-10;

// What rounding a computed number into the subnormal range can move it by: one spacing
// 2^-1074 of the subnormal numbers for each part of z that lies there, 0 for z in the
// normal range. Checks allow a result this much beyond their tolerance, for no double
// lies closer to the exact value.
double subnormal_rounding(ov::Complex z);

// The error of the eigenvector v of lambda at the sizes of A's own entries: the largest
// |A v - lambda v|_i / ((|A| |v|)_i + |lambda v_i|) over the rows, formed in wide doubles
// (each product rounded once, each sum rounded once), so that it is a few rounding units
// for a v right in every entry, however graded A is, and large for one right only beside
// |A|. A row whose terms are all 0 counts 0.
double entrywise_eigen_residual(const WideMatrix& A, double lambda, std::span<const double> v);

// The largest difference between the entries of the unit vectors v and w, w taken with
// the sign that brings it nearest v: how far v lies from w relative to its length, the
// measure of an eigenvector shown against the one the exact entries give.
double entrywise_distance(std::span<const double> v, std::span<const double> w);

// The matrix-vector product, each entry a correctly rounded dot product (rounded_dot).
void float_matvec(const DoubleMatrix& A, std::span<const double> x, std::vector<double>& y);

// |M v - lambda v| / |M|_F, lambda in M's units, less what rounding lambda into the
// subnormal range may move it by (`rounding` in M's units, times |v|).
double plain_eigen_residual(const DoubleMatrix& M, double lambda, double rounding, std::span<const double> v);

// The eigen-equation of a unit vector v of A = 2^exponent D M D^-1 (D != I), measured in
// the balanced frame: w = D^-1 v, brought to a largest entry in [1, 2) by a power of two,
// and |M w - lambda w| / (|M|_F |w|), lambda in M's units. That relative residual is
// multiplied by the amplification k = |w| max_i d_i / |D w| >= 1 / sqrt(n), the most by
// which an error of w relative to its length can move v = D w / |D w| relative to its
// length: the answer must hold in A's own frame as well as in the balanced one. (A w
// concentrated on entries whose d_i are small, beside tiny entries with large d_i, gives
// a v whose larger entries rest on those tiny ones, and a large k.)
//
// Allowances, each of a rounding no double can avoid: lambda's own (`lambda_rounding`,
// in M's units) times |w|; and for each entry of v that is 0 or below the normal range,
// its spacing 2^-1074 carried into the frame, which moves M w - lambda w by at most
// (|M|_F + |lambda|) times as much. The second is granted only while it stays below
// kShownVectorTolerance |M|_F |w|: an allowance that large would excuse a wrong vector too.
// What the balancing's own rounding moved M by (`matrix_rounding`, in M's units) is
// added instead, for it is hidden from M w - lambda w. NaN when a term is NaN.
double graded_eigen_residual(const DoubleMatrix& M, double lambda, double lambda_rounding, double matrix_rounding,
                             std::span<const double> v, const DiagonalBalance& balance);

// The unit eigenvector of A = D M D^-1 for the unit eigenvector w of M: D w divided by
// its length under the sign convention, each entry w_i 2^e_i / |D w| rounded once (an
// entry far below the largest may fall below the normal range and lose digits there).
std::vector<double> eigenvector_of_graded(const std::vector<double>& w, const DiagonalBalance& balance);

}  // namespace la
