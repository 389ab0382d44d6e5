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
using reader_detail::without_apostrophes;

bool is_request_word(const Token& t) {
  return t.kind == TokenKind::Word && in_word_list(REQUEST_WORDS, t.word);
}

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
namespace {

bool is_word(const Token& t, std::string_view word) { return t.kind == TokenKind::Word && t.word == word; }

bool ends_sentence(std::span<const Token> tokens, std::size_t i) {
  return in_punctuation_set(tokens[i], SENTENCE_PUNCTUATION) && !is_formula_dot(tokens, i);
}

// The first mark at or after `k` that ends a sentence, or the end of the question; unlike
// `sentence_end`, a ";" within a written system ends it too.
std::size_t sentence_end_from(std::span<const Token> tokens, std::size_t k) {
  while (k < tokens.size() && !ends_sentence(tokens, k)) ++k;
  return k;
}

// The clause of a yes-or-no question: where its subject begins, and whether the clause
// follows a verb ("Determine whether X is P") rather than opening with "is" ("Is X P?").
struct YesOrNoClause {
  std::size_t start = 0;
  bool after_verb = false;
};

// Whether the sentence from token i on ends with a question mark.
bool ends_asking(std::span<const Token> tokens, std::size_t i) {
  i = sentence_end_from(tokens, i);
  return i < tokens.size() && tokens[i].text == "?";
}

// The first sentence that asks whether a value has a property: one that opens with "is"
// or "are", also where it opens a line ("A = ...\nIs A positive definite?"), with "does"
// or "do" and ends with a question mark ("Does the system ... have a solution?", never the
// order "Do two iterations ..."), or with a verb followed by "whether" or "if".
std::optional<YesOrNoClause> yes_or_no_clause(std::span<const Token> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool opens = i == 0 || ends_sentence(tokens, i - 1);
    if ((opens || tokens[i].opens_line) && (is_word(tokens[i], "is") || is_word(tokens[i], "are")))
      return YesOrNoClause{i + 1, false};
    if ((opens || tokens[i].opens_line) && (is_word(tokens[i], "does") || is_word(tokens[i], "do")) &&
        ends_asking(tokens, i))
      return YesOrNoClause{i + 1, false};
    if (!opens) continue;
    if (opens_whether_clause(tokens, i)) return YesOrNoClause{i + 2, true};
  }
  return std::nullopt;
}

// A word of the property, not of its subject: no verb, no name the question gives a value.
bool property_word(const Token& t, const WordSet& names) {
  return t.kind == TokenKind::Word && !is_word(t, "is") && !is_word(t, "are") &&
         !names.contains(without_apostrophes(t.word));
}

// Whether the token goes on writing the value it follows: another value, a list's "," or
// "and", the "=" and the word before it where that word names the value after it ("and v
// = (2, -1)", "and v: (2, -1)") or is an equation's unknown ("[[2, 1], [1, 3]] x = (3,
// 5)"); a word of the sentence before "=" is none ("... symmetric, i.e. is det = 0?").
bool continues_a_value(std::span<const Token> tokens, std::size_t i) {
  const Token& t = tokens[i];
  if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) return true;
  if (t.kind == TokenKind::Punct) return t.text == "," || reader_detail::is_naming_sign(t);
  if (t.word == "and" || reader_detail::naming_at(tokens, i).has_value()) return true;
  return reader_detail::left_of_naming_sign(tokens, i) && reader_detail::ends_a_term(tokens, i);
}

// The length of the opening "true when " or "true if " of a meaning, in any case; 0 for a
// meaning without one. The opening is ASCII, so no meaning is lower-cased to find it.
std::size_t truth_opening(std::string_view meaning) {
  for (std::string_view opening : {"true when ", "true if "})
    if (meaning.size() >= opening.size() &&
        std::equal(opening.begin(), opening.end(), meaning.begin(),
                   [](char o, char m) { return o == detail::ascii_lower(m); }))
      return opening.size();
  return 0;
}

// The truth clause of a meaning, after its opening, lower-cased, up to the first mark that
// ends it: "the symmetric matrix is positive definite" of "true when the symmetric matrix
// is positive definite: x^T A x > 0 ...".
std::string truth_clause(std::string_view meaning, std::size_t opening) {
  const std::string rest = detail::lower_full(meaning.substr(opening));
  return rest.substr(0, rest.find_first_of(":;(,"));
}

// The content words of a result's truth clause; empty for a result that is no truth value.
// Every reading of a yes-or-no question asks the model's few truth values again, so their
// words are made once a thread, found by the meaning they were made of.
const std::vector<std::string>& truth_clause_words(const OutputSpec& out) {
  static const std::vector<std::string> kNone;
  constexpr std::size_t kKept = 16;
  thread_local std::vector<std::pair<std::string, std::vector<std::string>>> kept;
  const std::size_t opening = truth_opening(out.meaning);
  if (opening == 0) return kNone;
  for (const auto& [meaning, words] : kept)
    if (meaning == out.meaning) return words;
  if (kept.size() == kKept) kept.clear();
  kept.emplace_back(out.meaning, content_words(truth_clause(out.meaning, opening)));
  return kept.back().second;
}

// The word of a truth clause that a property word names: itself, or the word whose
// opposite it is ("dependent" for "independent"); empty when the clause has neither.
std::string_view said_or_opposite(std::span<const std::string> said, const std::string& word) {
  auto holds = [&](std::string_view w) { return std::find(said.begin(), said.end(), w) != said.end(); };
  if (holds(word)) return word;
  for (const auto& pair : OPPOSITE_PROPERTY_WORDS)
    for (std::size_t k = 0; k < 2; ++k)
      if (pair[k] == word && holds(pair[1 - k])) return pair[1 - k];
  return {};
}

}  // namespace

bool is_truth_value(const OutputSpec& out) { return truth_opening(out.meaning) > 0; }

bool opens_whether_clause(std::span<const Token> tokens, std::size_t i) {
  return i + 1 < tokens.size() && tokens[i].kind == TokenKind::Word && tokens[i + 1].kind == TokenKind::Word &&
         in_word_list(WHETHER_WORDS, tokens[i + 1].word);
}

bool asks_whether(std::span<const Token> tokens) { return yes_or_no_clause(tokens).has_value(); }

