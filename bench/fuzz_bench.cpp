// The work of one fuzz input without the sanitizers and coverage counters, so that a
// target's executions per second can be told apart from its instrumentation: a JSON
// round trip of a documented question, and a solve request read and solved twice.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "la/exact_sqrt.hpp"
#include "la/registration.hpp"
#include "ov/answer.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace {

constexpr const char* kForm =
    R"({"q":"What is the norm of the vector [1, 2, 2]?","outcome":"SOLVED","key":"vector_norm",)"
    R"("inputs":{"v":"1, 2, 2"},"checks":[{"inputs":{"v":"2, 2, 2"},"q":"What is the norm of the vector [2, 2, 2]?"}]})";

void BM_JsonRoundTrip(benchmark::State& state) {
  const std::string text = kForm;
  for (auto _ : state) {
    auto parsed = ov::parse_json_text(text);
    const std::string written = ov::write_json(std::get<ov::JsonValue>(parsed));
    auto again = ov::parse_json_text(written);
    benchmark::DoNotOptimize(again);
  }
}
BENCHMARK(BM_JsonRoundTrip);

void BM_SolveRequestTwice(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  const std::string text = R"({"key":"vector_norm","inputs":{"v":"1, 2, 2"}})";
  for (auto _ : state) {
    auto parsed = ov::parse_json_text(text);
    auto request = std::get<ov::SolveRequest>(ov::read_solve_request(std::get<ov::JsonValue>(parsed)));
    const ov::Answer first = ov::solve(model, request.key, request.inputs, request.target);
    const ov::Answer second = ov::solve(model, request.key, request.inputs, request.target);
    benchmark::DoNotOptimize(ov::write_answer_json(first) == ov::write_answer_json(second));
  }
}
BENCHMARK(BM_SolveRequestTwice)->Unit(benchmark::kMicrosecond);

// The rounded-once square root of a sum of squares of decimals.
void BM_SqrtOfRational(benchmark::State& state) {
  const ov::Rational q = ov::Rational(1, 100) + ov::Rational(4, 100) + ov::Rational(4, 100);
  for (auto _ : state) benchmark::DoNotOptimize(la::sqrt_of_rational(q));
}
BENCHMARK(BM_SqrtOfRational);

}  // namespace
