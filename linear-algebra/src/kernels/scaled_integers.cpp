#include "la/scaled_integers.hpp"

#include <utility>

#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"

namespace la {

using ov::ExactInt;

namespace {

template <class Get>
ScaledIntegers scale_with(std::size_t count, Get value) {
  ScaledIntegers out;
  for (std::size_t i = 0; i < count; ++i) {
    const ExactInt& d = value(i).get_den();
    // Decimal denominators are mostly powers of ten that divide the largest one seen.
    if (d != out.den && !mpz_divisible_p(out.den.get_mpz_t(), d.get_mpz_t())) {
      mpz_lcm(out.den.get_mpz_t(), out.den.get_mpz_t(), d.get_mpz_t());
    }
  }
  out.nums.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ov::Rational& q = value(i);
    mpz_divexact(out.nums[i].get_mpz_t(), out.den.get_mpz_t(), q.get_den_mpz_t());
    out.nums[i] *= q.get_num();
  }
  return out;
}

}  // namespace

ScaledIntegers scale_to_integers(std::span<const ov::Rational> values) {
  return scale_with(values.size(), [&](std::size_t i) -> const ov::Rational& { return values[i]; });
}

ScaledIntegers scale_to_integers(std::span<const ov::Rational* const> values) {
  return scale_with(values.size(), [&](std::size_t i) -> const ov::Rational& { return *values[i]; });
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

ScaledMatrix scaled_identity(std::size_t n) {
  ScaledMatrix m;
  m.rows = m.cols = n;
  m.nums.assign(n * n, 0);
  for (std::size_t i = 0; i < n; ++i) m.at(i, i) = 1;
  return m;
}

ScaledMatrix scale_fraction_rows(const ov::ScriptValue& rows, std::size_t cols) {
  std::vector<ov::Rational> values;
  const ov::ValueVec& row_values = *sequence_items(rows);
  values.reserve(row_values.size() * cols);
  for (const ov::ScriptValue& row : row_values) {
    const ov::ValueVec& items = *sequence_items(row);
    for (std::size_t j = 0; j < cols; ++j) values.push_back(ov::fraction_of(items[j]));
  }
  ScaledIntegers scaled = scale_to_integers(values);
  ScaledMatrix m;
  m.rows = row_values.size();
  m.cols = cols;
  m.nums = std::move(scaled.nums);
  m.den = std::move(scaled.den);
  return m;
}

ScaledMatrix scaled_transpose(const ScaledMatrix& a) {
  ScaledMatrix t;
  t.rows = a.cols;
  t.cols = a.rows;
  t.nums.resize(a.nums.size());
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < a.cols; ++j) t.at(j, i) = a.at(i, j);
  }
  t.den = a.den;
  return t;
}

ScaledMatrix multiply_scaled(const ScaledMatrix& a, const ScaledMatrix& b) {
  ScaledMatrix c;
  c.rows = a.rows;
  c.cols = b.cols;
  c.nums.assign(c.rows * c.cols, 0);
  c.den = a.den * b.den;
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < b.cols; ++j) {
      ExactInt& total = c.at(i, j);
      for (std::size_t t = 0; t < a.cols; ++t) mpz_addmul(total.get_mpz_t(), a.at(i, t).get_mpz_t(), b.at(t, j).get_mpz_t());
    }
  }
  return c;
}

ov::ScriptValue scaled_fractions(const ScaledMatrix& a) {
  ov::ValueVec rows;
  rows.reserve(a.rows);
  for (std::size_t i = 0; i < a.rows; ++i) {
    ov::ValueVec row;
    row.reserve(a.cols);
    for (std::size_t j = 0; j < a.cols; ++j) row.push_back(ov::new_fraction_value(ov::Rational(a.at(i, j), a.den)));
    rows.push_back(ov::value_new_list(std::move(row)));
  }
  return ov::value_new_list(std::move(rows));
}

ov::ScriptValue scaled_rounded(const ScaledMatrix& a) {
  ov::ValueVec rows;
  rows.reserve(a.rows);
  std::vector<double> row(a.cols);
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t j = 0; j < a.cols; ++j) row[j] = ov::quotient_to_float(a.at(i, j), a.den);
    rows.push_back(ov::value_new_float_list(row));
  }
  return ov::value_new_list(std::move(rows));
}

}  // namespace la
