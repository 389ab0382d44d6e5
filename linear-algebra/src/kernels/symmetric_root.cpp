// The principal square root of a symmetric positive definite matrix from its Jacobi
// rotations, in doubles with an unbounded exponent and in MPFR, its refinement by
// Newton's method in MPFR, and the bound on its distance from the exact root.
#include "la/symmetric_root.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"
#include "la/float_kernels.hpp"
#include "la/own_scale.hpp"

namespace la {

namespace {

constexpr int kRefinementSteps = 24;

double sum_of_squares(std::span<const double> x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return sum;
}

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
  mpfr_set_ui_2exp(tiny.get(), 1, ov::kHalfSubnormalExponent, MPFR_RNDN);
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
      const long entry_exponent = mpfr_zero_p(y) ? ov::kHalfSubnormalExponent
                                                 : std::max<long>(mpfr_get_exp(y) - 64, ov::kHalfSubnormalExponent);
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

DoublePairs split_into_pairs(const MpMatrix& M) {
  DoublePairs pairs{DoubleMatrix(M.rows, M.cols), DoubleMatrix(M.rows, M.cols)};
  MpReal rest(M.precision() + 64);
  for (std::size_t k = 0; k < M.entries.size(); ++k) {
    const mpfr_srcptr v = M.entries[k].get();
    pairs.high.entries[k] = mpfr_get_d(v, MPFR_RNDN);
    mpfr_sub_d(rest.get(), v, pairs.high.entries[k], MPFR_RNDN);
    pairs.low.entries[k] = mpfr_get_d(rest.get(), MPFR_RNDN);
  }
  return pairs;
}

MpMatrix matrix_of_pairs(const DoublePairs& pairs, mpfr_prec_t precision) {
  MpMatrix M(pairs.high.rows, pairs.high.cols, precision);
  for (std::size_t k = 0; k < M.entries.size(); ++k) {
    mpfr_set_d(M.entries[k].get(), pairs.high.entries[k], MPFR_RNDN);
    mpfr_add_d(M.entries[k].get(), M.entries[k].get(), pairs.low.entries[k], MPFR_RNDN);
  }
  return M;
}

double compensated_residual(const DoublePairs& X, const DoublePairs& Y, const DoublePairs& A, std::vector<double>& R) {
  const std::size_t n = A.high.rows, cols = A.high.cols, inner = X.high.cols;
  constexpr double kUnit = 0x1p-53;
  // Frobenius norms of the pairs' sums, from above: ||high|| + ||low||.
  auto norm = [](const DoublePairs& M) {
    return std::sqrt(sum_of_squares(M.high.entries)) + std::sqrt(sum_of_squares(M.low.entries));
  };
  const double x = norm(X), y = norm(Y), a = norm(A);
  // The splits and Dekker's products are exact below 2^500 (and above the subnormals,
  // whose losses the bound grants).
  constexpr double kLargest = 0x1p500;
  if (!(x < kLargest && y < kLargest && a < kLargest)) return std::numeric_limits<double>::infinity();
  const std::size_t m = 3 * inner + 2;
  std::vector<double> u(m, -1.0), v(m);
  double r2 = 0.0;
  R.resize(n * cols);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < inner; ++k) {
      u[3 * k] = u[3 * k + 1] = X.high(i, k);
      u[3 * k + 2] = X.low(i, k);
    }
    for (std::size_t j = 0; j < cols; ++j) {
      for (std::size_t k = 0; k < inner; ++k) {
        v[3 * k] = Y.high(k, j);
        v[3 * k + 1] = Y.low(k, j);
        v[3 * k + 2] = Y.high(k, j);
      }
      v[m - 2] = A.high(i, j);
      v[m - 1] = A.low(i, j);
      const double r = compensated_dot(u, v);
      R[i * cols + j] = r;
      r2 += r * r;
    }
  }
  // Per entry: 2^-52 |r| for the final rounding; 2 gamma_m^2 of the terms' magnitudes for
  // the compensated sum, gamma_m = m u / (1 - m u); 2^-102 of sum_k |x_ik| |y_kj| for the
  // low-by-low products left out and the parts below the pairs, and 2^-105 of |a_ij|;
  // 2^-1060 for each term whose exact split a subnormal spoils. Over the entries,
  // sum_k |x_ik| |y_kj| <= |row i| |column j| gives ||X||_F ||Y||_F.
  const double gamma = static_cast<double>(m) * kUnit / (1.0 - static_cast<double>(m) * kUnit);
  const double c = 2.02 * gamma * gamma + 0x1p-101;
  return (0x1p-52 * std::sqrt(r2) + c * (x * y + a) * 1.01 + static_cast<double>(n * m) * 0x1p-1060) * (1.0 + 0x1p-40);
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
  return newton_square_root(
      start, Ap, [](std::span<const double>, std::span<const double>, double) { return false; }, nullptr);
}

