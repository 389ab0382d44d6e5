// The decomposition capabilities through the engine's solve, checks included: each
// worked example (target: well under 0.5 ms) and a 10 x 10 input of two-decimal
// entries (target: under 10 ms); and sets of Kahan-type 10 x 10 best low-rank
// approximations at both ends of the range (target: no slower than the release before
// their settling from exact approximations, each request under a second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "solve_in_turn.hpp"
#include "ov/engine.hpp"
#include "ov/text.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

void solve_loop(benchmark::State& state, const char* key, const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  const ov::Model& model = la::linear_algebra_model();
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    if (a.outcome != "SOLVED") {
      state.SkipWithError((std::string(key) + ": " + a.message).c_str());
      break;
    }
    benchmark::DoNotOptimize(a);
  }
}

std::string matrix_text(const std::vector<std::vector<double>>& rows) {
  std::string text = "[";
  char buf[32];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      std::snprintf(buf, sizeof buf, "%s%.2f", j ? ", " : "", rows[i][j]);
      text += buf;
    }
    text += "]";
  }
  return text + "]";
}

// Entries in [-9.99, 9.99] with two decimals.
std::vector<std::vector<double>> random_rows(int rows, int cols) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> hundredths(-999, 999);
  std::vector<std::vector<double>> out(rows, std::vector<double>(cols));
  for (auto& row : out) {
    for (double& x : row) x = hundredths(rng) / 100.0;
  }
  return out;
}

// B^T B + n I rounded to two decimals and mirrored: symmetric, positive definite.
std::string spd_text(int n) {
  const auto B = random_rows(n, n);
  std::vector<std::vector<double>> S(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double s = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) s += B[k][i] * B[k][j];
      S[i][j] = S[j][i] = static_cast<double>(static_cast<long>(s * 100)) / 100.0;
    }
  }
  return matrix_text(S);
}

const std::string kTen = matrix_text(random_rows(10, 10));

void BM_SingularValuesExample(benchmark::State& s) { solve_loop(s, "singular_values", {{"A", "[[3, 0], [4, 5]]"}}); }
void BM_QrExample(benchmark::State& s) { solve_loop(s, "qr_decomposition", {{"A", "[[3, 1], [4, 2]]"}}); }
void BM_PolarExample(benchmark::State& s) { solve_loop(s, "polar_decomposition", {{"A", "[[2, 0], [0, 3]]"}}); }
void BM_LuExample(benchmark::State& s) { solve_loop(s, "lu_decomposition", {{"A", "[[1, 2], [3, 4]]"}}); }
void BM_LowRankExample(benchmark::State& s) {
  solve_loop(s, "low_rank_approximation", {{"A", "[[3, 0], [0, 1]]"}, {"k", "1"}});
}
void BM_CholeskyExample(benchmark::State& s) { solve_loop(s, "cholesky", {{"A", "[[4, 2], [2, 3]]"}}); }

void BM_SingularValues10(benchmark::State& s) { solve_loop(s, "singular_values", {{"A", kTen}}); }
void BM_Qr10(benchmark::State& s) { solve_loop(s, "qr_decomposition", {{"A", kTen}}); }
void BM_Polar10(benchmark::State& s) { solve_loop(s, "polar_decomposition", {{"A", kTen}}); }
void BM_Lu10(benchmark::State& s) { solve_loop(s, "lu_decomposition", {{"A", kTen}}); }
void BM_LowRank10(benchmark::State& s) { solve_loop(s, "low_rank_approximation", {{"A", kTen}, {"k", "3"}}); }
void BM_Cholesky10(benchmark::State& s) { solve_loop(s, "cholesky", {{"A", spd_text(10)}}); }

