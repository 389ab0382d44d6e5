/*
 * Moves exact rationals, script numbers and doubles read as decimals onto GMP integers over a
 * common denominator, and brings integer quotients back as doubles, fractions or script lists. The
 * rational forms all pass through one two-pass scaling helper, which the matrix builders call on
 * the whole matrix or row by row. The decimal routines use powers of ten in place of a least
 * common multiple. Denominators are carried along and not reduced, so products and sums may end up
 * over larger ones than they need. Rounding is left to the final quotient, where an optional flag
 * records nonzero results that became 0.
 */
#include "la/scaled_integers.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"

namespace la {

using ov::ExactInt;

namespace {

// The first pass builds the least common multiple of the denominators in `den`, the second writes
// each numerator times den / its own denominator: 1/2 and 1/3 give den 6 and nums 3, 2. `nums`
// must have room for `count` entries, and no entries at all leave den at 1. `value` is asked twice
// for each index and must return a reference that outlives the call, since pointers into the
// rational are kept.
template <class Get>
void scale_with(std::size_t count, Get value, ExactInt* nums, ExactInt& den) {
  const mpz_ptr common = den.get_mpz_t();
  mpz_set_ui(common, 1);
  for (std::size_t i = 0; i < count; ++i) {
    const mpz_srcptr d = value(i).get_den_mpz_t();
    // Decimal denominators are mostly powers of ten that divide the largest one seen.
    if (mpz_cmp(d, common) != 0 && !mpz_divisible_p(common, d)) mpz_lcm(common, common, d);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const ov::Rational& q = value(i);
    const mpz_ptr n = nums[i].get_mpz_t();
    if (mpz_cmp(q.get_den_mpz_t(), common) == 0) {
      mpz_set(n, q.get_num_mpz_t());
    } else {
      // The division leaves no remainder because `common` is a multiple of every denominator,
      // which mpz_divexact requires. The factor is formed in n itself, so n must not be the
      // numerator read on the next line.
      mpz_divexact(n, common, q.get_den_mpz_t());
      mpz_mul(n, n, q.get_num_mpz_t());
    }
  }
}

}  // namespace

void scale_over_lcm(std::span<const ov::Rational> values, ExactInt* nums, ExactInt& den) {
  // The return type is spelled out because a deduced one would copy the rational, leaving the
  // helper's pointer to its denominator dangling.
  scale_with(values.size(), [&](std::size_t i) -> const ov::Rational& { return values[i]; }, nums, den);
}

void scale_over_lcm(std::span<const ov::Rational* const> values, ExactInt* nums, ExactInt& den) {
  scale_with(values.size(), [&](std::size_t i) -> const ov::Rational& { return *values[i]; }, nums, den);
}

ScaledIntegers scale_to_integers(std::span<const ov::Rational> values) {
  ScaledIntegers out;
  out.nums.resize(values.size());
  scale_over_lcm(values, out.nums.data(), out.den);
  return out;
}

ScaledIntegers scale_to_integers(std::span<const ov::Rational* const> values) {
  ScaledIntegers out;
  out.nums.resize(values.size());
  scale_over_lcm(values, out.nums.data(), out.den);
  return out;
}

// Sums the quotients nums[i] / dens[i] into n / d, unreduced, pairwise so that the factors of a
// product stay of similar size. Both vectors serve as workspace and hold no useful values
// afterwards. For 1/2, 1/3, 1/4 the first round leaves 5/6 and 1/4, the second (5 * 4 + 1 * 6) /
// 24 = 26/24. An empty sum is 0/1.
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
      // This needs the old dens[i], so the denominators are multiplied only after it.
      mpz_addmul(nums[i].get_mpz_t(), nums[i + 1].get_mpz_t(), dens[i].get_mpz_t());
      mpz_mul(dens[i].get_mpz_t(), dens[i].get_mpz_t(), dens[i + 1].get_mpz_t());
      // Slot `kept` lies at or before i and its value is already used up, so swapping moves the
      // sum down without copying digits.
      if (kept != i) {
        mpz_swap(nums[kept].get_mpz_t(), nums[i].get_mpz_t());
        mpz_swap(dens[kept].get_mpz_t(), dens[i].get_mpz_t());
      }
    }
    // The last quotient of an odd count has no partner and goes to the next round unchanged.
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

