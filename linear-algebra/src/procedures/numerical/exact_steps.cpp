#include "procedures/numerical/exact_steps.hpp"

#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la::numerical {

std::vector<Rational> rationals_of(const ScriptValue& fractions) {
  std::vector<Rational> out;
  const ov::ValueVec& items = ov::list_box(fractions).items;
  out.reserve(items.size());
  for (const ScriptValue& f : items) out.push_back(ov::fraction_of(f));
  return out;
}

const Rational& rational_of(const ScriptValue& fraction) { return ov::fraction_of(fraction); }

ov::ScriptStatus charge(std::size_t steps) {
  for (std::size_t i = 0; i < steps; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

ScriptValue float_value(const Rational& r) { return ScriptValue::from_float(ov::rational_to_float(r)); }

ScriptValue float_list(const std::vector<Rational>& rs) {
  std::vector<double> xs;
  xs.reserve(rs.size());
  for (const Rational& r : rs) xs.push_back(ov::rational_to_float(r));
  return ov::value_new_float_list(xs);
}

ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs) {
  std::vector<ov::ValuePair> pairs;
  pairs.reserve(outputs.size());
  for (const auto& [symbol, value] : outputs) pairs.emplace_back(ov::value_new_str(symbol), value);
  return ov::value_new_dict(std::move(pairs));
}

Table table_of(const ScriptValue& parsed) {
  const ov::ValueVec& pair = ov::tuple_box(parsed).items;
  return Table{rationals_of(pair[0]), rationals_of(pair[1])};
}

ov::ScriptResultOf<std::size_t> piece_index(const std::vector<Rational>& xs, const Rational& t) {
  const std::size_t n = xs.size() - 1;
  OV_TRY(charge(1));
  if (!(t < xs[n])) return n - 1;
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    OV_TRY(charge(1));
    if (xs[i] <= t) k = i;
  }
  return k;
}

ov::ScriptStatus require_within_table(const std::vector<Rational>& xs, const Rational& t) {
  OV_TRY(charge(1));
  bool inside = xs.front() <= t;
  if (inside) {
    OV_TRY(charge(1));
    inside = t <= xs.back();
  }
  if (!inside) return ov::ScriptError::value("the point must lie within the range of the x values (no extrapolation)");
  return ov::Ok{};
}

}  // namespace la::numerical