ov::ScriptResultOf<std::optional<MpMatrix>> newton_square_root(
    const RootStart& start, const MpMatrix& Ap,
    FunctionRef<bool(std::span<const double>, std::span<const double>, double)> close, DoublePairs* unit_root) {
  const std::size_t n = Ap.rows;
  const mpfr_prec_t precision = Ap.precision();
  // Y as pairs of doubles, high and low, their sum Y to 2^-105 of it: it starts at the
  // double root and takes each correction by an exact sum. A at unit size, split once.
  MpMatrix A = Ap;
  for (MpReal& a : A.entries) mpfr_mul_2si(a.get(), a.get(), -2 * static_cast<long>(start.exponent), MPFR_RNDN);
  const DoublePairs A_pairs = split_into_pairs(A);
  DoublePairs Y{start.S, DoubleMatrix(n, n)};
  const std::vector<double>& Q = start.Q.entries;
  std::vector<double> R(n * n), Yd(n * n), W(n * n), H(n * n), D(n * n), sigma(n);
  double previous = std::numeric_limits<double>::infinity();
  MpMatrix residual;
  for (int step = 0; step < kRefinementSteps; ++step) {
    OV_TRY(charge_steps(12 * n * n * n));
    Yd = Y.high.entries;
    // The residual in compensated doubles, bounded; where its bound is what holds it up
    // (the root close to where 106 bits leave it) and does not show the root close, in
    // MPFR at this precision, bounded by its roundings.
    double off = compensated_residual(Y, Y, A_pairs, R);
    if (close(Yd, R, off)) break;
    if (!(off < 0x1p-8 * std::sqrt(sum_of_squares(R)))) {
      OV_TRY(charge_steps(n * n * n * steps_per_operation(precision)));
      square_residual(matrix_of_pairs(Y, precision), A, residual);
      double y2 = 0.0;
      for (std::size_t k = 0; k < n * n; ++k) {
        R[k] = mpfr_get_d(residual.entries[k].get(), MPFR_RNDN);
        y2 += Yd[k] * Yd[k];
      }
      const double a2 = sum_of_squares(A_pairs.high.entries);
      // residual_norm's rounding term, and the roundings to doubles, at unit size.
      off = (0x1p-52 * std::sqrt(sum_of_squares(R)) +
             static_cast<double>(n + 2) * std::ldexp(y2 + std::sqrt(a2), 1 - static_cast<int>(precision))) *
            (1.0 + 0x1p-40);
      if (close(Yd, R, off)) break;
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
        correction = worse(correction, std::fabs(x) / std::sqrt(Yd[i * n + i] * Yd[j * n + j]));
        // high + low - x as a new pair: the exact sum of high and -x, its error gathered
        // with low, and the pair renormalised by a second exact sum (Knuth's, which asks
        // nothing of the sizes), so that the low part stays within half a unit of the
        // high one's last place.
        const double high = Y.high(i, j), s = high - x, z = s - high;
        const double low = ((high - (s - z)) + (-x - z)) + Y.low(i, j);
        const double t = s + low, w = t - s;
        Y.high(i, j) = Y.high(j, i) = t;
        Y.low(i, j) = Y.low(j, i) = (s - (t - w)) + (low - w);
      }
    }
    // Settled: the corrections are at the rounding of this precision, or the next one,
    // falling by the ratio of the last two, would be; or they no longer halve, being at
    // the rounding of Y Y - A carried through the division by the eigenvalues, or held
    // back by eigenvalues of the root so close together that the double eigenvectors mix
    // them (or growing, from a start too far off); the bound decides.
    const double settled = std::ldexp(1.0, 8 - static_cast<int>(precision));
    if (correction <= settled || !(correction <= previous / 2) ||
        (std::isfinite(previous) && correction * (correction / previous) <= settled)) {
      break;
    }
    previous = correction;
  }
  MpMatrix root = matrix_of_pairs(Y, precision);
  for (MpReal& y : root.entries) mpfr_mul_2si(y.get(), y.get(), start.exponent, MPFR_RNDN);
  if (unit_root) *unit_root = std::move(Y);
  return std::optional<MpMatrix>(std::move(root));
}

