// One-sided Jacobi SVD. The working columns are held whole (W[j] is column j of A,
// rotated in place) beside a record Z of the same rotations, so that A Z = W to
// rounding throughout. Every inner product rounds its products one by one and sums
// them once, correctly rounded; every other step is one rounded double operation.
//
// The columns are those of A scaled by a power of two that brings its largest entry
// into [1, 2). Every step above is homogeneous (the rotation depends on ratios of inner
// products only), so for entries of ordinary size the digits are the same as without
// the scaling; what it saves is a matrix of tiny or huge entries, whose inner products
// would otherwise underflow to zero or overflow (diag(1e-170, 1e-170) would have the
// singular values 0, 0). The singular values are scaled back at the end.
//
// The rotations are written once for doubles and for doubles whose exponent has no bound
// (jacobi_svd_wide), every step rounded alike; columns whose sizes lie further apart than
// one scaling keeps in range are rotated so: a column of 1e-200 beside one of 1e200 is
// then turned by an angle near 1e-400, which a double would hold as 0 and never make the
// pair orthogonal.
#include "la/jacobi_svd.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "kernels/exact_support.hpp"
#include "kernels/jacobi_rotation.hpp"
#include "la/float_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;

namespace {

constexpr int kSweepLimit = 80;
constexpr int kSettlingSweeps = 12;
constexpr double kEpsilon = 0x1p-52;  // the spacing of doubles at 1

// x' = c x - s y and y' = s x + c y over two vectors of length len, from the old pair.
template <class Number>
void rotate_columns(Number* x, Number* y, std::size_t len, Number c, Number s) {
  for (std::size_t i = 0; i < len; ++i) {
    const Number xi = x[i], yi = y[i];
    x[i] = c * xi - s * yi;
    y[i] = s * xi + c * yi;
  }
}

// The inner product of two columns of length len, rounded as each arithmetic rounds it.
template <class Number>
Number column_dot(const Number* x, const Number* y, std::size_t len, std::vector<Number>& terms,
                  std::vector<double>& scratch) {
  return rounded_dot(std::span<const Number>(x, len), std::span<const Number>(y, len), terms, scratch);
}

// The rotation that makes a pair orthogonal, from its inner products: that of the
// symmetric Jacobi step on [[alpha, gamma], [gamma, beta]], zeta = (beta - alpha) /
// (2 gamma), in doubles.
JacobiRotation<double> rotation_of(double alpha, double beta, double gamma) {
  return jacobi_rotation(alpha, beta, gamma);
}
// The same as the doubles form it, where zeta lies in the double range. Where zeta lies
// beyond it (a column far shorter than the other), hypot(1, zeta) is |zeta| to rounding,
// so t = 1 / (2 zeta), far below the double range itself, and hypot(1, t) is 1, so c = 1
// and s = t. (Where zeta lies in the range, a t below 2^-500 has the same c = 1 and
// s = t in doubles.)
JacobiRotation<WideDouble> rotation_of(WideDouble alpha, WideDouble beta, WideDouble gamma) {
  const WideDouble zeta = jacobi_theta(alpha, beta, gamma);
  if (zeta.exponent() > 500) {
    const WideDouble t = WideDouble(std::signbit(zeta.significand()) ? -1.0 : 1.0) / (WideDouble(2.0) * zeta.abs());
    return {t, WideDouble(1.0), t};
  }
  const JacobiRotation<double> r = jacobi_rotation_of(zeta.to_double());
  return {WideDouble(r.t), WideDouble(r.c), WideDouble(r.s)};
}

// The columns in descending order of length by a stable insertion sort: equal lengths
// keep their column order (as a sort on the key -length with < alone does), and with a
// strict comparison a NaN cannot break the loop's bounds.
template <class Number>
std::vector<std::size_t> longest_first(const std::vector<Number>& lengths) {
  std::vector<std::size_t> order(lengths.size());
  for (std::size_t j = 0; j < lengths.size(); ++j) {
    std::size_t k = j;
    while (k > 0 && smaller_magnitude(lengths[order[k - 1]], lengths[j])) {
      order[k] = order[k - 1];
      --k;
    }
    order[k] = j;
  }
  return order;
}

// The rotations on the columns W (W[j * m ..] is column j of the m x n matrix, rotated in
// place), the record Z of the same rotations beside them, and the decomposition read
// from them: the singular values as the rotated columns leave them.
template <class Number>
ov::ScriptResultOf<SvdColumnsOf<Number>> rotate_columns_apart(std::vector<Number> W, std::size_t m, std::size_t n) {
  using std::sqrt;
  const Number zero = number_like(Number(), 0.0), one = number_like(zero, 1.0);
  std::vector<Number> Z(n * n, zero), lengths2(n, zero), terms;
  std::vector<double> scratch;
  for (std::size_t j = 0; j < n; ++j) Z[j * n + j] = one;
  const Number tolerance = number_like(zero, std::max(1e-15, 2.3e-16 * static_cast<double>(m)));
  const Number negligible_ratio2 = number_like(zero, kEpsilon * kEpsilon);

  bool rotated = true;
  for (int sweep = 0; sweep < kSweepLimit && rotated; ++sweep) {
    rotated = false;
    // A column that starts a sweep at most epsilon times as long as the longest is zero
    // to working precision. Rotating it against another column only shrinks it by a
    // rounding error per sweep without ever making the pair orthogonal, until it
    // underflows and the rotations go on forever with t = 0: every exactly
    // rank-deficient matrix did so. Such columns are left alone from sweep
    // kSettlingSweeps on. A negligible column rotated in the early sweeps can still
    // come out orthogonal; the decompositions that converged without this test nearly
    // all did so within those sweeps, and they keep their digits.
    const bool skip_negligible = sweep >= kSettlingSweeps;
    if (skip_negligible) {
      Number longest2 = zero;
      for (std::size_t j = 0; j < n; ++j) {
        lengths2[j] = column_dot(&W[j * m], &W[j * m], m, terms, scratch);
        if (smaller_magnitude(longest2, lengths2[j])) longest2 = lengths2[j];
      }
      OV_TRY(charge_steps(n * (m + 1)));
      const Number negligible2 = negligible_ratio2 * longest2;
      for (Number& l2 : lengths2) l2 = smaller_magnitude(negligible2, l2) ? l2 : zero;
    }
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (skip_negligible && (is_zero(lengths2[p]) || is_zero(lengths2[q]))) continue;
        Number* wp = &W[p * m];
        Number* wq = &W[q * m];
        const Number alpha = column_dot(wp, wp, m, terms, scratch);
        const Number beta = column_dot(wq, wq, m, terms, scratch);
        const Number gamma = column_dot(wp, wq, m, terms, scratch);
        OV_TRY(charge_steps(3 * m + 3));
        // The pair is orthogonal to working precision: |gamma| <= tol sqrt(alpha beta).
        if (is_zero(gamma) || !smaller_magnitude(tolerance * sqrt(alpha * beta), gamma)) continue;
        rotated = true;
        const auto r = rotation_of(alpha, beta, gamma);
        OV_TRY(charge_steps(6 + 6 * m + 6 * n));
        rotate_columns(wp, wq, m, r.c, r.s);
        rotate_columns(&Z[p * n], &Z[q * n], n, r.c, r.s);
      }
    }
    if (rotated && sweep + 1 == kSweepLimit) return ScriptError::value("the Jacobi SVD did not converge");
  }

  // A column below the largest by more than half the exponent range still has a length.
  std::vector<Number> lengths(n, zero);
  for (std::size_t j = 0; j < n; ++j) lengths[j] = vector_length(std::span<const Number>(&W[j * m], m), scratch);
  const std::vector<std::size_t> order = longest_first(lengths);
  SvdColumnsOf<Number> out;
  out.m = m;
  out.n = n;
  out.left.assign(n * m, zero);
  out.sigma.resize(n);
  out.right.resize(n * n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t j = order[k];
    out.sigma[k] = lengths[j];
    OV_TRY(charge_steps(1 + m));
    if (smaller_magnitude(zero, lengths[j])) {
      for (std::size_t i = 0; i < m; ++i) out.left[k * m + i] = W[j * m + i] / lengths[j];
    }
    std::copy_n(&Z[j * n], n, &out.right[k * n]);
  }
  return out;
}

