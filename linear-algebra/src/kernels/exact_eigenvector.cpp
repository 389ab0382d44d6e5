// Inverse iteration in exact arithmetic. E - sigma I is inverted once, exactly; each step
// multiplies the iterate by that inverse in integers, then rounds every entry to 256 bits
// of its own size (so an entry far below the largest keeps its digits) and brings the
// entries back to integers over one power of two. Only the direction counts, so no step
// divides. The result is rounded once from 256 bits.
#include "la/exact_eigenvector.hpp"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kernels/exact_support.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/exact.hpp"
#include "ov/mpf.hpp"

namespace la {

using ov::ExactInt;
using ov::ScriptResultOf;

namespace {

using Found = std::optional<std::vector<double>>;

// The precision an iterate's entries are kept at, far beyond the double each becomes.
constexpr mpfr_prec_t kIterateBits = 256;
// A step that moves an entry by less than 2^-kSettledBits of itself leaves its double
// as it is.
constexpr long kSettledBits = 64;
// An entry below 2^-kNegligibleBinades of the largest rounds to 0 in a unit vector
// (under half the smallest subnormal, 2^-1075, with room to spare) and is settled.
constexpr long kNegligibleBinades = 1100;
// Dropped from the iterate: an entry this far below the largest moves no entry that
// rounds to a nonzero double, and keeping it would let the integers grow at each step.
constexpr long kDroppedBinades = 2 * kNegligibleBinades;
// Each step shrinks the share of every other eigenvector by the ratio of sigma's
// rounding to the gap, at least 1e-10 where the eigenvalue stands apart by 1e-6 of
// itself: this many steps take a share from 1 to below 2^-kNegligibleBinades.
constexpr int kMostSteps = 48;

// A vector of MPFR numbers at kIterateBits, each entry 0.
class MpVector {
 public:
  explicit MpVector(std::size_t n) {
    x_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      x_.emplace_back(static_cast<std::uint64_t>(kIterateBits));
      mpfr_set_zero(x_.back().get(), 1);
    }
  }
  mpfr_ptr operator[](std::size_t i) { return x_[i].get(); }
  mpfr_srcptr operator[](std::size_t i) const { return x_[i].get(); }
  std::size_t size() const { return x_.size(); }

