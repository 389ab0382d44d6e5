// Which output a question asks for. The request sentence runs from the last request word
// ("find", "what", ...) to the sentence's end; the phrase after the request word names the
// asked quantity, and its last word longer than one character (the head noun, "norm" of
// "Frobenius norm") selects the outputs whose words hold it. The other asked words break
// ties, then the rest of the request sentence ("the angle ... in radians"). An even tie
// that holds the primary output still names a result of this capability ("the angle" of
// both angle outputs): the primary answers it. Any other even tie names no output rather
// than guessing.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linear_equations.hpp"
#include "names_never_given.hpp"
#include "naming.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "request_sentences.hpp"
#include "ov/ascii.hpp"
#include "ov/join_texts.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using reader_detail::add_symbol_parts;
using reader_detail::assigned_names;
using reader_detail::for_each_hyphen_piece;
using reader_detail::opens_whether_clause;
using reader_detail::for_each_piece;
using reader_detail::is_request_word;
using reader_detail::without_apostrophes;

bool symbol_part_is(std::string_view symbol_lower, std::string_view word) {
  bool found = false;
  for_each_piece(symbol_lower, '_', [&](std::string_view piece) {
    found = found || (!piece.empty() && normalise_word(piece) == word);
  });
  return found;
}

bool skipped_asked_word(std::string_view w) { return in_word_list(STOP_WORDS, w) || in_word_list(LIST_NOUNS, w); }

std::optional<AskedOutput> named(std::string symbol, std::string key_word) {
  const bool word = detail::count_scalars(key_word) > 2;
  return AskedOutput{std::move(symbol), false, std::move(key_word), word};
}

// The result asked by a plain word that is its own symbol, the request's only word but
// fillers ("Estimate the value at 0.5" of an interpolant whose result is "value"): a word
// that says nothing of any other capability names this one's result of that name. With
// `data_only`, only the data's values asked at the point ("estimate y at 3").
std::optional<AskedOutput> plain_word_of_result(const Procedure& procedure, reader_detail::QuestionFacts& question,
                                                bool data_only) {
  const std::span<const Token> tokens = question.tokens;
  // Plain names, not a structured binding: the lambdas below capture the end.
  const std::pair<std::size_t, std::size_t> span = question.request_span();
  const std::size_t start = span.first, end = span.second;
  if (start >= tokens.size() || !is_request_word(tokens[start])) return std::nullopt;
  for (std::size_t j = start + 1; j < end && tokens[j].kind == TokenKind::Word; ++j) {
    if (in_word_list(TARGET_FILLER_WORDS, tokens[j].word) && tokens[j].word != "value" && tokens[j].word != "values")
      continue;
    // The data's values asked at the point ("estimate y at 3"): the main result, their value there.
    const auto point_word = [&](const InputSpec& in) {
      return detail::count_scalars(in.symbol) > 1 && (in.type == "number" || in.type.empty()) &&
             j + 1 < end && tokens[j + 1].kind == TokenKind::Word && tokens[j + 1].text == in.symbol;
    };
    const auto data = [&](const InputSpec& in) { return in.type == "vector" && in.symbol == tokens[j].text; };
    if (std::any_of(procedure.inputs.begin(), procedure.inputs.end(), point_word) &&
        std::any_of(procedure.inputs.begin(), procedure.inputs.end(), data)) {
      std::optional<AskedOutput> asked = named(procedure.primary, procedure.primary);
      asked->by_keyword = true;
      return asked;
    }
    if (data_only) break;
    for (const OutputSpec& out : procedure.outputs)
      if (detail::count_scalars(out.symbol) > 2 && (out.symbol == tokens[j].word || out.symbol + "s" == tokens[j].word)) {
        std::optional<AskedOutput> asked = named(out.symbol, out.symbol);
        asked->by_keyword = true;  // its own name leaves no word of its meaning unsaid
        return asked;
      }
    break;
  }
  return std::nullopt;
}

// Whether the word at `i` stands right before a value the question states, or before the
// name it gives one: it describes that value ("the polynomial with coefficients c = [...]").
bool describes_a_value(std::span<const Token> tokens, std::size_t i) {
  if (i + 1 >= tokens.size()) return false;
  const Token& next = tokens[i + 1];
  return next.kind == TokenKind::Number || next.kind == TokenKind::Group || reader_detail::naming_at(tokens, i + 1).has_value();
}

