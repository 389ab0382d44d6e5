// Procedure readings on the built-in model (target: one reading of a worked question well
// under 1 ms; `ask` reads a question as at most 12 capabilities), and the asked output alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "la/registration.hpp"
#include "ov/model.hpp"
#include "ov/reader_index.hpp"
#include "ov/reading.hpp"

namespace {

const ov::Model& model() { return la::linear_algebra_model(); }
const ov::ReaderIndex& model_index() { return *ov::get_reader_index(model()); }

const ov::Procedure& procedure(const char* key) { return *ov::find_procedure(model().procedures, key); }

void read_one(benchmark::State& state, const char* key, const std::string& question) {
  const ov::Procedure& p = procedure(key);
  const ov::ReaderIndex& index = model_index();  // `ask` fetches the index once per question
  for (auto _ : state) {
    const std::vector<ov::Token> tokens = ov::tokenize_question(question);
    ov::Reading r = ov::read_procedure_candidate(model(), index, p, tokens);
    benchmark::DoNotOptimize(r);
  }
}

void BM_ReadWorkedQuestion(benchmark::State& state) {
  read_one(state, "power_iteration", "Find the dominant eigenvalue of [[4, 1], [2, 3]] by power iteration.");
}
BENCHMARK(BM_ReadWorkedQuestion)->Unit(benchmark::kMicrosecond);

void BM_ReadExplicitAssignments(benchmark::State& state) {
  read_one(state, "csr_to_dense",
           "Build the dense matrix with 2 columns from the CSR arrays data = [1, 2, 3], indices = [0, 2, 1], "
           "indptr = [0, 2, 3].");
}
BENCHMARK(BM_ReadExplicitAssignments)->Unit(benchmark::kMicrosecond);

void BM_ReadFreeNumbers(benchmark::State& state) {
  read_one(state, "midpoint_rule", "Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.");
}
BENCHMARK(BM_ReadFreeNumbers)->Unit(benchmark::kMicrosecond);

// A question near the reader's limits: 400 tokens of words and numbers.
void BM_ReadLongQuestion(benchmark::State& state) {
  std::string q = "Find the eigenvalues of the matrix";
  for (int k = 0; q.size() < 1900; ++k) q += " weight " + std::to_string(k) + " and scale,";
  read_one(state, "general_eigenvalues", q);
}
BENCHMARK(BM_ReadLongQuestion)->Unit(benchmark::kMicrosecond);

// What `ask` does at most per question: the same tokens read as 12 capabilities.
void BM_ReadAsTwelveCapabilities(benchmark::State& state) {
  const std::vector<ov::Token> tokens =
      ov::tokenize_question("Find the difference of the vectors [5, 3] and [2, 7].");
  std::vector<const ov::Procedure*> twelve;
  for (std::size_t k = 0; k < 12; ++k) twelve.push_back(&model().procedures[k * 7 % model().procedures.size()]);
  const ov::ReaderIndex& index = model_index();
  for (auto _ : state)
    for (const ov::Procedure* p : twelve) {
      ov::Reading r = ov::read_procedure_candidate(model(), index, *p, tokens);
      benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadAsTwelveCapabilities)->Unit(benchmark::kMicrosecond);

void BM_FindAskedOutput(benchmark::State& state) {
  const ov::Procedure& p = procedure("matrix_norms");
  const std::vector<ov::Token> tokens = ov::tokenize_question("Find the Frobenius norm of [[1, 2], [3, 4]].");
  for (auto _ : state) benchmark::DoNotOptimize(ov::find_asked_output(p, tokens));
}
BENCHMARK(BM_FindAskedOutput)->Unit(benchmark::kMicrosecond);

}  // namespace