// LU, QR and the best low-rank approximation of textbook matrices: whole numbers, a
// tridiagonal and a triangular one, and a singular one whose rank is k, where the errors
// and the approximation come from its exact rank.
void BM_LuTextbook3(benchmark::State& s) { solve_loop(s, "lu_decomposition", {{"A", "[[2, 1, 1], [4, 3, 3], [8, 7, 9]]"}}); }
void BM_LuTridiagonal5(benchmark::State& s) {
  solve_loop(s, "lu_decomposition",
             {{"A", "[[2, -1, 0, 0, 0], [-1, 2, -1, 0, 0], [0, -1, 2, -1, 0], [0, 0, -1, 2, -1], [0, 0, 0, -1, 2]]"}});
}
void BM_QrTall3x2(benchmark::State& s) { solve_loop(s, "qr_decomposition", {{"A", "[[1, 1], [1, 0], [0, 1]]"}}); }
void BM_QrTriangular3(benchmark::State& s) {
  solve_loop(s, "qr_decomposition", {{"A", "[[1, 2, 3], [0, 4, 5], [0, 0, 6]]"}});
}
void BM_LowRankDiagonal3(benchmark::State& s) {
  solve_loop(s, "low_rank_approximation", {{"A", "[[2, 0, 0], [0, 3, 0], [0, 0, 1]]"}, {"k", "1"}});
}
void BM_LowRankSingular2(benchmark::State& s) {
  solve_loop(s, "low_rank_approximation", {{"A", "[[1, 2], [2, 4]]"}, {"k", "1"}});
}
// A zero row and column beside a block of rank 2, k = 1.
void BM_LowRankBordered3(benchmark::State& s) {
  solve_loop(s, "low_rank_approximation", {{"A", "[[0, 0, 0], [0, 4, -1], [0, -1, 2]]"}, {"k", "1"}});
}
// One request of each textbook kind in turn: small wholes, rank one, diagonal, triangular,
// powers of two, block diagonal, repeated values, a zero row and column.
void BM_LowRankTextbookSet(benchmark::State& s) {
  static const char* const kSet[][2] = {
      {"[[3, 1], [-2, 4]]", "1"},
      {"[[1, 2, 3], [2, 4, 6], [-1, -2, -3]]", "1"},
      {"[[5, 0, 0], [0, 2, 0], [0, 0, 6]]", "2"},
      {"[[2, -1, 3], [0, 4, 1], [0, 0, -3]]", "2"},
      {"[[8, 0, 0, 0], [0, 1, 0, 0], [0, 0, 4, 0], [0, 0, 0, 2]]", "3"},
      {"[[1, 2, 0, 0], [3, -1, 0, 0], [0, 0, 2, 1], [0, 0, 1, 2]]", "2"},
      {"[[2, 0, 0], [0, 2, 0], [0, 0, 1]]", "2"},
      {"[[0, 0, 0], [0, 3, 1], [0, 1, -2]]", "1"},
      {"[[1, 2, 3], [4, 5, 6]]", "1"},
      {"[[1, 1], [1, 1], [0, 2]]", "1"},
  };
  const ov::Model& model = la::linear_algebra_model();
  std::vector<std::vector<ov::NamedInput>> requests;
  for (const auto& [A, k] : kSet)
    requests.push_back({{"A", ov::InputValue::text(A)}, {"k", ov::InputValue::text(k)}});
  for (auto _ : s) {
    for (const auto& named : requests) {
      ov::Answer a = ov::solve(model, "low_rank_approximation", named, std::nullopt);
      if (a.outcome != "SOLVED") {
        s.SkipWithError(("low_rank_approximation: " + a.message).c_str());
        return;
      }
      benchmark::DoNotOptimize(a);
    }
  }
}

// A 10 x 10 matrix of zeros but for the entries (row, column, text) given.
struct Entry {
  int row, col;
  const char* text;
};
std::string sparse_text(const std::vector<Entry>& entries) {
  std::vector<std::vector<std::string>> rows(10, std::vector<std::string>(10, "0"));
  for (const Entry& e : entries) rows[e.row][e.col] = e.text;
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) text += (j ? ", " : "") + rows[i][j];
    text += "]";
  }
  return text + "]";
}

