// The capabilities that stand on exact elimination (determinant, matrix_inverse, rref,
// solve_linear_system) through the engine's solve, checks included, at 5 x 5 and at
// their largest size, 10 x 10. Entries are typed as a user types them:
//   pq   p/q with |p| <= 99 and q in {1, 2, 4, 5, 10}, every one a short exact decimal;
//   dec  17 significant digits between 0.1 and 100 in magnitude, as pasted doubles read.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"

namespace {

enum class Entries { pq, dec };

std::string entry_text(std::mt19937& rng, Entries kind) {
  if (kind == Entries::pq) {
    static const int dens[] = {1, 2, 4, 5, 10};
    const int p = std::uniform_int_distribution<int>(-99, 99)(rng);
    const int q = dens[std::uniform_int_distribution<int>(0, 4)(rng)];
    // p / q for these q has at most two decimals: the text is exact.
    const int hundredths = p * (100 / q);
    std::string text = std::to_string(std::abs(hundredths) / 100) + "." + std::to_string(std::abs(hundredths) % 100 / 10) +
                       std::to_string(std::abs(hundredths) % 10);
    return (hundredths < 0 ? "-" : "") + text;
  }
  std::string digits = std::to_string(std::uniform_int_distribution<long long>(10000000000000000LL, 99999999999999999LL)(rng));
  const int point = std::uniform_int_distribution<int>(1, 3)(rng) - 1;  // 0.xxx, x.xxx or xx.xxx
  const std::string text = point == 0 ? "0." + digits.substr(0, 17) : digits.substr(0, point) + "." + digits.substr(point);
  return (std::uniform_int_distribution<int>(0, 1)(rng) ? "-" : "") + text;
}

std::string matrix_text(std::mt19937& rng, Entries kind, int rows, int cols) {
  std::string text = "[";
  for (int i = 0; i < rows; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < cols; ++j) text += (j ? ", " : "") + entry_text(rng, kind);
    text += "]";
  }
  return text + "]";
}

void run(benchmark::State& state, const char* key, Entries kind) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 rng(static_cast<unsigned>(n * 10 + (kind == Entries::pq ? 1 : 2)));
  std::vector<ov::NamedInput> inputs{{"A", ov::InputValue::text(matrix_text(rng, kind, n, n))}};
  if (std::string(key) == "solve_linear_system") {
    std::string b = matrix_text(rng, kind, 1, n);
    inputs.push_back({"b", ov::InputValue::text(b.substr(1, b.size() - 2))});
  }
  const ov::Model& model = la::linear_algebra_model();
  const ov::Answer first = ov::solve(model, key, inputs, std::nullopt);
  if (first.outcome != "SOLVED") {
    state.SkipWithError((std::string(key) + ": " + first.outcome + " " + first.message).c_str());
    return;
  }
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, inputs, std::nullopt);
    benchmark::DoNotOptimize(a);
  }
}

#define OV_CAPABILITY(key, kind) \
  BENCHMARK_CAPTURE(run, key##_##kind, #key, Entries::kind)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond)

OV_CAPABILITY(determinant, pq);
OV_CAPABILITY(determinant, dec);
OV_CAPABILITY(matrix_inverse, pq);
OV_CAPABILITY(matrix_inverse, dec);
OV_CAPABILITY(rref, pq);
OV_CAPABILITY(rref, dec);
OV_CAPABILITY(solve_linear_system, pq);
OV_CAPABILITY(solve_linear_system, dec);

}  // namespace
