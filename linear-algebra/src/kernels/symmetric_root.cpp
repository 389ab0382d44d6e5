// The principal square root of a symmetric positive definite matrix from its Jacobi
// rotations, in doubles with an unbounded exponent and in MPFR, and its refinement by
// Newton's method in MPFR.
#include "la/symmetric_root.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"

namespace la {

namespace {

constexpr int kRefinementSteps = 24;

}  // namespace

ov::ScriptResultOf<std::optional<WideMatrix>> root_from_rotations(const WideEigen& e) {
  const std::size_t n = e.rotated.rows;
  WideMatrix M(n, n);
  for (std::size_t k = 0; k < n; ++k) {
    if (!(e.rotated(k, k).significand() > 0)) return std::optional<WideMatrix>();
    M(k, k) = sqrt(e.rotated(k, k));
  }
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t q = 0; q < n; ++q) {
      if (p != q) M(p, q) = e.rotated(p, q) / (M(p, p) + M(q, q));
    }
  }
  OV_TRY(charge_steps(4 * n * n * n));
  return std::optional<WideMatrix>(e.vectors * M * transpose(e.vectors));
}

ov::ScriptResultOf<std::optional<MpMatrix>> root_from_rotations(const MpMatrix& a, const MpMatrix& v, std::size_t n,
                                                                 mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  MpMatrix M = mp_matrix(n, precision);
  for (std::size_t k = 0; k < n; ++k) {
    if (mpfr_sgn(a[k * n + k].get()) <= 0) return std::optional<MpMatrix>();
    mpfr_sqrt(M[k * n + k].get(), a[k * n + k].get(), MPFR_RNDN);
  }
  ov::MpfNumber w(u);
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t q = 0; q < n; ++q) {
      if (p == q) continue;
      mpfr_add(w.get(), M[p * n + p].get(), M[q * n + q].get(), MPFR_RNDN);
      mpfr_div(M[p * n + q].get(), a[p * n + q].get(), w.get(), MPFR_RNDN);
    }
  }
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(precision)));
  MpMatrix W = mp_matrix(n, precision), Y = mp_matrix(n, precision);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t m = 0; m < n; ++m)
        mpfr_fma(W[i * n + k].get(), v[i * n + m].get(), M[m * n + k].get(), W[i * n + k].get(), MPFR_RNDN);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k)
        mpfr_fma(Y[i * n + j].get(), W[i * n + k].get(), v[j * n + k].get(), Y[i * n + j].get(), MPFR_RNDN);
      if (j != i) mpfr_set(Y[j * n + i].get(), Y[i * n + j].get(), MPFR_RNDN);
    }
  }
  return std::optional<MpMatrix>(std::move(Y));
}

ov::ScriptResultOf<std::optional<MpMatrix>> newton_square_root(const RootStart& start, const MpMatrix& Ap,
                                                                std::size_t n, mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  MpMatrix A = Ap, Y = mp_matrix(n, precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_mul_2si(A[k].get(), A[k].get(), -2 * static_cast<long>(start.exponent), MPFR_RNDN);
    mpfr_set_d(Y[k].get(), start.S.entries[k], MPFR_RNDN);
  }
  const std::vector<double>& Q = start.Q.entries;
  std::vector<double> R(n * n), Yd(n * n), W(n * n), H(n * n), D(n * n), sigma(n);
  ov::MpfNumber acc(u);
  double previous = std::numeric_limits<double>::infinity();
  for (int step = 0; step < kRefinementSteps; ++step) {
    OV_TRY(charge_steps(n * n * n * steps_per_operation(precision) + 4 * n * n * n));
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i; j < n; ++j) {
        mpfr_neg(acc.get(), A[i * n + j].get(), MPFR_RNDN);
        for (std::size_t k = 0; k < n; ++k) mpfr_fma(acc.get(), Y[i * n + k].get(), Y[k * n + j].get(), acc.get(), MPFR_RNDN);
        R[i * n + j] = R[j * n + i] = mpfr_get_d(acc.get(), MPFR_RNDN);
        Yd[i * n + j] = Yd[j * n + i] = mpfr_get_d(Y[i * n + j].get(), MPFR_RNDN);
      }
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
        mpfr_sub_d(Y[i * n + j].get(), Y[i * n + j].get(), x, MPFR_RNDN);
        mpfr_set(Y[j * n + i].get(), Y[i * n + j].get(), MPFR_RNDN);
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
  for (ov::MpfNumber& y : Y) mpfr_mul_2si(y.get(), y.get(), start.exponent, MPFR_RNDN);
  return std::optional<MpMatrix>(std::move(Y));
}

}  // namespace la