// Kahan-type 10 x 10 matrices at both ends of the range, seeded: +-1e308 along the
// superdiagonal (a few moved or doubled), 1e-200 on the diagonal here and there, a few
// entries 1, k from 7 to 9; each request whatever its outcome, every matrix another, so
// that nothing kept on the thread serves the next.
void BM_LowRankKahanType(benchmark::State& s) {
  std::mt19937 rng(11);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const ov::Model& model = la::linear_algebra_model();
  std::vector<std::vector<ov::NamedInput>> requests;
  for (int t = 0; t < 16; ++t) {
    std::vector<Entry> entries;
    std::vector<std::vector<bool>> taken(10, std::vector<bool>(10, false));
    auto put = [&](int i, int j, const char* text) {
      if (taken[i][j]) return;
      taken[i][j] = true;
      entries.push_back({i, j, text});
    };
    for (int i = 0; i < 10; ++i) {
      if (chance(0.85)) put(i, i + 1 < 10 && chance(0.8) ? i + 1 : below(10), chance(0.25) ? "-1e308" : "1e308");
      if (chance(0.15)) put(i, i + below(10 - i), "1e308");
    }
    for (int i = 0; i < 10; ++i)
      if (chance(0.4)) put(i, i, "1e-200");
    for (int r = below(3); r > 0; --r) put(below(10), below(10), "1e-200");
    for (int r = 1 + below(3); r > 0; --r) put(below(10), below(10), chance(0.3) ? "-1" : "1");
    requests.push_back({{"A", ov::InputValue::text(sparse_text(entries))},
                        {"k", ov::InputValue::text(std::to_string(7 + below(3)))}});
  }
  for (auto _ : s) {
    for (const auto& named : requests) {
      ov::Answer a = ov::solve(model, "low_rank_approximation", named, std::nullopt);
      if (a.outcome == "INTERNAL_ERROR") {
        s.SkipWithError(("low_rank_approximation: " + a.message).c_str());
        return;
      }
      benchmark::DoNotOptimize(a);
    }
  }
}

// Kahan-type matrices of rank at most k, whose sigma_k and sigma_(k+1) are both 0: the
// answer is A itself.
void BM_LowRankKahanTypeRankAtMostK(benchmark::State& s) {
  const std::pair<std::vector<Entry>, const char*> kSet[] = {
      {{{0, 9, "-1"}, {1, 1, "1e-200"}, {1, 2, "1e308"}, {2, 2, "1e-200"}, {2, 3, "1e308"}, {3, 4, "1e308"},
        {4, 4, "1e-200"}, {4, 5, "-1e308"}, {5, 4, "1e-200"}, {5, 6, "1e308"}, {5, 8, "1e308"}, {6, 9, "1e308"},
        {8, 9, "-1e308"}, {9, 4, "1e308"}},
       "7"},
      {{{0, 1, "1e308"}, {1, 2, "1e308"}, {2, 1, "-1e308"}, {2, 2, "1e-200"}, {2, 8, "-1"}, {3, 4, "-1e308"},
        {4, 4, "1e-200"}, {4, 8, "1e308"}, {5, 5, "-1e308"}, {6, 6, "1e308"}, {7, 1, "1e308"}, {8, 7, "1"},
        {8, 8, "1e-200"}, {8, 9, "1e308"}, {9, 7, "1e308"}, {9, 9, "1e-200"}},
       "9"},
      {{{0, 0, "1e-200"}, {0, 1, "1e308"}, {1, 5, "1e308"}, {3, 3, "1e-200"}, {3, 4, "1e308"}, {4, 3, "1e308"},
        {4, 8, "1"}, {5, 5, "1e-200"}, {5, 9, "1e308"}, {6, 7, "-1e308"}, {7, 7, "1e-200"}, {7, 8, "1e308"},
        {8, 8, "-1e308"}, {9, 0, "1e-200"}, {9, 1, "-1e308"}, {9, 4, "1"}},
       "9"},
      {{{0, 0, "1e308"}, {1, 2, "1e308"}, {2, 3, "1e308"}, {3, 3, "1e-200"}, {4, 3, "-1"}, {4, 7, "-1e308"},
        {5, 6, "1e308"}, {6, 7, "1e308"}, {7, 8, "1e308"}, {8, 5, "1e308"}, {9, 2, "-1e308"}},
       "9"},
  };
  const ov::Model& model = la::linear_algebra_model();
  std::vector<std::vector<ov::NamedInput>> requests;
  for (const auto& [entries, k] : kSet)
    requests.push_back({{"A", ov::InputValue::text(sparse_text(entries))}, {"k", ov::InputValue::text(k)}});
  for (auto _ : s) {
    for (const auto& named : requests) {
      ov::Answer a = ov::solve(model, "low_rank_approximation", named, std::nullopt);
      if (a.outcome != "SOLVED") {
        s.SkipWithError(("low_rank_approximation: " + a.outcome + " " + a.message).c_str());
        return;
      }
      benchmark::DoNotOptimize(a);
    }
  }
}

