// Graded inputs, asked through solve: rows, columns or entries multiplied by powers of ten
// of their own, up to 10^±300 between neighbours. Each case is a transformation whose
// effect on the answer is known exactly (equations scaled leave a solution as it is,
// D A D⁻¹ keeps the eigenvalues, A D moves D onto the solution), so the answer must be
// the base answer moved entry by entry, or a refusal that states a true cause: the
// result is past the double range or below its normal part, the numbers are too small
// for a method that must iterate in doubles, or a refusal the case names. Never another
// SOLVED answer, never an internal error.
//
// Powers of ten move the decimal readings of the exact methods exactly; the float methods
// see each entry rounded once, which the tolerance allows for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "la_test_solve.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace la {
namespace graded_property_test {

using namespace la::test;

// The powers of ten of one trial: g for rows (or vectors), h for columns.
struct Grades {
  std::vector<int> g, h;
  int sum_g() const {
    int s = 0;
    for (int x : g) s += x;
    return s;
  }
};

using EntryShift = std::function<int(const Grades&, std::size_t i, std::size_t j)>;

// One input: its entries row by row (a vector is one row), written as a matrix when
// `matrix`, and the power of ten each entry (i, j) is multiplied by.
struct GradedInput {
  const char* symbol;
  std::vector<std::vector<const char*>> entries;
  bool matrix;
  EntryShift shift;
};

// One output and the power of ten its entry (i, j) moves by (a vector's entry k is
// (k, 0)); outputs that are not numbers must stay as they are.
struct GradedOutput {
  const char* symbol;
  EntryShift shift;
};

struct GradedCase {
  const char* key;
  const char* transformation;
  std::vector<GradedInput> inputs;
  std::vector<GradedOutput> outputs;
  std::size_t size;                          // the length of g and h
  std::vector<const char*> honest_refusals;  // besides the range refusals
  // The method the capability names iterates in doubles over the input's numbers, so
  // entries below 1e-150 (whose products underflow) are a true cause to refuse even when
  // the result lies in the double range. Every other capability can reach its answer
  // exactly or at any scale: there only the result's own range is.
  bool iterates_in_doubles = false;
};

const EntryShift kNone = [](const Grades&, std::size_t, std::size_t) { return 0; };
const EntryShift kRow = [](const Grades& d, std::size_t i, std::size_t) { return d.g[i]; };
const EntryShift kColumn = [](const Grades& d, std::size_t, std::size_t j) { return d.h[j]; };
const EntryShift kVectorEntry = [](const Grades& d, std::size_t, std::size_t j) { return d.g[j]; };
const EntryShift kVectorColumnEntry = [](const Grades& d, std::size_t, std::size_t j) { return d.h[j]; };
const EntryShift kMinusVectorColumnEntry = [](const Grades& d, std::size_t, std::size_t j) { return -d.h[j]; };
const EntryShift kSimilar = [](const Grades& d, std::size_t i, std::size_t j) { return d.g[i] - d.g[j]; };
const EntryShift kCongruent = [](const Grades& d, std::size_t i, std::size_t j) { return d.g[i] + d.g[j]; };
// An output vector's entry k (stored as (k, 0)).
const EntryShift kOutRow = [](const Grades& d, std::size_t k, std::size_t) { return d.g[k]; };
const EntryShift kOutMinusRow = [](const Grades& d, std::size_t k, std::size_t) { return -d.g[k]; };
const EntryShift kOutMinusColumn = [](const Grades& d, std::size_t k, std::size_t) { return -d.h[k]; };
const EntryShift kSumOfRows = [](const Grades& d, std::size_t, std::size_t) { return d.sum_g(); };

using M = std::vector<std::vector<const char*>>;
const M kA3 = {{"4", "-2", "1"}, {"3", "6", "-4"}, {"2", "1", "8"}};
const std::vector<const char*> kB3 = {"12", "-25", "32"};
const M kDominant3 = {{"10", "-1", "2"}, {"-1", "11", "-1"}, {"2", "-1", "10"}};
const M kSpd3 = {{"4", "1", "1"}, {"1", "3", "0"}, {"1", "0", "2"}};
const M kTall = {{"1", "2"}, {"3", "4"}, {"5", "7"}};

const GradedCase kCases[] = {
    // Equations scaled: the solution stays; a determinant takes the product of the scales.
    {"solve_linear_system", "rows", {{"A", kA3, true, kRow}, {"b", {kB3}, false, kVectorEntry}}, {{"solution", kNone}}, 3, {}},
    {"solve_3x3_system", "rows", {{"A", kA3, true, kRow}, {"b", {kB3}, false, kVectorEntry}},
     {{"solution", kNone}, {"det", kSumOfRows}}, 3, {}},
    {"solve_2x2_system", "rows", {{"A", {{"2", "3"}, {"1", "-1"}}, true, kRow}, {"b", {{"7", "1"}}, false, kVectorEntry}},
     {{"solution", kNone}, {"det", kSumOfRows}}, 2, {}},
    {"linear_system_classification", "rows",
     {{"A", {{"1", "1", "1"}, {"2", "2", "2"}, {"1", "-1", "0"}}, true, kRow}, {"b", {{"1", "2", "5"}}, false, kVectorEntry}},
     {{"solutions", kNone}, {"rank_A", kNone}, {"rank_augmented", kNone}}, 3, {}},
    {"tridiagonal_solve", "rows",
     {{"sub", {{"1", "2"}}, false, [](const Grades& d, std::size_t, std::size_t k) { return d.g[k + 1]; }},
      {"diag", {{"4", "5", "6"}}, false, kVectorEntry},
      {"sup", {{"1", "1"}}, false, kVectorEntry},
      {"d", {{"5", "8", "8"}}, false, kVectorEntry}},
     {{"solution", kNone}},
     3,
     {}},
    {"gauss_seidel", "rows", {{"A", kDominant3, true, kRow}, {"b", {{"11", "9", "11"}}, false, kVectorEntry}},
     {{"solution", kNone}}, 3, {}, true},
    {"jacobi_iteration", "rows", {{"A", kDominant3, true, kRow}, {"b", {{"11", "9", "11"}}, false, kVectorEntry}},
     {{"solution", kNone}}, 3, {}, true},
    {"determinant", "rows", {{"A", kA3, true, kRow}}, {{"det", kSumOfRows}}, 3, {}},
    {"matrix_rank", "rows", {{"A", {{"1", "2", "3"}, {"2", "4", "6"}, {"1", "0", "1"}}, true, kRow}}, {{"rank", kNone}}, 3, {}},
    {"rref", "rows", {{"A", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}, true, kRow}},
     {{"rref", kNone}, {"pivot_columns", kNone}, {"rank", kNone}}, 3, {}},
    {"null_space", "rows", {{"A", {{"1", "2", "3"}, {"2", "4", "6"}}, true, kRow}}, {{"nullity", kNone}, {"basis", kNone}}, 2, {}},
    {"linear_independence", "vectors", {{"vectors", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "10"}}, true, kRow}},
     {{"independent", kNone}, {"rank", kNone}}, 3, {}},
    // (D A)⁻¹ = A⁻¹ D⁻¹ and (A D)⁻¹ = D⁻¹ A⁻¹; adj(D A) = adj(A) det(D) D⁻¹.
    {"matrix_inverse", "rows", {{"A", kA3, true, kRow}},
     {{"inverse", [](const Grades& d, std::size_t, std::size_t j) { return -d.g[j]; }}}, 3, {}},
    {"matrix_inverse", "columns", {{"A", kA3, true, kColumn}},
     {{"inverse", [](const Grades& d, std::size_t i, std::size_t) { return -d.h[i]; }}}, 3, {}},
    {"adjugate", "rows", {{"A", kA3, true, kRow}},
     {{"adjugate", [](const Grades& d, std::size_t, std::size_t j) { return d.sum_g() - d.g[j]; }}}, 3, {}},
    {"minor_cofactor", "rows", {{"A", kA3, true, kRow}, {"i", {{"2"}}, false, kNone}, {"j", {{"3"}}, false, kNone}},
     {{"minor", [](const Grades& d, std::size_t, std::size_t) { return d.sum_g() - d.g[1]; }},
      {"cofactor", [](const Grades& d, std::size_t, std::size_t) { return d.sum_g() - d.g[1]; }}},
     3,
     {}},
    // Unknowns scaled: A D y = b has y = D⁻¹ x.
    {"solve_linear_system", "columns", {{"A", kA3, true, kColumn}, {"b", {kB3}, false, kNone}},
     {{"solution", kOutMinusColumn}}, 3, {}},
    {"least_squares_solution", "columns", {{"A", kTall, true, kColumn}, {"b", {{"1", "2", "2"}}, false, kNone}},
     {{"solution", kOutMinusColumn}, {"residual_norm", kNone}}, 2, {}},
    {"pseudoinverse", "columns", {{"A", kTall, true, kColumn}},
     {{"pseudoinverse", [](const Grades& d, std::size_t i, std::size_t) { return -d.h[i]; }}}, 2, {}},
    {"projection_matrix", "columns", {{"A", kTall, true, kColumn}}, {{"projection", kNone}}, 2, {}},
    // Partial pivoting looks at one column at a time, and Householder reflections are
    // made from one column at a time: both carry a column's scale into U or R alone.
    {"lu_decomposition", "columns", {{"A", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "10"}}, true, kColumn}},
     {{"P", kNone}, {"L", kNone}, {"U", [](const Grades& d, std::size_t, std::size_t j) { return d.h[j]; }}}, 3, {}},
    {"qr_decomposition", "columns", {{"A", kTall, true, kColumn}},
     {{"Q", kNone}, {"R", [](const Grades& d, std::size_t, std::size_t j) { return d.h[j]; }}}, 2, {}},
    // Vectors scaled one by one span the same nested spaces, and a basis vector scaled
    // takes the inverse scale onto its coordinate.
    {"gram_schmidt", "vectors", {{"vectors", {{"3", "4", "0"}, {"1", "0", "2"}}, true, kRow}}, {{"orthonormal", kNone}}, 2, {}},
    {"change_of_basis", "vectors", {{"basis", {{"2", "1"}, {"1", "-1"}}, true, kRow}, {"v", {{"3", "1"}}, false, kNone}},
     {{"coordinates", kOutMinusRow}}, 2, {}},
    // D A D⁻¹ keeps the eigenvalues, the characteristic polynomial and the trace.
    {"general_eigenvalues", "similar", {{"A", {{"4", "1", "2"}, {"1", "3", "0"}, {"2", "1", "5"}}, true, kSimilar}},
     {{"eigenvalues", kNone}, {"spectral_radius", kNone}}, 3, {}},
    {"eigenvalues_2x2", "similar", {{"A", {{"4", "1"}, {"2", "3"}}, true, kSimilar}}, {{"lambda1", kNone}, {"lambda2", kNone}}, 2, {}},
    {"characteristic_polynomial", "similar", {{"A", kA3, true, kSimilar}}, {{"coefficients", kNone}}, 3, {}},
    {"matrix_trace", "similar", {{"A", kA3, true, kSimilar}}, {{"trace", kNone}}, 3, {}},
    {"determinant_3x3", "similar", {{"A", kA3, true, kSimilar}}, {{"det", kNone}}, 3, {}},
    {"matrix_exponential", "similar", {{"A", {{"0.5", "1"}, {"-0.25", "0.3"}}, true, kSimilar}}, {{"exponential", kSimilar}}, 2,
     {"this version computes"}},
    {"matrix_power", "similar", {{"A", {{"1", "1"}, {"2", "1"}}, true, kSimilar}, {"k", {{"5"}}, false, kNone}},
     {{"power", kSimilar}}, 2, {}},
    {"power_iteration", "similar", {{"A", {{"4", "1"}, {"2", "3"}}, true, kSimilar}}, {{"eigenvalue", kNone}}, 2,
     {"did not converge"}, true},
    {"inverse_iteration", "similar", {{"A", {{"4", "1"}, {"2", "3"}}, true, kSimilar}}, {{"eigenvalue", kNone}}, 2,
     {"did not converge"}, true},
    // D A D: the Cholesky factor takes D on its rows, conjugate gradient's solution D⁻¹.
    {"cholesky", "congruent", {{"A", kSpd3, true, kCongruent}},
     {{"L", [](const Grades& d, std::size_t i, std::size_t) { return d.g[i]; }}}, 3, {}},
    {"positive_definiteness", "congruent", {{"A", kSpd3, true, kCongruent}},
     {{"positive_definite", kNone},
      {"leading_minors",
       [](const Grades& d, std::size_t k, std::size_t) {
         int s = 0;
         for (std::size_t m = 0; m <= k; ++m) s += 2 * d.g[m];
         return s;
       }}},
     3,
     {}},
    {"conjugate_gradient", "congruent", {{"A", kSpd3, true, kCongruent}, {"b", {{"6", "4", "3"}}, false, kVectorEntry}},
     {{"solution", kOutMinusRow}}, 3, {"did not converge"}, true},
    // Products whose scales cancel, or multiply entry by entry.
    {"matrix_multiplication", "cancelling",
     {{"A", {{"1", "2", "-1"}, {"3", "4", "2"}}, true, kColumn},
      {"B", {{"5", "6"}, {"7", "8"}, {"1", "-2"}}, true, [](const Grades& d, std::size_t i, std::size_t) { return -d.h[i]; }}},
     {{"product", kNone}}, 3, {}},
    {"matrix_vector_product", "cancelling",
     {{"A", {{"1", "2", "-1"}, {"3", "4", "2"}}, true, kColumn}, {"x", {{"5", "6", "7"}}, false, kMinusVectorColumnEntry}},
     {{"image", kNone}}, 3, {}},
    {"dot_product", "cancelling", {{"u", {{"1", "2", "3"}}, false, kVectorColumnEntry}, {"v", {{"4", "-5", "6"}}, false, kMinusVectorColumnEntry}},
     {{"dot", kNone}}, 3, {}},
    {"kronecker_product", "rows",
     {{"A", {{"1", "2"}, {"3", "4"}}, true, kRow},
      {"B", {{"0", "1"}, {"1", "0"}}, true, [](const Grades& d, std::size_t i, std::size_t) { return d.h[i]; }}},
     {{"kron", [](const Grades& d, std::size_t r, std::size_t) { return d.g[r / 2] + d.h[r % 2]; }}}, 2, {}},
    {"outer_product", "entries", {{"u", {{"1", "2", "3"}}, false, kVectorEntry}, {"v", {{"3", "4", "5"}}, false, kVectorColumnEntry}},
     {{"outer", [](const Grades& d, std::size_t i, std::size_t j) { return d.g[i] + d.h[j]; }}}, 3, {}},
};