std::vector<std::string> asked_property(std::span<const Token> tokens) {
  constexpr std::size_t kPropertyWords = 8;
  const std::optional<YesOrNoClause> clause = yes_or_no_clause(tokens);
  if (!clause) return {};
  std::size_t end = sentence_end_from(tokens, clause->start);
  // The space the property is asked in is no word of it ("a basis of R^3", "a basis for R3").
  const auto space_words = [&](std::size_t stop) -> std::size_t {
    const bool power = stop >= 4 && tokens[stop - 2].text == "^" && tokens[stop - 1].kind == TokenKind::Number &&
                       tokens[stop - 3].text == "R";
    const bool joined = stop >= 2 && tokens[stop - 1].text.size() >= 2 && tokens[stop - 1].text[0] == 'R' &&
                        std::all_of(tokens[stop - 1].text.begin() + 1, tokens[stop - 1].text.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t space = power ? stop - 3 : joined ? stop - 1 : stop;
    if (space == stop || !(tokens[space - 1].word == "for" || in_word_list(SPACE_PREPOSITIONS, tokens[space - 1].word)))
      return 0;
    return stop - space + 1;
  };
  end -= space_words(end);
  // The value asked about is no part of its property, whether the question gives it a value
  // or not ("Is A invertible?").
  WordSet names;
  for (const Token* name : assigned_names(tokens)) names.insert(without_apostrophes(name->word));
  for (const std::string& name : names_never_given(tokens)) names.insert(detail::lower_full(name));
  std::vector<std::string> property;
  auto take = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && property.size() < kPropertyWords; ++k)
      property.push_back(without_apostrophes(tokens[k].word));
  };
  // 1. The words that close the clause ("positive definite", "a unit vector"), or that
  // close it before the value it is given ("Is A positive definite, where A = ...?").
  auto closes_before_value = [&](std::size_t k) {
    return tokens[k].text == "," ||
           (tokens[k].kind == TokenKind::Word && in_word_list(VALUE_OPENING_WORDS, tokens[k].word));
  };
  auto closing_words = [&](std::size_t stop) {
    std::size_t first = stop;
    while (first > clause->start && property_word(tokens[first - 1], names)) --first;
    take(first, stop);
    return !property.empty();
  };
  if (closing_words(end)) return property;
  for (std::size_t k = clause->start; k < end; ++k)
    if (closes_before_value(k) && closing_words(k)) return property;
  // 2. The words after the verb, or after the value the clause is about, up to a
  // connective ("orthogonal" of "Is (1, 2) orthogonal to (2, -1)?").
  std::size_t from = end;
  for (std::size_t k = clause->start; k < end; ++k) {
    const Token& t = tokens[k];
    if (clause->after_verb ? is_word(t, "is") || is_word(t, "are")
                           : t.kind == TokenKind::Number || t.kind == TokenKind::Group) {
      from = k + 1;
      break;
    }
  }
  if (!clause->after_verb)
    while (from < end && continues_a_value(tokens, from)) ++from;
  std::size_t to = from;
  while (to < end && property_word(tokens[to], names) &&
         (to == from || !in_word_list(CONNECTIVE_WORDS, without_apostrophes(tokens[to].word))))
    ++to;
  take(from, to);
  return property;
}

// Whether a result that names which of its cases holds ("unique / infinitely many / none"
// of a system's solutions) is the property asked: the property is the result's own noun,
// perhaps with words of its cases ("has a solution", "has a unique solution", "has
// infinitely many solutions").
bool case_of_result_asked(const OutputSpec& out, std::span<const std::string> property) {
  if (out.meaning.find('/') == std::string::npos) return false;
  const std::string noun = normalise_word(detail::lower_full(out.symbol));
  if (std::none_of(property.begin(), property.end(), [&](const std::string& w) { return normalise_word(w) == noun; }))
    return false;
  const std::vector<std::string> cases = content_words(out.meaning);
  for (const std::string& word : property) {
    if (in_word_list(STOP_WORDS, word)) continue;
    const std::string w = normalise_word(word);
    if (w != noun && std::find(cases.begin(), cases.end(), w) == cases.end()) return false;
  }
  return true;
}

bool decides_property(const OutputSpec& out, std::span<const std::string> property) {
  const std::vector<std::string>& said = truth_clause_words(out);
  if (said.empty()) return case_of_result_asked(out, property);
  // The clause's head ("definite" of "positive definite") must be asked, and every word
  // asked must be the clause's: "positive semidefinite" and "negative definite" are other
  // properties.
  bool head = false, any = false;
  for (const std::string& word : property) {
    for (const std::string& part : hyphen_parts(word)) {
      if (part.empty() || in_word_list(STOP_WORDS, part) || in_word_list(LIST_NOUNS, part)) continue;
      const std::string_view meant = said_or_opposite(said, part);
      if (meant.empty()) return false;
      any = true;
      head = head || meant == said.back();
    }
  }
  return any && head;
}

bool near_property(const OutputSpec& out, std::span<const std::string> property) {
  const std::vector<std::string>& said = truth_clause_words(out);
  if (said.empty()) return false;
  // The clause's head ("definite" of "positive definite") ends a word of the property, or
  // its opposite does: "positive semidefinite", "negative definite", "indefinite".
  const std::string& head = said.back();
  for (const std::string& word : property)
    for (const std::string& part : hyphen_parts(word)) {
      if (part.ends_with(head)) return true;
      for (const auto& pair : OPPOSITE_PROPERTY_WORDS)
        for (std::size_t k = 0; k < 2; ++k)
          if (pair[k] == head && part.ends_with(pair[1 - k])) return true;
    }
  return false;
}

bool property_names_result(const Procedure& procedure, std::span<const std::string> property) {
  if (property.empty()) return false;
  const std::string asked = normalise_word(property.back());
  if (in_word_list(VALUE_KIND_NOUNS, asked) || in_word_list(VALUE_KIND_NOUNS, property.back())) return false;
  for (const OutputSpec& out : procedure.outputs) {
    if (out.symbol != procedure.primary) continue;
    const std::vector<Token> meaning = tokenize_question(out.meaning);
    std::vector<std::string> phrase = read_target_phrase(meaning, 0, meaning.size()).phrase;
    // The letters of a formula that closes the phrase ("the matrix A^k") are no head.
    while (phrase.size() > 1 && detail::count_scalars(phrase.back()) <= 2) phrase.pop_back();
    return !phrase.empty() && normalise_word(phrase.back()) == asked;
  }
  return false;
}

std::optional<std::string> undecided_property(const Model& model, std::span<const Token> tokens) {
  return undecided_property(model, asked_property(tokens));
}

std::optional<std::string> undecided_property(const Model& model, std::span<const std::string> property) {
  if (property.empty()) return std::nullopt;
  for (const Procedure& p : model.procedures)
    for (const OutputSpec& out : p.outputs)
      if (decides_property(out, property)) return std::nullopt;
  return "the question asks whether a value is '" + detail::join_texts(property, " ") +
         "', which no capability of this model decides";
}

