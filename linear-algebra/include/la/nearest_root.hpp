// The principal square root of an exact symmetric positive definite matrix, and the polar
// factors of an exact nonsingular one, each entry the double nearest its exact value:
// the digits a computation in doubles leaves in its last places are rounding noise, not
// the answer's.
//
// Two ways reach the exact value. Where it is rational (the root of the square of a whole
// matrix, the factors of a rotation with rational entries times one), the simplest
// rationals near the entries found in doubles (or in MPFR) are proved to be it exactly:
// X X = A with X positive definite, whose root is unique; U^T U = I with U^T A symmetric
// positive definite. Otherwise the root refined in MPFR with its proved distance from the
// exact one (symmetric_root.hpp) settles each entry where every value within that
// distance rounds to one double, at precisions that rise, up to kLargestRootPrecision,
// by the bits the unsettled entries lack; an entry that the zeros of A make 0 is 0. Where
// no precision settles every entry, nothing: the square root then shows a root proved
// close by other means, and the polar decomposition refuses with that cause.
// Implemented in src/kernels/nearest_root.cpp.
#pragma once

#include <mpfr.h>

#include <limits>
#include <memory>
#include <optional>

#include "la/float_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/symmetric_root.hpp"
#include "ov/result.hpp"

namespace la {

// What the double computations found of a root: the root at its own size (for a rational
// candidate; empty for none), the same at unit size with its eigenvectors (for Newton's
// method, where the double method found them), and the precision the condition number of
// the matrix calls for (the first the rotations take where Newton's method is not run or
// does not settle).
struct RootSeed {
  DoubleMatrix S;
  std::optional<RootStart> start;
  mpfr_prec_t estimated = 128;
};

// What the tries at rising precisions came to: the answer where one settled every entry,
// and the last precision tried (0 where no try was needed), the bound that a refusal
// names. `out_of_work`: the work, not the digits, stopped the tries, and more of it would
// have told more. The tries stop where the next would take the work of the answer past
// its bound (exact_support.hpp, counted from the steps they charge and their precisions,
// never timed), which is the work; at kLargestSettlePrecision, or short by more bits
// than lie below it, which is the digits unless a caller knows the last try's bound to
// lie wider than its precision places an entry; and on an entry proved a tie of two
// doubles, which is the digits.
template <class Answer>
struct SettledOrLast {
  std::optional<Answer> answer;
  mpfr_prec_t last_precision = 0;
  bool out_of_work = false;
};

// The root of the exact symmetric positive definite A, each entry its nearest double
// (exactly symmetric); nothing where no precision settles every entry. `rounded_to_zero`
// says that the root shows a nonzero entry as 0, its nearest double, where that is
// proved: a 0 that the tries could not tell from the exact 0 is taken for it.
struct NearestRoot {
  DoubleMatrix S;
  bool rounded_to_zero = false;
};
ov::ScriptResultOf<std::optional<NearestRoot>> nearest_square_root(const ScaledMatrix& A, const RootSeed& seed);

// The polar factors A = U P of the exact nonsingular A: P = (A^T A)^(1/2) and U = A P^-1,
// each entry its nearest double (P exactly symmetric), from the factors found in doubles
// (`U`, at A's size; empty for none) and the seed of P as the root of A^T A. Nothing where
// no precision tried settles every entry. `U_rounded_to_zero` and `P_rounded_to_zero` say
// that the factor shows a nonzero entry as 0, its nearest double (an entry below the
// double range), where that is proved: a 0 that the tries could not tell from the exact 0
// is taken for it.
//
// Where A is nearly singular in one direction only (its least singular value far below
// the one above it), U is no more sensitive to A's digits than the singular values
// above the least say, though the root of A^T A asks twice the binades of A's whole
// condition: there the factors come from one exact Newton step, whose polar factor is
// A's own (orthogonal_factor.hpp), and P = U^T A.
//
// What settled P is kept with them (`settled_P`: P itself where it is rational, else an
// MPFR matrix and its proved distance), so that P at another scale is settled without
// new tries (nearest_scaled_stretch).
struct StretchBall;
struct NearestPolar {
  DoubleMatrix U, P;
  bool U_rounded_to_zero = false, P_rounded_to_zero = false;
  std::shared_ptr<const StretchBall> settled_P;
};
struct PolarSeed {
  DoubleMatrix U;
  RootSeed P;
  // log2 of the condition number of A^T A as the doubles found it; NaN where they found
  // none (a singular value of A that underflowed to 0).
  double log2_gram_condition = std::numeric_limits<double>::quiet_NaN();
};
ov::ScriptResultOf<SettledOrLast<NearestPolar>> nearest_polar_factors(const ScaledMatrix& A, const PolarSeed& seed);
// The doubles nearest 2^k P, each its exact value's, from what settled the factors' P,
// or, where that leaves an entry unsettled at this scale (an entry below the double
// range, settled there as 0 or to the few digits the range keeps, may ask more digits
// once scaled into it), from the same tries at higher precisions; nothing where none
// that the answer's work reaches settles them.
ov::ScriptResultOf<std::optional<DoubleMatrix>> nearest_scaled_stretch(const NearestPolar& factors, int k);

// A best rank-k approximation, each entry the double nearest its exact value, and whether
// one of its 0s is proved to stand for a nonzero entry (as NearestPolar's flags are).
struct NearestLeadingPart {
  DoubleMatrix Ak;
  bool rounded_to_zero = false;
};

// What is known of the eigenvalues of A^T A on either side of a point c that parts them:
// those below c are at most 2^below (all of them 0 where `below` is empty), those above
// it more than 2^above.
struct EigenvaluesApart {
  std::optional<long> below;
  long above = 0;
};

// The best rank-k approximation of the exact A (at least as many rows as columns),
// A P with P the projector onto the eigenvalues of A^T A above c, where exactly k of them
// (`above`) lie above c and none at it, each entry the double nearest its exact value (past the
// largest double, an infinity). Where the eigenvalues below c lie far enough below those
// above it (`apart`, where known), from an exact rational approximation with a proved
// bound; else, and to tell a 0 the approximation leaves untold, the precision starts at
// what a condition number of 2^log2_condition asks of the root of (A^T A - c I)^2 and
// rises until every entry is settled; where an entry does not settle, the simplest
// rationals of the balls are tried as A_k's exact value (proved on the projector they
// make), which settles it or shows it a tie of two doubles. Nothing where none that the
// tries reach settles them; the digits stopped them (not `out_of_work`) where an entry is
// proved a tie (with the bound kLargestSettlePrecision, which no precision passes), or
// where the work did not and an entry was left within 2^-N of its own size from a point
// where rounding changes (less the few bits a try's own bound spends), N the last
// precision tried: only then is A_k so sensitive to its digits that no precision up to
// N bits settles it. A try whose bound the condition of A^T A - c I left wider than that
// would be told more by a more precise one: more work.
ov::ScriptResultOf<SettledOrLast<NearestLeadingPart>> nearest_leading_part(const ScaledMatrix& A, const ov::Rational& c,
                                                                    std::size_t above, double log2_condition,
                                                                    const std::optional<EigenvaluesApart>& apart);

}  // namespace la