BENCHMARK(BM_LuTextbook3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuTridiagonal5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrTall3x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrTriangular3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRankDiagonal3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRankSingular2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRankBordered3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRankTextbookSet)->Unit(benchmark::kMicrosecond);
// Kahan-type 10 x 10 requests timed in turn with their rows and columns moved round by
// one, so that none finds what the one before kept on the thread (target: answered or
// refused within a second). Each is given by its nonzero entries.
void solve_low_rank_in_turn(benchmark::State& s, const std::vector<Entry>& entries, const char* k) {
  std::vector<Entry> moved;
  for (const Entry& e : entries) moved.push_back({(e.row + 1) % 10, (e.col + 1) % 10, e.text});
  const ov::Model& model = la::linear_algebra_model();
  std::vector<std::vector<ov::NamedInput>> requests;
  for (const std::vector<Entry>& e : {entries, moved})
    requests.push_back({{"A", ov::InputValue::text(sparse_text(e))}, {"k", ov::InputValue::text(k)}});
  std::size_t next = 0;
  for (auto _ : s) {
    ov::Answer a = ov::solve(model, "low_rank_approximation", requests[next], std::nullopt);
    next = (next + 1) % requests.size();
    if (a.outcome == "INTERNAL_ERROR") {
      s.SkipWithError(("low_rank_approximation: " + a.message).c_str());
      return;
    }
    benchmark::DoNotOptimize(a);
  }
}

// sigma_3^2 and sigma_4^2 lie in a cluster of four eigenvalues of A^T A near 1e616 that
// agree to some 3300 bits: the point that parts them is found by Newton's steps for the
// cluster, and the approximation is answered.
void BM_LowRankKahanTypeCloseSingularValues(benchmark::State& s) {
  solve_low_rank_in_turn(
      s,
      {{0, 0, "1e-200"}, {0, 9, "1"}, {1, 1, "1"}, {1, 2, "1"}, {1, 4, "1e308"}, {1, 9, "1e-200"},
       {2, 2, "1e-200"}, {2, 7, "1e308"}, {3, 3, "1e-200"}, {3, 5, "1e308"}, {4, 1, "1e-300"}, {4, 3, "1e300"},
       {4, 4, "1"}, {4, 6, "-1e308"}, {5, 5, "1e-200"}, {6, 6, "1"}, {6, 7, "1e308"},
       {6, 8, "2.2250738585072014e-308"}, {7, 7, "1e-200"}, {7, 8, "-1e308"}, {8, 4, "1e-200"}, {8, 8, "1e-200"},
       {8, 9, "1"}, {9, 9, "1"}},
      "3");
}

// A request that takes more work than one answer is given: refused once the account
// is spent.
void BM_LowRankKahanTypeRefusedForWork(benchmark::State& s) {
  solve_low_rank_in_turn(
      s,
      {{0, 1, "1e308"}, {1, 1, "1e308"}, {1, 2, "1e308"}, {2, 0, "1e-200"}, {2, 2, "1e-200"}, {2, 3, "1e308"},
       {2, 5, "1e308"}, {3, 0, "1e300"}, {3, 3, "1e-200"}, {3, 4, "1e308"}, {4, 4, "1e-200"}, {4, 5, "1e308"},
       {5, 5, "1e-200"}, {5, 6, "1e308"}, {7, 8, "-1e308"}, {8, 7, "1e308"}, {9, 5, "-1"}},
      "4");
}

