// The exact elimination kernels (determinant, inverse, RREF, solve) beside FLINT's
// fmpq_mat functions on the same matrices in the same run. FLINT serves here only as
// the yardstick: the product never links it, and this program is built only where it is
// installed.
//
// Inputs, n = 5, 10 and 20, eight matrices per case, cycled:
//   pq   entries p/q with |p| <= 99 and q in {1, 2, 3, 5, 10} (small random fractions);
//   dec  entries with 17 significant digits between 0.1 and 100 in magnitude, as the
//        shortest text of a pasted double reads back exactly (m / 10^k).
// The kernels take and give script values, so their times include reading the Fractions
// in and making the Fractions of the result; FLINT's take and give fmpq matrices.
// BM_ResultsAgree first compares every result with FLINT's, exactly.
#include <benchmark/benchmark.h>

#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#include <gmpxx.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "exact_matrices.hpp"
#include "la/exact_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"

namespace {

using Matrix = bench::RationalMatrix;

enum class Entries { pq, dec };
constexpr std::array<int, 3> kSizes{5, 10, 20};
constexpr std::size_t kInputsPerCase = 8;

mpq_class random_entry(std::mt19937& rng, Entries kind) {
  if (kind == Entries::pq) return bench::random_pq_entry(rng);
  // m / 10^(16 - e): a 17-digit mantissa with the point after its first 1, 2 or 3 digits.
  const long long m = std::uniform_int_distribution<long long>(10000000000000000LL, 99999999999999999LL)(rng);
  const int e = std::uniform_int_distribution<int>(-1, 1)(rng);
  mpz_class den;
  mpz_ui_pow_ui(den.get_mpz_t(), 10, static_cast<unsigned long>(16 - e));
  mpq_class x(mpz_class(std::to_string(std::uniform_int_distribution<int>(0, 1)(rng) ? m : -m)), den);
  x.canonicalize();
  return x;
}

Matrix random_matrix(std::mt19937& rng, Entries kind, std::size_t rows, std::size_t cols) {
  Matrix m(rows, std::vector<mpq_class>(cols));
  for (auto& row : m)
    for (mpq_class& x : row) x = random_entry(rng, kind);
  return m;
}

// One case's inputs in both forms: A (n x n) and b (n x 1).
struct Case {
  std::vector<ov::ScriptValue> A, b;
  std::vector<fmpq_mat_struct> fA, fb;

  Case(Entries kind, std::size_t n) {
    std::mt19937 rng(static_cast<unsigned>(1000 * n + (kind == Entries::pq ? 1 : 2)));
    fA.resize(kInputsPerCase);
    fb.resize(kInputsPerCase);
    for (std::size_t t = 0; t < kInputsPerCase; ++t) {
      const Matrix a = random_matrix(rng, kind, n, n);
      const Matrix col = random_matrix(rng, kind, n, 1);
      A.push_back(bench::as_fractions(a));
      ov::ValueVec items;
      for (const auto& row : col) items.push_back(ov::new_fraction_value(row[0]));
      b.push_back(ov::value_new_list(std::move(items)));
      fmpq_mat_init(&fA[t], static_cast<slong>(n), static_cast<slong>(n));
      fmpq_mat_init(&fb[t], static_cast<slong>(n), 1);
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) fmpq_set_mpq(fmpq_mat_entry(&fA[t], i, j), a[i][j].get_mpq_t());
        fmpq_set_mpq(fmpq_mat_entry(&fb[t], i, 0), col[i][0].get_mpq_t());
      }
    }
  }
  ~Case() {
    for (auto& m : fA) fmpq_mat_clear(&m);
    for (auto& m : fb) fmpq_mat_clear(&m);
  }
  Case(const Case&) = delete;
  Case& operator=(const Case&) = delete;
};

const Case& inputs(Entries kind, int n) {
  static const std::array<Case, 6> cases{Case(Entries::pq, 5),  Case(Entries::pq, 10),  Case(Entries::pq, 20),
                                          Case(Entries::dec, 5), Case(Entries::dec, 10), Case(Entries::dec, 20)};
  const std::size_t size_index = n == 5 ? 0 : n == 10 ? 1 : 2;
  return cases[(kind == Entries::pq ? 0 : 3) + size_index];
}

enum class Op { det, inverse, rref, solve };

ov::ScriptResult run_kernel(Op op, const Case& c, std::size_t t) {
  switch (op) {
    case Op::det: return la::compute_exact_determinant(c.A[t]);
    case Op::inverse: return la::invert_exact_matrix(c.A[t]);
    case Op::rref: return la::compute_exact_rref(c.A[t]);
    case Op::solve: return la::solve_exact_system(c.A[t], c.b[t]);
  }
  return ov::ScriptValue::none();
}

