#include "procedures/steps/exact_numbers.hpp"

#include "la/input_parsing.hpp"

namespace la::steps {

std::vector<ov::Rational> exact_items(const ov::ValueVec& items) {
  std::vector<ov::Rational> out;
  out.reserve(items.size());
  for (const ov::ScriptValue& x : items) out.push_back(exact_value(x));
  return out;
}

}  // namespace la::steps
