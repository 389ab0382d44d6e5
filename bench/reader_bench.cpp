// The question reader's first steps: tokenizing a question and matching it against every
// template made from the model's documented questions (target: under 1 ms for a
// 2000-character question; the long questions of every shape as fast for their length), and
// compiling the templates themselves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "long_questions.hpp"
#include "la/registration.hpp"
#include "ov/model.hpp"
#include "ov/question_template.hpp"
#include "ov/reader.hpp"

namespace {

const std::vector<ov::QuestionTemplate>& model_templates() {
  static const std::vector<ov::QuestionTemplate> templates = [] {
    std::vector<ov::QuestionTemplate> out;
    const ov::Model& model = la::linear_algebra_model();
    for (const ov::JsonValue& form : model.forms)
      if (auto t = ov::build_question_template(model, form)) out.push_back(std::move(*t));
    return out;
  }();
  return templates;
}

std::size_t tokenize_and_match(const std::string& question) {
  const std::vector<ov::Token> tokens = ov::trimmed_question_tokens(question);
  std::size_t matches = 0;
  for (const ov::QuestionTemplate& t : model_templates()) matches += ov::match_template(t, tokens).has_value();
  return matches;
}

void run(benchmark::State& state, const std::string& question) {
  model_templates();
  for (auto _ : state) benchmark::DoNotOptimize(tokenize_and_match(question));
  state.counters["templates"] = static_cast<double>(model_templates().size());
}

// 2000 characters of words, numbers, vectors and matrices.
void BM_Tokenize2000CharacterQuestionAndMatchAll(benchmark::State& state) {
  std::string question = "Find the adjugate of [[1, 2], [3, 4]] and the angle between (1, 0) and (1, 1)";
  while (question.size() < 2000) question += ", then rotate the vector (2, -1.5) by 30 degrees";
  question.resize(1999);
  question += "?";
  run(state, question);
}
BENCHMARK(BM_Tokenize2000CharacterQuestionAndMatchAll);

// A question with the shape of documented ones: every template of its token count is
// compared position by position, and the matching ones read their slots.
void BM_TokenizeWorkedQuestionAndMatchAll(benchmark::State& state) {
  run(state, "What is the angle between [2, 3, 4] and [4, 5, 6]?");
}
BENCHMARK(BM_TokenizeWorkedQuestionAndMatchAll);

// Worst case for matching: a question with as many tokens as the most common template.
void BM_TokenizeSameLengthQuestionAndMatchAll(benchmark::State& state) {
  run(state, "Find the dot product of (7, 8, 9) and (1, 2, 3).");
}
BENCHMARK(BM_TokenizeSameLengthQuestionAndMatchAll);

// Each long shape at each length (`long_questions.hpp`).
void BM_TokenizeLongQuestionAndMatchAll(benchmark::State& state) {
  const bench::LongShape shape = bench::LONG_SHAPES[static_cast<std::size_t>(state.range(0))];
  const std::string question = bench::long_question(shape, static_cast<std::size_t>(state.range(1)));
  state.SetLabel(std::string(bench::long_shape_name(shape)));
  state.counters["chars"] = static_cast<double>(question.size());
  run(state, question);
}
BENCHMARK(BM_TokenizeLongQuestionAndMatchAll)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(bench::LONG_SHAPES.size()) - 1, 1),
                   std::vector<std::int64_t>(bench::LONG_LENGTHS.begin(), bench::LONG_LENGTHS.end())});

void BM_CompileModelTemplates(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  for (auto _ : state) {
    std::size_t n = 0;
    for (const ov::JsonValue& form : model.forms) n += ov::build_question_template(model, form).has_value();
    benchmark::DoNotOptimize(n);
  }
  state.counters["forms"] = static_cast<double>(model.forms.size());
}
BENCHMARK(BM_CompileModelTemplates);

}  // namespace