BENCHMARK(BM_LowRankKahanType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowRankKahanTypeRankAtMostK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowRankKahanTypeCloseSingularValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowRankKahanTypeRefusedForWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingularValuesExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QrExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolarExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRankExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CholeskyExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingularValues10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Qr10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Polar10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lu10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRank10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cholesky10)->Unit(benchmark::kMicrosecond);

// The polar factors as textbooks ask for them, rational (a rotation with entries 3/5 and
// 4/5 times a whole positive definite matrix) and irrational (small whole matrices),
// 2 x 2 to 6 x 6; a 10 x 10 matrix of 17-digit decimals; D S D for
// D = diag(1e150 .. 1e-150), its entries from 1e300 to 1e-300; and Kahan-type triangular
// matrices, 1e-200 on the diagonal, nearly singular in one direction only (target: under
// 0.1 s, where the roots of A^T A alone took a second). Each is solved in turn
// with its rows and columns moved round by one, so that no solve finds the factors kept
// on the thread for the one before.
void register_polar() {
  using Rows = std::vector<std::vector<double>>;
  auto rows_of = [](std::size_t n, auto f) {
    Rows a(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) a[i][j] = f(i, j);
    return a;
  };
  auto text = [](const Rows& a, std::size_t moved) {
    const std::size_t n = a.size();
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) {
      out += i ? ", [" : "[";
      for (std::size_t j = 0; j < n; ++j) out += (j ? ", " : "") + ov::format_float_repr(a[(i + moved) % n][(j + moved) % n]);
      out += "]";
    }
    return out + "]";
  };
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const std::vector<std::pair<std::string, Rows>> cases = {
      {"Textbook/rational_2x2", {{0.4, -1.0}, {2.2, 2.0}}},
      {"Textbook/irrational_2x2", {{1, 2}, {3, 4}}},
      {"Textbook/irrational_3x3", {{2, 1, 0}, {0, 3, 1}, {1, 0, 4}}},
      {"Textbook/rational_4x4", {{4.8, 2, 4, 2.2}, {6.4, 1, -3, -0.4}, {1, 4.8, -0.4, -4.2}, {2, 3.6, 2.2, 5.6}}},
      {"Textbook/irrational_6x6", rows_of(6, [](std::size_t i, std::size_t j) {
         return i == j ? 9.0 : static_cast<double>((i * 7 + j * 3) % 11) - 5.0;
       })},
      {"SeventeenDigits/10x10", rows_of(10, [&](std::size_t i, std::size_t j) { return unit(rng) + (i == j ? 2.0 : 0.0); })},
      {"Graded/10x10", rows_of(10, [](std::size_t i, std::size_t j) {
         auto d = [](std::size_t k) { return std::pow(10.0, 150.0 - 300.0 * static_cast<double>(k) / 9); };
         const double s = i == j ? 12.0 : static_cast<double>((i * 5 + j * 3) % 7) - 3.0;
         return s * d(i) * d(j);
       })},
      // Nearly singular in one direction only: sigma_10 = 3e-1202 beside sigma_9 = 0.065.
      {"KahanType/10x10",
       {{1e-200, 2, -2, -2, -2, -2, 2, 2, 2, 2}, {0, 1e-200, 2, 2, 2, -2, 2, 2, -2, 2},
        {0, 0, 1e-200, -2, -2, 2, 2, 2, 2, 2}, {0, 1e-200, 0, 1e-200, -2, -2, 2, -2, -2, -2},
        {0, 0, 0, 0, 1e-200, 2, -2, 2, -2, 2}, {0, 0, 0, 0, 0, 1e-200, -2, -2, 2, -2},
        {0, 0, 0, 0, 0, 0, 1, 2, 2, -2}, {0, 0, 0, 0, 0, 0, 0, 1e-200, -2, -2},
        {0, 0, 0, 0, 0, 0, 0, 1e-200, 1, -2}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-200}}},
      // sigma_7 = 1e-1900 beside sigma_6 = 4.6e149.
      {"KahanType/7x7",
       {{1e-200, 1e150, 1e150, -1e150, -1e150, 1, -1e150}, {0, 1e-200, -1e150, 1e150, 1, 1e150, 1},
        {0, 0, 1e-200, 1e150, 1, 1, 1}, {0, 0, 0, 1e-200, 1e150, -1e150, 1e150}, {0, 0, 0, 0, 1e-200, 1e150, 1},
        {0, 0, 0, 0, 0, 1, 1e150}, {0, 0, 0, 0, 0, 1e-200, 1}}},
  };
  for (const auto& [name, a] : cases) {
    benchmark::RegisterBenchmark(("Polar/" + name).c_str(), bench::solve_in_turn, "polar_decomposition",
                                 std::vector<std::string>{text(a, 0), text(a, 1)})
        ->Unit(benchmark::kMicrosecond);
  }
}