namespace {

// 2^-precision: the unit of each rounding of the arithmetic.
double unit_of(double) { return 0x1p-53; }
MpReal unit_of(const MpReal& like) {
  MpReal u(like.precision());
  mpfr_set_ui_2exp(u.get(), 1, -static_cast<long>(like.precision()), MPFR_RNDN);
  return u;
}

// r >= ||Y Y - A||_F for the residual R = Y Y - A as square_residual formed it at the
// precision of Y, A's decimals rounded to it: each entry of R is n fused multiply-adds,
// each off by at most 2^-precision of the terms so far, and the decimals were rounded
// once.
MpReal residual_norm(const MpMatrix& Y, const MpMatrix& Ap, const MpMatrix& R) {
  const std::size_t n = Y.rows;
  const mpfr_prec_t precision = Y.precision();
  MpReal sum(precision), y2(precision), a2(precision), w(precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_sqr(w.get(), R.entries[k].get(), MPFR_RNDU);
    mpfr_add(sum.get(), sum.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), Y.entries[k].get(), MPFR_RNDU);
    mpfr_add(y2.get(), y2.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), Ap.entries[k].get(), MPFR_RNDU);
    mpfr_add(a2.get(), a2.get(), w.get(), MPFR_RNDU);
  }
  MpReal residual(precision);
  mpfr_sqrt(residual.get(), sum.get(), MPFR_RNDU);
  mpfr_sqrt(a2.get(), a2.get(), MPFR_RNDU);
  mpfr_add(w.get(), y2.get(), a2.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n + 2), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), 1 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add(residual.get(), residual.get(), w.get(), MPFR_RNDU);
  return residual;
}

// ||Y - X||_2 from r >= ||Y Y - A||_F and 0 < s <= lambda_min(Y) (normwise_bound), with
// its own five roundings, each within 2^-precision, which move it by less than
// 2^(3 - precision) of itself.
MpReal root_error_bound(const MpReal& residual, const MpReal& smallest) {
  const mpfr_prec_t precision = residual.precision();
  const MpReal bound = normwise_bound(residual, smallest);
  MpReal w(precision), error(64);
  mpfr_set_ui_2exp(w.get(), 1, 3 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDU);
  mpfr_mul(error.get(), bound.get(), w.get(), MPFR_RNDU);
  return error;
}

}  // namespace

