// One capability solved for a list of problems in turn, each solve counted alone, so that
// no solve finds the answer kept on the thread for the one before; shared by the benchmarks
// that time a capability over matrices as textbooks and graded families write them, and
// over textbook polynomials.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"

namespace bench {

// Each problem's inputs, named as the capability names them.
inline void solve_problems_in_turn(benchmark::State& state, const std::string& key,
                                   const std::vector<std::vector<ov::NamedInput>>& named) {
  const ov::Model& model = la::linear_algebra_model();
  std::size_t next = 0;
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named[next], std::nullopt);
    next = (next + 1) % named.size();
    if (a.outcome != "SOLVED") {
      state.SkipWithError((key + ": " + a.message).c_str());
      break;
    }
    benchmark::DoNotOptimize(a);
  }
}

// Each matrix the capability's input "A".
inline void solve_in_turn(benchmark::State& state, const std::string& key, const std::vector<std::string>& matrices) {
  std::vector<std::vector<ov::NamedInput>> named;
  for (const std::string& text : matrices) named.push_back({{"A", ov::InputValue::text(text)}});
  solve_problems_in_turn(state, key, named);
}

}  // namespace bench
