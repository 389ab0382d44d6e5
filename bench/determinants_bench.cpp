// The determinant family's speed targets: every worked example solved through the
// engine (checks included), the largest adjugate with p/q entries, and the exact 10 x 10
// determinant kernel beside two plain GMP rational eliminations written here as the
// yardstick (Gaussian elimination over mpq_class, and fraction-free Bareiss elimination
// over mpz_class after clearing each row's denominators).
#include <benchmark/benchmark.h>

#include <gmpxx.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "exact_matrices.hpp"
#include "la/exact_kernels.hpp"
#include "la/registration.hpp"
#include "ov/boxes.hpp"
#include "ov/engine.hpp"
#include "ov/exact.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

void solve_loop(benchmark::State& state, const char* key, const Inputs& inputs) {
  const ov::Model& model = la::linear_algebra_model();
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    if (a.outcome != "SOLVED") state.SkipWithError(a.message.c_str());
    benchmark::DoNotOptimize(a);
  }
}

void BM_WorkedDeterminant(benchmark::State& s) {
  solve_loop(s, "determinant", {{"A", "[[1, 2, 0, 0], [3, 4, 0, 0], [0, 0, 5, 6], [0, 0, 7, 8]]"}});
}
void BM_WorkedDeterminant2x2(benchmark::State& s) { solve_loop(s, "determinant_2x2", {{"A", "[[1, 2], [3, 4]]"}}); }
void BM_WorkedDeterminant3x3(benchmark::State& s) {
  solve_loop(s, "determinant_3x3", {{"A", "[[2, 0, 1], [1, 3, 2], [1, 1, 2]]"}});
}
void BM_WorkedAdjugate(benchmark::State& s) { solve_loop(s, "adjugate", {{"A", "[[1, 2], [3, 4]]"}}); }
void BM_WorkedConditionNumber(benchmark::State& s) { solve_loop(s, "condition_number", {{"A", "[[2, 0], [0, 0.5]]"}}); }
void BM_WorkedKroneckerProduct(benchmark::State& s) {
  solve_loop(s, "kronecker_product", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[0, 1], [1, 0]]"}});
}

BENCHMARK(BM_WorkedDeterminant)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedDeterminant2x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedDeterminant3x3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedAdjugate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedConditionNumber)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedKroneckerProduct)->Unit(benchmark::kMicrosecond);

// ---- p/q matrices ----------------------------------------------------------------------

// As a user types it: each entry the double nearest p/q, in its shortest text (1/3 is
// 0.3333333333333333, which the procedures then read back exactly as that decimal).
std::string typed_matrix(const std::vector<std::vector<mpq_class>>& m) {
  std::string text = "[";
  for (std::size_t i = 0; i < m.size(); ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < m[i].size(); ++j) {
      // The shortest round-trip text, as the engine would print the double.
      char buf[32];
      const double x = ov::rational_to_float(m[i][j]);
      for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, x);
        if (std::stod(buf) == x) break;
      }
      text += (j ? ", " : "") + std::string(buf);
    }
    text += "]";
  }
  return text + "]";
}

void BM_Adjugate7x7TypedPQ(benchmark::State& state) {
  std::mt19937 rng(7);
  solve_loop(state, "adjugate", {{"A", typed_matrix(bench::random_pq_matrix(rng, 7, 7))}});
}

// Entries p/q with q in {1, 2, 4, 5, 10}: every one a short decimal, read back exactly.
void BM_Adjugate7x7DecimalPQ(benchmark::State& state) {
  std::mt19937 rng(7);
  auto m = bench::random_pq_matrix(rng, 7, 7);
  for (auto& row : m) {
    for (mpq_class& x : row) {
      if (x.get_den() == 3) x = mpq_class(x.get_num(), 4);
      x.canonicalize();
    }
  }
  solve_loop(state, "adjugate", {{"A", typed_matrix(m)}});
}

BENCHMARK(BM_Adjugate7x7TypedPQ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adjugate7x7DecimalPQ)->Unit(benchmark::kMillisecond);

// ---- The 10 x 10 exact determinant against plain GMP eliminations ------------------------

