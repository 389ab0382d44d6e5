// The principal square root of a symmetric positive definite matrix from its Jacobi
// rotations, in doubles with an unbounded exponent and in MPFR, its refinement by
// Newton's method in MPFR, and the bound on its distance from the exact root.
#include "la/symmetric_root.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"
#include "la/float_kernels.hpp"
#include "la/own_scale.hpp"

namespace la {

namespace {

constexpr int kRefinementSteps = 24;

// Whether `error` is at most 2^-64 of the smallest diagonal entry of Y: Y then lies so
// close to X that each entry of Y rounded to a double is X's entry rounded once, but
// where X lies within a few units of the 64th bit of a tie between two doubles, and
// within kRootTolerance by far.
bool close_enough(const MpMatrix& Y, const MpReal& error) {
  MpReal w(64), smallest(64);
  mpfr_set(smallest.get(), Y(0, 0).get(), MPFR_RNDD);
  for (std::size_t i = 1; i < Y.rows; ++i) mpfr_min(smallest.get(), smallest.get(), Y(i, i).get(), MPFR_RNDD);
  mpfr_mul_2si(w.get(), smallest.get(), -64, MPFR_RNDD);
  return mpfr_sgn(w.get()) > 0 && mpfr_cmp(error.get(), w.get()) <= 0;
}

// The same for every entry at its own size: `error` at most 2^-64 of |y_ij|, or
// |y_ij| + error at most 2^-1075, so that X's entry rounds to 0 (as Y's does); an entry
// the blocks of A make 0 is 0 in Y as in X. The bits `short_by` that the precision lacks
// for the smallest entry, beside 2^-64 of it.
bool close_at_own_sizes(const MpMatrix& Y, const MpReal& error, const RootBlocks& blocks, double& short_by) {
  const std::size_t n = Y.rows;
  MpReal w(64), tiny(64);
  mpfr_set_ui_2exp(tiny.get(), 1, kSubnormalGrantExponent, MPFR_RNDN);
  short_by = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      if (blocks.apart(i, j)) continue;
      const mpfr_srcptr y = Y(i, j).get();
      mpfr_abs(w.get(), y, MPFR_RNDD);
      mpfr_mul_2si(w.get(), w.get(), -64, MPFR_RNDD);
      if (mpfr_cmp(error.get(), w.get()) <= 0) continue;
      mpfr_abs(w.get(), y, MPFR_RNDU);
      mpfr_add(w.get(), w.get(), error.get(), MPFR_RNDU);
      if (mpfr_cmp(w.get(), tiny.get()) <= 0) continue;
      // log2(error / (2^-64 |y_ij|)), or of error / 2^-1075 for an entry below that.
      const long error_exponent = mpfr_get_exp(error.get());
      const long entry_exponent =
          mpfr_zero_p(y) ? kSubnormalGrantExponent : std::max<long>(mpfr_get_exp(y) - 64, kSubnormalGrantExponent);
      short_by = std::max(short_by, static_cast<double>(error_exponent - entry_exponent + 1));
    }
  }
  return short_by == 0;
}

// The sum of the products x_i y_i as each arithmetic forms an entry of a matrix product.
WideDouble product_entry(std::span<const WideDouble> x, std::span<const WideDouble> y, std::vector<WideDouble>& terms,
                         std::vector<double>& scratch) {
  return rounded_dot(x, y, terms, scratch);
}
MpReal product_entry(std::span<const MpReal> x, std::span<const MpReal> y, std::vector<MpReal>&, std::vector<double>&) {
  return fused_dot(x, y);
}

// V (R + F) V^T from the rotations, `charge` steps before the products.
template <class Number>
ov::ScriptResultOf<std::optional<MatrixOf<Number>>> root_of_rotations(const RelativeEigenOf<Number>& e,
                                                                     std::size_t charge) {
  using Matrix = MatrixOf<Number>;
  const Matrix& a = e.rotated;
  const Matrix& V = e.vectors;
  const std::size_t n = a.rows;
  // R + F, transposed, so that the products below read rows only.
  Matrix Mt = V;
  for (std::size_t k = 0; k < n; ++k) {
    if (!is_positive(a(k, k))) return std::optional<Matrix>();
    Mt(k, k) = sqrt(a(k, k));
  }
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t q = 0; q < n; ++q) {
      if (p != q) Mt(q, p) = a(p, q) / (Mt(p, p) + Mt(q, q));
    }
  }
  OV_TRY(charge_steps(charge));
  std::vector<Number> terms;
  std::vector<double> scratch;
  Matrix W = V, Y = V;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k) W(i, k) = product_entry(V.row(i), Mt.row(k), terms, scratch);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      Y(i, j) = product_entry(W.row(i), V.row(j), terms, scratch);
      if (j != i) Y(j, i) = Y(i, j);
    }
  }
  return std::optional<Matrix>(std::move(Y));
}

}  // namespace

