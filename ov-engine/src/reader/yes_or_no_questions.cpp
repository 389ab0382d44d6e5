// Questions whether a value has a property or has something: the clause that asks it
// ("Is A positive definite?", "Determine whether ...", "Does the system have a solution?"),
// the property's words, the truth value that decides it or the result near it, the
// capability that settles a property none decides, and a request made on the answer yes
// ("Does A have an inverse? If so, find it.") or for the thing had ("Does A = ... have an
// inverse?") said as a request.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names_never_given.hpp"
#include "naming.hpp"
#include "notation.hpp"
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

namespace ov::reader_detail {
namespace {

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

namespace {

// The names of the question's values, no words of a property asked about them: those it
// gives values and those it speaks of as values and never gives.
WordSet names_of_values(std::span<const Token* const> assigned, std::span<const std::string> never_given) {
  WordSet names;
  for (const Token* name : assigned) names.insert(without_apostrophes(name->word));
  for (const std::string& name : never_given) names.insert(detail::lower_full(name));
  return names;
}

// `asked_property`, the names of the question's values read where a yes-or-no clause asks.
template <typename Names>
std::vector<std::string> property_asked(std::span<const Token> tokens, Names read_names) {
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
  const WordSet names = read_names();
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

}  // namespace

std::vector<std::string> asked_property(std::span<const Token> tokens) {
  return property_asked(tokens, [&] { return names_of_values(assigned_names(tokens), names_never_given(tokens)); });
}

std::vector<std::string> asked_property(QuestionFacts& question) {
  return property_asked(question.tokens,
                        [&] { return names_of_values(question.assigned_names(), question.never_given()); });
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

std::optional<std::string> settling_capability(const Model& model, QuestionFacts& question) {
  const std::vector<std::string>& property = question.asked_property();
  if (!question.undecided_property(model)) return std::nullopt;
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
  // Or by the subject's own name raised to -1, which writes its inverse ("Is B = [[...]]
  // invertible? If so, compute B^{-1}.").
  const auto names_subject = [&](const Token& name) {
    return name.kind == TokenKind::Word &&
           std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(c->subject),
                       tokens.begin() + static_cast<std::ptrdiff_t>(c->subject_end),
                       [&](const Token& t) { return t.kind == TokenKind::Word && t.text == name.text; });
  };
  if (!pronoun && !noun && !c->has && verb + 2 < request_end && names_subject(tokens[verb + 1]) &&
      past_inverse_exponent(tokens, verb + 2) == request_end && result_makes("inverse", tokens[c->had].word)) {
    std::vector<Token> asked = request_of_subject(tokens, *c, tokens[verb], 0, 0, request_end);
    asked.insert(asked.begin() + static_cast<std::ptrdiff_t>(c->asking) + 2, word_token_of("inverse"));
    return asked;
  }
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

}  // namespace ov::reader_detail
