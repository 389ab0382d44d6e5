// The worked example of every capability, entered as its form enters it, and its figures
// built with the clock held still, so that no time limit of the figure build depends on
// how busy the machine is.
#pragma once

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/figure_planner.hpp"
#include "ov/json.hpp"

namespace la::test {

struct WorkedExample {
  std::string key;
  std::vector<ov::NamedInput> inputs;
};

// In the index document's order; empty when the document does not read.
inline std::vector<WorkedExample> worked_examples() {
  auto parsed = ov::parse_json_text(builtin_index_document());
  const auto* doc = std::get_if<ov::JsonValue>(&parsed);
  std::vector<WorkedExample> out;
  if (doc == nullptr) return out;
  for (const auto& [key, cap] : doc->find("caps")->as_object().members()) {
    WorkedExample e{key, {}};
    for (const auto& [symbol, value] : cap.find("example")->as_object().members())
      e.inputs.push_back({symbol, ov::InputValue::text(value.as_array().at(0).as_string())});
    out.push_back(std::move(e));
  }
  return out;
}

inline std::vector<ov::Figure> still_clock_figures(const WorkedExample& e) {
  ov::Sampler sampler = ov::make_sampler(linear_algebra_model(), e.key, std::nullopt, std::nullopt, std::nullopt,
                                         [] { return std::chrono::steady_clock::time_point{}; });
  return ov::build_figures_with(sampler, e.inputs, std::nullopt);
}

}  // namespace la::test