 private:
  std::vector<ov::MpfNumber> x_;
};

// z / |z|_2, each entry rounded once to a double; nothing when z is 0.
Found unit_doubles(const MpVector& z) {
  mpfr_t sum, t;
  mpfr_inits2(kIterateBits, sum, t, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_zero(sum, 1);
  for (std::size_t i = 0; i < z.size(); ++i) {
    mpfr_sqr(t, z[i], MPFR_RNDN);
    mpfr_add(sum, sum, t, MPFR_RNDN);
  }
  Found unit;
  if (!mpfr_zero_p(sum)) {
    mpfr_sqrt(sum, sum, MPFR_RNDN);
    unit.emplace(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
      mpfr_div(t, z[i], sum, MPFR_RNDN);
      (*unit)[i] = mpfr_get_d(t, MPFR_RNDN);
    }
  }
  mpfr_clears(sum, t, static_cast<mpfr_ptr>(nullptr));
  return unit;
}

// E - sigma I as rows of Fractions.
ScriptValue shifted_rows(const ScaledMatrix& E, const Rational& sigma) {
  ValueVec rows;
  rows.reserve(E.rows);
  for (std::size_t i = 0; i < E.rows; ++i) {
    ValueVec row;
    row.reserve(E.cols);
    for (std::size_t j = 0; j < E.cols; ++j) {
      Rational x(E.at(i, j), E.den);
      x.canonicalize();
      if (i == j) x -= sigma;
      row.push_back(ov::new_fraction_value(std::move(x)));
    }
    rows.push_back(ov::value_new_list(std::move(row)));
  }
  return ov::value_new_list(std::move(rows));
}

// The null vector of the rows K when it spans a line: 1 in the one column without a
// pivot, minus that column of the reduced form in the pivot columns.
ScriptResultOf<Found> null_vector(const ScriptValue& K, std::size_t n) {
  const ScriptValue reduced = OV_TRY(compute_exact_rref(K));
  const ValueVec& parts = *sequence_items(reduced);
  const ValueVec& rows = *sequence_items(parts[0]);
  const ValueVec& pivots = *sequence_items(parts[1]);
  if (pivots.size() + 1 != n) return Found();
  std::vector<bool> pivot_column(n, false);
  for (const ScriptValue& p : pivots) pivot_column[static_cast<std::size_t>(p.as_int())] = true;
  const auto free = static_cast<std::size_t>(std::find(pivot_column.begin(), pivot_column.end(), false) - pivot_column.begin());
  MpVector z(n);
  mpfr_set_ui(z[free], 1, MPFR_RNDN);
  for (std::size_t r = 0; r < pivots.size(); ++r) {
    const auto entry = ov::value_to_rational((*sequence_items(rows[r]))[free]);
    if (!entry) return Found();
    const auto column = static_cast<std::size_t>(pivots[r].as_int());
    mpfr_set_q(z[column], entry->get_mpq_t(), MPFR_RNDN);
    mpfr_neg(z[column], z[column], MPFR_RNDN);
  }
  return unit_doubles(z);
}

// The entries of z as integers over one power of two (whose exponent only scales the
// direction, and is dropped); entries far below the largest become 0.
void to_integers(const MpVector& z, std::vector<ExactInt>& x) {
  const std::size_t n = z.size();
  long top = std::numeric_limits<long>::min();
  for (std::size_t i = 0; i < n; ++i) {
    if (!mpfr_zero_p(z[i])) top = std::max(top, static_cast<long>(mpfr_get_exp(z[i])));
  }
  std::vector<long> exponents(n, 0);
  long low = std::numeric_limits<long>::max();
  x.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (mpfr_zero_p(z[i]) || mpfr_get_exp(z[i]) < top - kDroppedBinades) {
      x[i] = 0;
      continue;
    }
    exponents[i] = mpfr_get_z_2exp(x[i].get_mpz_t(), z[i]);
    low = std::min(low, exponents[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (sgn(x[i]) != 0) mpz_mul_2exp(x[i].get_mpz_t(), x[i].get_mpz_t(), static_cast<unsigned long>(exponents[i] - low));
  }
}

// z divided by its entry of largest magnitude (the first of equals), so that iterates
// that differ by a factor compare equal; false when z is 0.
bool divide_by_largest(MpVector& z) {
  std::size_t largest = 0;
  for (std::size_t i = 1; i < z.size(); ++i) {
    if (mpfr_cmpabs(z[i], z[largest]) > 0) largest = i;
  }
  if (mpfr_zero_p(z[largest])) return false;
  mpfr_t pivot;
  mpfr_init2(pivot, kIterateBits);
  mpfr_set(pivot, z[largest], MPFR_RNDN);
  for (std::size_t i = 0; i < z.size(); ++i) mpfr_div(z[i], z[i], pivot, MPFR_RNDN);
  mpfr_clear(pivot);
  return true;
}

// Whether every entry of z lies within 2^-kSettledBits of itself of the same entry of
// the previous iterate, or both lie below 2^-kNegligibleBinades (the largest being 1).
bool settled(const MpVector& z, const MpVector& previous) {
  mpfr_t d;
  mpfr_init2(d, kIterateBits);
  bool all = true;
  for (std::size_t i = 0; i < z.size() && all; ++i) {
    const bool negligible = (mpfr_zero_p(z[i]) || mpfr_get_exp(z[i]) < -kNegligibleBinades) &&
                            (mpfr_zero_p(previous[i]) || mpfr_get_exp(previous[i]) < -kNegligibleBinades);
    if (negligible) continue;
    mpfr_sub(d, z[i], previous[i], MPFR_RNDN);
    all = !mpfr_zero_p(z[i]) && (mpfr_zero_p(d) || mpfr_get_exp(d) < mpfr_get_exp(z[i]) - kSettledBits);
  }
  mpfr_clear(d);
  return all;
}

}  // namespace

ScriptResultOf<Found> exact_eigenvector(const ScaledMatrix& E, double sigma, std::span<const double> start) {
  const std::size_t n = E.rows;
  if (n == 0 || E.cols != n || start.size() != n || !std::isfinite(sigma)) return Found();
  const ScriptValue K = shifted_rows(E, Rational(sigma));
  auto inverted = invert_exact_matrix_scaled(K);
  if (!inverted.ok()) {
    // Singular: sigma is the eigenvalue itself, and its eigenvector is exact.
    if (inverted.error().kind() != ov::ErrorKind::Value) return std::move(inverted).error();
    return null_vector(K, n);
  }
  const ScaledMatrix& inverse = inverted.value();
  MpVector z(n), previous(n);
  for (std::size_t i = 0; i < n; ++i) mpfr_set_d(z[i], start[i], MPFR_RNDN);
  if (!divide_by_largest(z)) return Found();
  std::vector<ExactInt> x, y(n);
  for (int step = 0; step < kMostSteps; ++step) {
    OV_TRY(charge_steps(2 * n * n));
    to_integers(z, x);
    for (std::size_t i = 0; i < n; ++i) {
      y[i] = 0;
      for (std::size_t j = 0; j < n; ++j) mpz_addmul(y[i].get_mpz_t(), inverse.at(i, j).get_mpz_t(), x[j].get_mpz_t());
    }
    for (std::size_t i = 0; i < n; ++i) {
      mpfr_set(previous[i], z[i], MPFR_RNDN);
      mpfr_set_z(z[i], y[i].get_mpz_t(), MPFR_RNDN);
    }
    if (!divide_by_largest(z)) return Found();
    if (step > 0 && settled(z, previous)) return unit_doubles(z);
  }
  return Found();
}

}  // namespace la