// The normalised words of the request sentence, stop words and list nouns left out; with
// `naming`, also the words that describe a stated value.
WordSet request_sentence_words(reader_detail::QuestionFacts& question, bool naming = false) {
  const std::span<const Token> tokens = question.tokens;
  const auto [start, end] = question.request_span();
  WordSet sentence;
  for (std::size_t i = start; i < end && i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || (naming && describes_a_value(tokens, i))) continue;
    std::string w = normalise_word(without_apostrophes(tokens[i].word));
    if (!skipped_asked_word(w)) sentence.insert(std::move(w));
  }
  return sentence;
}

// The output whose words the request sentence shares strictly most of, among `outputs`
// given as (position, words); nothing when the best count is 0 or shared.
template <typename WordsOf>
std::optional<std::size_t> most_shared(const WordSet& sentence, std::span<const std::size_t> outputs, WordsOf words_of) {
  std::vector<std::pair<std::size_t, std::size_t>> counts;  // (count, output position)
  counts.reserve(outputs.size());
  for (std::size_t k : outputs) counts.emplace_back(count_shared_words(sentence, words_of(k)), k);
  if (counts.empty()) return std::nullopt;
  if (counts.size() == 1) return counts[0].first > 0 ? std::optional(counts[0].second) : std::nullopt;
  std::stable_sort(counts.begin(), counts.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  if (counts[0].first > 0 && counts[0].first > counts[1].first) return counts[0].second;
  return std::nullopt;
}

// The output the request sentence shares most words with: of its meaning, its whole
// symbol and its symbol's "_" parts ("positive" and "definite" of positive_definite, asked
// as "Is A positive definite?").
std::optional<AskedOutput> by_sentence_overlap(const Procedure& procedure, const ProcedureWords& procedure_words,
                                               reader_detail::QuestionFacts& question) {
  const std::vector<OutputSpec>& outputs = procedure.outputs;
  const std::vector<ResultWords>& words = procedure_words.outputs;
  std::vector<std::size_t> all(outputs.size());
  for (std::size_t k = 0; k < outputs.size(); ++k) all[k] = k;
  const WordSet sentence = request_sentence_words(question);
  const auto best = most_shared(sentence, all, [&](std::size_t k) -> const WordSet& { return words[k].words; });
  if (!best) return std::nullopt;
  // What names the output, rather than describes it: its symbol and its meaning's head,
  // written in the sentence as no description of a value the question states.
  WordSet naming;
  const std::string& symbol = words[*best].symbol_lower;
  add_symbol_parts(naming, symbol);
  naming.insert(normalise_word(symbol));
  if (words[*best].head) naming.insert(*words[*best].head);
  const WordSet asked = request_sentence_words(question, true);
  const bool named_by_words = std::any_of(naming.begin(), naming.end(), [&](const std::string& w) {
    return detail::count_scalars(w) > 2 && asked.contains(w);
  });
  return AskedOutput{outputs[*best].symbol, false, "", named_by_words};
}

}  // namespace

namespace reader_detail {

bool is_result_word_of(const Procedure& procedure, const ProcedureWords& words, std::string_view word) {
  const auto entry = std::find_if(RESULT_WORDS.begin(), RESULT_WORDS.end(),
                                  [&](const ResultWord& r) { return r.word == word; });
  if (entry == RESULT_WORDS.end()) return false;
  if (!entry->object.empty()) {
    const std::vector<std::string>& name = words.name_words;
    if (std::find(name.begin(), name.end(), entry->object) != name.end()) return true;
  }
  // A capability named by the very word ("Least-squares polynomial fit") gives what it
  // names.
  if (const std::vector<std::string>& head = words.name_phrase.phrase;
      !head.empty() && head.back().starts_with(entry->word) && normalise_word(head.back()) == entry->word)
    return true;
  for (std::size_t k = 0; k < procedure.outputs.size(); ++k)
    if (procedure.outputs[k].symbol == procedure.primary && symbol_part_is(words.outputs[k].symbol_lower, entry->result))
      return true;
  return false;
}

bool asked_words_name_result(const Procedure& procedure, const ProcedureWords& words,
                             std::span<const std::string> asked) {
  const auto said = [&](const std::string& w) { return std::find(asked.begin(), asked.end(), w) != asked.end(); };
  if (std::any_of(asked.begin(), asked.end(),
                  [&](const std::string& w) { return is_result_word_of(procedure, words, w); }))
    return true;
  const TargetPhrase& p = words.name_phrase;
  if (p.phrase.empty() || !in_word_list(PART_NOUNS, normalise_word(p.phrase.back())) || p.qualifier.empty())
    return false;
  return std::all_of(p.qualifier.begin(), p.qualifier.end(),
                     [&](const std::string& w) { return said(normalise_word(w)); });
}

}  // namespace reader_detail

