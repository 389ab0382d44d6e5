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
// Columns whose sizes lie further apart than one scaling keeps in range are rotated with
// doubles whose exponent has no bound (jacobi_svd_wide), every step rounded as here: a
// column of 1e-200 beside one of 1e200 is then turned by an angle near 1e-400, which a
// double would hold as 0 and never make the pair orthogonal.
#include "la/jacobi_svd.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "kernels/exact_support.hpp"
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
void rotate_pair(double* x, double* y, std::size_t len, double c, double s) {
  for (std::size_t i = 0; i < len; ++i) {
    const double xi = x[i], yi = y[i];
    x[i] = c * xi - s * yi;
    y[i] = s * xi + c * yi;
  }
}

// ---- The same in doubles whose exponent has no bound -----------------------------------

// x'_i = c x_i - s y_i and y'_i = s x_i + c y_i, from the old pair.
void rotate_pair(WideDouble* x, WideDouble* y, std::size_t len, WideDouble c, WideDouble s) {
  for (std::size_t i = 0; i < len; ++i) {
    const WideDouble xi = x[i], yi = y[i];
    x[i] = c * xi + -(s * yi);
    y[i] = s * xi + c * yi;
  }
}

WideDouble wide_dot(const WideDouble* x, const WideDouble* y, std::size_t len, std::vector<WideDouble>& terms,
                    std::vector<double>& scratch) {
  terms.resize(len);
  for (std::size_t i = 0; i < len; ++i) terms[i] = x[i] * y[i];
  return wide_sum(terms, scratch);
}

// c and s of the rotation that makes a pair orthogonal, from its inner products, as the
// double kernel forms them. Where zeta lies beyond the double range (a column far
// shorter than the other), hypot(1, zeta) is |zeta| to rounding, so t = 1 / (2 zeta);
// where t lies far below 1, hypot(1, t) is 1, so c = 1 and s = t, far below the double
// range itself.
struct Rotation {
  WideDouble c;
  WideDouble s;
};

Rotation rotation_of(WideDouble alpha, WideDouble beta, WideDouble gamma) {
  const WideDouble zeta = (beta + -alpha) / (WideDouble(2.0) * gamma);
  WideDouble t;
  if (zeta.exponent() > 500) {
    t = WideDouble(std::signbit(zeta.significand()) ? -1.0 : 1.0) / (WideDouble(2.0) * zeta.abs());
  } else {
    const double z = zeta.to_double();
    t = WideDouble(std::copysign(1.0, z) / (std::fabs(z) + runtime_hypot(1.0, z)));
  }
  if (t.exponent() < -500) return Rotation{WideDouble(1.0), t};
  const double td = t.to_double();
  const double c = 1.0 / runtime_hypot(1.0, td);
  return Rotation{WideDouble(c), WideDouble(c * td)};
}

// The columns in descending order of length by a stable insertion sort: equal lengths
// keep their column order, and with `shorter` a strict comparison a NaN cannot break
// the loop's bounds.
template <class Length, class Shorter>
std::vector<std::size_t> longest_first(const std::vector<Length>& lengths, Shorter shorter) {
  std::vector<std::size_t> order(lengths.size());
  for (std::size_t j = 0; j < lengths.size(); ++j) {
    std::size_t k = j;
    while (k > 0 && shorter(lengths[order[k - 1]], lengths[j])) {
      order[k] = order[k - 1];
      --k;
    }
    order[k] = j;
  }
  return order;
}

}  // namespace