// The columns of A, each held whole.
template <class Matrix>
auto columns_of(const Matrix& A) {
  std::vector<typename decltype(A.entries)::value_type> W(A.cols * A.rows);
  for (std::size_t j = 0; j < A.cols; ++j)
    for (std::size_t i = 0; i < A.rows; ++i) W[j * A.rows + i] = A(i, j);
  return W;
}

}  // namespace

ov::ScriptResultOf<WideSvdColumns> jacobi_svd_wide(const WideMatrix& A) {
  return rotate_columns_apart<WideDouble>(columns_of(A), A.rows, A.cols);
}

ov::ScriptResultOf<SvdColumns> jacobi_svd_floats(const DoubleMatrix& a) {
  const std::size_t m = a.rows, n = a.cols;
  if (!within_unit_scaling_range(a.entries)) {
    const WideSvdColumns wide = OV_TRY(jacobi_svd_wide(WideMatrix(m, n, a.entries)));
    SvdColumns out;
    out.m = m;
    out.n = n;
    auto rounded = [](const std::vector<WideDouble>& x) {
      std::vector<double> d(x.size());
      for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i].to_double();
      return d;
    };
    out.left = rounded(wide.left);
    out.sigma = rounded(wide.sigma);
    out.right = rounded(wide.right);
    return out;
  }
  std::vector<double> W = columns_of(a);
  const int exponent = scale_to_unit_size(W);
  SvdColumns out = OV_TRY(rotate_columns_apart<double>(std::move(W), m, n));
  for (double& sigma : out.sigma) sigma = std::ldexp(sigma, exponent);
  return out;
}

}  // namespace la