ov::ScriptResultOf<std::optional<WideMatrix>> root_from_rotations(const WideEigen& e) {
  const std::size_t n = e.rotated.rows;
  return root_of_rotations(e, 4 * n * n * n);
}

ov::ScriptResultOf<std::optional<MpMatrix>> root_from_rotations(const MpEigen& e) {
  const std::size_t n = e.rotated.rows;
  return root_of_rotations(e, 2 * n * n * n * steps_per_operation(e.rotated.precision()));
}

void square_residual(const MpMatrix& Y, const MpMatrix& A, MpMatrix& R) {
  const std::size_t n = A.rows;
  if (R.rows != n || R.cols != n) R = MpMatrix(n, n, A.precision());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      MpReal& r = R(i, j);
      mpfr_neg(r.get(), A(i, j).get(), MPFR_RNDN);
      for (std::size_t k = 0; k < n; ++k) add_product(r, Y(i, k), Y(k, j));
      if (j != i) R(j, i) = r;
    }
  }
}

ov::ScriptResultOf<std::optional<MpMatrix>> newton_square_root(const RootStart& start, const MpMatrix& Ap) {
  const std::size_t n = Ap.rows;
  const mpfr_prec_t precision = Ap.precision();
  MpMatrix A = Ap, Y = Ap;
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_mul_2si(A.entries[k].get(), A.entries[k].get(), -2 * static_cast<long>(start.exponent), MPFR_RNDN);
    mpfr_set_d(Y.entries[k].get(), start.S.entries[k], MPFR_RNDN);
  }
  const std::vector<double>& Q = start.Q.entries;
  std::vector<double> R(n * n), Yd(n * n), W(n * n), H(n * n), D(n * n), sigma(n);
  double previous = std::numeric_limits<double>::infinity();
  MpMatrix residual;
  for (int step = 0; step < kRefinementSteps; ++step) {
    OV_TRY(charge_steps(n * n * n * steps_per_operation(precision) + 4 * n * n * n));
    square_residual(Y, A, residual);
    for (std::size_t k = 0; k < n * n; ++k) {
      R[k] = mpfr_get_d(residual.entries[k].get(), MPFR_RNDN);
      Yd[k] = mpfr_get_d(Y.entries[k].get(), MPFR_RNDN);
    }
    // sigma_p = q_p^T Y q_p, and H = Q^T R Q divided by sigma_p + sigma_q.
    auto times_q = [&](const std::vector<double>& X) {
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t q = 0; q < n; ++q) {
          double x = 0.0;
          for (std::size_t m = 0; m < n; ++m) x += X[i * n + m] * Q[m * n + q];
          W[i * n + q] = x;
        }
      }
    };
    times_q(Yd);
    for (std::size_t p = 0; p < n; ++p) {
      double x = 0.0;
      for (std::size_t i = 0; i < n; ++i) x += Q[i * n + p] * W[i * n + p];
      if (!(x > 0)) return std::optional<MpMatrix>();
      sigma[p] = x;
    }
    times_q(R);
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = 0; q < n; ++q) {
        double x = 0.0;
        for (std::size_t i = 0; i < n; ++i) x += Q[i * n + p] * W[i * n + q];
        H[p * n + q] = x / (sigma[p] + sigma[q]);
      }
    }
    // D = Q H Q^T, taken from Y entry by entry above the diagonal and mirrored, and its
    // largest entry relative to the size of its row and column.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t q = 0; q < n; ++q) {
        double x = 0.0;
        for (std::size_t p = 0; p < n; ++p) x += Q[i * n + p] * H[p * n + q];
        W[i * n + q] = x;
      }
    }
    double correction = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i; j < n; ++j) {
        double x = 0.0;
        for (std::size_t q = 0; q < n; ++q) x += W[i * n + q] * Q[j * n + q];
        mpfr_sub_d(Y(i, j).get(), Y(i, j).get(), x, MPFR_RNDN);
        Y(j, i) = Y(i, j);
        correction = worse(correction, std::fabs(x) / std::sqrt(Yd[i * n + i] * Yd[j * n + j]));
      }
    }
    // Settled: the corrections are at the rounding of this precision, or no longer
    // halve, being at the rounding of Y Y - A carried through the division by the
    // eigenvalues, or held back by eigenvalues of the root so close together that the
    // double eigenvectors mix them (or growing, from a start too far off); the bound
    // decides.
    if (correction <= std::ldexp(1.0, 8 - static_cast<int>(precision)) || !(correction <= previous / 2)) break;
    previous = correction;
  }
  for (MpReal& y : Y.entries) mpfr_mul_2si(y.get(), y.get(), start.exponent, MPFR_RNDN);
  return std::optional<MpMatrix>(std::move(Y));
}

