// The eigenvector of a simple eigenvalue of an exact matrix, each entry rounded once.
// Implemented in src/kernels/exact_eigenvector.cpp.
//
// An iteration in doubles finds an eigenvector whose error is a rounding error of the
// largest entries of A over the eigenvalue's separation: the small entries of the
// eigenvector of a graded matrix, or of one far from normal, can be wrong in every
// digit, though the vector solves A v = lambda v to a rounding of each row's own terms.
// Inverse iteration on the exact entries of E at a precision far beyond a double, and
// then at twice that, gives two vectors whose errors differ by the ratio of the
// precisions: where they agree, both are right, and the finer one rounds to the vector
// shown.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/scaled_integers.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The unit eigenvector, each entry the double nearest to it (+0.0 for an entry that is
// 0), of the exact square matrix E for its simple eigenvalue nearest sigma, with the
// sign the iteration leaves it. sigma lies within 2^-30 of that eigenvalue's own size
// (or of a spacing of the subnormal doubles). Inverse iteration in MPFR on E - mu I at
// 128 bits and then at doubling precisions (to 8192), each precision's shift mu the
// eigenvalue the one before refined (sigma at the first), and each stopped once the
// vector solves E v = lambda v to within that precision's rounding beside |E| and
// |lambda|, lambda within 2^-30 of mu. The vector is taken once two precisions agree:
// every entry within 2^-44 of itself, or shrinking toward 0 with the precision (an
// entry that is 0, which a rounding error of the solve keeps from being 0, rounds to 0),
// or, at the last precision, every entry within 2^-44 of the largest. `start` (a vector
// from a method in doubles, or empty) starts the first iteration; where one step at the
// first precision moves it by no more than 2^-40 of its largest entry, and the step's
// rounding cannot reach that far, the step's vector is taken as it is: it is then right
// beside its length, if not in entries far smaller, and so is `start`. Nothing where the
// precisions never agree, or where sigma is an eigenvalue whose eigenvectors span more
// than a line. The answers for the last E are kept on this thread, one per sigma: the
// check of an answer asks for the vectors its body found.
ov::ScriptResultOf<std::optional<std::vector<double>>> exact_eigenvector(const ScaledMatrix& E,
                                                                         std::span<const ov::Rational> p, double sigma,
                                                                         std::span<const double> start);

}  // namespace la