// FLINT's result as a matrix (a 1 x 1 for the determinant).
void run_flint(Op op, const Case& c, std::size_t t, fmpq_mat_t out) {
  switch (op) {
    case Op::det: fmpq_mat_det(fmpq_mat_entry(out, 0, 0), &c.fA[t]); break;
    case Op::inverse: fmpq_mat_inv(out, &c.fA[t]); break;
    case Op::rref: fmpq_mat_rref(out, &c.fA[t]); break;
    case Op::solve: fmpq_mat_solve(out, &c.fA[t], &c.fb[t]); break;
  }
}

std::pair<slong, slong> flint_shape(Op op, slong n) {
  if (op == Op::det) return {1, 1};
  return {n, op == Op::solve ? 1 : n};
}

void BM_Orvane(benchmark::State& state, Op op, Entries kind) {
  const Case& c = inputs(kind, static_cast<int>(state.range(0)));
  std::size_t t = 0;
  for (auto _ : state) {
    ov::ScriptResult r = run_kernel(op, c, t++ % kInputsPerCase);
    benchmark::DoNotOptimize(r);
  }
}

void BM_Flint(benchmark::State& state, Op op, Entries kind) {
  const slong n = state.range(0);
  const Case& c = inputs(kind, static_cast<int>(n));
  const auto [rows, cols] = flint_shape(op, n);
  fmpq_mat_t out;
  fmpq_mat_init(out, rows, cols);
  std::size_t t = 0;
  for (auto _ : state) {
    run_flint(op, c, t++ % kInputsPerCase, out);
    benchmark::DoNotOptimize(out);
  }
  fmpq_mat_clear(out);
}

// The kernel's result as rationals: a 1 x 1 for the determinant, a column for solve,
// the reduced matrix for the RREF.
Matrix kernel_result(Op op, const ov::ScriptValue& v) {
  if (op == Op::det) return {{ov::fraction_of(v)}};
  if (op == Op::solve) {
    Matrix m;
    for (const ov::ScriptValue& x : ov::list_box(v).items) m.push_back({ov::fraction_of(x)});
    return m;
  }
  const ov::ScriptValue& rows = op == Op::rref ? ov::tuple_box(v).items[0] : v;
  Matrix m;
  for (const ov::ScriptValue& row : ov::list_box(rows).items) {
    m.emplace_back();
    for (const ov::ScriptValue& x : ov::list_box(row).items) m.back().push_back(ov::fraction_of(x));
  }
  return m;
}

void BM_ResultsAgree(benchmark::State& state) {
  for (Entries kind : {Entries::pq, Entries::dec}) {
    for (int n : kSizes) {
      const Case& c = inputs(kind, n);
      for (Op op : {Op::det, Op::inverse, Op::rref, Op::solve}) {
        for (std::size_t t = 0; t < kInputsPerCase; ++t) {
          const ov::ScriptResult ours = run_kernel(op, c, t);
          const auto [rows, cols] = flint_shape(op, n);
          fmpq_mat_t theirs;
          fmpq_mat_init(theirs, rows, cols);
          run_flint(op, c, t, theirs);
          bool same = ours.ok();
          if (same) {
            const Matrix m = kernel_result(op, ours.value());
            same = static_cast<slong>(m.size()) == rows;
            mpq_class x;
            for (slong i = 0; same && i < rows; ++i) {
              same = static_cast<slong>(m[i].size()) == cols;
              for (slong j = 0; same && j < cols; ++j) {
                fmpq_get_mpq(x.get_mpq_t(), fmpq_mat_entry(theirs, i, j));
                same = x == m[i][j];
              }
            }
          }
          fmpq_mat_clear(theirs);
          if (!same) {
            state.SkipWithError(("the results differ from FLINT's at n = " + std::to_string(n)).c_str());
            return;
          }
        }
      }
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

BENCHMARK(BM_ResultsAgree)->Iterations(1);

#define OV_COMPARE(op, kind)                                                                                \
  BENCHMARK_CAPTURE(BM_Orvane, op##_##kind, Op::op, Entries::kind)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(BM_Flint, op##_##kind, Op::op, Entries::kind)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond)

OV_COMPARE(det, pq);
OV_COMPARE(det, dec);
OV_COMPARE(inverse, pq);
OV_COMPARE(inverse, dec);
OV_COMPARE(rref, pq);
OV_COMPARE(rref, dec);
OV_COMPARE(solve, pq);
OV_COMPARE(solve, dec);

}  // namespace