namespace {
std::optional<AskedOutput> read_asked_output_by_words(const Procedure& procedure, const ProcedureWords& words,
                                                      reader_detail::QuestionFacts& question);
}  // namespace

WordSet collect_word_set(std::span<const std::string> words) { return WordSet(words.begin(), words.end()); }

std::size_t count_shared_words(const WordSet& a, const WordSet& b) {
  const WordSet& small = a.size() <= b.size() ? a : b;
  const WordSet& large = a.size() <= b.size() ? b : a;
  std::size_t n = 0;
  for (const std::string& w : small) n += large.contains(w) ? 1 : 0;
  return n;
}

std::pair<std::size_t, std::size_t> find_request_span(std::span<const Token> tokens) {
  if (tokens.empty()) return {0, 0};
  // Without a request word, the request is the sentence after those that only name values
  // ("Let A = ... . Solve A x = b by ..."), not the first naming, or that write the system it
  // is about ("x + y = 3, x - y = 1. Solve for x and y.").
  std::size_t start = reader_detail::past_stated_sentences(tokens);
  if (start >= tokens.size()) start = 0;
  for (std::size_t i = tokens.size(); i-- > 0;)
    if (is_request_word(tokens[i])) {
      start = i;
      break;
    }
  // The equations of a written system joined by ";" are one sentence ("Solve 4x - y = 13;
  // -x - 4y = 1 by Cramer's rule.").
  const std::size_t end = reader_detail::sentence_end(tokens, start + 1);
  // A check the request closes with ("Find AB, and check that BA is different") asks nothing:
  // the request ends before the words that join it.
  for (std::size_t i = start + 2; i < end; ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(CHECK_WORDS, tokens[i].word)) continue;
    std::size_t joins = i;
    while (joins > start + 1 && (tokens[joins - 1].text == "," || tokens[joins - 1].word == "and" ||
                                 tokens[joins - 1].word == "then" || tokens[joins - 1].word == "also"))
      --joins;
    if (joins < i) return {start, joins};
  }
  return {start, end};
}

TargetPhrase read_target_phrase(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  constexpr std::size_t kPhraseWords = 8;
  constexpr std::size_t kQualifierWords = 6;
  TargetPhrase out;
  const std::size_t stop = std::min(to, tokens.size());
  std::size_t j = from;
  for (; j < stop; ++j) {
    const Token& t = tokens[j];
    // A name given its value within the phrase ("the rank k = 1 approximation") stands
    // for that value: it and its value are passed over, as is a word that refers to a value
    // by its place ("subtract the first from the second").
    if (const auto naming = reader_detail::naming_at(tokens, j); naming && naming->last < stop) {
      j = naming->last;
      continue;
    }
    if (reader_detail::refers_by_place(tokens, j)) continue;
    if (out.phrase.empty()) {
      if (t.kind == TokenKind::Word) {
        std::string w = without_apostrophes(t.word);
        if (in_word_list(TARGET_FILLER_WORDS, w)) continue;
        out.phrase.push_back(std::move(w));
        continue;
      }
      if (t.kind == TokenKind::Number || t.text == "'" || t.text == "%") continue;
      break;
    }
    if (out.phrase.size() == kPhraseWords || t.kind != TokenKind::Word) break;
    std::string w = without_apostrophes(t.word);
    if (in_word_list(CONNECTIVE_WORDS, w)) break;
    out.ends_with_name = reader_detail::is_symbol_shaped(t.text) && detail::count_scalars(out.phrase.back()) > 2;
    out.phrase.push_back(std::move(w));
  }
  if (j < stop && in_word_list(TARGET_QUALIFIER_OPENERS, tokens[j].word)) {
    for (std::size_t k = j + 1; k < stop && out.qualifier.size() < kQualifierWords; ++k) {
      if (tokens[k].kind != TokenKind::Word) break;
      std::string w = without_apostrophes(tokens[k].word);
      if (in_word_list(TARGET_QUALIFIER_FILLER_WORDS, w)) continue;
      if (in_word_list(CONNECTIVE_WORDS, w)) {
        out.qualifier_ends_at_by = w == "by";
        break;
      }
      out.qualifier.push_back(std::move(w));
    }
  }
  return out;
}

