// The eigenvector of a simple eigenvalue of an exact matrix, each entry rounded once.
// Implemented in src/kernels/exact_eigenvector.cpp.
//
// An iteration in doubles finds an eigenvector whose error is a rounding error of the
// largest entries of A: the small entries of the eigenvector of a graded matrix, or of a
// nearly singular one, can be wrong in every digit. Inverse iteration with the exact
// inverse of E - sigma I, sigma a double within a rounding of the eigenvalue, shrinks
// every other eigenvector's share by the ratio of a rounding to the gap at each step,
// entry by entry, so that each entry settles at its own size.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/scaled_integers.hpp"
#include "ov/value.hpp"

namespace la {

// The unit eigenvector, each entry the double nearest to it, of the exact square matrix
// E for its simple eigenvalue nearest sigma: the null vector of E - sigma I where sigma
// is that eigenvalue, and otherwise inverse iteration from `start` with the exact inverse
// of E - sigma I until every entry has settled to far below a rounding of itself (or so
// far below the largest that it rounds to 0). The sign is as the iteration leaves it.
// Nothing where the iterate does not settle, or where sigma is an eigenvalue whose
// eigenvectors span more than a line.
ov::ScriptResultOf<std::optional<std::vector<double>>> exact_eigenvector(const ScaledMatrix& E, double sigma,
                                                                         std::span<const double> start);

}  // namespace la