namespace {

// The first capability whose name holds every word of `words`.
std::optional<std::string> capability_named(const Model& model, std::string_view words) {
  const std::vector<std::string> wanted = content_words(words);
  for (const Procedure& p : model.procedures) {
    const std::vector<std::string> name = content_words(p.name);
    if (std::all_of(wanted.begin(), wanted.end(),
                    [&](const std::string& w) { return std::find(name.begin(), name.end(), w) != name.end(); }))
      return p.key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> settling_capability(const Model& model, std::span<const Token> tokens) {
  const std::vector<std::string> property = asked_property(tokens);
  if (!undecided_property(model, property)) return std::nullopt;
  const JsonValue* settled = terms_entry(model, "settled_by");
  if (settled != nullptr && !settled->is_object()) settled = nullptr;
  // A word of the property, or a piece of one ("singular" of "non-singular").
  for (const std::string& word : property)
    for (const std::string& piece : hyphen_parts(word)) {
      if (const JsonValue* key = settled == nullptr ? nullptr : settled->find(piece); key != nullptr && key->is_string())
        return key->as_string();
      for (const SettledProperty& s : SETTLED_PROPERTIES)
        if (s.property == piece) return capability_named(model, s.settled_by);
    }
  return std::nullopt;
}

namespace {
// Whether a method's number of points ends at `k` ("2-point" of "2-point Gauss-Legendre
// quadrature"): a count written into the method's name, which gives an input and is no word
// of the method.
bool ends_point_count(std::span<const Token> tokens, std::size_t k) {
  return k >= 2 && k < tokens.size() && tokens[k].kind == TokenKind::Word && tokens[k].word == "point" &&
         tokens[k - 1].text == "-" && tokens[k - 2].kind == TokenKind::Number;
}

// Whether a token can be a word of a method's name: a word, neither a stop word nor a
// connective nor a number written as a word ("three" of "three iterations").
bool names_part(const Token& t) {
  return t.kind == TokenKind::Word && !in_word_list(STOP_WORDS, t.word) && !in_word_list(CONNECTIVE_WORDS, t.word) &&
         !in_word_list(COUNT_WORDS, t.word);
}

// The first word of the method's name that the method noun at `noun` closes ("cofactor" of
// "the cofactor expansion method"), its number of points left out; `noun` itself where no
// word names it.
std::size_t method_name_start(std::span<const Token> tokens, std::size_t noun) {
  std::size_t first = noun;
  while (first > 0 && names_part(tokens[first - 1]) && !ends_point_count(tokens, first - 1)) --first;
  return first;
}
}  // namespace

std::optional<std::size_t> past_counted_steps(std::span<const Token> tokens, std::size_t k) {
  if (k + 2 >= tokens.size() || !is_step_count(tokens, k) || !is_word(tokens[k + 2], "of")) return std::nullopt;
  return k + 3;
}

bool is_step_count(std::span<const Token> tokens, std::size_t k) {
  // Every token of every reading is asked: the step's noun, rarest, is told first.
  if (k + 1 >= tokens.size()) return false;
  const std::string_view step = tokens[k + 1].word;
  if (step != "iterations" && step != "iteration" && step != "steps" && step != "step") return false;
  const Token& count = tokens[k];
  return count.kind == TokenKind::Number || (count.kind == TokenKind::Word && in_word_list(COUNT_WORDS, count.word));
}

std::vector<std::string> applied_method(std::span<const Token> tokens) {
  // Sentences that only name values may come first ("Let x0 = 2. Use the secant method ...").
  const std::size_t first = past_stated_sentences(tokens);
  if (first >= tokens.size() || tokens[first].kind != TokenKind::Word) return {};
  // "Use M ...", "Apply M ...", and steps of it counted out: "Do three iterations of M ...".
  const std::optional<std::size_t> counted = past_counted_steps(tokens, first + 1);
  if (!in_word_list(METHOD_REQUEST_WORDS, tokens[first].word) &&
      !(counted && in_word_list(STEP_REQUEST_WORDS, tokens[first].word)))
    return {};
  const auto [start, end] = find_request_span(tokens.subspan(first));
  if (is_request_word(tokens[first + start])) return {};
  // The method's name reads past the steps counted and its number of points, after an
  // article or none.
  std::size_t from = counted.value_or(first + 1);
  for (std::size_t k = from + 2; k <= from + 3 && k < first + end; ++k)
    if (ends_point_count(tokens, k)) from = k + 1;
  return read_target_phrase(tokens, from, first + end).phrase;
}

namespace {

// A method named after what it is used on: the connective that opens the phrase, the first
// word of the method's name and the end of the phrase.
struct MethodPhrase {
  std::size_t connective = 0;
  std::size_t first = 0;
  std::size_t end = 0;
};

// Whether the word at `k` is an initialism of capitals that a plain word of the phrase
// follows ("LU" of "via LU decomposition"): a method's name, where a lone "AB" is a value's.
bool initialism_of_phrase(std::span<const Token> tokens, std::size_t k) {
  const std::string& text = tokens[k].text;
  return text.size() >= 2 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
         k + 1 < tokens.size() && names_part(tokens[k + 1]) && !is_name_shaped(tokens[k + 1]);
}

// A method named by its words alone, without a method noun ("using cofactor expansion", "by
// row reduction"): the words after the connective to the sentence's end, or to the colon
// that opens what it is used on ("Solve using Gauss-Jordan elimination: x + y = 3, ..."),
// after an article or none, none of them a name of a value ("by B") or a number in words
// ("by three").
std::optional<MethodPhrase> method_without_noun(std::span<const Token> tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(NOUNLESS_METHOD_CONNECTIVES, tokens[i].word)) continue;
    std::size_t k = i + 1;
    if (is_word(tokens[k], "the") || is_word(tokens[k], "a")) ++k;
    const std::size_t first = k;
    while (k < tokens.size() && names_part(tokens[k]) && (!is_name_shaped(tokens[k]) || initialism_of_phrase(tokens, k)))
      ++k;
    if (k > first && (k == tokens.size() || ends_sentence(tokens, k) || tokens[k].text == ":"))
      return MethodPhrase{i, first, k};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> named_method_words(std::span<const Token> tokens) {
  std::vector<std::string> out;
  const auto add = [&](const std::string& word) {
    for (const std::string& piece : hyphen_parts(without_apostrophes(word)))
      if (!piece.empty() && !in_word_list(METHOD_NOUNS, piece)) out.push_back(piece);
  };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(METHOD_NOUNS, normalise_word(tokens[i].word))) continue;
    for (std::size_t k = method_name_start(tokens, i); k < i; ++k) add(tokens[k].word);
    if (!out.empty()) return out;
  }
  for (const std::string& word : applied_method(tokens)) {
    const std::string n = normalise_word(word);
    if (in_word_list(STOP_WORDS, n) || in_word_list(LIST_NOUNS, n) || n == "matrix" || n == "matrice" ||
        n == "vector")
      continue;
    add(word);
  }
  if (!out.empty()) return out;
  if (const std::optional<MethodPhrase> phrase = method_without_noun(tokens))
    for (std::size_t k = phrase->first; k < phrase->end; ++k) add(tokens[k].word);
  return out;
}

namespace {

Token word_token_of(std::string_view word) {
  return Token{std::string(word), std::string(word), std::numeric_limits<double>::quiet_NaN(), true, TokenKind::Word, false, {}};
}

// The end of the sentence that goes on at `from`: its closing mark, a formula's dot passed
// over, or the end of the question. A ";" that joins the equations of a written system
// ("Using Gauss-Seidel, solve 4x + y = 6; x + 3y = 7.") ends none.
std::size_t sentence_end(std::span<const Token> tokens, std::size_t from) {
  std::optional<std::optional<reader_detail::EquationSystem>> system;  // read at the first ";"
  for (std::size_t k = from; k < tokens.size(); ++k) {
    if (!ends_sentence(tokens, k)) continue;
    if (tokens[k].text == ";") {
      if (!system) system = reader_detail::read_equation_system(tokens);
      if (*system && k > (*system)->first && k < (*system)->last) continue;
    }
    return k;
  }
  return tokens.size();
}

// Whether the word asks for something to be done ("solve", "find", "compute").
bool is_request_verb(const Token& t) { return is_request_word(t) || is_word(t, SOLVE_WORD.word); }

// "Using M, V X", "Using M V: X" and "By M, V X" read as "V X by M": the request that
// follows the method's words, at most a few of them, its comma dropped.
std::optional<std::vector<Token>> purpose_after_method(std::span<const Token> tokens, std::size_t using_at) {
  constexpr std::size_t kMethodWords = 5;
  const std::size_t end = sentence_end(tokens, using_at + 1);
  std::size_t verb = using_at + 1;
  while (verb < end && verb <= using_at + kMethodWords && tokens[verb].kind == TokenKind::Word &&
         !is_request_verb(tokens[verb]))
    ++verb;
  std::size_t method_end = verb;
  const bool comma = verb < end && tokens[verb].text == ",";
  if (comma) ++verb;
  // After the comma a result's own verb asks too ("Using the norm, normalize v").
  const auto asks = [&](const Token& t) {
    return is_request_verb(t) || (comma && std::any_of(RESULT_WORDS.begin(), RESULT_WORDS.end(),
                                                        [&](const ResultWord& r) { return r.word == t.word; }));
  };
  if (method_end == using_at + 1 || verb >= end || !asks(tokens[verb])) return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(using_at));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(verb), tokens.begin() + static_cast<std::ptrdiff_t>(end));
  out[using_at].spaced = tokens[using_at].spaced;
  out.push_back(word_token_of("by"));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(using_at) + 1,
             tokens.begin() + static_cast<std::ptrdiff_t>(method_end));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(end), tokens.end());
  return out;
}