std::vector<std::string> question_target_phrase(std::span<const Token> tokens) {
  reader_detail::QuestionFacts question(tokens);
  return reader_detail::question_target_phrase(question);
}

std::vector<std::string> reader_detail::question_target_phrase(QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  // The unknown asked of an equation the question writes ("Find x such that A x = b") is
  // the result solving it gives, asked as "the solution" asks it.
  if (question.asks_for_unknown()) return {std::string(SOLVE_WORD.result)};
  const auto [start, end] = question.request_span();
  // "Determine whether ..." asks whether, not for a quantity named "whether".
  // A name the question gives what it asks ("Find a unit vector u ...") is no word of it.
  const auto without_name = [](TargetPhrase p) {
    if (p.ends_with_name) p.phrase.pop_back();
    return std::move(p.phrase);
  };
  // The words of a list evaluated at a point ("Evaluate coefficients 1, 2, 3 at 5") describe
  // that list: the value at the point is asked, which they do not name.
  if (const auto& evaluated = question.list_evaluated_at(); evaluated && evaluated->verb == start) return {};
  if (start < tokens.size() && is_request_word(tokens[start]))
    return opens_whether_clause(tokens, start) ? std::vector<std::string>{}
                                               : without_name(read_target_phrase(tokens, start + 1, end));
  // Without a request word the request opens the first sentence that names no value for
  // the rest, nor writes the system it is about ("Let c = 7. Solve the system ..." asks as
  // "Solve the system ..." does).
  const std::size_t first = question.past_stated_sentences();
  if (first >= tokens.size() || tokens[first].kind != TokenKind::Word ||
      in_word_list(NON_REQUEST_OPENERS, tokens[first].word) || in_word_list(METHOD_REQUEST_WORDS, tokens[first].word))
    return {};
  return without_name(read_target_phrase(tokens, first, first + find_request_span(tokens.subspan(first)).second));
}

std::optional<std::string> find_asked_output(const Procedure& procedure, std::span<const Token> tokens) {
  std::optional<AskedOutput> asked = read_asked_output(procedure, tokens);
  if (!asked) return std::nullopt;
  return std::move(asked->symbol);
}

std::optional<std::string> find_asked_output(const Procedure& procedure, const ProcedureWords& words,
                                             std::span<const Token> tokens) {
  std::optional<AskedOutput> asked = read_asked_output(procedure, words, tokens);
  if (!asked) return std::nullopt;
  return std::move(asked->symbol);
}

