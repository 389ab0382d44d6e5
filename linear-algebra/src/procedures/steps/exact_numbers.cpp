#include "procedures/steps/exact_numbers.hpp"

#include "la/input_parsing.hpp"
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

}  // namespace la::steps