// "M: V X" read as "V X by M": a method named by the few words that open the request,
// before a colon and the request verb ("Gauss-Seidel: solve 4x + y = 6, ...", "Cramer's
// rule: solve ..."). Words that name no method ("Example: solve ...") are a heading, not M:
// the words of M are those of a capability's name, or end with a method's noun.
std::optional<std::vector<Token>> purpose_after_colon(std::span<const Token> tokens, std::size_t method_at,
                                                      const ReaderIndex& index) {
  constexpr std::size_t kMethodWords = 4;
  std::size_t colon = method_at;
  while (colon < tokens.size() && colon < method_at + kMethodWords && tokens[colon].kind == TokenKind::Word)
    ++colon;
  if (colon == method_at || colon + 1 >= tokens.size() || tokens[colon].text != ":" ||
      !is_request_verb(tokens[colon + 1]))
    return std::nullopt;
  const auto of_a_name = [&](const Token& t) {
    return index.procedure_name_words.contains(normalise_word(without_apostrophes(t.word)));
  };
  const auto at = [&](std::size_t k) { return tokens.begin() + static_cast<std::ptrdiff_t>(k); };
  if (!in_word_list(METHOD_NOUNS, normalise_word(tokens[colon - 1].word)) &&
      !std::all_of(at(method_at), at(colon), of_a_name))
    return std::nullopt;
  const std::size_t end = sentence_end(tokens, colon + 1);
  std::vector<Token> out(at(0), at(method_at));
  out.insert(out.end(), at(colon + 1), at(end));
  out[method_at].spaced = tokens[method_at].spaced;
  out.push_back(word_token_of("by"));
  out.insert(out.end(), at(method_at), at(colon));
  out.insert(out.end(), at(end), tokens.end());
  return out;
}

}  // namespace

std::optional<std::vector<Token>> purpose_stated_first(std::span<const Token> tokens, const ReaderIndex& index) {
  const std::size_t use = past_stated_sentences(tokens);
  if (use >= tokens.size()) return std::nullopt;
  if (is_word(tokens[use], "using") || is_word(tokens[use], "by")) return purpose_after_method(tokens, use);
  if (auto after_colon = purpose_after_colon(tokens, use, index)) return after_colon;
  // "Apply M to V X" as "Use M to V X", where a request follows "to" ("Apply M to the matrix
  // A" says what M acts on).
  const bool apply = is_word(tokens[use], "apply");
  if (!is_word(tokens[use], "use") && !apply) return std::nullopt;
  const std::size_t end = sentence_end(tokens, use + 1);
  std::size_t to = use + 1;
  while (to < end && !is_word(tokens[to], "to")) ++to;
  if (apply && to + 1 < end && !is_request_verb(tokens[to + 1])) return std::nullopt;
  // A method is named by words: a value between "Use" and "to" is what the request works on.
  if (to == use + 1 || to + 1 >= end || tokens[to + 1].kind != TokenKind::Word ||
      std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(use) + 1, tokens.begin() + static_cast<std::ptrdiff_t>(to),
                  [](const Token& t) { return t.kind != TokenKind::Word; }))
    return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(use));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(to) + 1, tokens.begin() + static_cast<std::ptrdiff_t>(end));
  out[use].spaced = tokens[use].spaced;
  out.push_back(word_token_of("by"));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(use) + 1, tokens.begin() + static_cast<std::ptrdiff_t>(to));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(end), tokens.end());
  return out;
}

std::optional<std::vector<Token>> solution_asked(std::span<const Token> tokens) {
  const std::size_t solve = past_stated_sentences(tokens);
  if (solve >= tokens.size() || !is_word(tokens[solve], SOLVE_WORD.word) || !equation_with_unknown(tokens, solve + 1))
    return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(solve));
  for (std::string_view word : {std::string_view("find"), std::string_view("the"), SOLVE_WORD.result, std::string_view("of")})
    out.push_back(word_token_of(word));
  out[solve].spaced = tokens[solve].spaced;
  out[solve].text = "Find";
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(solve) + 1, tokens.end());
  return out;
}