template <class Number>
ov::ScriptResultOf<std::optional<Number>> smallest_eigenvalue_bound(const MatrixOf<Number>& S) {
  const std::size_t n = S.rows;
  MatrixOf<Number> L, Z;
  if (!OV_TRY(cholesky_lower<Number>(S, L, {CholeskySums::kRunning}))) return std::optional<Number>();
  lower_triangular_inverse(L, Z);
  const Number zero = number_like(S(0, 0), 0.0);
  Number z2 = zero, l2 = zero, trace = zero;
  for (const Number& x : Z.entries) add_product(z2, x, x);
  for (const Number& x : L.entries) add_product(l2, x, x);
  for (std::size_t i = 0; i < n; ++i) trace = trace + S(i, i);
  using std::sqrt;
  const Number unit = unit_of(zero);
  // n u ||Z|| ||L|| <= 2^-25: the inverse is accurate far beyond the margin.
  if (smaller_magnitude(number_like(zero, 0x1p-25), number_like(zero, static_cast<double>(n)) * unit * sqrt(z2 * l2))) {
    return std::optional<Number>();
  }
  Number s = number_like(zero, 1.0 - 0x1p-20) / z2 - number_like(zero, 2.0 * static_cast<double>(n + 1)) * unit * trace;
  if (!is_positive(s)) return std::optional<Number>();
  return std::optional<Number>(std::move(s));
}

template ov::ScriptResultOf<std::optional<double>> smallest_eigenvalue_bound<double>(const DoubleMatrix&);
template ov::ScriptResultOf<std::optional<MpReal>> smallest_eigenvalue_bound<MpReal>(const MpMatrix&);

ov::ScriptResultOf<bool> precise_root_error(PreciseRoot& root, const MpMatrix& Ap) {
  const MpMatrix& Y = root.Y;
  const std::size_t n = Y.rows;
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(Y.precision())));
  MpMatrix R;
  square_residual(Y, Ap, R);
  const std::optional<MpReal> smallest = OV_TRY(smallest_eigenvalue_bound<MpReal>(Y));
  if (!smallest) return false;
  mpfr_set(root.smallest.get(), smallest->get(), MPFR_RNDD);
  root.error = root_error_bound(residual_norm(Y, Ap, R), *smallest);
  return true;
}

MpMatrix decimals_at(std::span<const ov::Rational> A, std::size_t n, mpfr_prec_t precision) {
  MpMatrix Ap(n, n, precision);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_q(Ap.entries[k].get(), A[k].get_mpq_t(), MPFR_RNDN);
  return Ap;
}

