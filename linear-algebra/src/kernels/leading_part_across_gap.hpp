// The columns of a best rank-k approximation that a block of G = A^T A on both sides of
// a point c gives, where the eigenvalues below c (the tail) lie far below those above it:
// each entry settled from an exact rational with a proved bound, without a try at a
// precision. Private to the kernels (nearest_root.cpp); implemented in
// leading_part_across_gap.cpp.
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/nearest_root.hpp"
#include "la/scaled_integers.hpp"
#include "ov/double_range.hpp"
#include "ov/result.hpp"

namespace la {

// What an exact approximation found of a block's columns: the entries each rounded once,
// where every one settled; `zero_undecided` where a 0 is shown whose ball holds 0 and none
// is proved nonzero. `held`: of the entries whose ball still holds a point where rounding
// changes, the most bits of its own size one holds, so that its exact value lies within
// 2^-held of its size from that point and no answer of fewer bits settles it (minus
// infinity where none was left so).
struct GapColumns {
  std::optional<NearestLeadingPart> part;
  bool zero_undecided = false;
  double held = -INFINITY;
};

// Whether an exact approximation comes before the tries at precisions: where the tail is
// 0, or where its first order settles every entry but those within as little of a tie
// and the tries would start at 4096 bits or more. `one_value`: the block holds one
// eigenvalue below c, and the approximation is the one beside one value.
bool across_gap_first(const EigenvaluesApart& apart, mpfr_prec_t tries_start, bool one_value);

// Whether the eigenvalues on the two sides of c lie far enough apart for the
// approximation beside one value (a nonzero tail, and above it a gap of some binades).
bool apart_for_one_value(const EigenvaluesApart& apart);

// Whether M shows an entry below the double range that is not 0. A 0 of A_k is told from
// the exact 0 only for the line on numbers below the range, which such an entry has said
// already.
bool shows_below_range(const DoubleMatrix& M);

// The bits of its own size that a ball about x holds where it holds a point where
// rounding changes: that point lies within twice the radius (below 2^radius_log2) of x,
// and half the least subnormal (2^kHalfSubnormalExponent) from 0 at least, so that the
// exact value lies within 2^-bits of its size from it. `size_log2` is floor(log2 |x|),
// nothing for an x of 0. One rule for the balls of the tries and of the exact
// approximations.
inline double bits_a_ball_holds(std::optional<long> size_log2, long radius_log2) {
  const long size = std::max(size_log2.value_or(ov::kHalfSubnormalExponent), static_cast<long>(ov::kHalfSubnormalExponent));
  return static_cast<double>(size - radius_log2 - 2);
}

// The filter's orders go up to this one at most.
inline constexpr long kFilterOrders = 8;

// The columns of A_k from the block's columns N of A (integers over the denominator D)
// across the gap `apart`, from the filter A - e^m A (G^m + e^m I)^-1 at the orders
// `first_order` to `last_order`, until one settles every entry and tells its 0s (or proves
// one nonzero, or shows an entry below the double range, or `told` says the other entries
// of A_k show one), the last that settled them where none tells. Entries `decided`
// elsewhere (row by row, N's shape) are left alone.
ov::ScriptResultOf<GapColumns> leading_part_across_gap(const ScaledMatrix& N, const ov::ExactInt& D,
                                                       const EigenvaluesApart& apart, bool told, long first_order,
                                                       long last_order, const std::vector<bool>& decided);

// The same where the block holds one eigenvalue below c, N has full column rank and the
// gap is apart_for_one_value: the tail is one singular triplet, the leading one of A's
// pseudo-inverse, at rising orders of its powers.
ov::ScriptResultOf<GapColumns> leading_part_beside_one_value(const ScaledMatrix& N, const ov::ExactInt& D,
                                                             const EigenvaluesApart& apart, bool told,
                                                             const std::vector<bool>& decided);

}  // namespace la
