// A sampler whose clock and solve the test drives: the clock reads a time the test sets,
// and the solve charges a chosen number of real steps on the thread's step budget (so the
// sampler's step limit trips exactly as in a real solve) and answers from a function of
// the inputs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ov/figure_sampler.hpp"
#include "ov/ops.hpp"

namespace ov {

struct SamplerFixture {
  Model model;
  std::chrono::microseconds time{0};
  std::uint64_t steps_per_solve = 100;
  // When set, the steps a solve at these inputs charges instead.
  std::function<std::uint64_t(const std::vector<NamedInput>&)> steps_for;
  // What a solve at these inputs answers; "SOLVED" with no outputs when unset.
  std::function<Answer(const std::vector<NamedInput>&)> answer_for;
  // Observed by the solve: how many it ran, and the step limit each one saw, measured
  // from the step count at its start.
  std::uint64_t solves = 0;
  std::vector<std::uint64_t> allowances_seen;

  Sampler make(std::optional<std::uint64_t> budget, std::optional<double> ms = std::nullopt) {
    return make_sampler(
        model, "fixture", std::nullopt, budget, ms,
        [this] { return std::chrono::steady_clock::time_point{} + time; },
        [this](const Model&, std::string_view, const std::vector<NamedInput>& inputs,
               const std::optional<std::string>&) {
          ++solves;
          const StepBudget& b = step_budget();
          allowances_seen.push_back(b.step_limit == UINT64_MAX ? UINT64_MAX : b.step_limit - b.step_count);
          const std::uint64_t steps = steps_for ? steps_for(inputs) : steps_per_solve;
          for (std::uint64_t i = 0; i < steps; ++i)
            if (charge_step_fails()) return answer_with_message("INTERNAL_ERROR", "work limit");
          if (answer_for) return answer_for(inputs);
          Answer a;
          a.outcome = "SOLVED";
          return a;
        });
  }
};

}  // namespace ov