namespace {

// The result the request asks for by its own symbol, after the words that describe it or
// joined to another ("Compute the matrix L from the Cholesky decomposition", "Find Q and R
// in the QR factorization of A"); nothing where the question gives that name a value.
std::optional<AskedOutput> result_asked_by_symbol(const Procedure& procedure, reader_detail::QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  // Plain names, not a structured binding: the lambda below captures the end.
  const std::pair<std::size_t, std::size_t> span = question.request_span();
  const std::size_t start = span.first, end = span.second;
  if (start >= tokens.size()) return std::nullopt;
  const auto output_named = [&](std::size_t j) -> const OutputSpec* {
    if (j >= end || tokens[j].kind != TokenKind::Word || !reader_detail::is_symbol_shaped(tokens[j].text)) return nullptr;
    const auto out = std::find_if(procedure.outputs.begin(), procedure.outputs.end(),
                                  [&](const OutputSpec& o) { return o.symbol == tokens[j].text; });
    return out == procedure.outputs.end() ? nullptr : &*out;
  };
  // The request's words, or the question's first ("Cholesky factor L of A = ...").
  std::size_t j = is_request_word(tokens[start]) ? start + 1 : start;
  bool described = false;
  while (j < end && tokens[j].kind == TokenKind::Word && !in_word_list(CONNECTIVE_WORDS, tokens[j].word) &&
         !reader_detail::is_symbol_shaped(tokens[j].text)) {
    described = described || detail::count_scalars(tokens[j].word) > 2;
    ++j;
  }
  const OutputSpec* out = output_named(j);
  const bool joined = j + 2 < end && tokens[j + 1].word == "and" && output_named(j + 2) != nullptr;
  if (out == nullptr || !(described || joined) || reader_detail::value_named(tokens, out->symbol) != nullptr)
    return std::nullopt;
  return AskedOutput{out->symbol, false, out->symbol, true, false, true, true};
}

// The value a capability of sampled data computes at a point, asked as the data's own
// variable there ("estimate y at x = 2" of points (x, y)): the request's first symbol is one
// list input, then "at", another list input's symbol, "=" and the number the input "at"
// takes. That variable is no value of the question's but the function the data samples.
std::optional<AskedOutput> value_asked_at_point(const Procedure& procedure, reader_detail::QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  const auto [start, end] = question.request_span();
  if (start >= tokens.size() || !is_request_word(tokens[start])) return std::nullopt;
  const auto list_input = [&](const Token& t) {
    const auto named = [&](const InputSpec& in) { return in.symbol == t.text && in.type == "vector"; };
    return t.kind == TokenKind::Word && std::any_of(procedure.inputs.begin(), procedure.inputs.end(), named);
  };
  const auto takes_point = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                       [](const InputSpec& in) { return in.symbol == "at" && in.type == "number"; });
  const std::size_t j = start + 1;
  if (!takes_point || j + 4 >= end || !reader_detail::asks_value_at_point(tokens, j) || !list_input(tokens[j]) ||
      !list_input(tokens[j + 2]) || tokens[j + 2].text == tokens[j].text ||
      reader_detail::value_named(tokens, tokens[j].text) != nullptr)
    return std::nullopt;
  return AskedOutput{procedure.primary, false, "", true, false, true, true};
}

// The value of a function the question writes out, asked at a number ("Let p(x) = .... Find
// p(3).", "what is f(-2)?"): the output the capability writes as a function of x ("p(x)"),
// whatever letter the question names its function by.
std::optional<AskedOutput> function_value_asked(const Procedure& procedure, reader_detail::QuestionFacts& question) {
  // Plain names, not a structured binding: the lambda below captures them.
  const std::pair<std::size_t, std::size_t> span = question.request_span();
  const std::size_t start = span.first, end = span.second;
  // So is the value at a point of the polynomial whose coefficients the request lists.
  const auto& evaluated = question.list_evaluated_at();
  const bool list_evaluated = evaluated && evaluated->verb == start;
  const std::vector<reader_detail::PolynomialFormula>& formulas = question.polynomial_formulas();
  if (formulas.empty() && !list_evaluated) return std::nullopt;
  const std::vector<reader_detail::FunctionValueAt> values =
      formulas.empty() ? std::vector<reader_detail::FunctionValueAt>{}
                       : reader_detail::function_values_at_numbers(question.tokens, formulas);
  if (!list_evaluated && std::none_of(values.begin(), values.end(), [&](const reader_detail::FunctionValueAt& v) {
        return v.name >= start && v.name < end;
      }))
    return std::nullopt;
  for (const OutputSpec& out : procedure.outputs) {
    const std::vector<Token> meaning = tokenize_question(out.meaning);
    if (meaning.size() == 4 && meaning[0].kind == TokenKind::Word && detail::count_scalars(meaning[0].text) == 1 &&
        meaning[1].text == "(" && meaning[2].text == "x" && meaning[3].text == ")")
      return AskedOutput{out.symbol, false, "", true, true, true, false};
  }
  return std::nullopt;
}

}  // namespace

std::optional<AskedOutput> read_asked_output(const Procedure& procedure, std::span<const Token> tokens) {
  return read_asked_output(procedure, make_procedure_words(procedure), tokens);
}