// A number text moved by 10^shift, exactly: "3" becomes "3e-250".
std::string moved(const char* text, int shift) { return std::string(text) + "e" + std::to_string(shift); }

std::string input_text(const GradedInput& in, const Grades* d) {
  std::string out = in.matrix ? "[" : "";
  for (std::size_t i = 0; i < in.entries.size(); ++i) {
    if (i) out += ", ";
    if (in.matrix) out += "[";
    for (std::size_t j = 0; j < in.entries[i].size(); ++j) {
      if (j) out += ", ";
      out += d == nullptr ? std::string(in.entries[i][j]) : moved(in.entries[i][j], in.shift(*d, i, j));
    }
    if (in.matrix) out += "]";
  }
  return in.matrix ? out + "]" : out;
}

SolveInputs inputs_of(const GradedCase& c, const Grades* d) {
  SolveInputs out;
  for (const GradedInput& in : c.inputs) out.emplace_back(in.symbol, input_text(in, d));
  return out;
}

// The numbers of an output with their positions (a vector's entry k at (k, 0), a
// complex number's parts both at its own), and its other values as text.
struct Entry {
  double value;
  std::size_t i, j;
};
struct OutputEntries {
  std::vector<Entry> numbers;
  std::string others;
};

void collect(const ov::JsonValue& v, std::size_t i, std::size_t j, int depth, OutputEntries& out) {
  if (v.is_array()) {
    std::size_t k = 0;
    for (const ov::JsonValue& x : v.as_array()) {
      collect(x, depth == 0 ? k : i, depth == 0 ? 0 : k, depth + 1, out);
      ++k;
    }
  } else if (v.is_number()) {
    out.numbers.push_back({std::strtod(v.number_text().c_str(), nullptr), i, j});
  } else if (v.is_object()) {
    for (const auto& [name, part] : v.as_object().members()) collect(part, i, j, depth + 1, out);
  } else {
    out.others += ov::write_json(v) + ";";
  }
}