std::optional<std::vector<Token>> system_solution_asked(std::span<const Token> tokens) {
  if (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.word.starts_with(SOLVE_WORD.result); }))
    return std::nullopt;
  const std::size_t request = past_stated_sentences(tokens);
  if (request >= tokens.size() || !is_request_word(tokens[request])) return std::nullopt;
  const std::optional<EquationSystem> system = read_equation_system(tokens);
  if (!system || (system->first < request && system->last >= request)) return std::nullopt;
  // The request's words up to the system it opens, or to its sentence's end where the system
  // stands before it.
  const bool system_after = system->first > request;
  const std::size_t end = system_after ? system->first : sentence_end_from(tokens, request + 1);
  bool solution = false;
  for (std::size_t k = request + 1; k < end; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Punct && t.text == ":") continue;
    if (t.kind != TokenKind::Word) return std::nullopt;
    const std::string w = normalise_word(t.word);
    if (w == SOLVE_WORD.result) solution = true;
    else if (w != SOLVE_WORD.object && w != "system" && w != "linear" && !in_word_list(STOP_WORDS, w) &&
             !in_word_list(LIST_NOUNS, w))
      return std::nullopt;
  }
  if (!solution) return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(request));
  out.push_back(word_token_of(SOLVE_WORD.word));
  out.back().text = "Solve";
  out.back().spaced = tokens[request].spaced;
  out.back().opens_line = tokens[request].opens_line;
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(system_after ? system->first : end), tokens.end());
  return out;
}

std::optional<std::string> count_of_numbers_asked(std::span<const Token> tokens) {
  const auto number_noun = [&](std::size_t k) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Word && normalise_word(tokens[k].word) == "number";
  };
  std::optional<std::string> count;
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].kind == TokenKind::Group) return std::nullopt;  // a value the question gives
    if (count || !number_noun(k + 1)) continue;
    if (tokens[k].word == "two" || (tokens[k].kind == TokenKind::Number && tokens[k].text == "2")) count = "two";
    if (tokens[k].word == "three" || (tokens[k].kind == TokenKind::Number && tokens[k].text == "3")) count = "three";
  }
  if (!count) return std::nullopt;
  // The request asks for them, by the noun or by "them", not for a result of them ("the sum
  // of two numbers").
  const std::vector<std::string> asked = question_target_phrase(tokens);
  if (asked.empty() || (normalise_word(asked.back()) != "number" && asked.back() != "them")) return std::nullopt;
  return count;
}

std::optional<std::vector<Token>> intersection_solved(std::span<const Token> tokens) {
  const std::optional<EquationSystem> system = read_equation_system(tokens);
  if (!system) return std::nullopt;
  const auto meet = [](const Token& t) {
    return t.word == "intersection" || t.word == "intersect" || t.word == "meet";
  };
  const auto meets_in = [&](std::size_t from, std::size_t to) {
    return std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(to), meet);
  };
  // The question up to `request`, "Solve", the system, and the question from `rest` on.
  const auto solve = [&](std::size_t request, std::size_t rest) {
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(request));
    out.push_back(word_token_of(SOLVE_WORD.word));
    out.back().text = "Solve";
    out.back().spaced = tokens[request].spaced;
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(system->first),
               tokens.begin() + static_cast<std::ptrdiff_t>(system->last) + 1);
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(rest), tokens.end());
    return out;
  };
  // "Find the intersection of the lines E ...": the request, then the meeting, then E.
  const std::size_t request = find_request_span(tokens).first;
  if (request < tokens.size() && is_request_word(tokens[request]) && system->first > request &&
      meets_in(request, system->first))
    return solve(request, system->last + 1);
  // "Where do the lines E intersect?": a sentence that asks where, and says they meet after E.
  std::size_t opens = system->first;
  while (opens > 0 && !ends_sentence(tokens, opens - 1)) --opens;
  const std::size_t ends = sentence_end_from(tokens, system->last + 1);
  if (is_word(tokens[opens], "where") && meets_in(system->last + 1, ends)) return solve(opens, ends);
  return std::nullopt;
}

namespace {

// Whether the token at `k` is one of the words.
bool word_among(std::span<const Token> tokens, std::size_t k, std::initializer_list<std::string_view> words) {
  return k < tokens.size() && tokens[k].kind == TokenKind::Word &&
         std::find(words.begin(), words.end(), tokens[k].word) != words.end();
}

// The curve the token names (CURVE_NOUNS), with the degree the noun says; nothing for any
// other token.
const CurveNoun* curve_noun_of(const Token& t) {
  if (t.kind != TokenKind::Word) return nullptr;
  const auto noun =
      std::find_if(CURVE_NOUNS.begin(), CURVE_NOUNS.end(), [&](const CurveNoun& c) { return c.noun == t.word; });
  return noun == CURVE_NOUNS.end() ? nullptr : &*noun;
}

}  // namespace

std::optional<std::vector<Token>> curve_through_points(std::span<const Token> tokens) {
  // A point: "(1, 2)", or named by the capital against it, "P(1, 2)".
  const auto point_end = [&](std::size_t k) -> std::optional<std::size_t> {
    if (k + 1 < tokens.size() && tokens[k].kind == TokenKind::Word && is_symbol_shaped(tokens[k].text) &&
        !tokens[k + 1].spaced)
      ++k;
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Group || !tokens[k].text.starts_with('('))
      return std::nullopt;
    const std::optional<JsonValue> pair = parse_stated_list(tokens[k].text);
    if (!pair || !pair->is_array() || pair->as_array().size() != 2) return std::nullopt;
    return k + 1;
  };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const CurveNoun* const noun = curve_noun_of(tokens[k]);
    if (noun == nullptr) continue;
    // "quadratic polynomial", "cubic curve", "quadratic function whose graph passes through"
    std::size_t through = k + 1;
    if (word_among(tokens, through, {"polynomial", "function", "curve"})) ++through;
    constexpr std::size_t kMeetingWords = 3;
    const auto meets = [&](std::size_t j) {
      return word_among(tokens, j, {"that", "which", "whose", "graph", "passes", "passing", "goes", "going"});
    };
    for (std::size_t said = 0; said < kMeetingWords && meets(through); ++said) ++through;
    if (!word_among(tokens, through, {"through"})) continue;
    std::size_t p = through + 1;
    if (word_among(tokens, p, {"the"})) ++p;
    if (word_among(tokens, p, {"points", "point"})) ++p;
    std::size_t points = 0;
    while (const std::optional<std::size_t> end = point_end(p)) {
      ++points;
      p = *end;
      if (p < tokens.size() && tokens[p].text == ",") ++p;
      if (word_among(tokens, p, {"and"})) ++p;
    }
    const bool closes_sentence = p == tokens.size() || ends_sentence(tokens, p);
    if (!closes_sentence || points < 2 || (noun->degree != 0 && noun->degree + 1 != points)) continue;
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::string_view word : CURVE_THROUGH_POINTS) out.push_back(word_token_of(word));
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(through), tokens.end());
    return out;
  }
  return std::nullopt;
}

