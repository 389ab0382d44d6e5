// Operator costs: the Int and Float fast paths, Fractions, the step charge, and small
// Fraction powers. Run on demand: build/…/bench/ov_ops_bench.
#include <benchmark/benchmark.h>

#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace {

using ov::ScriptValue;

// The step charge is always on; these measure the operator with the default
// (unlimited) limit and with a finite limit in force, which must cost the same.
void BM_IntAddFastPath(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_int(123456789), b = ScriptValue::from_int(987654321);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntAddFastPath);

void BM_IntAddUnderFiniteLimit(benchmark::State& state) {
  ov::StepLimitGuard guard(UINT64_MAX - 1);
  ScriptValue a = ScriptValue::from_int(123456789), b = ScriptValue::from_int(987654321);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntAddUnderFiniteLimit);

// The uncharged reference: floor division takes no step and has the same shape of
// fast path (two Ints, one integer operation).
void BM_IntFloorDivUncharged(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_int(987654321), b = ScriptValue::from_int(12345);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = ov::op_floordiv(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntFloorDivUncharged);

void BM_ChargeStepAlone(benchmark::State& state) {
  for (auto _ : state) {
    auto r = ov::charge_step();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ChargeStepAlone);

void BM_IntAddOverflowToBigInt(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_int(INT64_MAX), b = ScriptValue::from_int(1);
  for (auto _ : state) {
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntAddOverflowToBigInt);

void BM_BoolIntAdd(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_bool(true), b = ScriptValue::from_int(41);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_BoolIntAdd);

void BM_FloatAdd(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_float(1.25), b = ScriptValue::from_float(2.5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FloatAdd);

void BM_IntFloatMul(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_int(3), b = ScriptValue::from_float(2.5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    auto r = ov::op_mul(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntFloatMul);

void BM_IntLessThan(benchmark::State& state) {
  ScriptValue a = ScriptValue::from_int(3), b = ScriptValue::from_int(4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    auto r = ov::op_lt(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntLessThan);

void BM_FractionAdd(benchmark::State& state) {
  ScriptValue a = ov::new_fraction_value(ov::Rational(1, 3));
  ScriptValue b = ov::new_fraction_value(ov::Rational(5, 7));
  for (auto _ : state) {
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FractionAdd);

void BM_FractionAddUnderFiniteLimit(benchmark::State& state) {
  ov::StepLimitGuard guard(UINT64_MAX - 1);
  ScriptValue a = ov::new_fraction_value(ov::Rational(1, 3));
  ScriptValue b = ov::new_fraction_value(ov::Rational(5, 7));
  for (auto _ : state) {
    auto r = ov::op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FractionAddUnderFiniteLimit);

void BM_FractionMulInt(benchmark::State& state) {
  ScriptValue a = ov::new_fraction_value(ov::Rational(3, 7));
  ScriptValue b = ScriptValue::from_int(14);
  for (auto _ : state) {
    auto r = ov::op_mul(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FractionMulInt);

void BM_FractionPowSmall(benchmark::State& state) {
  ScriptValue q = ov::new_fraction_value(ov::Rational(2, 3));
  ScriptValue e = ScriptValue::from_int(state.range(0));
  for (auto _ : state) {
    auto r = ov::op_pow(q, e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FractionPowSmall)->Arg(2)->Arg(-3)->Arg(10);

void BM_IntPowSmall(benchmark::State& state) {
  ScriptValue b = ScriptValue::from_int(3), e = ScriptValue::from_int(20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b);
    auto r = ov::op_pow(b, e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntPowSmall);

void BM_ComplexPowSquare(benchmark::State& state) {
  ScriptValue b = ScriptValue::from_complex(1.0, 1.0), e = ScriptValue::from_int(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b);
    auto r = ov::op_pow(b, e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ComplexPowSquare);

}  // namespace
