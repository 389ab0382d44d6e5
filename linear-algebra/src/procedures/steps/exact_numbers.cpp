#include "procedures/steps/exact_numbers.hpp"

#include "la/input_parsing.hpp"

namespace la::steps {

ov::Rational exact_of(const ov::ScriptValue& x) {
  if (x.is(ov::Tag::Float)) return shortest_decimal_rational(x.as_float());
  if (auto r = ov::value_to_rational(x)) return std::move(*r);
  return ov::Rational(0);  // never reached: callers pass validated numbers
}

std::vector<ov::Rational> exact_items(const ov::ValueVec& items) {
  std::vector<ov::Rational> out;
  out.reserve(items.size());
  for (const ov::ScriptValue& x : items) out.push_back(exact_of(x));
  return out;
}

}  // namespace la::steps
