// `ask` on the built-in model: every capability's worked question (target: median under
// 5 ms), every documented question and every re-worded check (target: the slowest under
// 20 ms; a shape shared by two capabilities solves both), questions that no form matches,
// read by the word path, and questions that name their values. The per-question figures
// are the best of the repetitions, reported as counters in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <variant>
#include <vector>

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

// Times each question once per repetition; reports the median and the largest of each
// question's best time.
void ask_each(benchmark::State& state, const std::vector<std::string>& questions) {
  const ov::Model& model = la::linear_algebra_model();
  ov::get_reader_index(model);
  std::vector<double> best(questions.size(), 1e300);
  for (auto _ : state) {
    for (std::size_t i = 0; i < questions.size(); ++i) {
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

}  // namespace
