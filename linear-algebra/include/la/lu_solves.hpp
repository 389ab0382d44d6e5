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

#include "la/eigen_spectrum.hpp"
#include "la/wide_double.hpp"
#include "ov/result.hpp"

namespace la {

class LuSolver {
 public:
  // Factors A (only read); the work is charged to the thread's step budget.
  static ov::ScriptResultOf<LuSolver> factor(const DoubleMatrix& A);

  std::size_t order() const { return n_; }
  // x with A x = b up to rounding; b holds at least order() entries, x gets order().
  ov::ScriptStatus solve(std::span<const double> b, std::vector<double>& x) const;

  // The row of A that ended in position i, for the tests.
  std::size_t permutation(std::size_t i) const { return perm_[i]; }
  // The upper factor's entry (i, j), j >= i.
  double upper(std::size_t i, std::size_t j) const { return U_[i * n_ + j]; }

 private:
  std::size_t n_ = 0;
  std::vector<std::size_t> perm_;
  std::vector<double> L_;  // multipliers below the diagonal
  std::vector<double> U_;  // upper factor on and above the diagonal
};

// The same factorisation in doubles whose exponent has no bound, for matrices whose
// entries span more than the double range can hold in one product (a graded matrix
// shifted by one of its small eigenvalues): each product and each sum rounds once, and
// nothing underflows or overflows. A zero pivot gets 1e-15 |A|_F (1e-15 for the zero
// matrix), as in doubles.
class WideLuSolver {
 public:
  static ov::ScriptResultOf<WideLuSolver> factor(const WideMatrix& A);
  // x with A x = b up to rounding; b holds order() entries.
  ov::ScriptStatus solve(std::span<const WideDouble> b, std::vector<WideDouble>& x) const;
  std::size_t order() const { return n_; }

 private:
  std::size_t n_ = 0;
  std::vector<std::size_t> perm_;
  WideMatrix L_;  // multipliers below the diagonal
  WideMatrix U_;  // upper factor on and above the diagonal
};

}  // namespace la
