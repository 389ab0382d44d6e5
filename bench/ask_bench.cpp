// `ask` on the built-in model: every capability's worked question (target: median under
// 5 ms), every documented question and every re-worded check (target: the slowest under
// 20 ms; a shape shared by two capabilities solves both), questions that no form matches,
// read by the word path, and questions that name their values; the realistic questions
// kept beside this file (target, on one core: median under 0.3 ms, 90th percentile under
// 1 ms, none over 10 ms), a question a paragraph of lecture notes long (target, on one core:
// under 5 ms), long questions of several shapes at 250 to 2,000 characters (target, on one
// core: each under 5 ms, the time growing as the length does), and questions that name
// their method first beside the same questions naming it last, which should read as fast. The per-question figures are the best of the
// repetitions, each asked after a few other questions, reported as counters in
// milliseconds: the median, the 90th percentile and the slowest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "long_questions.hpp"
#include "realistic_questions.hpp"
#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/reader_index.hpp"

namespace {

std::vector<std::string> worked_questions() {
  std::vector<std::string> out;
  auto parsed = ov::parse_json_text(la::builtin_index_document());
  const ov::JsonValue* caps = std::get<ov::JsonValue>(parsed).find("caps");
  for (const auto& [key, cap] : caps->as_object().members()) out.push_back(cap.find("question")->as_string());
  return out;
}

std::vector<std::string> documented_questions() {
  std::vector<std::string> out;
  for (const ov::JsonValue& form : la::linear_algebra_model().forms) out.push_back(form.find("q")->as_string());
  return out;
}

std::vector<std::string> reworded_checks() {
  std::vector<std::string> out;
  for (const ov::JsonValue& form : la::linear_algebra_model().forms) {
    const ov::JsonValue* checks = form.find("checks");
    if (checks == nullptr) continue;
    for (const ov::JsonValue& check : checks->as_array()) out.push_back(check.find("q")->as_string());
  }
  return out;
}

// Asks a few realistic questions, untimed: what the reader keeps on its thread of the
// questions it read last is then theirs, as when a user asks one question after another,
// and never the question timed next.
void ask_others(const ov::Model& model, benchmark::State& state, std::size_t& next) {
  constexpr std::size_t kOthers = 6;
  constexpr std::size_t kStride = 37;
  const std::size_t count = std::size(bench::REALISTIC_QUESTIONS);
  state.PauseTiming();
  for (std::size_t k = 0; k < kOthers; ++k) {
    ov::JsonValue answer = ov::ask(model, bench::REALISTIC_QUESTIONS[next++ * kStride % count]);
    benchmark::DoNotOptimize(answer);
  }
  state.ResumeTiming();
}

// Times each question once per repetition, other questions asked before it; reports the
// median, the 90th percentile and the largest of each question's best time.
void ask_each(benchmark::State& state, const std::vector<std::string>& questions) {
  const ov::Model& model = la::linear_algebra_model();
  ov::get_reader_index(model);
  std::vector<double> best(questions.size(), 1e300);
  std::size_t others = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < questions.size(); ++i) {
      ask_others(model, state, others);
      const auto start = std::chrono::steady_clock::now();
      ov::JsonValue answer = ov::ask(model, questions[i]);
      benchmark::DoNotOptimize(answer);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      best[i] = std::min(best[i], took.count());
    }
  }
  std::vector<double> sorted = best;
  std::sort(sorted.begin(), sorted.end());
  state.counters["questions"] = static_cast<double>(questions.size());
  state.counters["median_ms"] = sorted[sorted.size() / 2];
  state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10];
  state.counters["slowest_ms"] = sorted.back();
}