std::optional<AskedOutput> read_asked_output(const Procedure& procedure, const ProcedureWords& words,
                                             std::span<const Token> tokens) {
  reader_detail::QuestionFacts question(tokens);
  return reader_detail::read_asked_output(procedure, words, question);
}

std::optional<AskedOutput> reader_detail::read_asked_output(const Procedure& procedure, const ProcedureWords& words,
                                                            QuestionFacts& question) {
  // A question whether a value has a property asks for the truth value that decides it.
  if (const std::vector<std::string>& property = question.asked_property(); !property.empty())
    for (const OutputSpec& out : procedure.outputs)
      if (decides_property(out, property)) return AskedOutput{out.symbol, false, "", true};
  if (auto by_symbol = result_asked_by_symbol(procedure, question)) return by_symbol;
  if (auto at_point = value_asked_at_point(procedure, question)) return at_point;
  if (auto function_value = function_value_asked(procedure, question)) return function_value;
  std::optional<AskedOutput> asked = read_asked_output_by_words(procedure, words, question);
  if ((asked && asked->named_by_words) || !question.writes_notation()) return asked;
  // The question may write the quantity in the output's own formula ("A^n" of "A^k"),
  // which names it more surely than a letter of the request does.
  if (auto written = match_notation(procedure, question.tokens, question.request_atoms()))
    return AskedOutput{written->output->symbol, false, "", true, true};
  return asked;
}

// A count asked by the noun it counts ("Find the number of pivots of A."): the output whose
// meaning is that count ("number of pivots"), though "number" is no word of a quantity.
std::optional<AskedOutput> reader_detail::count_asked(const Procedure& procedure, QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  const auto [start, end] = question.request_span();
  if (start >= tokens.size() || !is_request_word(tokens[start])) return std::nullopt;
  if (std::none_of(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                   tokens.begin() + static_cast<std::ptrdiff_t>(std::min(end, tokens.size())),
                   [](const Token& w) { return w.word == "number"; }))
    return std::nullopt;
  const TargetPhrase asked = read_target_phrase(tokens, start + 1, end);
  if (asked.phrase.empty() || asked.qualifier.empty() || normalise_word(asked.phrase.back()) != "number")
    return std::nullopt;
  const std::string counted = normalise_word(asked.qualifier.front());
  for (const OutputSpec& out : procedure.outputs) {
    const std::vector<std::string> meaning = content_words(out.meaning);
    if (meaning.size() == 2 && meaning[0] == "number" && meaning[1] == counted)
      return AskedOutput{out.symbol, false, "number", true, false, true, false};
  }
  return std::nullopt;
}

namespace {

// The output the question's words ask for.
std::optional<AskedOutput> read_asked_output_by_words(const Procedure& procedure, const ProcedureWords& procedure_words,
                                                      reader_detail::QuestionFacts& question) {
  if (auto count = reader_detail::count_asked(procedure, question)) return count;
  // 1. The asked words: each phrase word normalised, then its "-" parts.
  std::vector<std::string> asked;
  for (const std::string& p : question.target_phrase()) {
    std::string n = normalise_word(p);
    if (!skipped_asked_word(n)) asked.push_back(std::move(n));
    for_each_hyphen_piece(p, [&](std::string_view piece) {
      if (piece.empty()) return;
      std::string part = normalise_word(piece);
      if (!skipped_asked_word(part)) asked.push_back(std::move(part));
    });
  }

  if (asked.size() <= 1)
    if (auto plain = plain_word_of_result(procedure, question, !asked.empty())) return plain;

  // 2. The key word: the only asked word, or the last one longer than one character.
  const std::string* key = nullptr;
  if (asked.size() == 1) {
    key = &asked[0];
  } else {
    for (std::size_t k = asked.size(); k-- > 0;)
      if (detail::count_scalars(asked[k]) > 1) {
        key = &asked[k];
        break;
      }
  }
  if (key == nullptr) return by_sentence_overlap(procedure, procedure_words, question);

  // 3. Candidates: outputs whose meaning's head word or a symbol part is the key word;
  // every output when none is.
  const std::vector<OutputSpec>& outputs = procedure.outputs;
  const std::vector<ResultWords>& words = procedure_words.outputs;
  std::vector<bool> candidate(outputs.size(), false);
  bool any = false;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    candidate[k] = words[k].head == *key || symbol_part_is(words[k].symbol_lower, *key);
    any = any || candidate[k];
  }
  if (!any) std::fill(candidate.begin(), candidate.end(), true);

