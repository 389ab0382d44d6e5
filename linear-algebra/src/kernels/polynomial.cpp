// The coefficient input of a polynomial and the doubles of its coefficients.
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"

namespace la {

// Strips leading zeros but keeps the last coefficient even if it is zero, so [0, 0, 3] becomes [3]
// and [0, 0] becomes [0].
ScriptResult parse_polynomial_input(const ScriptValue& value, std::string_view name) {
  ScriptValue list = OV_TRY(parse_vector_input(value, name, std::nullopt, 1, kMaxPolynomialCoefficients));
  ValueVec& c = ov::list_box(list).items;
  std::size_t lead = 0;
  while (c.size() - lead > 1 && ov::value_eq(c[lead], ScriptValue::from_int(0))) ++lead;
  // c refers to the items inside list, so this erase edits the value that is returned.
  if (lead > 0) c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(lead));
  return list;
}

// Converts every coefficient in order, keeping leading zeros; the first failed conversion ends the
// call with its error.
ov::ScriptResultOf<std::vector<double>> coefficient_doubles(const ScriptValue& coefficients) {
  const ValueVec* c = sequence_items(coefficients);
  if (!c) return ov::ScriptError::type("object is not iterable");
  std::vector<double> out;
  out.reserve(c->size());
  for (const ScriptValue& v : *c) out.push_back(OV_TRY(ov::builtin_float(v)).as_float());
  return out;
}

}  // namespace la
