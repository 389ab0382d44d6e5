// Where the eigenvalues an eigenvalue capability shows are proved: the one door from the
// capabilities to the proofs on the exact characteristic polynomial of "A" (every number
// as its shortest decimal). Implemented in proved_spectrum.cpp.
//
// The 2 x 2 eigenvalues alone reach the kernels without it: their parts are closed forms
// (closed_form_quadratic_roots) or nearest_double_roots on x^2 - tr x + det, the same
// doubles the door would give, without what the door adds for a list of any length (the
// proof kept on the thread, the canonical order, each root's modulus for the spectral
// radius), which costs about a tenth of a 2 x 2 answer.
//
// A method in doubles (the QR steps, the Jacobi rotations, an iteration) finds the
// eigenvalues to within a rounding error of |A|: the small eigenvalues of a graded matrix
// can be wrong in every digit, and even ordinary ones carry noise in their last digits
// (0.9999999999999998 for 1). What these methods find serves only as seeds: the values
// shown are the roots of the exact polynomial, each part the double nearest to it
// (nearest_double_roots), or, where no precision up to 2048 bits places a part that
// closely, an approximation proved within 2^-kOwnScaleBits of the root's modulus.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "la/extreme_real_root.hpp"
#include "la/isolated_root.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/scaled_integers.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// How close to its own modulus a value a check is shown must lie to its eigenvalue, where
// it is not the proved one itself (about 9e-13).
inline constexpr int kOwnScaleBits = 40;

// The refusal where no list of eigenvalues can be proved: distinct roots closer together
// than any precision up to the last parts.
inline constexpr const char* kSpectrumUnresolved =
    "the eigenvalues of A lie too close together to be told apart at their own sizes";

// The refusal where proved_eigenvalues proves no list, as the cause that holds for A (p
// its exact characteristic polynomial): an eigenvalue whose modulus lies past the double
// range makes the result too large, whatever else keeps the list unproved, for it (or
// the spectral radius) would show as an infinity; otherwise the eigenvalues lie too close
// together to be told apart.
ov::ScriptResultOf<std::string_view> unproved_spectrum_cause(const std::vector<ov::Rational>& p);

// The eigenvalues of A, p its exact characteristic polynomial, in canonical order (real
// ones ascending, then conjugate pairs by real part, the member of positive imaginary
// part first), with multiplicity; an infinite part stands for one past the double range.
// And the spectral radius, the largest modulus, as the double nearest to it where the
// proof places it (the largest modulus of the values otherwise). What the line on
// numbers below the double range needs: whether every part of every value is the double
// nearest to it, and whether a part shown as 0 is a nonzero part rounded; the same of the
// radius.
struct ProvedSpectrum {
  std::vector<SpectrumValue> values;
  double spectral_radius = 0.0;
  bool nearest = true, rounded_to_zero = false;
  bool radius_nearest = true, radius_rounded_to_zero = false;
};
// `seeds` (any number; eigenvalues a method in doubles found) save work where they lie
// near the eigenvalues. Nothing where no proof tells them apart. Kept for the last p on
// this thread, for the check of the same answer.
ov::ScriptResultOf<std::optional<ProvedSpectrum>> proved_eigenvalues(const std::vector<ov::Rational>& p,
                                                                    std::span<const SpectrumValue> seeds);

// Whether the values (in any order) are the eigenvalues one for one: the proved list
// itself, or each value within 2^-kOwnScaleBits of its own modulus of its eigenvalue
// (roots_confirmed).
ov::ScriptResultOf<bool> eigenvalues_proved(const std::vector<ov::Rational>& p, std::span<const ov::Complex> values);

// Whether one real eigenvalue of A (p its exact characteristic polynomial) is strictly
// the largest (or smallest) in modulus, decided exactly (extreme_real_root), with that
// eigenvalue held alone in an interval and its nearest double; proved without the rest
// of the spectrum. `seed` is where a method in doubles found it (or NaN). Kept for the
// last p on this thread.
ov::ScriptResultOf<ExtremeRealRoot> proved_extreme_eigenvalue(const std::vector<ov::Rational>& p, double seed,
                                                             bool largest);

// The eigenvalues of A whose nearest doubles are ds, each held alone in its double's
// rounding cell where the cell holds it alone (the symmetric eigenvalues, proved apart by
// far more than a cell, do), the polynomial's integers formed once; kept for the last p
// and ds on this thread.
ov::ScriptResultOf<std::vector<std::optional<IsolatedRoot>>> eigenvalues_in_cells(std::span<const ov::Rational> p,
                                                                                 std::span<const double> ds);

// The eigenvector of the eigenvalue lambda, held alone in its interval, from the exact
// entries E of A (exact_eigenvector, `start` a vector found in doubles, or empty), each
// entry its nearest double, under the sign convention. Nothing where no precision up to
// the last settles it.
ov::ScriptResultOf<std::optional<std::vector<double>>> signed_exact_eigenvector(const ScaledMatrix& E,
                                                                               std::span<const ov::Rational> p,
                                                                               const IsolatedRoot& lambda,
                                                                               std::span<const double> start);

}  // namespace la
