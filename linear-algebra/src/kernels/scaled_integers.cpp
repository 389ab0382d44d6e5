#include "la/scaled_integers.hpp"

#include <utility>

namespace la {

using ov::ExactInt;

ScaledIntegers scale_to_integers(std::span<const ov::Rational> values) {
  ScaledIntegers out;
  for (const ov::Rational& q : values) {
    if (q.get_den() != out.den) mpz_lcm(out.den.get_mpz_t(), out.den.get_mpz_t(), q.get_den_mpz_t());
  }
  out.nums.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    mpz_divexact(out.nums[i].get_mpz_t(), out.den.get_mpz_t(), values[i].get_den_mpz_t());
    out.nums[i] *= values[i].get_num();
  }
  return out;
}

void sum_quotients(std::vector<ExactInt>& nums, std::vector<ExactInt>& dens, ExactInt& n, ExactInt& d) {
  std::size_t count = nums.size();
  if (count == 0) {
    n = 0;
    d = 1;
    return;
  }
  // Each round adds neighbours: a/b + c/e = (a e + c b) / (b e).
  while (count > 1) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 1 < count; i += 2, ++kept) {
      mpz_mul(nums[i].get_mpz_t(), nums[i].get_mpz_t(), dens[i + 1].get_mpz_t());
      mpz_addmul(nums[i].get_mpz_t(), nums[i + 1].get_mpz_t(), dens[i].get_mpz_t());
      mpz_mul(dens[i].get_mpz_t(), dens[i].get_mpz_t(), dens[i + 1].get_mpz_t());
      if (kept != i) {
        mpz_swap(nums[kept].get_mpz_t(), nums[i].get_mpz_t());
        mpz_swap(dens[kept].get_mpz_t(), dens[i].get_mpz_t());
      }
    }
    if (count % 2 == 1) {
      mpz_swap(nums[kept].get_mpz_t(), nums[count - 1].get_mpz_t());
      mpz_swap(dens[kept].get_mpz_t(), dens[count - 1].get_mpz_t());
      ++kept;
    }
    count = kept;
  }
  mpz_swap(n.get_mpz_t(), nums[0].get_mpz_t());
  mpz_swap(d.get_mpz_t(), dens[0].get_mpz_t());
}

double signed_quotient_to_float(const ExactInt& n, const ExactInt& d) {
  if (sgn(d) > 0) return ov::quotient_to_float(n, d);
  return ov::quotient_to_float(ExactInt(-n), ExactInt(-d));
}

}  // namespace la
