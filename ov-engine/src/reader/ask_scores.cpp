// The capabilities a question's words point to, best first (`score_question`): each of its
// words once, then the clues of the formulas it writes in a capability's own notation, of a
// function it writes asked at a number, and of the names it gives its values.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "polynomial_formula.hpp"
#include "named_values.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ask.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"

namespace ov {

// Whether the capability takes an input (a formula, a symbol) that the name names
// (`names_input`).
bool reader_detail::takes_input_named(const Model& model, std::string_view key, std::string_view name) {
  const auto same = [&](const std::string& symbol) { return reader_detail::names_input(name, symbol); };
  if (const Procedure* p = find_procedure(model.procedures, key))
    return std::any_of(p->inputs.begin(), p->inputs.end(), [&](const InputSpec& in) { return same(in.symbol); });
  if (const Relation* r = find_relation(model.relations, key))
    return std::any_of(r->symbols.begin(), r->symbols.end(), [&](const RelationSymbol& s) { return same(s.name); });
  return false;
}

namespace {

using reader_detail::takes_input_named;

void order_scores(const ReaderIndex& index, std::vector<ScoredCapability>& scored) {
  std::stable_sort(scored.begin(), scored.end(), [&](const ScoredCapability& x, const ScoredCapability& y) {
    if (x.score != y.score) return x.score > y.score;
    return bytes_less(index.capabilities[x.index].key, index.capabilities[y.index].key);
  });
}

void add_score(std::vector<ScoredCapability>& scored, const ScoredCapability& s) {
  const auto it = std::find_if(scored.begin(), scored.end(), [&](const ScoredCapability& c) { return c.index == s.index; });
  if (it == scored.end()) scored.push_back(s);
  else it->score = it->score + s.score;
}

// The capability at `position` gains what its name would score as the question's words.
void add_name_score(const Model& model, const ReaderIndex& index, std::size_t position,
                    std::vector<ScoredCapability>& scored) {
  std::vector<std::vector<WordExpansion>> name_words;
  const reader_detail::WordsOfProcedure words(index, model,
                                              *find_procedure(model.procedures, index.capabilities[position].key));
  for (const std::string& w : words->name_words) name_words.push_back({WordExpansion{w, 1.0f}});
  for (const ScoredCapability& s : score_capabilities_by_words(index, name_words))
    if (s.index == position) add_score(scored, s);
}

// A quantity the question writes in the formula of a capability's output ("A^n" in the
// "A^k" of the power of a matrix, "a·b" in the "u . v" of the dot product) is named as the
// capability's own name names it: the capability gains what its name would score as the
// question's words. Of the capabilities whose formulas the question writes, those that
// match it with the most operands written the same gain it ("A^-1" is the inverse's).
void add_notation_scores(const Model& model, const ReaderIndex& index, reader_detail::QuestionFacts& facts,
                         std::vector<ScoredCapability>& scored) {
  if (!facts.writes_notation()) return;
  const std::span<const Token> tokens = facts.tokens;
  std::vector<std::pair<std::size_t, std::size_t>> written;  // (capability position, literal operands)
  for (std::size_t k = 0; k < index.capabilities.size(); ++k) {
    const Procedure* p = find_procedure(model.procedures, index.capabilities[k].key);
    if (p == nullptr) continue;
    if (auto match = reader_detail::match_notation(*p, tokens, facts.request_atoms()))
      written.emplace_back(k, match->literal_operands);
  }
  std::size_t most = 0;
  for (const auto& w : written) most = std::max(most, w.second);
  for (const auto& [position, literal] : written)
    if (literal == most) add_name_score(model, index, position, scored);
  order_scores(index, scored);
}

// The value of a function the question writes out, at a number ("Let p(x) = .... Find p(3).",
// "what is f(-2)?"), or of the polynomial whose coefficients it lists ("Evaluate [1, 2, 3] at
// x = 2."), is asked as the capabilities that evaluate a polynomial at a point name it:
// those that take its coefficients and the x it is written in gain what their names would
// score as the question's words.
void add_function_value_scores(const Model& model, const ReaderIndex& index, reader_detail::QuestionFacts& facts,
                               std::vector<ScoredCapability>& scored) {
  const std::vector<reader_detail::PolynomialFormula>& formulas = facts.polynomial_formulas();
  if ((formulas.empty() || reader_detail::function_values_at_numbers(facts.tokens, formulas).empty()) &&
      !facts.list_evaluated_at())
    return;
  for (std::size_t k = 0; k < index.capabilities.size(); ++k) {
    const Procedure* p = find_procedure(model.procedures, index.capabilities[k].key);
    if (p == nullptr) continue;
    const bool takes_x = std::any_of(p->inputs.begin(), p->inputs.end(), [](const InputSpec& in) {
      return in.symbol == "x" && (in.type == "number" || in.type.empty());
    });
    if (takes_x && reader_detail::takes_polynomial(*p, *reader_detail::WordsOfProcedure(index, model, *p)))
      add_name_score(model, index, k, scored);
  }
  order_scores(index, scored);
}

// A name the question assigns a value to is no question word, but it still points to a
// capability that takes an input of that very name, written the same ("u = (1, 2)" to the
// u of a dot product, never "D = [[...]]" to the d of a tridiagonal system): each such
// capability gains what the name would score as a word, and the scores are ordered again.
// It is only a clue for placing values, never a reason to read the question as a
// capability that computes something else: where the words or the formulas of the question
// name any capability, a name adds to those alone.
void add_input_name_scores(const Model& model, const ReaderIndex& index, std::span<const Token* const> names,
                           std::vector<ScoredCapability>& scored) {
  const bool named_by_words = !scored.empty();
  std::unordered_set<std::string_view> done;
  for (const Token* name : names) {
    if (!done.insert(name->text).second) continue;
    const std::vector<std::vector<WordExpansion>> word = {
        {WordExpansion{normalise_word(reader_detail::without_apostrophes(name->word)), 1.0f}}};
    for (const ScoredCapability& s : score_capabilities_by_words(index, word)) {
      if (!takes_input_named(model, index.capabilities[s.index].key, name->text)) continue;
      if (named_by_words &&
          std::none_of(scored.begin(), scored.end(), [&](const ScoredCapability& c) { return c.index == s.index; }))
        continue;
      add_score(scored, s);
    }
  }
  order_scores(index, scored);
}


}  // namespace

// The capabilities the question's words point to, best first: each normalised word once,
// stop words and the names of the question's own values left out, then the formulas the
// question writes and the names it gives its values, each a clue of its own.
std::vector<ScoredCapability> reader_detail::score_question(const Model& model, const ReaderIndex& index,
                                             reader_detail::QuestionFacts& facts) {
  const std::span<const Token> tokens = facts.tokens;
  const auto [start, end] = trim_question_tokens(tokens);
  std::vector<std::vector<WordExpansion>> words;
  const std::vector<const Token*>& names = facts.assigned_names();
  std::unordered_set<std::string> seen;
  for (const Token* name : names) seen.insert(normalise_word(reader_detail::without_apostrophes(name->word)));
  for (std::size_t i = start; i < end; ++i) {
    const Token& t = tokens[i];
    if (words.size() == kMaxQuestionWords) break;
    // A word that refers to a value by its place ("the second") stands for it, as a name does.
    if (t.kind != TokenKind::Word || reader_detail::refers_by_place(tokens, i)) continue;
    std::string w = normalise_word(reader_detail::without_apostrophes(t.word));
    if (in_word_list(STOP_WORDS, w) || !seen.insert(w).second) continue;
    words.push_back({WordExpansion{std::move(w), 1.0f}});
  }
  // The unknown asked of an equation the question writes ("Find x such that A x = b") is
  // asked as "solve" asks for it.
  if (facts.asks_for_unknown() && seen.insert("solve").second && words.size() < kMaxQuestionWords)
    words.push_back({WordExpansion{"solve", 1.0f}});
  std::vector<ScoredCapability> scored = score_capabilities_by_words(index, words);
  add_notation_scores(model, index, facts, scored);
  add_function_value_scores(model, index, facts, scored);
  add_input_name_scores(model, index, names, scored);
  return scored;
}

}  // namespace ov
