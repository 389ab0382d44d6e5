// The small readers that go with the planner's records.

#include "figure_inputs.hpp"
#include "ov/figures.hpp"

namespace ov {

// Looks up inputs and outputs by symbol and reads finite numbers from their JSON values, answering
// with null or an empty optional when nothing fits. The first match wins, and returned pointers
// refer into the caller's span, so they last only as long as its elements.
const InputInfo* find_input_info(std::span<const InputInfo> infos, std::string_view symbol) {
  for (const InputInfo& info : infos)
    if (info.symbol == symbol) return &info;
  return nullptr;
}

// The position moves past every input examined, including skipped ones, so repeated calls with the
// same variable walk the request once.
std::optional<NamedText> next_text_input(const PlannerContext& context, std::size_t& position) {
  while (position < context.inputs.size()) {
    const NamedInput& input = context.inputs[position++];
    const InputInfo* info = find_input_info(context, input.name);
    if (info == nullptr || info->type != "text") continue;
    if (auto text = figure_input_value_text(input.value)) return NamedText{input.name, std::move(*text)};
  }
  return std::nullopt;
}

// One item that is not a finite number rejects the whole list, while an empty list gives an empty
// result.
std::optional<std::vector<double>> finite_number_list(std::span<const JsonValue> items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const JsonValue& item : items) {
    auto x = finite_json_number(item);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

const FigureOutput* find_output(std::span<const FigureOutput> outputs, std::string_view symbol) {
  for (const FigureOutput& out : outputs)
    if (out.symbol == symbol) return &out;
  return nullptr;
}

std::optional<double> series_value(std::span<const FigureOutput> outputs, const SeriesRef& series) {
  const FigureOutput* out = find_output(outputs, series.symbol);
  if (out == nullptr) return std::nullopt;
  if (!series.index) return finite_json_number(out->value);
  if (!out->value.is_array()) return std::nullopt;
  const JsonArray& items = out->value.as_array();
  // Another solve may return a shorter list, so the index is checked each time.
  if (*series.index >= items.size()) return std::nullopt;
  return finite_json_number(items[*series.index]);
}

}  // namespace ov
