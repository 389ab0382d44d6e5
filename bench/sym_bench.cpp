/*
 * Times symbolic and polynomial algebra: collecting sums, expanding and printing powers, an exact
 * root and a square-free factor list. Each benchmark builds its operands before its loop, so the
 * clock covers a single library call on unchanged input. Results go straight to DoNotOptimize, so
 * a wrong one would not show here.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "ov/poly.hpp"
#include "ov/sym.hpp"

namespace {

using ov::SymExpr;

SymExpr symbol(char letter, int i) {
  std::string name(1, letter);
  name += std::to_string(i);
  return SymExpr::symbol(name);
}

// A sum of n distinct terms k*x_k collected into its canonical form.
void BM_SumOfDistinctTerms(benchmark::State& state) {
  std::vector<SymExpr> terms;
  // Coefficients start at 2, giving 2*x0, 3*x1 and so on: none is 0 or 1, so no term vanishes or
  // loses its factor.
  for (int k = 0; k < state.range(0); ++k) terms.push_back(ov::sym_mul2(SymExpr::integer(k + 2), symbol('x', k)));
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym_add_terms(terms));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SumOfDistinctTerms)->Range(8, 4096)->Complexity();

// Adding one term to an existing sum, the step of a loop that accumulates a sum.
void BM_AddOneTermToSum(benchmark::State& state) {
  std::vector<SymExpr> terms;
  for (int k = 0; k < state.range(0); ++k) terms.push_back(symbol('x', k));
  SymExpr sum = ov::sym_add_terms(terms);
  SymExpr one = SymExpr::integer(1);
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym_add2(sum, one));
}
BENCHMARK(BM_AddOneTermToSum)->Range(8, 4096);

void BM_ExpandBinomialPower(benchmark::State& state) {
  SymExpr p = ov::sym_pow(ov::sym_add2(SymExpr::symbol("x"), SymExpr::symbol("y")),
                          SymExpr::integer(static_cast<long>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym_expand(p));
}
BENCHMARK(BM_ExpandBinomialPower)->Arg(8)->Arg(32)->Arg(64);

void BM_PrintExpandedPower(benchmark::State& state) {
  SymExpr e = ov::sym_expand(ov::sym_pow(ov::sym_add2(SymExpr::symbol("x"), SymExpr::integer(1)), SymExpr::integer(32)));
  for (auto _ : state) benchmark::DoNotOptimize(ov::format_sym_expr(e));
}
BENCHMARK(BM_PrintExpandedPower);

void BM_ExactSquareRoot(benchmark::State& state) {
  // Ends in 14, so it is even but not divisible by 4 and cannot be a perfect square. It comes as
  // text because it exceeds 64 bits.
  SymExpr n = SymExpr::number(ov::Rational(ov::ExactInt("600000000000000000000000000000000000014")));
  SymExpr half = SymExpr::number(ov::Rational(1, 2));
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym_pow(n, half));
}
BENCHMARK(BM_ExactSquareRoot);

void BM_SquareFreeList(benchmark::State& state) {
  ov::Poly base;
  base.generator = "x";
  base.coeffs = {ov::Rational(1), ov::Rational(1)};
  ov::Poly two;
  two.generator = "x";
  two.coeffs = {ov::Rational(2), ov::Rational(1)};
  // The multiplicities n and 3 differ for both sizes run, 4 and 32, and f has degree n + 3: 7 or
  // 35.
  ov::Poly f = ov::poly_mul(ov::poly_pow(base, static_cast<std::uint32_t>(state.range(0))), ov::poly_pow(two, 3).coeffs);
  for (auto _ : state) benchmark::DoNotOptimize(ov::poly_sqf_list(f));
}
BENCHMARK(BM_SquareFreeList)->Arg(4)->Arg(32);

}  // namespace
