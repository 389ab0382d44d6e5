// The reader index of the built-in model: building it (target: under 20 ms), a cache hit,
// and a capability search over it (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "la/registration.hpp"
#include "ov/model.hpp"
#include "ov/reader_index.hpp"

namespace {

void BM_BuildReaderIndex(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  for (auto _ : state) {
    ov::ReaderIndex index = ov::build_reader_index(model);
    benchmark::DoNotOptimize(index.vocabulary.data());
  }
}
BENCHMARK(BM_BuildReaderIndex)->Unit(benchmark::kMillisecond);

void BM_ReaderIndexCacheHit(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  ov::get_reader_index(model);
  for (auto _ : state) benchmark::DoNotOptimize(ov::get_reader_index(model));
}
BENCHMARK(BM_ReaderIndexCacheHit);

void search(benchmark::State& state, const std::string& query, std::size_t limit) {
  const ov::Model& model = la::linear_algebra_model();
  ov::get_reader_index(model);
  for (auto _ : state) benchmark::DoNotOptimize(ov::search_capabilities(model, query, limit));
}

void BM_SearchShort(benchmark::State& state) { search(state, "eigen", 60); }
BENCHMARK(BM_SearchShort)->Unit(benchmark::kMicrosecond);

void BM_SearchWithTypos(benchmark::State& state) { search(state, "solve linaer systm with gausian eliminaton", 60); }
BENCHMARK(BM_SearchWithTypos)->Unit(benchmark::kMicrosecond);

// Twelve long words, each expanded by prefix and two edits: the most a query can ask.
void BM_SearchTwelveLongWords(benchmark::State& state) {
  search(state,
         "orthogonalization decompositions determinants eigenvectors transformation projections "
         "characteristic polynomials singular eigenvalues factorization triangular",
         60);
}
BENCHMARK(BM_SearchTwelveLongWords)->Unit(benchmark::kMicrosecond);

}  // namespace