MpMatrix decimals_at(const ScaledMatrix& A, mpfr_prec_t precision) {
  MpMatrix Ap(A.rows, A.cols, precision);
  const bool whole = A.den == 1;
  // Each integer set exactly at a precision that holds it, then divided once.
  MpReal numerator(MPFR_PREC_MIN);
  for (std::size_t k = 0; k < A.nums.size(); ++k) {
    const mpz_srcptr num = A.nums[k].get_mpz_t();
    if (whole) {
      mpfr_set_z(Ap.entries[k].get(), num, MPFR_RNDN);
      continue;
    }
    const auto bits = static_cast<mpfr_prec_t>(std::max<std::size_t>(mpz_sizeinbase(num, 2), MPFR_PREC_MIN));
    if (bits > numerator.precision()) mpfr_set_prec(numerator.get(), bits);
    mpfr_set_z(numerator.get(), num, MPFR_RNDN);
    mpfr_div_z(Ap.entries[k].get(), numerator.get(), A.den.get_mpz_t(), MPFR_RNDN);
  }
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

ov::ScriptResultOf<std::optional<PreciseRoot>> newton_root(const MpMatrix& Ap, const RootStart& start) {
  const std::size_t n = Ap.rows;
  // The steps stop at the first residual whose bound shows the root close enough. The
  // bound's smallest eigenvalue is the double root's, from its Cholesky factor, less how
  // far the steps have moved: lambda_min(Y) >= lambda_min(S) - ||Y - S||_2. At unit size
  // its terms are doubles that neither overflow nor underflow, each the nearest double of
  // an MPFR number, within 2^-53 of it, and the residual within `off` of its doubles: that
  // and their few dozen roundings are covered by a margin of 2^-40.
  constexpr double kMargin = 1.0 + 0x1p-40;
  const std::optional<double> start_smallest = OV_TRY(smallest_eigenvalue_bound<double>(start.S));
  std::optional<PreciseRoot> root;
  const auto close = [&](std::span<const double> Y, std::span<const double> R, double off) {
    if (!start_smallest) return false;
    double least = Y[0];
    for (std::size_t i = 1; i < n; ++i) least = std::fmin(least, Y[i * n + i]);
    least = least / kMargin;
    // The bound is at least |r_kl| / (2 y_ii) for every k, l and i (s lies below every
    // diagonal entry of Y): a residual entry above 2^-63 y_ii^2 leaves it short of
    // close_enough's 2^-64 y_ii, as the double root's residual always does.
    const double most = std::ldexp(least * least, -63) + off;
    for (double r : R) {
      if (!(std::fabs(r) <= most)) return false;
    }
    double r2 = 0.0, y2 = 0.0, moved2 = 0.0;
    for (std::size_t k = 0; k < n * n; ++k) {
      const double d = Y[k] - start.S.entries[k];
      r2 += R[k] * R[k];
      y2 += Y[k] * Y[k];
      moved2 += d * d;
    }
    // ||Y - S|| within ||Y_d - S|| and the rounding of Y to its doubles Y_d.
    const double moved = (std::sqrt(moved2) + 0x1p-52 * std::sqrt(y2)) * kMargin;
    const double smallest = (*start_smallest - moved) / kMargin;
    if (!(smallest > 0)) return false;
    // r >= ||Y Y - A||_F: the residual's doubles and how far they may lie from it.
    const double residual = (std::sqrt(r2) + off) * kMargin;
    // The root returned is the pairs' sums rounded to the precision of A: within
    // 2^-precision of each, which the error takes as well, so that it holds for both.
    const double error =
        (normwise_bound(residual, smallest) + std::ldexp(std::sqrt(y2), 1 - static_cast<int>(Ap.precision()))) * kMargin;
    // close_enough: within 2^-64 of the smallest diagonal entry.
    if (!(error <= std::ldexp(least, -64))) return false;
    // Found at unit size: its error and smallest eigenvalue scale back by 2^exponent with
    // the root when the steps end.
    root.emplace();
    mpfr_set_d(root->error.get(), error, MPFR_RNDU);
    mpfr_mul_2si(root->error.get(), root->error.get(), start.exponent, MPFR_RNDU);
    mpfr_set_d(root->smallest.get(), smallest, MPFR_RNDD);
    mpfr_mul_2si(root->smallest.get(), root->smallest.get(), start.exponent, MPFR_RNDD);
    return true;
  };
  DoublePairs pairs;
  std::optional<MpMatrix> Y = OV_TRY(newton_square_root(start, Ap, close, &pairs));
  if (!Y) return std::optional<PreciseRoot>();
  if (root) {
    root->Y = std::move(*Y);
    root->unit_pairs = std::move(pairs);
    root->unit_exponent = start.exponent;
    return root;
  }
  // The steps settled before a bound from the double root's eigenvalue showed the root
  // close enough: the bound from the root's own.
  root.emplace();
  root->Y = std::move(*Y);
  if (!OV_TRY(precise_root_error(*root, Ap)) || !close_enough(root->Y, root->error)) return std::optional<PreciseRoot>();
  return root;
}

ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root_at(const MpMatrix& Ap) {
  std::optional<MpMatrix> Y = OV_TRY(root_from_rotations(OV_TRY(relative_jacobi_eigen(Ap))));
  if (!Y) return std::optional<PreciseRoot>();
  std::optional<PreciseRoot> root(std::in_place);
  root->Y = std::move(*Y);
  if (!OV_TRY(precise_root_error(*root, Ap))) return std::optional<PreciseRoot>();
  return root;
}

ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions, const RootBlocks* blocks) {
  const mpfr_prec_t last = blocks ? kLargestRootPrecision : std::min(precisions.sufficient, kLargestRootPrecision);
  std::optional<PreciseRoot> close;
  for (mpfr_prec_t p = std::max<mpfr_prec_t>(precisions.estimated, 128);;) {
    const mpfr_prec_t precision = std::min(p, last);
    std::optional<PreciseRoot> root = OV_TRY(rotated_root_at(decimals_at(A, n, precision)));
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