ov::ScriptResultOf<std::optional<MpReal>> precise_root_error(const MpMatrix& Y, const MpMatrix& Ap) {
  const std::size_t n = Y.rows;
  const mpfr_prec_t precision = Y.precision();
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(precision)));
  MpMatrix R;
  square_residual(Y, Ap, R);
  MpReal sum(precision), y2(precision), a2(precision), w(precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_sqr(w.get(), R.entries[k].get(), MPFR_RNDU);
    mpfr_add(sum.get(), sum.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), Y.entries[k].get(), MPFR_RNDU);
    mpfr_add(y2.get(), y2.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), Ap.entries[k].get(), MPFR_RNDU);
    mpfr_add(a2.get(), a2.get(), w.get(), MPFR_RNDU);
  }
  // Each entry of the residual is n fused multiply-adds, each off by at most 2^-precision
  // of the terms so far; the decimals were rounded once.
  MpReal residual(precision);
  mpfr_sqrt(residual.get(), sum.get(), MPFR_RNDU);
  mpfr_sqrt(a2.get(), a2.get(), MPFR_RNDU);
  mpfr_add(w.get(), y2.get(), a2.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n + 2), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), 1 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add(residual.get(), residual.get(), w.get(), MPFR_RNDU);

  // The Cholesky factor L of Y and its inverse Z, as in normwise_root_error.
  MpMatrix L, Z;
  if (!OV_TRY(cholesky_lower<MpReal>(Y, L, {CholeskySums::kRunning}))) return std::optional<MpReal>();
  lower_triangular_inverse(L, Z);
  MpReal z2(precision), l2(precision), trace(precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_sqr(w.get(), Z.entries[k].get(), MPFR_RNDU);
    mpfr_add(z2.get(), z2.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), L.entries[k].get(), MPFR_RNDU);
    mpfr_add(l2.get(), l2.get(), w.get(), MPFR_RNDU);
  }
  for (std::size_t i = 0; i < n; ++i) mpfr_add(trace.get(), trace.get(), Y(i, i).get(), MPFR_RNDU);
  // n 2^-precision ||Z|| ||L|| <= 2^-25: the inverse is accurate far beyond the margin.
  mpfr_mul(w.get(), z2.get(), l2.get(), MPFR_RNDU);
  mpfr_sqrt(w.get(), w.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n), MPFR_RNDU);
  if (mpfr_cmp_si_2exp(w.get(), 1, static_cast<long>(precision) - 25) > 0) return std::optional<MpReal>();
  MpReal smallest(precision);
  mpfr_set_d(w.get(), 1.0 - 0x1p-20, MPFR_RNDD);
  mpfr_div(smallest.get(), w.get(), z2.get(), MPFR_RNDD);
  mpfr_mul_ui(w.get(), trace.get(), static_cast<unsigned long>(2 * (n + 1)), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), -static_cast<long>(precision), MPFR_RNDU);
  mpfr_sub(smallest.get(), smallest.get(), w.get(), MPFR_RNDD);
  if (mpfr_sgn(smallest.get()) <= 0) return std::optional<MpReal>();
  // The bound's own five roundings, each within 2^-precision, move it by less than
  // 2^(3 - precision) of itself.
  const MpReal bound = normwise_bound(residual, smallest);
  mpfr_set_ui_2exp(w.get(), 1, 3 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDU);
  MpReal error(64);
  mpfr_mul(error.get(), bound.get(), w.get(), MPFR_RNDU);
  return std::optional<MpReal>(std::move(error));
}

MpMatrix decimals_at(std::span<const ov::Rational> A, std::size_t n, mpfr_prec_t precision) {
  MpMatrix Ap(n, n, precision);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_q(Ap.entries[k].get(), A[k].get_mpq_t(), MPFR_RNDN);
  return Ap;
}

RootBlocks::RootBlocks(std::size_t n, FunctionRef<bool(std::size_t, std::size_t)> joined) : block_(n) {
  std::vector<std::size_t>& block = block_;
  for (std::size_t i = 0; i < n; ++i) block[i] = i;
  // Each index takes the least label of those it is joined to, until none changes: at
  // most n passes over the n^2 entries.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (block[i] == block[j] || !joined(i, j)) continue;
        block[i] = block[j] = std::min(block[i], block[j]);
        changed = true;
      }
    }
  }
}