// Negating both parts keeps the quotient and hands the division a positive denominator.
double signed_quotient_to_float(const ExactInt& n, const ExactInt& d) {
  if (sgn(d) > 0) return ov::quotient_to_float(n, d);
  return ov::quotient_to_float(ExactInt(-n), ExactInt(-d));
}

// The flag is set but never cleared here, so one flag can gather the outcome of many calls; the
// caller starts it at false. It may be null.
double nearest_double(const ExactInt& n, const ExactInt& d, bool* rounded_to_zero) {
  const double x = signed_quotient_to_float(n, d);
  if (rounded_to_zero && x == 0.0 && sgn(n) != 0) *rounded_to_zero = true;
  return x;
}

void nearest_doubles(std::span<const ExactInt> nums, const ExactInt& den, std::span<double> out,
                     bool* rounded_to_zero) {
  // Integers of at most 53 bits convert to doubles exactly, so a single division rounds once and
  // gives the nearest double. The sign is tested apart because the size ignores it, and a negative
  // divisor would turn a zero numerator into -0.0.
  const bool small_den = sgn(den) > 0 && mpz_sizeinbase(den.get_mpz_t(), 2) <= 53;
  const double d = small_den ? den.get_d() : 0.0;
  for (std::size_t k = 0; k < nums.size(); ++k) {
    const mpz_srcptr num = nums[k].get_mpz_t();
    // A nonzero quotient of the division is at least 2^-53: never rounded to 0.
    out[k] = small_den && mpz_sizeinbase(num, 2) <= 53 ? mpz_get_d(num) / d
                                                       : nearest_double(nums[k], den, rounded_to_zero);
  }
}

// Divides b by a as the decimals they print as, rounding once: 1.5 / 0.25 becomes 15 * 10^-1 over
// 25 * 10^-2, the shift is 1, and 150 / 25 gives 6. A zero b returns 0.0 before a is looked at;
// otherwise a must be nonzero.
double nearest_decimal_quotient(double b, double a, bool* rounded_to_zero) {
  if (b == 0.0) return 0.0;
  const ShortestDecimal top = shortest_decimal(b), bottom = shortest_decimal(a);
  ExactInt n, d, power;
  mpz_set_si(n.get_mpz_t(), top.digits);
  mpz_set_si(d.get_mpz_t(), bottom.digits);
  const int shift = top.exponent - bottom.exponent;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(shift < 0 ? -shift : shift));
  // The power goes to the side that keeps both parts integers.
  if (shift < 0) d *= power;
  else n *= power;
  return nearest_double(n, d, rounded_to_zero);
}

