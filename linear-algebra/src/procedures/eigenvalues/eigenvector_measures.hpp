// How an eigenvector shown is measured, at its own scale: its eigen-equation at the sizes
// of the rows' own terms, and entry by entry against the one the exact entries give; and
// the eigenvector of a balanced matrix turned into one of the matrix. Implemented in
// eigenvector_measures.cpp.
#pragma once

#include <span>
#include <vector>

#include "la/balancing.hpp"
#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

// The largest error a measure of an eigenvector lets a grant for what the doubles shown
// hide stand for (own_scale_eigen_residual): a tenth of the engine's accepted error 1e-9.
inline constexpr double kShownVectorTolerance = 1e-10;

// What rounding a computed number into the subnormal range can move it by: one spacing
// 2^-1074 of the subnormal numbers for each part of z that lies there, 0 for z in the
// normal range. Checks allow a result this much beyond their tolerance, for no double
// lies closer to the exact value.
double subnormal_rounding(ov::Complex z);

// Whether a row of the eigen-equation that the doubles shown cannot decide counts: as
// measured with no grant (`Measured`), or not at all (`Skipped`), where a vector from the
// exact entries decides the eigenvector instead.
enum class UndecidedRows { Measured, Skipped };

// The eigen-equation of the unit vector v shown for the eigenvalue lambda shown, at the
// size of each row's own terms: the largest |A v - lambda v|_i / ((|A| |v|)_i + |lambda
// v_i|) over the rows, formed in wide doubles (each product and each sum rounded once),
// so that no product underflows and a row of tiny terms is held to its own size rather
// than to |A|: a few rounding units for a v right in every entry, however graded A is,
// and large for one right only beside |A| or beside its own length. An entry v_j that is
// 0 or below the normal range may lie 2^-1075 from its value, and so may lambda: row i
// is granted 2^-1075 |a_ij| for each such v_j (|a_ii| + |lambda| for v_i), and
// 2^-1075 |v_i| for such a lambda,
// but only where that stays below kShownVectorTolerance of the row's terms, for a grant
// that large would excuse a wrong vector as readily as a right one. A row it would swamp
// is one the doubles shown cannot decide, counted as `undecided` says. A row whose terms
// are all 0 counts 0; a NaN stays.
double own_scale_eigen_residual(const WideMatrix& A, double lambda, std::span<const double> v, UndecidedRows undecided);

// How far the unit vector v lies from w, the one the exact entries give (each entry its
// nearest double), entry by entry at each entry's own size: the largest |v_i - w_i|
// beyond two roundings below the normal range (kTwoRoundingsGrant), relative to |w_i|,
// w taken with the sign that brings it nearest v. An entry where w has 0 must lie within
// that grant of 0.
double own_scale_distance(std::span<const double> v, std::span<const double> w);

// The matrix-vector product, each entry a correctly rounded dot product (rounded_dot).
void float_matvec(const DoubleMatrix& A, std::span<const double> x, std::vector<double>& y);

// The unit eigenvector of A = D M D^-1 for the unit eigenvector w of M: D w divided by
// its length under the sign convention, each entry w_i 2^e_i / |D w| rounded once (an
// entry far below the largest may fall below the normal range and lose digits there).
std::vector<double> eigenvector_of_graded(const std::vector<double>& w, const DiagonalBalance& balance);

}  // namespace la