RootBlocks::RootBlocks(const WideMatrix& A)
    : RootBlocks(A.rows, [&](std::size_t i, std::size_t j) { return !is_zero(A(i, j)); }) {}

RootBlocks::RootBlocks(const ScaledMatrix& A)
    : RootBlocks(A.rows, [&](std::size_t i, std::size_t j) { return sgn(A.at(i, j)) != 0; }) {}

mpfr_prec_t precision_of(double bits) {
  if (std::isnan(bits)) return 128;
  if (!(bits < static_cast<double>(kLargestRootPrecision))) return kLargestRootPrecision;
  return static_cast<mpfr_prec_t>(std::ceil(std::max(bits, 128.0) / 64)) * 64;
}

// Beside the bits of the condition number, the 64 of close_enough and some 48 for the
// multiple of 2^-precision that the rotations and the bound leave in
// ||Y - X|| / lambda_min.
constexpr double kPrecisionBeyondCondition = 112;

mpfr_prec_t precision_for_condition(double log2_condition) {
  return precision_of(log2_condition >= 0 ? log2_condition + kPrecisionBeyondCondition : std::nan(""));
}

mpfr_prec_t sufficient_root_precision(std::span<const ov::Rational> A, const ov::Rational& determinant, std::size_t n) {
  // log2 of a positive rational to within a bit either way, from the lengths of its parts.
  auto log2_of = [](const ov::Rational& q) { return static_cast<double>(bit_length_difference(q)); };
  ov::Rational trace(0);
  for (std::size_t i = 0; i < n; ++i) trace += A[i * n + i];
  if (sgn(determinant) <= 0 || sgn(trace) <= 0) return kLargestRootPrecision;
  return precision_of(static_cast<double>(n) * (log2_of(trace) + 1) - (log2_of(determinant) - 1) +
                      kPrecisionBeyondCondition);
}

ov::ScriptResultOf<std::optional<PreciseRoot>> newton_root(std::span<const ov::Rational> A, std::size_t n,
                                                           const RootStart& start) {
  constexpr mpfr_prec_t kNewtonPrecision = 128;
  const MpMatrix Ap = decimals_at(A, n, kNewtonPrecision);
  std::optional<MpMatrix> Y = OV_TRY(newton_square_root(start, Ap));
  if (!Y) return std::optional<PreciseRoot>();
  std::optional<MpReal> error = OV_TRY(precise_root_error(*Y, Ap));
  if (!error || !close_enough(*Y, *error)) return std::optional<PreciseRoot>();
  return std::optional<PreciseRoot>(PreciseRoot{std::move(*Y), std::move(*error), false});
}

ov::ScriptResultOf<std::optional<PreciseRoot>> root_at_precision(std::span<const ov::Rational> A, std::size_t n,
                                                                 mpfr_prec_t precision) {
  const MpMatrix Ap = decimals_at(A, n, precision);
  std::optional<MpMatrix> Y = OV_TRY(root_from_rotations(OV_TRY(relative_jacobi_eigen(Ap))));
  if (!Y) return std::optional<PreciseRoot>();
  std::optional<MpReal> error = OV_TRY(precise_root_error(*Y, Ap));
  if (!error) return std::optional<PreciseRoot>();
  return std::optional<PreciseRoot>(PreciseRoot{std::move(*Y), std::move(*error), false});
}

ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions, const RootBlocks* blocks) {
  const mpfr_prec_t last = blocks ? kLargestRootPrecision : std::min(precisions.sufficient, kLargestRootPrecision);
  std::optional<PreciseRoot> close;
  for (mpfr_prec_t p = std::max<mpfr_prec_t>(precisions.estimated, 128);;) {
    const mpfr_prec_t precision = std::min(p, last);
    std::optional<PreciseRoot> root = OV_TRY(root_at_precision(A, n, precision));
    double short_by = 0;
    if (root) {
      if (blocks && close_at_own_sizes(root->Y, root->error, *blocks, short_by)) {
        root->own_size = true;
        return root;
      }
      if (!close && close_enough(root->Y, root->error)) {
        close = std::move(root);
        if (!blocks) return close;
      }
    }
    if (precision == last) return close;
    // The error falls with the precision bit for bit: a precision short of the smallest
    // entry by many bits goes there at once.
    p = std::max(2 * precision, precision_of(static_cast<double>(precision) + short_by + 16));
  }
}

}  // namespace la