std::vector<std::vector<std::vector<mpq_class>>> determinant_inputs() {
  std::mt19937 rng(10);
  std::vector<std::vector<std::vector<mpq_class>>> out;
  for (int i = 0; i < 16; ++i) out.push_back(bench::random_pq_matrix(rng, 10, 10));
  return out;
}

using bench::as_fractions;

void BM_KernelDeterminant10x10(benchmark::State& state) {
  std::vector<ov::ScriptValue> inputs;
  for (const auto& m : determinant_inputs()) inputs.push_back(as_fractions(m));
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = la::compute_exact_determinant(inputs[i++ % inputs.size()]);
    benchmark::DoNotOptimize(r);
  }
}

// Gaussian elimination over mpq_class on a copy, the first nonzero entry as pivot.
mpq_class mpq_gauss_determinant(std::vector<std::vector<mpq_class>> m) {
  const std::size_t n = m.size();
  mpq_class det = 1, f;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    while (p < n && sgn(m[p][k]) == 0) ++p;
    if (p == n) return 0;
    if (p != k) {
      std::swap(m[p], m[k]);
      det = -det;
    }
    det *= m[k][k];
    for (std::size_t i = k + 1; i < n; ++i) {
      if (sgn(m[i][k]) == 0) continue;
      f = m[i][k] / m[k][k];
      for (std::size_t j = k + 1; j < n; ++j) m[i][j] -= f * m[k][j];
    }
  }
  return det;
}

// Bareiss fraction-free elimination: each row is first multiplied by the lcm of its
// denominators, so the determinant is the integer one over the product of those lcms.
mpq_class bareiss_determinant(const std::vector<std::vector<mpq_class>>& q) {
  const std::size_t n = q.size();
  std::vector<std::vector<mpz_class>> m(n, std::vector<mpz_class>(n));
  mpz_class scale = 1;
  for (std::size_t i = 0; i < n; ++i) {
    mpz_class l = 1;
    for (const mpq_class& x : q[i]) mpz_lcm(l.get_mpz_t(), l.get_mpz_t(), x.get_den_mpz_t());
    for (std::size_t j = 0; j < n; ++j) m[i][j] = q[i][j].get_num() * (l / q[i][j].get_den());
    scale *= l;
  }
  mpz_class prev = 1;
  int sign = 1;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (sgn(m[k][k]) == 0) {
      std::size_t p = k + 1;
      while (p < n && sgn(m[p][k]) == 0) ++p;
      if (p == n) return 0;
      std::swap(m[p], m[k]);
      sign = -sign;
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      for (std::size_t j = k + 1; j < n; ++j) {
        m[i][j] = m[i][j] * m[k][k] - m[i][k] * m[k][j];
        mpz_divexact(m[i][j].get_mpz_t(), m[i][j].get_mpz_t(), prev.get_mpz_t());
      }
    }
    prev = m[k][k];
  }
  mpq_class det(sign * m[n - 1][n - 1], scale);
  det.canonicalize();
  return det;
}

void BM_GmpGaussDeterminant10x10(benchmark::State& state) {
  const auto inputs = determinant_inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    mpq_class d = mpq_gauss_determinant(inputs[i++ % inputs.size()]);
    benchmark::DoNotOptimize(d);
  }
}

void BM_GmpBareissDeterminant10x10(benchmark::State& state) {
  const auto inputs = determinant_inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    mpq_class d = bareiss_determinant(inputs[i++ % inputs.size()]);
    benchmark::DoNotOptimize(d);
  }
}

// The three agree on every input, or the comparison means nothing.
void BM_DeterminantsAgree(benchmark::State& state) {
  for (const auto& m : determinant_inputs()) {
    const ov::ScriptResult ours = la::compute_exact_determinant(as_fractions(m));
    const mpq_class gauss = mpq_gauss_determinant(m);
    if (!ours.ok() || ov::fraction_of(ours.value()) != gauss || bareiss_determinant(m) != gauss) {
      state.SkipWithError("the determinants disagree");
      return;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

BENCHMARK(BM_DeterminantsAgree)->Iterations(1);
BENCHMARK(BM_KernelDeterminant10x10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpGaussDeterminant10x10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpBareissDeterminant10x10)->Unit(benchmark::kMicrosecond);

}  // namespace
