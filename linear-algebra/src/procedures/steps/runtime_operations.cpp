/*
 * Wraps the runtime's list access, arithmetic and float built-ins in helpers that pass errors up
 * through OV_TRY. Exact sums and dot products take one of two routes: Fractions become integers
 * over a common denominator and are combined in one pass, while other operands go one by one
 * through op_mul and op_add. Both routes must charge the step budget alike, so a change to one has
 * to be matched in the other.
 */
#include "procedures/steps/runtime_operations.hpp"

#include <span>
#include <string>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace la::steps {

using ov::Tag;

namespace {

// The values of the first n items when every one is a Fraction.
bool fraction_values(const ValueVec& xs, std::size_t n, std::vector<const ov::Rational*>& out) {
  // exact_dot reuses one vector for both operands, so old entries must go first. The pointers
  // borrow from xs, and after a false return out may hold a partial prefix.
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (!xs[i].is(Tag::Fraction)) return false;
    out.push_back(&ov::fraction_of(xs[i]));
  }
  return true;
}

// Products a_i * b_i over the pairs of zip(a, b).
ov::ScriptResultOf<ValueVec> pairwise_products(const ValueVec& a, const ValueVec& b) {
  ValueVec products;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  products.reserve(n);
  for (std::size_t i = 0; i < n; ++i) products.push_back(OV_TRY(ov::op_mul(a[i], b[i])));
  return products;
}

}  // namespace

ScriptError refuse(std::string_view clause) { return ScriptError::value(std::string(clause)); }

ov::ScriptResultOf<const ValueVec*> items(const ScriptValue& seq) {
  // The pointer borrows from the box, so seq's box must outlive its use.
  if (seq.is(Tag::List)) return &ov::list_box(seq).items;
  if (seq.is(Tag::Tuple)) return &ov::tuple_box(seq).items;
  return ScriptError::type("expected a list");
}

ov::ScriptResultOf<std::int64_t> length(const ScriptValue& seq) {
  const ValueVec* xs = OV_TRY(items(seq));
  return static_cast<std::int64_t>(xs->size());
}

ScriptResult item(const ScriptValue& seq, std::size_t i) {
  const ValueVec* xs = OV_TRY(items(seq));
  if (i >= xs->size()) return ScriptError::index();
  return (*xs)[i];
}

ScriptValue exact_zero() { return ov::new_fraction_value(ov::Rational(0)); }

ScriptResult sum_from(ScriptValue start, const ValueVec& terms) {
  std::vector<const ov::Rational*> values;
  const ov::Rational initial = start.is(Tag::Int) ? ov::Rational(ov::exact_int_from_i64(start.as_int())) : ov::Rational(0);
  // Empty terms skip this route so that start comes back unchanged, an Int staying an Int.
  if (!terms.empty() && (start.is(Tag::Int) || start.is(Tag::Fraction)) && fraction_values(terms, terms.size(), values)) {
    OV_TRY(charge_steps(terms.size()));
    values.push_back(start.is(Tag::Fraction) ? &ov::fraction_of(start) : &initial);
    ScaledIntegers scaled = scale_to_integers(values);
    ov::Rational total;
    // For 1/2 and 1/3 from Int 0, the numerators 3, 2 and 0 over 6 add up to 5/6.
    for (const ov::ExactInt& n : scaled.nums) total.get_num() += n;
    total.get_den() = std::move(scaled.den);
    return ov::new_fraction_value(std::move(total));
  }
  ScriptValue total = std::move(start);
  for (const ScriptValue& t : terms) total = OV_TRY(ov::op_add(total, t));
  return total;
}

ScriptResult exact_dot(const ValueVec& a, const ValueVec& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::vector<const ov::Rational*> values;
  if (n > 0 && fraction_values(a, n, values)) {
    const ScaledIntegers x = scale_to_integers(values);
    // x . x, the commonest call, scales its entries once.
    const bool same = &a == &b;
    if (same || fraction_values(b, n, values)) {
      const ScaledIntegers scaled_b = same ? ScaledIntegers{} : scale_to_integers(values);
      const ScaledIntegers& y = same ? x : scaled_b;
      OV_TRY(charge_steps(2 * n));  // every product, then every addition
      ov::Rational total;
      // For [1/2, 1/3] and [1/5, 1/7], 3*7 + 2*5 = 31 over 6*35 = 210.
      for (std::size_t i = 0; i < n; ++i) mpz_addmul(total.get_num_mpz_t(), x.nums[i].get_mpz_t(), y.nums[i].get_mpz_t());
      total.get_den() = x.den * y.den;
      return ov::new_fraction_value(std::move(total));
    }
  }
  // Empty input ends here as Fraction(0), as do lists with a non-Fraction among the pairs;
  // sum_from may still take its integer route if every product is a Fraction.
  return sum_from(exact_zero(), OV_TRY(pairwise_products(a, b)));
}

ScriptResult to_float(const ScriptValue& x) { return ov::builtin_float(x); }
ScriptResult abs_of(const ScriptValue& x) { return ov::builtin_abs(x); }

ScriptResult max_of(std::initializer_list<ScriptValue> values) {
  return ov::builtin_min_max(std::span<const ScriptValue>(values.begin(), values.size()), true);
}

ScriptResult max_of_list(ValueVec values) {
  const ScriptValue list = ov::value_new_list(std::move(values));
  // The list goes in as the single argument, so its items are compared, as in max(list).
  return ov::builtin_min_max(std::span<const ScriptValue>(&list, 1), true);
}

ScriptResult scaled_error(const ScriptValue& reported, const ScriptValue& expected, const ScriptValue& scale) {
  const ScriptValue diff = OV_TRY(abs_of(OV_TRY(ov::op_sub(reported, expected))));
  // The floor of 1.0 makes small scales absolute: a difference of 2 gives 0.04 at scale 50, but 2
  // at scale 0.5.
  const ScriptValue divisor = OV_TRY(max_of({flt(1.0), scale}));
  return ov::op_truediv(diff, divisor);
}

ScriptValue flt(double x) { return ScriptValue::from_float(x); }
ScriptValue integer(std::int64_t i) { return ScriptValue::from_int(i); }

}  // namespace la::steps