namespace {

// Whether the question asks for a fit: "fit" ("fits", "fitted", "fitting") or the least
// squares ("least squares", "least-squares") or a regression.
bool asks_for_fit(std::span<const Token> tokens) {
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string& w = tokens[k].word;
    if (tokens[k].kind != TokenKind::Word) continue;
    if (is_fit_word(w) || w == "fitted" || w == "fitting" || w == "regression" ||
        w.starts_with("least-square") || (w == "least" && k + 1 < tokens.size() && tokens[k + 1].word.starts_with("square")))
      return true;
  }
  return false;
}

// The end of the equation of a fitted curve written with letters for its coefficients at
// `k` ("y = mx + b", "y = a + bx", "y = ax^2 + bx + c"), with the degree of x in it: "y",
// "=", then terms of short words (coefficients and x, written apart or together, "mx",
// "a_1x") joined by signs, a number only as a power of x. Nothing where no x stands there.
struct FittedEquation {
  std::size_t end = 0;
  std::size_t degree = 0;
};
std::optional<FittedEquation> fitted_equation_at(std::span<const Token> tokens, std::size_t k) {
  constexpr std::size_t kLongestTerm = 4;
  if (k + 2 >= tokens.size() || tokens[k].text != "y" || tokens[k + 1].text != "=") return std::nullopt;
  FittedEquation equation{k + 2, 0};
  std::size_t& j = equation.end;
  for (; j < tokens.size(); ++j) {
    const Token& t = tokens[j];
    if (t.text == "+" || t.text == "-" || t.text == "*") continue;
    if (t.kind != TokenKind::Word || detail::count_scalars(t.text) > kLongestTerm || !detail::is_ascii_letter(static_cast<unsigned char>(t.text[0])))
      break;
    if (!t.text.ends_with('x')) continue;
    std::size_t power = 1;
    if (j + 2 < tokens.size() && tokens[j + 1].text == "^" && tokens[j + 2].kind == TokenKind::Number &&
        tokens[j + 2].value >= 1 && tokens[j + 2].value <= 8 && tokens[j + 2].value == static_cast<double>(static_cast<std::size_t>(tokens[j + 2].value))) {
      power = static_cast<std::size_t>(tokens[j + 2].value);
      j += 2;
    }
    equation.degree = std::max(equation.degree, power);
  }
  if (equation.degree == 0) return std::nullopt;
  return equation;
}

constexpr std::array<std::string_view, 8> ORDINAL_WORDS = {"first", "second", "third", "fourth",
                                                          "fifth", "sixth", "seventh", "eighth"};

Token number_token_of(std::size_t n) {
  const std::string text = std::to_string(n);
  return Token{text, text, static_cast<double>(n), true, TokenKind::Number, false, {}};
}

// "polynomial of degree d".
void append_polynomial_of_degree(std::vector<Token>& out, std::size_t degree) {
  for (std::string_view word : {"polynomial", "of", "degree"}) out.push_back(word_token_of(word));
  out.push_back(number_token_of(degree));
}

}  // namespace

std::optional<std::vector<Token>> polynomial_fitted(std::span<const Token> tokens) {
  if (!asks_for_fit(tokens)) return std::nullopt;
  std::vector<Token> out;
  bool said_otherwise = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    // The curve's own equation after its noun ("the line y = mx + b") says it again; as what
    // is fitted ("Fit y = mx + c to ...") it is a line or a polynomial of its degree.
    if (const std::optional<FittedEquation> equation = fitted_equation_at(tokens, k)) {
      const bool after_noun = k > 0 && (is_word(tokens[k - 1], "line") || curve_noun_of(tokens[k - 1]) != nullptr);
      const bool fitted = k > 0 && normalise_word(tokens[k - 1].word) == "fit";
      if (after_noun || fitted) {
        if (fitted) {
          out.push_back(word_token_of("a"));
          if (equation->degree == 1) out.push_back(word_token_of("line"));
          else append_polynomial_of_degree(out, equation->degree);
        }
        said_otherwise = true;
        k = equation->end - 1;
        continue;
      }
    }
    // A curve named by its degree ("a quadratic", "the second degree parabola", "a cubic
    // polynomial") is the polynomial of that degree.
    const CurveNoun* const noun = curve_noun_of(t);
    if (noun == nullptr || noun->degree == 0) {
      out.push_back(t);
      continue;
    }
    // The degree said again before the noun ("second degree", "2-degree") goes with it.
    const auto ordinal = [](const Token& o) {
      return o.kind == TokenKind::Number || (o.kind == TokenKind::Word && in_word_list(ORDINAL_WORDS, o.word));
    };
    if (!out.empty() && out.back().word == "degree") {
      out.pop_back();
      if (!out.empty() && ordinal(out.back())) out.pop_back();
    } else if (!out.empty() && out.back().word.ends_with("-degree")) {
      out.pop_back();
    }
    append_polynomial_of_degree(out, noun->degree);
    out[out.size() - 4].spaced = t.spaced;
    if (word_among(tokens, k + 1, {"polynomial", "function", "curve"})) ++k;
    said_otherwise = true;
  }
  if (!said_otherwise) return std::nullopt;
  return out;
}