const bool polar_registered = (register_polar(), true);

// LU and QR of matrices at the range's ends, 4 x 4 to 10 x 10: entries 0, +-1 and powers
// of ten from 1e150 to 1e308 (and, for LU, from 1e-300 to 1e-100) placed at random, where the factors in doubles often lose a
// pivot or a diagonal entry of R and the exact factors are shown; and of small whole
// matrices. Sixteen of each that the capability factors are solved in turn, so that none finds what was kept on the
// thread for the one before.
void register_range_ends() {
  std::mt19937 rng(31);
  auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng); };
  auto range_end = [&](int n, bool tiny) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
      out += i ? ", [" : "[";
      for (int j = 0; j < n; ++j) {
        static const char* const kPlain[] = {"0", "0", "0", "1", "-1"};
        const int c = pick(tiny ? 8 : 7);
        std::string x = c < 5 ? kPlain[c]
                              : (pick(2) ? "-1e" : "1e") +
                                    std::to_string(c == 7 ? -100 - pick(201) : 150 + pick(159));
        out += (j ? ", " : "") + x;
      }
      out += "]";
    }
    return out + "]";
  };
  auto whole = [&](int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
      out += i ? ", [" : "[";
      for (int j = 0; j < n; ++j) out += (j ? ", " : "") + std::to_string(pick(19) - 9 + (i == j ? 20 : 0));
      out += "]";
    }
    return out + "]";
  };
  // Only matrices the capability factors: a singular one drawn is drawn again.
  auto factored = [](const char* key, const std::string& A) {
    return ov::solve(la::linear_algebra_model(), key, {{"A", ov::InputValue::text(A)}}, std::nullopt).outcome == "SOLVED";
  };
  std::vector<std::string> lu_ends, qr_ends, wholes;
  for (int k = 0; k < 16; ++k) {
    for (std::string A = range_end(4 + k % 7, true);; A = range_end(4 + k % 7, true)) {
      if (factored("lu_decomposition", A)) {
        lu_ends.push_back(A);
        break;
      }
    }
    for (std::string A = range_end(4 + k % 7, false);; A = range_end(4 + k % 7, false)) {
      if (factored("qr_decomposition", A)) {
        qr_ends.push_back(A);
        break;
      }
    }
    wholes.push_back(whole(3 + k % 4));
  }
  for (const char* key : {"lu_decomposition", "qr_decomposition"}) {
    const std::string name = key[0] == 'l' ? "Lu" : "Qr";
    benchmark::RegisterBenchmark((name + "/RangeEnds").c_str(), bench::solve_in_turn, key, key[0] == 'l' ? lu_ends : qr_ends)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/Whole").c_str(), bench::solve_in_turn, key, wholes)
        ->Unit(benchmark::kMicrosecond);
  }
}

const bool range_ends_registered = (register_range_ends(), true);

}  // namespace