OutputEntries output_entries(const ov::Answer& a, const char* symbol) {
  OutputEntries out;
  for (const ov::OutputValue& v : a.values) {
    if (v.symbol == symbol) collect(v.value, 0, 0, 0, out);
  }
  return out;
}

// Whether a refusal names the double range, and whether that is true of this question:
// a result past the largest double; a result below the normal range, or numbers too
// small for a method that iterates in doubles to compute with (`tiny_for_method`).
bool range_refusal_is_true(const std::string& message, bool beyond, bool below, bool tiny_for_method) {
  if (message.find("too large for double precision") != std::string::npos) return beyond;
  if (message.find("too small for double precision") != std::string::npos) return below || tiny_for_method;
  if (message.find("beyond the range of double-precision") != std::string::npos) return beyond;
  if (message.find("below the range of double-precision") != std::string::npos) return below;
  return false;
}

// Every answer to a graded question: the base answer moved, or an honest refusal.
void check_graded(const GradedCase& c, const ov::Answer& base, const Grades& d, const char* label) {
  const ov::Answer a = solve_text(c.key, inputs_of(c, &d));
  const std::string shown = std::string(c.key) + " (" + c.transformation + ", " + label + "): " + a.outcome + " " +
                            a.message + " " + answer_outputs(a) + " for " + [&] {
                              std::string t;
                              for (const auto& [s, v] : inputs_of(c, &d)) t += s + "=" + v + " ";
                              return t;
                            }();
  // The expected entries in long double (its range holds every 10^±600 move) and
  // whether one of them lies past the largest double.
  bool beyond = false, below = false, tiny_for_method = false;
  for (const GradedOutput& o : c.outputs) {
    for (const Entry& e : output_entries(base, o.symbol).numbers) {
      const long double want = std::fabs(static_cast<long double>(e.value) * std::pow(10.0L, o.shift(d, e.i, e.j)));
      beyond = beyond || want > static_cast<long double>(DBL_MAX);
      below = below || (want != 0 && want < static_cast<long double>(DBL_MIN));
    }
  }
  for (const GradedInput& in : c.inputs) {
    for (std::size_t i = 0; c.iterates_in_doubles && i < in.entries.size(); ++i) {
      for (std::size_t j = 0; j < in.entries[i].size(); ++j) {
        const long double x = std::fabs(std::strtold(in.entries[i][j], nullptr) * std::pow(10.0L, in.shift(d, i, j)));
        tiny_for_method = tiny_for_method || (x != 0 && x < 1e-150L);
      }
    }
  }
  ASSERT_NE(a.outcome, "INTERNAL_ERROR") << shown;
  if (a.outcome != "SOLVED") {
    bool honest = a.outcome == "INVALID_INPUT" && range_refusal_is_true(a.message, beyond, below, tiny_for_method);
    for (const char* phrase : c.honest_refusals) honest = honest || a.message.find(phrase) != std::string::npos;
    EXPECT_TRUE(honest) << shown;
    return;
  }
  EXPECT_FALSE(beyond) << "a result past the double range shown as solved: " << shown;
  for (const GradedOutput& o : c.outputs) {
    const OutputEntries want = output_entries(base, o.symbol), got = output_entries(a, o.symbol);
    ASSERT_EQ(got.numbers.size(), want.numbers.size()) << o.symbol << ": " << shown;
    EXPECT_EQ(got.others, want.others) << o.symbol << ": " << shown;
    // Each entry is measured in the base answer's frame (moved back by its own power)
    // against the base output's size, but never finer than the subnormal spacing allows:
    // below the normal range an entry is only as exact as the spacing there.
    long double size = 0;
    for (const Entry& e : want.numbers) size = std::fmax(size, std::fabs(static_cast<long double>(e.value)));
    for (std::size_t k = 0; k < got.numbers.size(); ++k) {
      const int shift = o.shift(d, want.numbers[k].i, want.numbers[k].j);
      const long double scale = std::pow(10.0L, shift);
      const long double error = std::fabs(static_cast<long double>(got.numbers[k].value) - want.numbers[k].value * scale);
      const long double allowed = 1e-9L * std::fmax(size * scale, static_cast<long double>(DBL_MIN));
      EXPECT_LE(error, allowed) << o.symbol << "[" << k << "] = " << got.numbers[k].value << ", want "
                                << static_cast<double>(want.numbers[k].value * scale) << ": " << shown;
    }
  }
}

