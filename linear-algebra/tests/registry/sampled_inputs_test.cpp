// The texts the figure sampler writes for a changed number, vector entry or matrix entry
// are read back by the engine: every capability's worked example, re-solved through the
// sampler with one of its inputs "changed" to the value it already has, solves to the
// same outputs, under the sampler's step limit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "ov/coerce.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

// Every number, vector entry and matrix entry of the inputs as a varied input.
std::vector<ov::VariedInput> varied_inputs(const ov::Procedure& procedure, const std::vector<ov::NamedInput>& inputs) {
  std::vector<ov::VariedInput> out;
  for (const ov::InputSpec& spec : procedure.inputs)
    for (const ov::NamedInput& input : inputs) {
      if (input.name != spec.symbol) continue;
      auto coerced = ov::coerce_input(spec, input.value);
      auto* value = std::get_if<ov::CoercedValue>(&coerced);
      if (value == nullptr) continue;
      ov::VariedInput v;
      v.name = spec.symbol;
      if (auto* x = std::get_if<double>(&value->payload)) {
        v.value = *x;
        out.push_back(v);
      } else if (auto* i = std::get_if<std::int64_t>(&value->payload)) {
        v.value = static_cast<double>(*i);
        v.integer = true;
        out.push_back(v);
      } else if (auto* entries = std::get_if<std::vector<double>>(&value->payload)) {
        v.kind = ov::VariedInput::Kind::Entry;
        v.entries = *entries;
        for (std::size_t k = 0; k < entries->size(); ++k) {
          v.entry_index = k;
          v.value = (*entries)[k];
          out.push_back(v);
        }
      } else if (auto* rows = std::get_if<std::vector<std::vector<double>>>(&value->payload)) {
        v.kind = ov::VariedInput::Kind::Entry;
        v.matrix = true;
        v.columns = rows->empty() ? 0 : rows->front().size();
        for (const auto& row : *rows) v.entries.insert(v.entries.end(), row.begin(), row.end());
        for (std::size_t k = 0; k < v.entries.size(); ++k) {
          v.entry_index = k;
          v.value = v.entries[k];
          out.push_back(v);
        }
      }
    }
  return out;
}

std::string outputs_json(const ov::Answer& answer) {
  std::string text;
  for (const ov::OutputValue& v : answer.values) text += v.symbol + "=" + ov::write_json(v.value) + ";";
  return text;
}

TEST(SampledInputs, EveryWorkedExampleReadsItsChangedInputsBack) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue* caps = test::builtin_index_caps();
  ASSERT_NE(caps, nullptr);
  std::size_t varied_count = 0;
  for (const ov::Procedure& p : model.procedures) {
    const ov::JsonValue* example = caps->find(p.key) ? caps->find(p.key)->find("example") : nullptr;
    ASSERT_NE(example, nullptr) << p.key;
    std::vector<ov::NamedInput> inputs;
    for (const auto& [symbol, value] : example->as_object().members())
      inputs.push_back({symbol, ov::input_value_from_json(value.as_array().at(0))});
    // A clock that stands still: a slow (sanitizer) build must not close the sampler.
    ov::Sampler sampler = ov::make_sampler(model, p.key, std::nullopt, 400, std::nullopt,
                                           [] { return std::chrono::steady_clock::time_point{}; });
    const std::optional<ov::Answer> user = ov::sample_solve(sampler, inputs);
    ASSERT_TRUE(user) << p.key;
    std::vector<ov::VariedInput> varied = varied_inputs(p, inputs);
    EXPECT_FALSE(varied.empty()) << p.key;
    if (varied.size() > 60) varied.resize(60);  // well inside the sampler's 400 samples
    for (const ov::VariedInput& v : varied) {
      const std::optional<ov::Answer> again = ov::sample_solve(sampler, ov::inputs_with_value(inputs, v, v.value));
      ASSERT_TRUE(again) << p.key << " " << ov::varied_input_label(v) << " limit hit " << sampler.limit_hit;
      EXPECT_EQ(outputs_json(*again), outputs_json(*user)) << p.key << " " << ov::varied_input_label(v);
      ++varied_count;
    }
    EXPECT_EQ(ov::step_budget().step_limit, UINT64_MAX);
  }
  EXPECT_GT(varied_count, model.procedures.size());
}

}  // namespace
}  // namespace la