  // 4. Scores: the asked words (repeats counted) that a candidate holding the key word holds.
  std::vector<std::size_t> best;  // the output positions with the best score
  std::size_t best_score = 0;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    if (!candidate[k] || !words[k].words.contains(*key)) continue;
    std::size_t score = 0;
    for (const std::string& w : asked) score += words[k].words.contains(w) ? 1 : 0;
    if (best.empty() || score > best_score) {
      best.assign(1, k);
      best_score = score;
    } else if (score == best_score) {
      best.push_back(k);
    }
  }
  // A word the request names the main result by otherwise ("Normalise the vector ...",
  // whose asked noun "vector" heads the result "the unit vector") names that result as a
  // whole, as a keyword does: no word its meaning particularises it by is left unsaid.
  const bool result_word_said = std::any_of(asked.begin(), asked.end(), [&](const std::string& w) {
    return reader_detail::is_result_word_of(procedure, procedure_words, w);
  });
  const auto named_output = [&](std::size_t k) {
    std::optional<AskedOutput> out = named(outputs[k].symbol, *key);
    out->by_keyword = result_word_said && outputs[k].symbol == procedure.primary;
    return out;
  };
  if (best.size() == 1) return named_output(best[0]);
  if (!best.empty()) {
    // An even tie: the rest of the request sentence may still single one out ("the angle
    // ... in radians"); otherwise the primary stands for the tied outputs, when it is one.
    const auto by_sentence = most_shared(request_sentence_words(question), best,
                                         [&](std::size_t k) -> const WordSet& { return words[k].words; });
    if (by_sentence) return named_output(*by_sentence);
    for (std::size_t k : best)
      if (outputs[k].symbol == procedure.primary)
        return AskedOutput{procedure.primary, true, *key, detail::count_scalars(*key) > 2};
    return std::nullopt;
  }

  // 5. No output holds the key word: the capability's own name may, or one of its keywords
  // that the asked words say whole, or a word that names its result otherwise ("subtract"
  // of "subtract the first from the second", "magnitude", "the interpolating polynomial"
  // whose coefficients it gives): the words a question names its result by that its
  // outputs' meanings do not use.
  const std::vector<std::string>& name_phrase = procedure_words.name_phrase.phrase;
  const bool by_name = !name_phrase.empty() && normalise_word(name_phrase.back()) == *key;
  const bool by_keyword =
      std::any_of(procedure_words.keyword_words.begin(), procedure_words.keyword_words.end(),
                  [&](const std::vector<std::string>& keyword) {
                    return !keyword.empty() && std::all_of(keyword.begin(), keyword.end(), [&](const std::string& w) {
                      return std::find(asked.begin(), asked.end(), w) != asked.end();
                    });
                  }) ||
      reader_detail::asked_words_name_result(procedure, procedure_words, asked);
  if (!(by_name || by_keyword) || outputs.empty()) return std::nullopt;
  std::optional<AskedOutput> asked_output;
  for (const OutputSpec& out : outputs)
    if (out.symbol == procedure.primary) asked_output = named(out.symbol, *key);
  if (!asked_output && outputs.size() == 1) asked_output = named(outputs[0].symbol, *key);
  if (asked_output) asked_output->by_keyword = by_keyword && !by_name;
  return asked_output;
}

}  // namespace

std::optional<std::vector<std::string>> target_meaning_words(const std::vector<Procedure>& procedures,
                                                             std::string_view key,
                                                             const std::optional<std::string>& target) {
  const Procedure* p = find_procedure(procedures, key);
  if (p == nullptr || !target) return std::nullopt;
  for (const OutputSpec& out : p->outputs) {
    if (out.symbol != *target) continue;
    const std::vector<Token> tokens = tokenize_question(out.meaning);
    std::vector<std::string> phrase = read_target_phrase(tokens, 0, tokens.size()).phrase;
    if (phrase.empty()) return std::nullopt;
    for (std::string& w : phrase) w = normalise_word(w);
    return phrase;
  }
  return std::nullopt;
}

}  // namespace ov
