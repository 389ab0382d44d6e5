#include "procedures/steps/result_values.hpp"

#include "ov/boxes.hpp"

namespace la::steps {

ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs) {
  std::vector<ov::ValuePair> pairs;
  pairs.reserve(outputs.size());
  for (const auto& [symbol, value] : outputs) pairs.emplace_back(ov::value_new_str(symbol), value);
  return ov::value_new_dict(std::move(pairs));
}

ScriptValue notes_value(std::initializer_list<std::string_view> lines) {
  ov::ValueVec items;
  items.reserve(lines.size());
  for (std::string_view line : lines) items.push_back(ov::value_new_str(line));
  return ov::value_new_list(std::move(items));
}

ScriptValue float_value(const ov::Rational& r) { return ScriptValue::from_float(ov::rational_to_float(r)); }

ScriptValue float_list(const std::vector<ov::Rational>& rs) {
  std::vector<double> xs;
  xs.reserve(rs.size());
  for (const ov::Rational& r : rs) xs.push_back(ov::rational_to_float(r));
  return ov::value_new_float_list(xs);
}

ScriptValue float_list(std::span<const double> xs) { return ov::value_new_float_list(xs); }

}  // namespace la::steps