// The largest power of ten any input entry is moved by.
int largest_input_shift(const GradedCase& c, const Grades& d) {
  int largest = 0;
  for (const GradedInput& in : c.inputs) {
    for (std::size_t i = 0; i < in.entries.size(); ++i) {
      for (std::size_t j = 0; j < in.entries[i].size(); ++j) largest = std::max(largest, std::abs(in.shift(d, i, j)));
    }
  }
  return largest;
}

// The grades halved until every input entry stays within 10^±300 of its base, so that
// every question is one a user can type.
Grades within_range(const GradedCase& c, Grades d) {
  while (largest_input_shift(c, d) > 300) {
    for (int& x : d.g) x /= 2;
    for (int& x : d.h) x /= 2;
  }
  return d;
}

TEST(GradedProperty, GradedInputsGiveMovedResultsOrAnHonestRefusal) {
  std::mt19937 rng(2026);
  for (const GradedCase& c : kCases) {
    const ov::Answer base = solve_text(c.key, inputs_of(c, nullptr));
    ASSERT_EQ(base.outcome, "SOLVED") << c.key << ": " << base.message;
    for (const GradedOutput& o : c.outputs) {
      const OutputEntries e = output_entries(base, o.symbol);
      ASSERT_FALSE(e.numbers.empty() && e.others.empty()) << c.key << " has no output " << o.symbol;
    }
    // Widths of the grading: neighbours apart by up to 10^±20, 10^±150 and 10^±300,
    // and one grade at each end of the range alone.
    for (int width : {20, 150, 300}) {
      std::uniform_int_distribution<int> grade(-width / 2, width / 2);
      for (int trial = 0; trial < 12; ++trial) {
        Grades d;
        for (std::size_t k = 0; k < c.size; ++k) {
          d.g.push_back(grade(rng));
          d.h.push_back(grade(rng));
        }
        check_graded(c, base, within_range(c, d), ("width " + std::to_string(width)).c_str());
      }
    }
    for (int end : {-300, 300}) {
      for (std::size_t k = 0; k < c.size; ++k) {
        Grades d{std::vector<int>(c.size, 0), std::vector<int>(c.size, 0)};
        d.g[k] = end;
        d.h[k] = end;
        check_graded(c, base, within_range(c, d), ("one grade " + std::to_string(end)).c_str());
      }
    }
  }
}

}  // namespace graded_property_test
}  // namespace la