namespace {

// The determinant of the n x n integers m (row by row), n at most 3, by its expansion.
void small_determinant(const ExactInt* m, std::size_t n, ExactInt& out) {
  if (n == 1) {
    out = m[0];
    return;
  }
  if (n == 2) {
    out = m[0] * m[3] - m[1] * m[2];
    return;
  }
  out = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

}  // namespace

// Solves A x = b exactly by Cramer's rule on the decimals, rounding each component once. Each row
// of [A | b] is scaled by its own power of ten, which leaves the solution unchanged, so no
// denominator is kept: 0.1 x = 0.3 becomes 1 x = 3. There is no answer for a size outside 1 to 3,
// a shape that is not n by n, or a zero determinant.
std::optional<std::vector<double>> nearest_small_decimal_solution(std::span<const double> A, std::span<const double> b,
                                                                  bool* rounded_to_zero) {
  const std::size_t n = b.size();
  if (n == 0 || n > 3 || A.size() != n * n) return std::nullopt;
  // [A | b] row by row, each row's decimals over the least power of ten among them.
  ExactInt rows[12], power;
  for (std::size_t i = 0; i < n; ++i) {
    ShortestDecimal d[4];
    int least = 0;
    bool any = false;
    for (std::size_t j = 0; j <= n; ++j) {
      d[j] = shortest_decimal(j < n ? A[i * n + j] : b[i]);
      // A zero has no say in the least exponent, as it is 0 at any scale.
      if (d[j].digits == 0) continue;
      least = any ? std::min(least, d[j].exponent) : d[j].exponent;
      any = true;
    }
    for (std::size_t j = 0; j <= n; ++j) {
      ExactInt& e = rows[i * (n + 1) + j];
      mpz_set_si(e.get_mpz_t(), d[j].digits);
      if (d[j].digits == 0 || d[j].exponent == least) continue;
      mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(d[j].exponent - least));
      e *= power;
    }
  }
  ExactInt m[9], det, replaced;
  auto fill = [&](std::size_t column_of_b) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) m[i * n + j] = rows[i * (n + 1) + (j == column_of_b ? n : j)];
    }
  };
  // No column has index n, so this fills in A itself; fill(j) below puts b in place of column j.
  fill(n);
  small_determinant(m, n, det);
  if (sgn(det) == 0) return std::nullopt;
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) {
    fill(j);
    small_determinant(m, n, replaced);
    // An exact 0 is unsigned whatever the sign of det A.
    x[j] = sgn(replaced) == 0 ? 0.0 : nearest_double(replaced, det, rounded_to_zero);
  }
  return x;
}

ScaledMatrix scaled_identity(std::size_t n) {
  ScaledMatrix m;
  m.rows = m.cols = n;
  m.nums.assign(n * n, 0);
  for (std::size_t i = 0; i < n; ++i) m.at(i, i) = 1;
  return m;
}

// Values beyond the last full row are dropped: 7 values in 3 columns make 2 rows. With no columns
// the row count cannot be derived and is 0, so callers that know it set it afterwards.
ScaledMatrix scale_matrix(std::span<const ov::Rational> values, std::size_t cols) {
  ScaledMatrix m;
  m.rows = cols == 0 ? 0 : values.size() / cols;
  m.cols = cols;
  m.nums.resize(m.rows * cols);
  scale_over_lcm(values.first(m.nums.size()), m.nums.data(), m.den);
  return m;
}

// Each row is scaled by its own least common multiple, which is then discarded. The result
// therefore stands for the values only up to a positive factor per row, and suits only uses that
// such factors do not change.
ScaledMatrix scale_matrix_rows(std::span<const ov::Rational> values, std::size_t cols) {
  ScaledMatrix m;
  m.rows = cols == 0 ? 0 : values.size() / cols;
  m.cols = cols;
  m.nums.resize(m.rows * cols);
  ExactInt row_den;
  for (std::size_t i = 0; i < m.rows; ++i) scale_over_lcm(values.subspan(i * cols, cols), &m.at(i, 0), row_den);
  return m;
}

// The rows are read without checks: the caller must have made sure that each is a sequence of at
// least `cols` items.
ScaledMatrix scale_fraction_rows(const ov::ScriptValue& rows, std::size_t cols) {
  std::vector<ov::Rational> values;
  const ov::ValueVec& row_values = *sequence_items(rows);
  values.reserve(row_values.size() * cols);
  for (const ov::ScriptValue& row : row_values) {
    const ov::ValueVec& items = *sequence_items(row);
    for (std::size_t j = 0; j < cols; ++j) values.push_back(ov::fraction_of(items[j]));
  }
  ScaledMatrix m = scale_matrix(values, cols);
  m.rows = row_values.size();
  return m;
}

