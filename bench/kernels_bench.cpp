// The exact elimination kernels on 10 x 10 matrices with entries p/q, |p| <= 99,
// q in {1, 2, 3, 5, 10}: the size and kind of input the matrix procedures meet.
#include <benchmark/benchmark.h>

#include <random>

#include "exact_matrices.hpp"
#include "la/exact_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"

namespace {

ov::ScriptValue random_exact_matrix(std::mt19937& rng, std::size_t rows, std::size_t cols) {
  return bench::as_fractions(bench::random_pq_matrix(rng, rows, cols));
}

// Taking the right-hand side from the matrix itself means the system always has a solution, (1, 0,
// ..., 0). The rows must not be empty.
ov::ScriptValue first_column(const ov::ScriptValue& m) {
  ov::ValueVec b;
  for (const ov::ScriptValue& row : ov::list_box(m).items) b.push_back(ov::list_box(row).items[0]);
  return ov::value_new_list(std::move(b));
}

// The fixed seed gives every kernel the same 16 matrices, so their times can be compared. They are
// built before the loop, which then takes them in turn: pass 16 uses the first again.
template <class Kernel>
void run(benchmark::State& state, Kernel kernel) {
  std::mt19937 rng(7);
  std::vector<ov::ScriptValue> inputs;
  for (int i = 0; i < 16; ++i) inputs.push_back(random_exact_matrix(rng, 10, 10));
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = kernel(inputs[i++ % inputs.size()]);
    benchmark::DoNotOptimize(r);
  }
}

void BM_ExactDeterminant(benchmark::State& state) { run(state, [](const auto& m) { return la::compute_exact_determinant(m); }); }
void BM_ExactInverse(benchmark::State& state) { run(state, [](const auto& m) { return la::invert_exact_matrix(m); }); }
void BM_ExactRref(benchmark::State& state) { run(state, [](const auto& m) { return la::compute_exact_rref(m); }); }
// The right-hand side is built inside the kernel call, so copying the first column is part of the
// measured time, unlike in the other three benchmarks, which time the kernel alone.
void BM_ExactSolve(benchmark::State& state) {
  run(state, [](const auto& m) { return la::solve_exact_system(m, first_column(m)); });
}

BENCHMARK(BM_ExactDeterminant)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactInverse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactRref)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactSolve)->Unit(benchmark::kMicrosecond);

}  // namespace