namespace {

// A question whether its subject has something or is something: "Does X have N?" (`had`
// the first word of N) or "Is X P?" (`had` the one word P), the sentence ending at
// `asked_end`.
struct HadClause {
  std::size_t asking = 0;  // "Does", "Do", "Is", "Are"
  std::size_t subject = 0;
  std::size_t subject_end = 0;
  std::size_t had = 0;
  std::size_t asked_end = 0;
  bool has = false;  // "Does X have N?"
};

std::optional<HadClause> had_clause(std::span<const Token> tokens) {
  const std::optional<YesOrNoClause> clause = yes_or_no_clause(tokens);
  if (!clause || clause->after_verb || clause->start == 0) return std::nullopt;
  HadClause c{clause->start - 1, clause->start, clause->start, 0, sentence_end_from(tokens, clause->start), false};
  c.has = word_among(tokens, c.asking, {"does", "do"});
  if (c.has) {
    // The subject, and what the question asks it to have ("an inverse").
    while (c.subject_end < c.asked_end && !word_among(tokens, c.subject_end, {"have", "has"})) ++c.subject_end;
    c.had = c.subject_end + 1;
    if (word_among(tokens, c.had, {"a", "an", "any"})) ++c.had;
  } else {
    // The property, one word that closes the sentence ("invertible").
    if (!word_among(tokens, c.asking, {"is", "are"}) || c.asked_end == 0) return std::nullopt;
    c.subject_end = c.had = c.asked_end - 1;
    if (tokens[c.had].kind != TokenKind::Word) return std::nullopt;
  }
  if (c.subject_end == c.subject || c.had >= c.asked_end) return std::nullopt;
  return c;
}

// Whether `adjective` is the word "-able" or "-ible" of the verb: "invertible" of "invert",
// "solvable" of "solve".
bool is_able_word_of(std::string_view adjective, std::string_view verb) {
  for (std::string_view ending : {std::string_view("ible"), std::string_view("able")}) {
    if (!adjective.ends_with(ending)) continue;
    const std::string_view stem = adjective.substr(0, adjective.size() - ending.size());
    if (stem == verb || (verb.ends_with('e') && stem == verb.substr(0, verb.size() - 1))) return true;
  }
  return false;
}

// Whether the result named `noun` is what makes a value `property`: the inverse of an
// invertible matrix, the solution of a solvable system.
bool result_makes(std::string_view noun, std::string_view property) {
  const std::string result = normalise_word(noun);
  return std::any_of(RESULT_WORDS.begin(), RESULT_WORDS.end(), [&](const ResultWord& r) {
    return r.result == result && is_able_word_of(property, r.word);
  });
}

// "V the N of X", the question before `asking` and after `rest` kept: N the tokens [from, to).
std::vector<Token> request_of_subject(std::span<const Token> tokens, const HadClause& c, const Token& verb,
                                      std::size_t from, std::size_t to, std::size_t rest) {
  const auto copy = [&](std::vector<Token>& out, std::size_t a, std::size_t b) {
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(a), tokens.begin() + static_cast<std::ptrdiff_t>(b));
  };
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(c.asking));
  out.push_back(verb);
  out.back().spaced = tokens[c.asking].spaced;
  out.back().opens_line = tokens[c.asking].opens_line;
  out.push_back(word_token_of("the"));
  copy(out, from, to);
  out.push_back(word_token_of("of"));
  copy(out, c.subject, c.subject_end);
  copy(out, rest, tokens.size());
  return out;
}

}  // namespace

std::optional<std::vector<Token>> request_if_so(std::span<const Token> tokens) {
  const std::optional<HadClause> c = had_clause(tokens);
  if (!c) return std::nullopt;
  // The request on the answer "yes": "If so,", "If yes,", "If it does,", "If they do,".
  std::size_t k = c->asked_end + 1;
  if (!word_among(tokens, k, {"if"})) return std::nullopt;
  if (word_among(tokens, k + 1, {"so", "yes"})) {
    k += 2;
  } else if (word_among(tokens, k + 1, {"it", "they"}) &&
             word_among(tokens, k + 2, {"does", "do", "has", "have", "is", "are"})) {
    k += 3;
  } else {
    return std::nullopt;
  }
  if (k < tokens.size() && tokens[k].text == ",") ++k;
  if (k >= tokens.size() || !is_request_word(tokens[k])) return std::nullopt;
  const std::size_t verb = k;
  const std::size_t request_end = sentence_end_from(tokens, verb + 1);
  // It asks for what the subject was asked to have, by a pronoun ("find it") or by its noun
  // ("find its inverse", "find the inverse"), or for the result that makes the subject what
  // it was asked to be ("Is A invertible? If so, find its inverse."): only then does the
  // result, or the refusal to give one, answer whether.
  const bool pronoun = c->has && word_among(tokens, verb + 1, {"it", "them"}) && verb + 2 == request_end;
  const bool noun =
      word_among(tokens, verb + 1, {"its", "their", "the"}) && verb + 2 < request_end &&
      (c->has ? normalise_word(tokens[request_end - 1].word) == normalise_word(tokens[c->asked_end - 1].word)
              : verb + 3 == request_end && result_makes(tokens[verb + 2].word, tokens[c->had].word));
  if (!pronoun && !noun) return std::nullopt;
  if (pronoun) return request_of_subject(tokens, *c, tokens[verb], c->had, c->asked_end, request_end);
  return request_of_subject(tokens, *c, tokens[verb], verb + 2, request_end, request_end);
}

std::optional<std::vector<Token>> thing_had_asked(std::span<const Token> tokens) {
  const std::optional<HadClause> c = had_clause(tokens);
  if (!c || !c->has || c->asked_end + 1 < tokens.size()) return std::nullopt;
  Token find = word_token_of("find");
  find.text = "Find";
  return request_of_subject(tokens, *c, find, c->had, c->asked_end, c->asked_end);
}

std::optional<std::vector<Token>> without_named_method(std::span<const Token> tokens) {
  const auto without = [&](std::size_t from, std::size_t to) {
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(from));
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(to), tokens.end());
    return out;
  };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(METHOD_NOUNS, normalise_word(tokens[i].word))) continue;
    std::size_t first = method_name_start(tokens, i);
    if (first == i) return std::nullopt;
    if (first > 0 && (is_word(tokens[first - 1], "the") || is_word(tokens[first - 1], "a"))) --first;
    if (first == 0 || !in_word_list(METHOD_CONNECTIVES, tokens[first - 1].word)) return std::nullopt;
    return without(first - 1, i + 1);
  }
  if (const std::optional<MethodPhrase> phrase = method_without_noun(tokens))
    return without(phrase->connective, phrase->end);
  return std::nullopt;
}

bool is_named_method_of(const ProcedureWords& procedure, std::span<const std::string> method) {
  if (method.empty()) return false;
  const std::vector<std::string>& name = procedure.name_words;
  return std::all_of(method.begin(), method.end(),
                     [&](const std::string& w) { return std::find(name.begin(), name.end(), w) != name.end(); });
}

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
  std::size_t end = tokens.size();
  for (std::size_t i = start + 1; i < tokens.size(); ++i)
    if (in_punctuation_set(tokens[i], SENTENCE_PUNCTUATION) && !reader_detail::is_formula_dot(tokens, i)) {
      end = i;
      break;
    }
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