// The checked counterpart for script input: the first row at fault decides the error. Rows longer
// than `cols` are cut to it unless `exact_cols` is set.
ov::ScriptResultOf<ScaledMatrix> scale_number_rows(const ov::ScriptValue& rows, std::size_t cols, std::string_view name,
                                                   bool exact_cols) {
  const ov::ValueVec* row_values = sequence_items(rows);
  if (!row_values) return ov::ScriptError::type("object is not iterable");
  std::vector<ov::Rational> values;
  values.reserve(row_values->size() * cols);
  for (const ov::ScriptValue& row_value : *row_values) {
    const ov::ValueVec* row = sequence_items(row_value);
    if (!row) return ov::ScriptError::type("object is not iterable");
    if (row->size() < cols || (exact_cols && row->size() != cols)) return ov::ScriptError::index();
    for (std::size_t j = 0; j < cols; ++j) values.push_back(OV_TRY(exact_rational((*row)[j], name)));
  }
  ScaledMatrix m = scale_matrix(values, cols);
  m.rows = row_values->size();
  return m;
}

// Reads integers and finite floats directly as decimals over one power of ten: 0.5 and 0.25 give
// 50 and 25 over 100. Any other shape or entry restarts in scale_number_rows, which handles it or
// reports the error.
ov::ScriptResultOf<ScaledMatrix> scale_decimal_rows(const ov::ScriptValue& rows, std::size_t n) {
  const ov::ValueVec* row_values = sequence_items(rows);
  if (!row_values || row_values->size() != n) return scale_number_rows(rows, n, "A", true);
  std::vector<ShortestDecimal> decimals(n * n);
  // Starting at 0 keeps the smallest exponent from being positive, so its negation is a valid
  // power for the denominator.
  int smallest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ov::ValueVec* row = sequence_items((*row_values)[i]);
    if (!row || row->size() != n) return scale_number_rows(rows, n, "A", true);
    for (std::size_t j = 0; j < n; ++j) {
      const ov::ScriptValue& x = (*row)[j];
      ShortestDecimal& d = decimals[i * n + j];
      if (x.is(ov::Tag::Int)) {
        d.digits = x.as_int();
      } else if (x.is(ov::Tag::Float) && std::isfinite(x.as_float())) {
        if (x.as_float() != 0.0) d = shortest_decimal(x.as_float());
      } else {
        return scale_number_rows(rows, n, "A", true);
      }
      smallest = std::min(smallest, d.exponent);
    }
  }
  ScaledMatrix m;
  m.rows = m.cols = n;
  m.nums.resize(n * n);
  mpz_ui_pow_ui(m.den.get_mpz_t(), 10, static_cast<unsigned long>(-smallest));
  ExactInt power;
  for (std::size_t k = 0; k < n * n; ++k) {
    const mpz_ptr e = m.nums[k].get_mpz_t();
    mpz_set_si(e, decimals[k].digits);
    if (decimals[k].exponent == smallest || decimals[k].digits == 0) continue;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(decimals[k].exponent - smallest));
    mpz_mul(e, e, power.get_mpz_t());
  }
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
  multiply_scaled(a, b, c);
  return c;
}

// The storage of c is reused, but c must be neither a nor b, since it is cleared before they are
// read. a.cols must equal b.rows.
void multiply_scaled(const ScaledMatrix& a, const ScaledMatrix& b, ScaledMatrix& c) {
  c.rows = a.rows;
  c.cols = b.cols;
  c.nums.resize(c.rows * c.cols);
  // Entries are accumulated below, and resize keeps old values, so they have to start from zero.
  for (ExactInt& x : c.nums) mpz_set_ui(x.get_mpz_t(), 0);
  mpz_mul(c.den.get_mpz_t(), a.den.get_mpz_t(), b.den.get_mpz_t());
  // Row i of c gathers the rows of b weighted by row i of a, so a zero of a costs nothing.
  for (std::size_t i = 0; i < a.rows; ++i) {
    for (std::size_t t = 0; t < a.cols; ++t) {
      const mpz_srcptr x = a.at(i, t).get_mpz_t();
      if (mpz_sgn(x) == 0) continue;
      for (std::size_t j = 0; j < b.cols; ++j) mpz_addmul(c.at(i, j).get_mpz_t(), x, b.at(t, j).get_mpz_t());
    }
  }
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

// The denominator is passed on without the sign change of signed_quotient_to_float, so it is
// expected to be positive.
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
