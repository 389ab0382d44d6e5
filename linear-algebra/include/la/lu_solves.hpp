// An LU factorisation with partial pivoting kept for repeated solves: factor once,
// then each right-hand side costs one forward and one back substitution. It never
// refuses a matrix: a column whose candidate pivots are all exactly zero gets the tiny
// positive pivot 1e-15 x |A|_F (1e-15 for the zero matrix), so nearly singular
// shifted matrices (A - sigma I with sigma close to an eigenvalue) solve to very large
// vectors instead of failing, at every size of A. A caller that must refuse singular
// matrices tests that itself.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/result.hpp"

namespace la {

// Written once over the number: doubles (LuSolver), and doubles whose exponent has no
// bound (WideLuSolver), for matrices whose entries span more than the double range can
// hold in one product, such as a graded matrix shifted by one of its small eigenvalues:
// there each product and each sum rounds once, and nothing underflows or overflows.
template <class Number>
class LuSolverOf {
 public:
  using Matrix = MatrixOf<Number>;

  // Factors A (only read); the work is charged to the thread's step budget.
  static ov::ScriptResultOf<LuSolverOf> factor(const Matrix& A);

  std::size_t order() const { return n_; }
  // x with A x = b up to rounding; b holds at least order() entries, x gets order().
  ov::ScriptStatus solve(std::span<const Number> b, std::vector<Number>& x) const;

 private:
  std::size_t n_ = 0;
  std::vector<std::size_t> perm_;
  std::vector<Number> L_;  // multipliers below the diagonal
  std::vector<Number> U_;  // upper factor on and above the diagonal
};

using LuSolver = LuSolverOf<double>;
using WideLuSolver = LuSolverOf<WideDouble>;

extern template class LuSolverOf<double>;
extern template class LuSolverOf<WideDouble>;

}  // namespace la
