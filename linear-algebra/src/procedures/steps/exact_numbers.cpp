#include "procedures/steps/exact_numbers.hpp"

#include <cmath>
#include <cstdint>

#include "la/cholesky.hpp"
#include "la/input_parsing.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"

namespace la::steps {

std::vector<ov::Rational> exact_items(const ov::ValueVec& items) {
  std::vector<ov::Rational> out;
  out.reserve(items.size());
  for (const ov::ScriptValue& x : items) out.push_back(exact_value(x));
  return out;
}

std::vector<ov::Rational> rationals_of(const ov::ValueVec& fractions) {
  std::vector<ov::Rational> out;
  out.reserve(fractions.size());
  for (const ov::ScriptValue& f : fractions) {
    if (!f.is(ov::Tag::List)) {
      out.push_back(ov::fraction_of(f));
      continue;
    }
    for (const ov::ScriptValue& x : ov::list_box(f).items) out.push_back(ov::fraction_of(x));
  }
  return out;
}

std::vector<ov::Rational> rationals_of(const ov::ScriptValue& fractions) { return rationals_of(ov::list_box(fractions).items); }

bool doubles_name_entries(const ov::ScriptValue& A) {
  constexpr std::int64_t kWholeDoubles = std::int64_t{1} << 53;
  for (const ov::ScriptValue& row : *sequence_items(A)) {
    const ov::ValueVec* items = sequence_items(row);
    if (!items) return false;
    for (const ov::ScriptValue& x : *items) {
      if (x.is(ov::Tag::Float)) continue;
      if (!x.is(ov::Tag::Int) || x.as_int() > kWholeDoubles || x.as_int() < -kWholeDoubles) return false;
    }
  }
  return true;
}

std::vector<int> half_diagonal_exponents(const DoubleMatrix& M) {
  std::vector<int> f(M.rows, 0);
  for (std::size_t i = 0; i < M.rows; ++i) {
    const double d = M(i, i);
    if (d > 0.0 && std::isfinite(d)) f[i] = std::ilogb(d) >> 1;  // floor(e / 2)
  }
  return f;
}

ov::ScriptResultOf<bool> shown_positive_definite(const DoubleMatrix& M) {
  const std::size_t n = M.rows;
  for (double x : M.entries) {
    if (!std::isfinite(x)) return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!(M(i, i) > 0.0)) return false;
  }
  // The diagonal of D M D lies in [1, 4), its trace below 4n, and a factorisation in
  // doubles whose pivots are all positive is the exact one of a matrix no further from
  // it (2-norm) than about (n + 1) 2^-53 times that trace. c is over thirty times as
  // much, so that pivots all positive prove D M D, and M, positive definite.
  const double n_d = static_cast<double>(n);
  const double c = std::ldexp(4 * n_d * (n_d + 2), -48);
  const std::vector<int> f = half_diagonal_exponents(M);
  DoubleMatrix S(n, n), L;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) S(i, j) = std::ldexp(M(i, j), -f[i] - f[j]);
    S(i, i) -= c;
  }
  if (OV_TRY(cholesky_lower<double>(S, L, {CholeskySums::kRoundedSum, true, true}))) return true;
  std::vector<ov::Rational> values(M.entries.size());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = ov::Rational(M.entries[k]);
  return exactly_positive_definite(scale_matrix(values, n));
}

}  // namespace la::steps
