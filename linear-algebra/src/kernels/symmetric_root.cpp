// The principal square root of a symmetric positive definite matrix from its Jacobi
// rotations, in doubles with an unbounded exponent and in MPFR, and its refinement by
// Newton's method in MPFR.
#include "la/symmetric_root.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"

namespace la {

namespace {

constexpr int kRefinementSteps = 24;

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

}  // namespace la