void BM_AskWorkedQuestions(benchmark::State& state) { ask_each(state, worked_questions()); }
BENCHMARK(BM_AskWorkedQuestions)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AskDocumentedQuestions(benchmark::State& state) { ask_each(state, documented_questions()); }
BENCHMARK(BM_AskDocumentedQuestions)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AskRewordedChecks(benchmark::State& state) { ask_each(state, reworded_checks()); }
BENCHMARK(BM_AskRewordedChecks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AskSharedShapes(benchmark::State& state) {
  ask_each(state, {"Use Cramer's rule on [[2, 1], [1, 3]] x = (3, 5).", "Find the eigenvalues of [[1, 2], [3, 4]].",
                   "Find the eigenvalues of [[5, 1], [1, 5]]."});
}
BENCHMARK(BM_AskSharedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AskWordPath(benchmark::State& state) {
  ask_each(state, {"What can you tell me about the matrix [[2, 1], [1, 2]] and its values?",
                   "Please give me the rank of A = [[1, 2], [2, 4]].",
                   "How long is the vector (3, 4) in the usual norm?",
                   "Compute the determinant without row swaps of [[1, 2], [3, 4]]."});
}
BENCHMARK(BM_AskWordPath)->Unit(benchmark::kMillisecond)->Iterations(20);

// Questions that name their values, read with each value where its name stands.
void BM_AskNamedValues(benchmark::State& state) {
  ask_each(state, {"Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M.",
                   "Find the determinant of A = [[2, 1], [1, 3]].",
                   "Given u = (1, 2, 3) and v = (4, 5, 6), find v - u.",
                   "Rotate the vector (1, 0) by t degrees, where t = 90.",
                   "Compute the Cholesky factor of the matrix A, where A = [4 12 -16; 12 37 -43; -16 -43 98]."});
}
BENCHMARK(BM_AskNamedValues)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AskRealisticQuestions(benchmark::State& state) {
  ask_each(state, std::vector<std::string>(std::begin(bench::REALISTIC_QUESTIONS), std::end(bench::REALISTIC_QUESTIONS)));
}
BENCHMARK(BM_AskRealisticQuestions)->Unit(benchmark::kMillisecond)->Iterations(5);

// A question of nearly 2,000 characters, a paragraph of lecture notes with a system, named
// vectors and a matrix in its sentences before its request (target, on one core: under 5
// ms): every capability's reading of it reads its namings and its words again.
void BM_AskLectureNotesQuestion(benchmark::State& state) {
  ask_each(state, {
      "Lecture notes, week 5. Last week we met Cramer's rule, which solves a small system such as 2x + y = 3, x "
      "- y = 0 through determinants, and we used it to check that x = 1 and y = 1. We also recalled the vectors "
      "u = (3, 0) and v = (1, 2), whose parallelogram has area 6, and the matrix B = [[1, 2], [3, 4]], whose "
      "determinant is -2. Today the aim is to understand the determinant of a larger square matrix: how row "
      "operations change it, why the determinant of a triangular matrix is the product of its diagonal entries, "
      "and how the cofactor expansion along a row or a column works. Swapping two rows changes the sign, "
      "scaling a row scales the determinant, and adding a multiple of one row to another leaves it unchanged. "
      "The determinant of a product is the product of the determinants, and the determinant of the transpose is "
      "the same as that of the matrix. A matrix is invertible exactly when its determinant is nonzero, which is "
      "also when its columns are linearly independent and when the system Ax = b has exactly one solution for "
      "every right-hand side. Geometrically, the absolute value of the determinant is the area or volume of the "
      "box spanned by the columns, and its sign tells whether the orientation is kept or reversed. For a matrix "
      "with many zeros in one row, expanding along that row is the quickest route; for a dense matrix, reduce "
      "it to triangular form first and keep track of every swap and every scaling. The eigenvalues of a matrix "
      "multiply to its determinant and add up to its trace, which gives a quick check of any answer. Finally, "
      "remember that the notation |A| means the determinant here, and keep exact fractions throughout, since a "
      "single sign error changes the answer completely. Next week we turn to eigenvectors and diagonalization, "
      "where the determinant appears again in the characteristic polynomial. In the exercise below, use either "
      "method and compare the work each one needs. Write A for [[2, -1, 0], [1, 4, -2], [0, 5, 1]]. Find the "
      "determinant of A."});
}
BENCHMARK(BM_AskLectureNotesQuestion)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each long shape at each length (`long_questions.hpp`): a figure of the times against the
// characters shows whether the time grows as the length does.
void BM_AskLongQuestion(benchmark::State& state) {
  const bench::LongShape shape = bench::LONG_SHAPES[static_cast<std::size_t>(state.range(0))];
  const std::string question = bench::long_question(shape, static_cast<std::size_t>(state.range(1)));
  state.SetLabel(std::string(bench::long_shape_name(shape)));
  state.counters["chars"] = static_cast<double>(question.size());
  ask_each(state, {question});
}
BENCHMARK(BM_AskLongQuestion)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(bench::LONG_SHAPES.size()) - 1, 1),
                   std::vector<std::int64_t>(bench::LONG_LENGTHS.begin(), bench::LONG_LENGTHS.end())})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The same questions with the method named first and last: the first are read as said and
// then as said otherwise ("Use M to V X" as "V X by M").
void BM_AskMethodFirst(benchmark::State& state) {
  ask_each(state, {"Use LU decomposition to solve 2x + y = 5, 4x + 5y = 19.",
                   "Use Cramer's rule to solve 3x - y = 5 and x + 2y = 4.",
                   "Use the Jacobi method on the system 4x - y = 2, -x + 4y = 7.",
                   "Use Gauss-Seidel iteration to solve 4x - y = 3, -x + 4y = 7.",
                   "Use the secant method to find a root of x^3 - x - 2 starting from x0 = 1 and x1 = 2.",
                   "Use the power method to find the dominant eigenvalue of [[2, 1], [1, 3]]."});
}
BENCHMARK(BM_AskMethodFirst)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AskMethodLast(benchmark::State& state) {
  ask_each(state, {"Solve 2x + y = 5, 4x + 5y = 19 using LU decomposition.",
                   "Solve 3x - y = 5 and x + 2y = 4 using Cramer's rule.",
                   "Solve the system 4x - y = 2, -x + 4y = 7 by the Jacobi method.",
                   "Solve 4x - y = 3, -x + 4y = 7 by Gauss-Seidel iteration.",
                   "Find a root of x^3 - x - 2 starting from x0 = 1 and x1 = 2 by the secant method.",
                   "Find the dominant eigenvalue of [[2, 1], [1, 3]] by the power method."});
}
BENCHMARK(BM_AskMethodLast)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