bool reader_detail::ends_with_unknown(std::span<const Token> tokens, std::size_t eq) {
  if (eq == 0 || tokens[eq].text != "=" || tokens[eq - 1].kind != TokenKind::Word) return false;
  const std::string_view side = tokens[eq - 1].text;
  if (side == "x") return !naming_at(tokens, eq - 1).has_value();
  // Another letter given no value is the unknown where a matrix stands before it ("K u = f",
  // "A y = x"): a matrix written out or a capital's name.
  if (side.size() == 1 && side[0] >= 'a' && side[0] <= 'z' && eq >= 2 && tokens[eq - 1].spaced) {
    const Token& matrix = tokens[eq - 2];
    const bool before = (matrix.kind == TokenKind::Group && matrix.text.starts_with("[[")) ||
                        (matrix.kind == TokenKind::Word && matrix.text.size() == 1 && matrix.text[0] >= 'A' &&
                         matrix.text[0] <= 'Z');
    return before && !naming_at(tokens, eq - 1).has_value() && value_named(tokens, side) == nullptr;
  }
  return side.size() <= 3 && side.back() == 'x' && side.front() >= 'A' && side.front() <= 'Z';
}

std::optional<std::size_t> reader_detail::equation_with_unknown(std::span<const Token> tokens, std::size_t from) {
  for (std::size_t k = from; k < tokens.size() && !in_punctuation_set(tokens[k], SENTENCE_PUNCTUATION); ++k)
    if (ends_with_unknown(tokens, k)) return k;
  return std::nullopt;
}

namespace {

// Whether a request asks for the unknowns of the system of linear equations the question
// writes, by their names ("Find x and y such that 2x + 3y = 12 and x - y = 1.", "... Find
// x, y and z."): a request word, "is" or "are" at most, then names joined by "," and "and",
// each an unknown of that system and given no value.
bool asks_for_unknowns_of_system(std::span<const Token> tokens) {
  // A system is two equations or more.
  const auto equals = [](const Token& t) { return t.kind == TokenKind::Punct && t.text == "="; };
  if (std::count_if(tokens.begin(), tokens.end(), equals) < 2) return false;
  const auto name_shaped = [](const Token& t) {
    return t.kind == TokenKind::Word && reader_detail::is_unknown_name(t.text);
  };
  const auto sign = [](const Token& t) { return t.kind == TokenKind::Punct && (t.text == "+" || t.text == "-"); };
  // A term of an equation: a coefficient or a sign before it, or a sign or "=" after it.
  const auto written_as_term = [&](std::string_view name) {
    for (std::size_t m = 0; m < tokens.size(); ++m) {
      if (tokens[m].text != name) continue;
      if ((m > 0 && (tokens[m - 1].kind == TokenKind::Number || sign(tokens[m - 1]))) ||
          (m + 1 < tokens.size() && (sign(tokens[m + 1]) || equals(tokens[m + 1]))))
        return true;
    }
    return false;
  };
  const auto verb = [](const Token& t) {  // "is" or "are"
    return t.kind == TokenKind::Word && t.text.size() <= 3 && (t.word == "is" || t.word == "are");
  };
  std::optional<std::optional<reader_detail::EquationSystem>> system;  // read at the first names asked
  for (std::size_t request = 0; request + 1 < tokens.size(); ++request) {
    if (tokens[request].kind != TokenKind::Word) continue;
    std::size_t k = request + 1;
    if (verb(tokens[k]) || tokens[k].word == "for") ++k;  // "Solve for x, y and z: ..."
    if (k >= tokens.size() || !name_shaped(tokens[k]) || !is_request_word(tokens[request])) continue;
    std::vector<std::string_view> names;
    for (bool joined = true; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (!names.empty() && (t.text == "," || (t.kind == TokenKind::Word && t.word == "and"))) {
        joined = true;
        continue;
      }
      if (!joined || !name_shaped(t) || reader_detail::naming_at(tokens, k)) break;
      names.push_back(t.text);
      joined = false;
    }
    if (names.empty() || !std::all_of(names.begin(), names.end(), written_as_term)) continue;
    if (!system) system = reader_detail::read_equation_system(tokens);
    if (*system && std::all_of(names.begin(), names.end(), [&](std::string_view name) {
          return std::find((*system)->unknowns.begin(), (*system)->unknowns.end(), name) != (*system)->unknowns.end();
        }))
      return true;
  }
  return false;
}

// Whether a request of its own asks for the bare unknown x ("Find x.") of the equation an
// earlier sentence writes ("x is given by solving [[2, -2], [-4, -2]] x = (2, -1). Find x.").
bool asks_for_unknown_of_earlier_equation(std::span<const Token> tokens) {
  for (std::size_t k = 1; k + 1 < tokens.size(); ++k) {
    if (!reader_detail::ends_sentence(tokens, k - 1) || tokens[k].kind != TokenKind::Word ||
        !in_word_list(REQUEST_WORDS, tokens[k].word) || tokens[k + 1].text != "x" ||
        (k + 2 < tokens.size() && !reader_detail::ends_sentence(tokens, k + 2)))
      continue;
    for (std::size_t eq = 0; eq < k; ++eq)
      if (reader_detail::ends_with_unknown(tokens, eq)) return true;
  }
  return false;
}

}  // namespace

bool reader_detail::asks_for_unknown(std::span<const Token> tokens) {
  std::size_t k = past_stated_sentences(tokens);
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Word || !in_word_list(REQUEST_WORDS, tokens[k].word))
    return asks_for_unknowns_of_system(tokens) || asks_for_unknown_of_earlier_equation(tokens);
  if (++k < tokens.size() && tokens[k].word == "is") ++k;
  if (k < tokens.size() && tokens[k].kind == TokenKind::Word && tokens[k].text == "x" && !naming_at(tokens, k) &&
      equation_with_unknown(tokens, k + 1))
    return true;
  return asks_for_unknowns_of_system(tokens);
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
  if (!takes_point || j + 4 >= end || !list_input(tokens[j]) || tokens[j + 1].word != "at" ||
      !list_input(tokens[j + 2]) || tokens[j + 2].text == tokens[j].text || tokens[j + 3].text != "=" ||
      tokens[j + 4].kind != TokenKind::Number || reader_detail::value_named(tokens, tokens[j].text) != nullptr)
    return std::nullopt;
  return AskedOutput{procedure.primary, false, "", true, false, true, true};
}

// The value of a function the question writes out, asked at a number ("Let p(x) = .... Find
// p(3).", "what is f(-2)?"): the output the capability writes as a function of x ("p(x)"),
// whatever letter the question names its function by.
std::optional<AskedOutput> function_value_asked(const Procedure& procedure, reader_detail::QuestionFacts& question) {
  const std::vector<reader_detail::PolynomialFormula>& formulas = question.polynomial_formulas();
  if (formulas.empty()) return std::nullopt;
  // Plain names, not a structured binding: the lambda below captures them.
  const std::pair<std::size_t, std::size_t> span = question.request_span();
  const std::size_t start = span.first, end = span.second;
  const std::vector<reader_detail::FunctionValueAt> values =
      reader_detail::function_values_at_numbers(question.tokens, formulas);
  if (std::none_of(values.begin(), values.end(),
                   [&](const reader_detail::FunctionValueAt& v) { return v.name >= start && v.name < end; }))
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