ov::ScriptResultOf<WideSvdColumns> jacobi_svd_wide(const WideMatrix& A) {
  const std::size_t m = A.rows, n = A.cols;
  std::vector<WideDouble> W(n * m), Z(n * n), lengths2(n), terms;
  std::vector<double> scratch;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) W[j * m + i] = A(i, j);
    Z[j * n + j] = WideDouble(1.0);
  }
  const WideDouble tolerance(std::max(1e-15, 2.3e-16 * static_cast<double>(m)));
  const WideDouble negligible_ratio2(kEpsilon * kEpsilon);

  bool rotated = true;
  for (int sweep = 0; sweep < kSweepLimit && rotated; ++sweep) {
    rotated = false;
    // Columns zero to working precision are left alone from kSettlingSweeps on, as in
    // the double kernel.
    const bool skip_negligible = sweep >= kSettlingSweeps;
    if (skip_negligible) {
      WideDouble longest2;
      for (std::size_t j = 0; j < n; ++j) {
        lengths2[j] = wide_dot(&W[j * m], &W[j * m], m, terms, scratch);
        if (smaller_magnitude(longest2, lengths2[j])) longest2 = lengths2[j];
      }
      OV_TRY(charge_steps(n * (m + 1)));
      const WideDouble negligible2 = negligible_ratio2 * longest2;
      for (WideDouble& l2 : lengths2) l2 = smaller_magnitude(negligible2, l2) ? l2 : WideDouble();
    }
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (skip_negligible && (lengths2[p].is_zero() || lengths2[q].is_zero())) continue;
        WideDouble* wp = &W[p * m];
        WideDouble* wq = &W[q * m];
        const WideDouble alpha = wide_dot(wp, wp, m, terms, scratch);
        const WideDouble beta = wide_dot(wq, wq, m, terms, scratch);
        const WideDouble gamma = wide_dot(wp, wq, m, terms, scratch);
        OV_TRY(charge_steps(3 * m + 3));
        if (gamma.is_zero() || !smaller_magnitude(tolerance * sqrt(alpha * beta), gamma)) continue;
        rotated = true;
        const Rotation r = rotation_of(alpha, beta, gamma);
        OV_TRY(charge_steps(6 + 6 * m + 6 * n));
        rotate_pair(wp, wq, m, r.c, r.s);
        rotate_pair(&Z[p * n], &Z[q * n], n, r.c, r.s);
      }
    }
    if (rotated && sweep + 1 == kSweepLimit) return ScriptError::value("the Jacobi SVD did not converge");
  }

  std::vector<WideDouble> lengths(n);
  for (std::size_t j = 0; j < n; ++j) {
    lengths[j] = wide_length(std::span<const WideDouble>(&W[j * m], m), scratch);
  }
  const std::vector<std::size_t> order = longest_first(lengths, [](WideDouble x, WideDouble y) { return smaller_magnitude(x, y); });
  WideSvdColumns out;
  out.m = m;
  out.n = n;
  out.left.assign(n * m, WideDouble());
  out.sigma.resize(n);
  out.right.resize(n * n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t j = order[k];
    out.sigma[k] = lengths[j];
    OV_TRY(charge_steps(1 + m));
    if (!lengths[j].is_zero()) {
      for (std::size_t i = 0; i < m; ++i) out.left[k * m + i] = W[j * m + i] / lengths[j];
    }
    std::copy_n(&Z[j * n], n, &out.right[k * n]);
  }
  return out;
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
  std::vector<double> W(n * m), Z(n * n, 0.0), lengths2(n), terms;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) W[j * m + i] = a(i, j);
    Z[j * n + j] = 1.0;
  }
  const int exponent = scale_to_unit_size(W);
  const double tolerance = std::max(1e-15, 2.3e-16 * static_cast<double>(m));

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
      double longest2 = 0.0;
      for (std::size_t j = 0; j < n; ++j) {
        const std::span<const double> wj(&W[j * m], m);
        lengths2[j] = rounded_dot(wj, wj, terms);
        longest2 = std::max(longest2, lengths2[j]);
      }
      OV_TRY(charge_steps(n * (m + 1)));
      const double negligible2 = kEpsilon * kEpsilon * longest2;
      for (double& l2 : lengths2) l2 = l2 <= negligible2 ? 0.0 : l2;
    }
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (skip_negligible && (lengths2[p] == 0.0 || lengths2[q] == 0.0)) continue;
        double* wp = &W[p * m];
        double* wq = &W[q * m];
        const std::span<const double> p_column(wp, m), q_column(wq, m);
        const double alpha = rounded_dot(p_column, p_column, terms);
        const double beta = rounded_dot(q_column, q_column, terms);
        const double gamma = rounded_dot(p_column, q_column, terms);
        OV_TRY(charge_steps(3 * m + 3));
        // The pair is orthogonal to working precision: |gamma| <= tol sqrt(alpha beta).
        if (gamma == 0.0 || std::fabs(gamma) <= tolerance * std::sqrt(alpha * beta)) continue;
        rotated = true;
        // The root of smaller magnitude of t^2 + 2 zeta t - 1 = 0; the sign bit of zeta
        // decides, so zeta = -0.0 (equal lengths, negative gamma) gives t = -1.
        const double zeta = (beta - alpha) / (2.0 * gamma);
        const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + runtime_hypot(1.0, zeta));
        const double c = 1.0 / runtime_hypot(1.0, t);
        const double s = c * t;
        OV_TRY(charge_steps(6 + 6 * m + 6 * n));
        rotate_pair(wp, wq, m, c, s);
        rotate_pair(&Z[p * n], &Z[q * n], n, c, s);
      }
    }
    if (rotated && sweep + 1 == kSweepLimit) return ScriptError::value("the Jacobi SVD did not converge");
  }

  // A column below the largest by more than half the exponent range still has a length.
  std::vector<double> lengths(n);
  for (std::size_t j = 0; j < n; ++j) lengths[j] = euclidean_length(std::span<const double>(&W[j * m], m), terms);
  // On the key -sigma with < alone, as a sort by key does.
  const std::vector<std::size_t> order = longest_first(lengths, [](double x, double y) { return -y < -x; });

  SvdColumns out;
  out.m = m;
  out.n = n;
  out.left.assign(n * m, 0.0);
  out.sigma.resize(n);
  out.right.resize(n * n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t j = order[k];
    const double sj = lengths[j];
    out.sigma[k] = std::ldexp(sj, exponent);
    OV_TRY(charge_steps(1 + m));
    if (0.0 < sj) {
      for (std::size_t i = 0; i < m; ++i) out.left[k * m + i] = W[j * m + i] / sj;
    }
    std::copy_n(&Z[j * n], n, &out.right[k * n]);
  }
  return out;
}

}  // namespace la
