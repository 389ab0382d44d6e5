// Tridiagonal systems without fractions: the leading principal minors and the swept
// right-hand side as integers, then the numerators of the solution over the
// determinant by exact divisions.
#include "la/exact_tridiagonal.hpp"

#include "kernels/exact_support.hpp"
#include "la/prime_residues.hpp"

namespace la {

using ov::ExactInt;

ov::ScriptResultOf<std::optional<ScaledIntegers>> solve_tridiagonal_exact(const ScaledMatrix& rows,
                                                                          TridiagonalCharges charges) {
  const std::size_t n = rows.rows;
  if (n == 0) return std::optional<ScaledIntegers>(ScaledIntegers{});
  auto a = [&](std::size_t i) { return rows.at(i, 0).get_mpz_t(); };
  auto b = [&](std::size_t i) { return rows.at(i, 1).get_mpz_t(); };
  auto c = [&](std::size_t i) { return rows.at(i, 2).get_mpz_t(); };
  auto e = [&](std::size_t i) { return rows.at(i, 3).get_mpz_t(); };
  // theta_i = b_i theta_(i-1) - a_i c_(i-1) theta_(i-2) and y_i = e_i theta_(i-1) - a_i y_(i-1).
  std::vector<ExactInt> theta(n), y(n);
  ExactInt t;
  for (std::size_t i = 0; i < n; ++i) {
    OV_TRY(charge_steps(i == 0 ? charges.first_row : charges.row));
    const mpz_ptr th = theta[i].get_mpz_t(), yi = y[i].get_mpz_t();
    if (i == 0) {
      mpz_set(th, b(0));
      mpz_set(yi, e(0));
    } else {
      mpz_mul(th, b(i), theta[i - 1].get_mpz_t());
      mpz_mul(t.get_mpz_t(), a(i), c(i - 1));
      if (i >= 2) mpz_mul(t.get_mpz_t(), t.get_mpz_t(), theta[i - 2].get_mpz_t());
      mpz_sub(th, th, t.get_mpz_t());
      mpz_mul(yi, e(i), theta[i - 1].get_mpz_t());
      mpz_submul(yi, a(i), y[i - 1].get_mpz_t());
    }
    if (mpz_sgn(th) == 0) return std::optional<ScaledIntegers>();
  }
  // z_i = x_i theta_(n-1) = (y_i theta_(n-1) - c_i theta_(i-1) z_(i+1)) / theta_i.
  ScaledIntegers x;
  x.nums.resize(n);
  const mpz_srcptr det = theta[n - 1].get_mpz_t();
  x.nums[n - 1] = y[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) {
    OV_TRY(charge_steps(charges.back_row));
    mpz_mul(t.get_mpz_t(), c(i), x.nums[i + 1].get_mpz_t());
    if (i >= 1) mpz_mul(t.get_mpz_t(), t.get_mpz_t(), theta[i - 1].get_mpz_t());
    const mpz_ptr z = x.nums[i].get_mpz_t();
    mpz_mul(z, y[i].get_mpz_t(), det);
    mpz_sub(z, z, t.get_mpz_t());
    mpz_divexact(z, z, theta[i].get_mpz_t());
  }
  x.den = theta[n - 1];
  if (sgn(x.den) < 0) {
    mpz_neg(x.den.get_mpz_t(), x.den.get_mpz_t());
    for (ExactInt& z : x.nums) mpz_neg(z.get_mpz_t(), z.get_mpz_t());
  }
  return std::optional<ScaledIntegers>(std::move(x));
}

std::optional<std::vector<std::uint64_t>> tridiagonal_solution_residues(const ScaledMatrix& rows) {
  // The Thomas sweep itself, on residues: pivot m_i = b_i - a_i c'_(i-1), c'_i = c_i / m_i,
  // d'_i = (e_i - a_i d'_(i-1)) / m_i, then x_i = d'_i - c'_i x_(i+1).
  const std::size_t n = rows.rows;
  auto r = [&](std::size_t i, std::size_t j) { return residues::of_integer(rows.at(i, j).get_mpz_t()); };
  std::vector<std::uint64_t> c_swept(n), x(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t pivot = r(i, 1), rhs = r(i, 3);
    if (i > 0) {
      const std::uint64_t a = r(i, 0);
      pivot = residues::sub(pivot, residues::mul(a, c_swept[i - 1]));
      rhs = residues::sub(rhs, residues::mul(a, x[i - 1]));
    }
    const std::optional<std::uint64_t> inverse = residues::inverse(pivot);
    if (!inverse) return std::nullopt;
    c_swept[i] = residues::mul(r(i, 2), *inverse);
    x[i] = residues::mul(rhs, *inverse);
  }
  for (std::size_t i = n - 1; i-- > 0;) x[i] = residues::sub(x[i], residues::mul(c_swept[i], x[i + 1]));
  return x;
}

}  // namespace la
