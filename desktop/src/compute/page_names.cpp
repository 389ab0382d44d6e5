#include "orvane/page_names.hpp"

namespace orvane {

ov::SymbolNames page_symbol_names(std::span<const std::pair<std::string, std::string>> named,
                                  const CapabilityPageData& data, const CapData* cap) {
  std::vector<std::pair<std::string, std::string>> names(named.begin(), named.end());
  for (const FormInput& row : data.inputs) names.emplace_back(row.symbol, row.symbol);
  if (cap != nullptr)
    for (const Output& out : cap->outputs) names.emplace_back(out.symbol, out.symbol);
  // The first pair of a symbol names it: a question's name comes before the symbol's own.
  return ov::SymbolNames(std::move(names));
}

CapData cap_data_in_names(const CapData& cap, const ov::SymbolNames& names) {
  CapData out = cap;
  if (names.empty()) return out;
  out.name = names.text(cap.name);
  out.purpose = names.text(cap.purpose);
  for (EqRun& run : out.eq) run.text = names.text(run.text);
  for (ov::JsonValue& condition : out.conditions)
    if (condition.is_string()) condition = ov::JsonValue::string(names.text(condition.as_string()));
  for (Output& output : out.outputs) output.meaning = names.text(output.meaning);
  if (out.math) out.math = names.math(*out.math);
  for (std::optional<ov::JsonValue>& tree : out.cond_math)
    if (tree) tree = names.math(*tree);
  return out;
}

}  // namespace orvane
