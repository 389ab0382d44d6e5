// The eigenvector of a simple eigenvalue of an exact matrix, each entry the double
// nearest to it. Implemented in src/kernels/exact_eigenvector.cpp.
//
// An iteration in doubles finds an eigenvector whose error is a rounding error of the
// largest entries of A over the eigenvalue's separation: the small entries of the
// eigenvector of a graded matrix, or of one far from normal, can be wrong in every
// digit, and even ordinary ones carry noise in their last digits (-2.4e-16 for an exact
// 0). Here the vector is worked out at two precisions far beyond a double, whose
// difference bounds the finer one's error, and each entry is shown once that bound
// leaves one double for it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/isolated_root.hpp"
#include "la/scaled_integers.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The unit eigenvector, each entry the double nearest to it (+0.0 for an entry that is
// 0), of the exact square matrix E, whose characteristic polynomial is p, for its simple
// eigenvalue lambda, held alone in its interval among the roots of p (as integers,
// scale_to_integers), with the sign the computation leaves it. The interval, not a double
// near lambda, names the eigenvalue: two eigenvalues that round to one double, or lie as
// far from it, each get their own vector.
//
// First as a polynomial in the eigenvalue, where E's integers are short: g(E) e_j with
// g(x) = p(x) / (x - lambda), an eigenvector wherever it is not 0, as the integer
// vectors w_m of sum_m mu^m w_m (mu = D lambda), evaluated at 127 and 191 bits, mu
// narrowed in its interval to each. An entry no larger than its terms' rounding is shown
// as 0 only where it is exactly 0 (its polynomial is 0, or shares the root mu with p).
//
// A rational lambda (a whole mu on that path, or, at any size of E's integers, the
// shortest decimal of the double nearest lambda or that double itself, where it is a
// root of p) has for its eigenvector the null vector of E - lambda I, found by exact
// elimination, each entry the root of its exact share of the length rounded once.
//
// Otherwise by inverse iteration in MPFR on the exact entries, balanced by powers of
// two, at 127 and 191 bits and then doubling to 8192, each precision factoring E - mu I
// once with complete pivoting, its shift mu the eigenvalue narrowed to that precision,
// and stopped once the vector solves E v = lambda v to within that precision's rounding
// beside |E| and |lambda|, lambda within 2^-30 of mu. An entry is shown as 0 where it and
// the error two precisions suggest, and the precision's own rounding, lie below 2^-1075
// of the largest; at the last precision every entry within 2^-44 of the largest is taken.
//
// `start` (a vector from a method in doubles, or empty) starts the first iteration.
// Nothing where the precisions never settle the vector, or where lambda's eigenvectors
// span more than a line. The answers for the last E are kept on this thread, one per
// interval: the check of an answer asks for the vectors its body found.
ov::ScriptResultOf<std::optional<std::vector<double>>> exact_eigenvector(const ScaledMatrix& E,
                                                                         std::span<const ov::Rational> p,
                                                                         const IsolatedRoot& lambda,
                                                                         std::span<const double> start);

}  // namespace la
