/*
 * Times the basic costs of script values: copying and destroying an integer or an empty list, and
 * building a list of ten integers.
 */
#include <benchmark/benchmark.h>

#include "ov/value.hpp"

namespace {

void BM_ValueCopyDestroyInt(benchmark::State& state) {
  ov::ScriptValue v = ov::ScriptValue::from_int(42);
  for (auto _ : state) {
    // The copy dies at the end of each pass, so its destruction is timed too.
    ov::ScriptValue copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyDestroyInt);

void BM_ValueCopyDestroyList(benchmark::State& state) {
  ov::ScriptValue v = ov::value_new_list({});
  for (auto _ : state) {
    ov::ScriptValue copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyDestroyList);

void BM_BuildTenElementList(benchmark::State& state) {
  for (auto _ : state) {
    ov::ValueVec items;
    // Reserving first keeps regrowth of the vector out of the figure.
    items.reserve(10);
    for (int i = 0; i < 10; ++i) items.push_back(ov::ScriptValue::from_int(i));
    benchmark::DoNotOptimize(ov::value_new_list(std::move(items)));
  }
}
BENCHMARK(BM_BuildTenElementList);

}  // namespace
