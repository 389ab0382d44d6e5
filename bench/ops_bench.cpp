// Operator costs: the Int and Float fast paths, Fractions, the step charge, and small
// Fraction powers. Run on demand: build/…/bench/ov_ops_bench.
#include <benchmark/benchmark.h>

#include "ov/exact.hpp"
#include "ov/ops.hpp"

namespace {

using ov::ScriptValue;

// Which operands the loop hides from the optimiser: the small immediate ones would
// otherwise let it fold the operation away; the boxed ones need no hiding.
enum class Hide { none, left, both };

template <auto Op, Hide H>
void run_binary(benchmark::State& state, ScriptValue a, ScriptValue b) {
  for (auto _ : state) {
    if constexpr (H != Hide::none) benchmark::DoNotOptimize(a);
    if constexpr (H == Hide::both) benchmark::DoNotOptimize(b);
    auto r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

// The step charge is always on; these measure the operator with the default
// (unlimited) limit and with a finite limit in force, which must cost the same.
void BM_IntAddFastPath(benchmark::State& state) {
  run_binary<ov::op_add, Hide::both>(state, ScriptValue::from_int(123456789),
                                     ScriptValue::from_int(987654321));
}
BENCHMARK(BM_IntAddFastPath);

void BM_IntAddUnderFiniteLimit(benchmark::State& state) {
  ov::StepLimitGuard guard(UINT64_MAX - 1);
  run_binary<ov::op_add, Hide::both>(state, ScriptValue::from_int(123456789),
                                     ScriptValue::from_int(987654321));
}
BENCHMARK(BM_IntAddUnderFiniteLimit);

// The uncharged reference: floor division takes no step and has the same shape of
// fast path (two Ints, one integer operation).
void BM_IntFloorDivUncharged(benchmark::State& state) {
  run_binary<ov::op_floordiv, Hide::both>(state, ScriptValue::from_int(987654321),
                                          ScriptValue::from_int(12345));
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
  run_binary<ov::op_add, Hide::none>(state, ScriptValue::from_int(INT64_MAX), ScriptValue::from_int(1));
}
BENCHMARK(BM_IntAddOverflowToBigInt);

void BM_BoolIntAdd(benchmark::State& state) {
  run_binary<ov::op_add, Hide::left>(state, ScriptValue::from_bool(true), ScriptValue::from_int(41));
}
BENCHMARK(BM_BoolIntAdd);

void BM_FloatAdd(benchmark::State& state) {
  run_binary<ov::op_add, Hide::both>(state, ScriptValue::from_float(1.25), ScriptValue::from_float(2.5));
}
BENCHMARK(BM_FloatAdd);

void BM_IntFloatMul(benchmark::State& state) {
  run_binary<ov::op_mul, Hide::left>(state, ScriptValue::from_int(3), ScriptValue::from_float(2.5));
}
BENCHMARK(BM_IntFloatMul);

void BM_IntLessThan(benchmark::State& state) {
  run_binary<ov::op_lt, Hide::left>(state, ScriptValue::from_int(3), ScriptValue::from_int(4));
}
BENCHMARK(BM_IntLessThan);

void BM_FractionAdd(benchmark::State& state) {
  run_binary<ov::op_add, Hide::none>(state, ov::new_fraction_value(ov::Rational(1, 3)),
                                     ov::new_fraction_value(ov::Rational(5, 7)));
}
BENCHMARK(BM_FractionAdd);

void BM_FractionAddUnderFiniteLimit(benchmark::State& state) {
  ov::StepLimitGuard guard(UINT64_MAX - 1);
  run_binary<ov::op_add, Hide::none>(state, ov::new_fraction_value(ov::Rational(1, 3)),
                                     ov::new_fraction_value(ov::Rational(5, 7)));
}
BENCHMARK(BM_FractionAddUnderFiniteLimit);

void BM_FractionMulInt(benchmark::State& state) {
  run_binary<ov::op_mul, Hide::none>(state, ov::new_fraction_value(ov::Rational(3, 7)),
                                     ScriptValue::from_int(14));
}
BENCHMARK(BM_FractionMulInt);

void BM_FractionPowSmall(benchmark::State& state) {
  run_binary<ov::op_pow, Hide::none>(state, ov::new_fraction_value(ov::Rational(2, 3)),
                                     ScriptValue::from_int(state.range(0)));
}
BENCHMARK(BM_FractionPowSmall)->Arg(2)->Arg(-3)->Arg(10);

void BM_IntPowSmall(benchmark::State& state) {
  run_binary<ov::op_pow, Hide::left>(state, ScriptValue::from_int(3), ScriptValue::from_int(20));
}
BENCHMARK(BM_IntPowSmall);

void BM_ComplexPowSquare(benchmark::State& state) {
  run_binary<ov::op_pow, Hide::left>(state, ScriptValue::from_complex(1.0, 1.0), ScriptValue::from_int(2));
}
BENCHMARK(BM_ComplexPowSquare);

}  // namespace
