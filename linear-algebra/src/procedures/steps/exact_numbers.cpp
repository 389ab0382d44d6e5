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

ov::ScriptResultOf<bool> shown_positive_definite(const DoubleMatrix& M) {
  for (double x : M.entries) {
    if (!std::isfinite(x)) return false;
  }
  const ScaledMatrix decimals = OV_TRY(scale_decimal_rows(double_matrix_value(M), M.rows));
  return exactly_positive_definite(decimals);
}

}  // namespace la::steps
