// The summations the float kernels lean on, and the regex module's cached compile and
// search (the edge-list coercion compiles its patterns once per thread).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ov/builtins.hpp"
#include "ov/regex.hpp"

namespace {

// The fixed seed gives the same values on every run, so timings of one length compare like with
// like. The values lie in [-1000, 1000) with mixed signs, so partial sums can cancel.
std::vector<double> random_doubles(std::size_t n) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-1e3, 1e3);
  std::vector<double> xs(n);
  for (double& x : xs) x = d(rng);
  return xs;
}

void BM_FsumDoubles(benchmark::State& state) {
  const auto xs = random_doubles(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ov::fsum_doubles(xs));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FsumDoubles)->Arg(16)->Arg(1024);

// The list value is built once before the loop, so its construction from the doubles stays out of
// the timing.
void BM_SumFloatList(benchmark::State& state) {
  const auto xs = random_doubles(static_cast<std::size_t>(state.range(0)));
  const ov::ScriptValue list = ov::value_new_float_list(xs);
  const ov::ScriptValue start = ov::ScriptValue::absent();
  for (auto _ : state) benchmark::DoNotOptimize(ov::builtin_sum(list, start));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SumFloatList)->Arg(16)->Arg(1024);

// Compiling inside the loop makes each iteration pay for the pattern lookup as well as the match.
// The subject matches whole, with groups node_17, node_42 and 3.5, so the optional last part is
// exercised too.
void BM_RegexCachedCompileAndSearch(benchmark::State& state) {
  const ov::ScriptValue subject = ov::value_new_str("node_17 -- node_42 : 3.5");
  for (auto _ : state) {
    auto p = ov::re_compile("(\\w+)\\s*--\\s*(\\w+)(?:\\s*:\\s*(\\S+))?", 0);
    benchmark::DoNotOptimize(ov::re_call(*p.value(), "fullmatch", subject));
  }
}
BENCHMARK(BM_RegexCachedCompileAndSearch);

}  // namespace
