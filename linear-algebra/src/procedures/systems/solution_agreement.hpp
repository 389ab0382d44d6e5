// Whether a solution of a square system found in doubles stands for the system typed:
// within a tolerance of the exact solution of the decimals, normwise. A small residual
// does not say so: for a nearly singular A, a vector far from the solution leaves every
// equation holding to the rounding of its terms.
#pragma once

#include <span>
#include <vector>

#include "ov/result.hpp"
#include "ov/value.hpp"

namespace la::systems {

// The distance from the exact solution x* at which an answer x still stands for it:
// max_j |x_j - x*_j| <= kSolutionTolerance max_j |x*_j|, the tolerance every check
// grants a floating-point answer, and beside it 2^-1074, for an x* whose entries lie
// below what doubles hold.
inline constexpr double kSolutionTolerance = 1e-9;

// x* of A x* = b, each entry rounded once (an entry past the double range an infinity),
// and whether a nonzero entry of it rounded to 0.
struct RoundedSolution {
  std::vector<double> x;
  bool rounded_to_zero = false;
};

struct SolutionAgreement {
  bool agrees = false;
  // max_j |x_j - x*_j| / max_j |x*_j| where x* was formed, less the 2^-1074 granted (1
  // for an x apart from x* = 0); 0 where a bound in doubles proved x within the
  // tolerance without it.
  double error = 0.0;
  // x* where it was formed (empty otherwise).
  RoundedSolution exact;
};

// x against the exact solution of A x* = b, A and b validated (a square List of rows of
// numbers and a List of as many numbers) and nonsingular. First a bound proved in
// doubles: with R an inverse of A from its LU factors, ||x - x*|| <= ||R r|| / (1 - ||I -
// R A||) for the residual r = b - A x, every rounding counted; only where that leaves
// the answer in doubt is x* formed by exact elimination and the two compared exactly.
ov::ScriptResultOf<SolutionAgreement> solution_agreement(const ov::ScriptValue& A, const ov::ScriptValue& b,
                                                          std::span<const double> x);

// x* of A x* = b by exact elimination, A and b validated and A nonsingular.
ov::ScriptResultOf<RoundedSolution> rounded_exact_solution(const ov::ScriptValue& A, const ov::ScriptValue& b);

}  // namespace la::systems
