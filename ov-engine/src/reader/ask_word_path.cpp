// The word path of `ask`: the capabilities the words point to each read as one reading
// (`read_candidates`), the forms offered before any reading (a property settled by another
// capability, numbers asked that are only counted), the steps that doubt, order or drop the
// readings, in the order `answer_by_readers` takes them, and then the choice among them.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "declared_shapes.hpp"
#include "named_values.hpp"
#include "names_never_given.hpp"
#include "naming.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "request_sentences.hpp"
#include "written_formulas.hpp"
#include "ov/answer.hpp"
#include "ov/ascii.hpp"
#include "ov/ask.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using reader_detail::NamedQuestion;
using reader_detail::takes_input_named;

constexpr std::string_view kNoWordScore =
    "No capability of this model matches these words. Search the capabilities or use one of the documented "
    "examples.";

// Whether an input holds a value named by another name while a value set aside as context
// is named by that input's symbol and held by no input.
bool pushes_out_own_value(std::span<const NamedInput> inputs, std::span<const reader_detail::NamedValue> named) {
  const auto held = [&](const reader_detail::NamedValue& v) {
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const NamedInput& in) { return reader_detail::holds_value(in.value, v.value); });
  };
  for (const NamedInput& in : inputs)
    for (const reader_detail::NamedValue& own : named) {
      if (!own.context || !reader_detail::names_input(own.name, in.name) || held(own)) continue;
      const auto other = [&](const reader_detail::NamedValue& v) {
        return !v.context && v.name != own.name && reader_detail::holds_value(in.value, v.value);
      };
      if (std::any_of(named.begin(), named.end(), other)) return true;
    }
  return false;
}

// The question read as one procedure: with its values in place, or, where that leaves the
// reading incomplete (the words do not say where each value goes) and the question names a
// value as one of the capability's inputs, as written, where the names place them ("Let S
// = [[1, 0], [1, 1]] and v = (3, 2). Find the coordinates of v in the basis S."), if every
// input so named holds its value and nothing is left.
Reading read_procedure(const Model& model, const ReaderIndex& index, const Procedure& procedure,
                       reader_detail::QuestionFacts& facts, std::optional<reader_detail::QuestionFacts>& as_written,
                       const NamedQuestion& question) {
  Reading reading = reader_detail::read_procedure_candidate(model, index, procedure, facts);
  if (reading.complete() || question.as_written.empty()) return reading;
  const auto names_input = [&](const reader_detail::NamedValue& v) {
    return !v.context && takes_input_named(model, procedure.key, v.name);
  };
  if (std::none_of(question.named.begin(), question.named.end(), names_input)) return reading;
  if (!as_written) as_written.emplace(question.as_written);
  Reading by_names = reader_detail::read_procedure_candidate(model, index, procedure, *as_written);
  if (by_names.complete() && reader_detail::gives_each_name_its_value(by_names.inputs, question.named)) return by_names;
  // A value spoken of by its name that went into the input of another named value, which
  // was set aside ("Let x = ..., y = .... ... estimate y at 3": y's values in x), is read
  // where the names place each, though the reading stays incomplete.
  if (pushes_out_own_value(reading.inputs, question.named) &&
      !pushes_out_own_value(by_names.inputs, question.named))
    return by_names;
  return reading;
}

// One reading per candidate: the formula capabilities' readings first, then the
// procedures' among the best 12 word scores within 0.3 of the best, each scored by its
// word score and its own fit and doubted by the formula notes on the wording.
std::vector<Reading> read_candidates(const Model& model, const ReaderIndex& index, reader_detail::QuestionFacts& facts,
                                     std::optional<reader_detail::QuestionFacts>& as_written,
                                     const NamedQuestion& question, std::span<const ScoredCapability> scored,
                                     std::vector<std::string>& notes) {
  const std::span<const Token> tokens = facts.tokens;
  std::vector<Reading> candidates;
  if (!model.relations.empty()) {
    FormulaCandidates formula = read_formula_candidates(model, index, tokens, scored);
    candidates = std::move(formula.readings);
    notes = std::move(formula.notes);
  }
  const float cut = 0.3f * scored.front().score;
  for (std::size_t i = 0; i < scored.size() && i < kMaxProcedureCandidates; ++i) {
    if (scored[i].score < cut) break;
    const Procedure* procedure = find_procedure(model.procedures, index.capabilities[scored[i].index].key);
    if (procedure == nullptr) continue;
    Reading reading = read_procedure(model, index, *procedure, facts, as_written, question);
    reading.score = scored[i].score + reading.fit;
    for (const std::string& note : notes)
      if (note.starts_with("the wording")) reading.doubts.push_back(note);
    candidates.push_back(std::move(reading));
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Reading& a, const Reading& b) {
    if (a.score != b.score) return a.score > b.score;
    return bytes_less(a.key, b.key);
  });
  return candidates;
}

// Where the question asks to solve the system of equations it writes ("Solve ...", "...
// Solve for u, v.", "Find x, y such that ...") and some reading holds that system, an
// incomplete reading that holds none of it reads no part of the question: its form (a
// Poisson grid for "... Solve for u, v.", a triple product for "Solve for u, v, w") would
// ask for values the question never meant. A question that only mentions a system on its
// way to another request ("... such as 2x + y = 3, x - y = 0 ... Find the determinant of
// A.") keeps its readings.
void drop_forms_beside_written_system(reader_detail::QuestionFacts& facts, std::vector<Reading>& candidates) {
  const auto holds_system = [](const Reading& r) { return !r.unknowns.empty(); };
  if (std::none_of(candidates.begin(), candidates.end(), holds_system)) return;
  const std::size_t request = facts.past_stated_sentences();
  const bool solves = (request < facts.tokens.size() && facts.tokens[request].kind == TokenKind::Word &&
                       facts.tokens[request].word == SOLVE_WORD.word) ||
                      facts.asks_for_unknown();
  if (!solves) return;
  std::erase_if(candidates, [&](const Reading& r) { return !holds_system(r) && !r.complete(); });
}

// The first word of the question that negates or turns it ("without", "clockwise"), which
// no reader reads; nothing where it holds none.
const std::string* negating_word(reader_detail::QuestionFacts& facts) {
  for (const std::string& piece : facts.question_pieces())
    if (in_word_list(NEGATION_AND_DIRECTION_WORDS, piece)) return &piece;
  return nullptr;
}

// A word that negates or turns the question is read by no reader: the first one the
// question holds doubts every candidate.
void doubt_negations(reader_detail::QuestionFacts& facts, std::vector<Reading>& candidates) {
  const std::string* piece = negating_word(facts);
  if (piece == nullptr) return;
  const std::string doubt = "the word '" + *piece + "' changes the meaning in a way this reader does not read";
  for (Reading& r : candidates) r.doubts.push_back(doubt);
}

// Quantities asked after the request by its verb, each a formula of values the question
// names and nothing else, one after another ("Calculate u + v; 3u; - v; and -3u + 5v."):
// the question asks for several results, of which a reading computes one. Every candidate
// says so, quoting the others, so that none is answered as if it were all that is asked.
void doubt_further_requests(reader_detail::QuestionFacts& facts, std::vector<Reading>& candidates) {
  const std::span<const Token> tokens = facts.tokens;
  const auto [start, end] = facts.request_span();
  if (candidates.empty() || end >= tokens.size() || tokens[end].text != ";") return;
  std::vector<std::string_view> names;
  for (const Token* name : facts.assigned_names()) names.push_back(name->text);
  const auto of_values = [&](const Token& t) {
    return t.kind == TokenKind::Number ||
           (t.kind == TokenKind::Punct && std::string_view("+-*/^()").find(t.text) != std::string_view::npos) ||
           (t.kind == TokenKind::Word && std::find(names.begin(), names.end(), t.text) != names.end());
  };
  std::size_t last = end;  // the last token of the last quantity
  for (std::size_t k = end; k < tokens.size() && tokens[k].text == ";";) {
    std::size_t j = k + 1;
    while (j < tokens.size() && (tokens[j].word == "and" || tokens[j].text == ",")) ++j;
    std::size_t e = j;
    bool named = false;
    for (; e < tokens.size() && tokens[e].text != ";" && !reader_detail::ends_sentence(tokens, e); ++e) {
      if (!of_values(tokens[e])) return;
      named = named || tokens[e].kind == TokenKind::Word;
    }
    // A question cut off after its last "and" asks nothing more there.
    if (e == j && e < tokens.size()) return;
    if (e > j) {
      if (!named) return;
      last = e - 1;
    }
    k = e;
  }
  if (last == end) return;
  const std::size_t first = reader_detail::is_request_word(tokens[start]) ? start + 1 : start;
  const std::string doubt = "the question asks for several results, '" +
                            reader_detail::written_text(tokens, first, end - 1) + "' and then '" +
                            reader_detail::written_text(tokens, end + 1, last) + "'";
  for (Reading& r : candidates) r.doubts.push_back(doubt);
}

// Where a formula capability reads the question completely, the procedures' readings step
// aside.
void prefer_formula_readings(const Model& model, std::vector<Reading>& candidates) {
  if (model.relations.empty() || candidates.empty()) return;
  const bool formula_complete = std::any_of(candidates.begin(), candidates.end(), [&](const Reading& r) {
    return r.complete() && find_relation(model.relations, r.key) != nullptr;
  });
  if (formula_complete)
    std::erase_if(candidates, [&](const Reading& r) { return find_relation(model.relations, r.key) == nullptr; });
}

// Where the question names no method, a capability named for one whose method the question
// does not speak of (the Jacobi iteration for "Solve B x = c") steps aside for a complete
// reading of a capability named for what it computes that gives the same result: the
// question asks for the solution, not for a way to approach it.
void step_aside_for_outright_results(const Model& model, const ReaderIndex& index, reader_detail::QuestionFacts& facts,
                                     std::vector<Reading>& candidates) {
  std::vector<std::vector<std::string>> methods;  // each candidate's own method words
  methods.reserve(candidates.size());
  std::vector<std::string> outright;  // the results of complete readings named for them
  for (const Reading& r : candidates) {
    const Procedure* p = find_procedure(model.procedures, r.key);
    methods.push_back(p == nullptr ? std::vector<std::string>{}
                                   : reader_detail::WordsOfProcedure(index, model, *p)->own_method_words);
    if (p != nullptr && methods.back().empty() && r.complete() && r.target) outright.push_back(*r.target);
  }
  if (outright.empty()) return;
  WordSet question;
  for (const std::string& piece : facts.question_pieces()) question.insert(normalise_word(piece));
  std::vector<Reading> kept;
  kept.reserve(candidates.size());
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const Reading& r = candidates[k];
    const std::vector<std::string>& own = methods[k];
    const bool steps_aside =
        !own.empty() && r.target &&
        std::find(outright.begin(), outright.end(), *r.target) != outright.end() &&
        std::none_of(own.begin(), own.end(), [&](const std::string& w) { return question.contains(w); });
    if (!steps_aside) kept.push_back(std::move(candidates[k]));
  }
  candidates = std::move(kept);
}

// A method the question names ("Use Newton's method ...", "... by the Jacobi method") is
// the capability used or offered: where some candidate's capability is named for that
// method and computes what the question asks (or the question's words name no result of
// any), the readings of the others, however complete (the secant method read from a
// question that names Newton's), step aside. A method named for a result it does not give
// ("the QR decomposition ... using the Gram-Schmidt method") leaves the result's capability.
void keep_readings_of_named_method(const Model& model, const ReaderIndex& index, reader_detail::QuestionFacts& facts,
                                   std::vector<Reading>& candidates) {
  const std::vector<std::string>& method = facts.named_method();
  if (method.empty()) {
    step_aside_for_outright_results(model, index, facts, candidates);
    return;
  }
  const auto of_method = [&](const Reading& r) {
    const Procedure* p = find_procedure(model.procedures, r.key);
    return p != nullptr && reader_detail::is_named_method_of(*reader_detail::WordsOfProcedure(index, model, *p), method);
  };
  const bool asked = std::any_of(candidates.begin(), candidates.end(), [](const Reading& r) { return r.names_target; });
  if (std::any_of(candidates.begin(), candidates.end(),
                  [&](const Reading& r) { return of_method(r) && (r.names_target || !asked); }))
    std::erase_if(candidates, [&](const Reading& r) { return !of_method(r); });
}

// An abbreviation the question writes names the capability whose words hold it ("Factor
// [[...]] as QR", "the LU decomposition"): where some reading's capability is so named, the
// readings of capabilities that never mention it step aside, however well their other words
// score (the Cholesky factor L, the LU decomposition of a 3 x 2 matrix).
void keep_readings_of_named_abbreviation(const ReaderIndex& index, std::vector<Reading>& candidates) {
  const auto named_by = [&](const Reading& r, const std::string& w) {
    const std::optional<std::size_t> entry = reader_detail::entry_of(index, r.key);
    return r.unmentioned_abbreviation.empty() && entry && capability_has_word(index.capabilities, *entry, w);
  };
  std::vector<std::string> named;
  for (const Reading& r : candidates) {
    const std::string& w = r.unmentioned_abbreviation;
    if (w.empty() || std::find(named.begin(), named.end(), w) != named.end()) continue;
    if (std::any_of(candidates.begin(), candidates.end(), [&](const Reading& other) { return named_by(other, w); }))
      named.push_back(w);
  }
  if (named.empty()) return;
  std::erase_if(candidates, [&](const Reading& r) {
    return std::find(named.begin(), named.end(), r.unmentioned_abbreviation) != named.end();
  });
}

// A quantity asked by an abbreviation that no capability gives ("What is the SVD of A?"),
// every reading lacking that asked word, is asked of none of them: their forms would
// compute something else (an approximation, the singular values alone). No reading is
// left, and the refusal names what is asked.
void drop_readings_of_abbreviation_none_gives(std::span<const Token> tokens, std::vector<Reading>& candidates,
                                              std::vector<std::string>& notes) {
  constexpr std::string_view kOpen = "the asked '";
  constexpr std::string_view kClose = "' is not a word of this capability";
  const auto asked_lacked = [&](const Reading& r) -> std::optional<std::string> {
    for (const std::string& d : r.doubts)
      if (d.starts_with(kOpen) && d.ends_with(kClose))
        return d.substr(kOpen.size(), d.size() - kOpen.size() - kClose.size());
    return std::nullopt;
  };
  if (candidates.empty()) return;
  const std::optional<std::string> word = asked_lacked(candidates.front());
  if (!word || std::any_of(candidates.begin(), candidates.end(), [&](const Reading& r) { return asked_lacked(r) != word; }))
    return;
  const auto written = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) {
    return t.kind == TokenKind::Word && t.text.size() >= 2 && t.text.size() == word->size() &&
           std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
           detail::lower_full(t.text) == *word;
  });
  if (written == tokens.end()) return;
  notes.push_back("the question asks for the " + written->text + ", which no capability of this model gives");
  candidates.clear();
}

// A quantity asked by the name of a topic the capabilities stand under that no capability's
// name or result holds whole ("the singular value decomposition", under which the singular
// values and the best rank-k approximation stand) is asked of none of them: each gives a
// part of it. Where the question writes that name and its request asks for nothing else
// ("the singular values in the singular value decomposition" asks for them), no reading is
// left, and the refusal names it as it names an abbreviation none gives ("the SVD").
void drop_readings_of_topic_none_gives(const Model& model, const ReaderIndex& index,
                                       reader_detail::QuestionFacts& facts, std::vector<Reading>& candidates,
                                       std::vector<std::string>& notes) {
  const std::span<const Token> tokens = facts.tokens;
  std::vector<std::string> asked;
  for (const std::string& w : facts.target_phrase()) {
    std::string n = normalise_word(reader_detail::without_apostrophes(w));
    if (!in_word_list(STOP_WORDS, n) && !in_word_list(LIST_NOUNS, n)) asked.push_back(std::move(n));
  }
  if (asked.size() == 1) return;  // every name tried below has two words or more
  const auto gives = [&](const Procedure& p, std::span<const std::string> name) {
    const reader_detail::WordsOfProcedure words(index, model, p);
    const auto holds = [&](const auto& set) {
      return std::all_of(name.begin(), name.end(), [&](const std::string& w) {
        return std::find(set.begin(), set.end(), w) != set.end();
      });
    };
    return holds(words->name_words) || std::any_of(words->outputs.begin(), words->outputs.end(),
                                                   [&](const ResultWords& r) { return holds(r.words); });
  };
  for (const Reading& topical : candidates) {
    const Procedure* procedure = find_procedure(model.procedures, topical.key);
    if (procedure == nullptr) continue;
    std::optional<std::pair<std::size_t, std::size_t>> written;  // the name's first and last tokens
    reader_detail::for_each_piece(std::string_view(procedure->topic), '/', [&](std::string_view part) {
      if (written) return;
      // Spelling a name out is the costly step: a name whose first word the question never
      // writes is not looked for.
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      const std::string first_word = detail::lower_full(part.substr(0, part.find(' ')));
      if (std::none_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.word == first_word; })) return;
      const std::vector<std::string> name = content_words(part);
      if (name.size() < 2 || (!asked.empty() && asked != name)) return;
      const std::vector<Token> spelled = tokenize_question(part);
      for (std::size_t i = 0; i + spelled.size() <= tokens.size() && !written; ++i) {
        std::size_t k = 0;
        while (k < spelled.size() && tokens[i + k].kind == TokenKind::Word && tokens[i + k].word == spelled[k].word)
          ++k;
        if (k < spelled.size()) continue;
        if (std::any_of(candidates.begin(), candidates.end(), [&](const Reading& r) {
              const Procedure* p = find_procedure(model.procedures, r.key);
              return p == nullptr || gives(*p, name);
            }))
          return;
        written = std::pair{i, i + spelled.size() - 1};
      }
    });
    if (!written) continue;
    notes.push_back("the question asks for the " + reader_detail::written_text(tokens, written->first, written->second) +
                    ", which no capability of this model gives");
    candidates.clear();
    return;
  }
}

// A result asked in a relation to the question's values that its capability never speaks
// of ("the unit vector that is orthogonal to the plane containing u and v": the unit vector
// of one of them is orthogonal to neither) is computed by no reading of that capability.
// Where the capability whose result stands in that relation (the cross product) does not
// give the asked result either, and none that gives it holds the relation, no reading is
// left: the question asks for two steps, and the refusal names what is asked. Gives those
// capabilities, the alternatives, where it drops the readings.
std::vector<std::string> drop_readings_lacking_relation(const Model& model, const ReaderIndex& index,
                                                        reader_detail::QuestionFacts& facts,
                                                        std::vector<Reading>& candidates,
                                                        std::vector<std::string>& notes) {
  const std::span<const Token> tokens = facts.tokens;
  const auto [start, end] = facts.request_span();
  if (start >= tokens.size()) return {};
  // The asked result's words, up to the word of the relation.
  const std::size_t from = reader_detail::is_request_word(tokens[start]) ? start + 1 : start;
  const RelationWord* relation = nullptr;
  std::vector<std::string> asked;
  for (std::size_t i = from; i + 1 < end && relation == nullptr; ++i) {
    if (tokens[i].kind != TokenKind::Word) return {};
    for (const RelationWord& r : RELATION_WORDS)
      if (tokens[i].word == r.word && tokens[i + 1].word == "to") relation = &r;
    const std::string w = normalise_word(reader_detail::without_apostrophes(tokens[i].word));
    if (relation == nullptr && !in_word_list(STOP_WORDS, w) && !in_word_list(LIST_NOUNS, w) &&
        !in_word_list(TARGET_FILLER_WORDS, w))
      asked.push_back(w);
  }
  if (relation == nullptr || asked.empty()) return {};
  const auto has_words = [&](std::string_view key, std::span<const std::string> words) {
    const std::optional<std::size_t> entry = reader_detail::entry_of(index, key);
    return entry && std::all_of(words.begin(), words.end(), [&](const std::string& w) {
             return capability_has_word(index.capabilities, *entry, w);
           });
  };
  std::vector<std::string> alternatives;
  for (const Procedure& p : model.procedures) {
    if (p.primary != relation->result) continue;
    if (has_words(p.key, asked)) return {};  // the result in that relation is the one asked
    alternatives.push_back(p.key);
  }
  // The best reading that gives the asked result is the second step.
  const std::string relation_word(relation->word);
  const Reading* second = nullptr;
  for (const Reading& r : candidates) {
    if (!has_words(r.key, asked)) continue;
    if (has_words(r.key, std::span(&relation_word, 1))) return {};
    if (second == nullptr) second = &r;
  }
  if (second == nullptr) return {};
  alternatives.push_back(second->key);
  // The asked result as written, from its article or first word to the request's end.
  std::size_t quoted = from;
  while (quoted < end && tokens[quoted].word != "a" && tokens[quoted].word != "an" && tokens[quoted].word != "the" &&
         in_word_list(TARGET_FILLER_WORDS, tokens[quoted].word))
    ++quoted;
  notes.push_back("the question asks for '" + reader_detail::written_text(tokens, quoted, end - 1) +
                  "', which no capability of this model computes in one step");
  candidates.clear();
  return alternatives;
}

// A number the question names as an input of some capability and never speaks of again
// is a value that a reading leaving it out does not use. Where another reading that
// computes the quantity asked takes it ("Let x0 = 1 and x1 = 3. Find a root of x^2 - 2."
// read by the secant method, against Newton's, which starts from x0 alone), it counts as
// unplaced against the first, so that the question is not answered without it; where no
// such reading does, the naming changes nothing ("Let b = 7. Find a unit vector in the
// direction of (3, 4).").
void count_unused_context_values(std::vector<Reading>& candidates) {
  for (Reading& r : candidates)
    for (const std::string& name : r.unused_context) {
      const auto takes = [&](const Reading& other) {
        return other.key != r.key && other.names_target &&
               std::any_of(other.inputs.begin(), other.inputs.end(),
                           [&](const NamedInput& in) { return reader_detail::names_input(name, in.name); });
      };
      if (std::any_of(candidates.begin(), candidates.end(), takes)) ++r.unplaced;
    }
}

// What the question lacks for a name it speaks of as a value: a name given "()" or "(1, 2,
// three)" is given a value, and that value is what is wrong.
std::string lacking_value_reason(const NamedQuestion& question, const std::string& name) {
  for (const reader_detail::UnreadValue& v : question.unread)
    if (v.name == name) return v.reason;
  return reader_detail::never_given_reason(name);
}

// A name the question speaks of as a value and never gives one ("the cross product of u
// and w" with only u and v named, "Is A invertible?") is asked back, naming it; where the
// name is an input the reading needs, it stands for that need, which is not asked again.
// The form offered is then the best reading that
// lacks nothing else: the product of two matrices for "the product of A and C", not the
// Kronecker product, whose name the question does not say.
void doubt_names_never_given(const Model& model, const ReaderIndex& index, const NamedQuestion& question,
                             std::span<const JsonValue> stated_lists,
                             std::vector<Reading>& candidates, std::vector<std::string>& notes) {
  const std::span<const std::string> names = question.context.never_given;
  const std::span<const reader_detail::NamedValue> named = question.named;
  if (names.empty()) return;
  const auto reason = [&](const std::string& name) { return lacking_value_reason(question, name); };
  for (Reading& r : candidates) {
    // The names that are no need of their own, in the order the question speaks of them,
    // each given a place below, the first still without one the next place taken.
    std::vector<std::string> placeless;
    std::size_t first_doubt = 0;  // what the question lacks is said before what it says otherwise
    for (const std::string& name : names) {
      r.doubts.insert(r.doubts.begin() + static_cast<std::ptrdiff_t>(first_doubt++),
                      reason(name));
      if (std::find(r.needs.begin(), r.needs.end(), name) == r.needs.end()) placeless.push_back(name);
      else if (!r.need_stands_for_a_name(name)) r.needs_of_names_never_given.push_back({name, name});
    }
    const auto place = [&](const std::string& need, const std::string& name) {
      r.needs_of_names_never_given.push_back({need, name});
      placeless.erase(std::find(placeless.begin(), placeless.end(), name));
    };
    // An empty input is the place of a name never given, one for each such name: first one
    // named as a value the question gives and leaves unused, then one named as a value that
    // another input holds ("the angle between v and w" holds v in u and leaves v empty for
    // w), then one whose symbol the question never uses as a name ("AC" with only A given
    // leaves B empty for C). Its symbol then names no value of the question in the form, so
    // the message names only the name it stands for.
    const auto take_places = [&](auto is_place) {
      for (const std::string& need : r.needs) {
        if (placeless.empty()) return;
        if (!is_place(need) || r.need_stands_for_a_name(need)) continue;
        place(need, placeless.front());
      }
    };
    take_places([&](const std::string& need) {
      return std::any_of(named.begin(), named.end(),
                         [&](const reader_detail::NamedValue& v) { return v.context && v.name == need; });
    });
    take_places([&](const std::string& need) {
      return std::any_of(named.begin(), named.end(), [&](const reader_detail::NamedValue& v) {
        return v.name == need && std::any_of(r.inputs.begin(), r.inputs.end(), [&](const NamedInput& in) {
                 return in.name != need && reader_detail::holds_value(in.value, v.value);
               });
      });
    });
    take_places([&](const std::string& need) {
      return std::find(names.begin(), names.end(), need) == names.end() &&
             std::none_of(named.begin(), named.end(), [&](const reader_detail::NamedValue& v) { return v.name == need; });
    });
    // The input of a name never given that found no other place holds no value named
    // otherwise ("the inverse of the Matrix A using the Gauss-Jordan method B = [[...]]"
    // leaves A empty; "Let B = .... Find BA." keeps B in the input A, for the question's A
    // is the other operand).
    for (auto in = r.inputs.begin(); !placeless.empty() && in != r.inputs.end();) {
      const auto own = std::find_if(placeless.begin(), placeless.end(), [&](const std::string& name) {
        return reader_detail::names_input(name, in->name);
      });
      const bool named_otherwise =
          own != placeless.end() && std::any_of(named.begin(), named.end(), [&](const reader_detail::NamedValue& v) {
            return !reader_detail::names_input(v.name, in->name) && reader_detail::holds_value(in->value, v.value);
          });
      if (!named_otherwise) {
        ++in;
        continue;
      }
      r.needs.push_back(in->name);
      place(in->name, std::string(*own));
      in = r.inputs.erase(in);
    }
    // An input holding a value the question names and never speaks of again is emptied for
    // a name still without its place: that value stands in for nothing ("of u, v and z"
    // with w named leaves w's input empty for z).
    for (auto in = r.inputs.begin(); !placeless.empty() && in != r.inputs.end();) {
      const bool unused_value = std::any_of(named.begin(), named.end(), [&](const reader_detail::NamedValue& v) {
        return v.context && reader_detail::holds_value(in->value, v.value);
      });
      if (!unused_value) {
        ++in;
        continue;
      }
      r.needs.push_back(in->name);
      place(in->name, placeless.front());
      in = r.inputs.erase(in);
    }
  }
  const auto lacks_only_those = [&](const Reading& r) {
    return r.unplaced == 0 && std::all_of(r.doubts.begin(), r.doubts.end(), [&](const std::string& d) {
             return std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return d == reason(n); });
           });
  };
  std::stable_partition(candidates.begin(), candidates.end(), lacks_only_those);
  // Where every reading is of a capability whose name and results the question's words do
  // not say, or that takes no list the question states, none is offered: its form would
  // stand for a question never asked ("Compute A w." is no polar decomposition of A, nor a
  // triple product of 3-vectors). The refusal names what the question lacks.
  for (const std::string& name : names) notes.push_back(reason(name));
  const auto unrelated = [&](const Reading& r) {
    return (!r.names_target && std::any_of(r.doubts.begin(), r.doubts.end(),
                                           [](const std::string& d) {
                                             return d.starts_with(reader_detail::kUnsaidNameOpening);
                                           })) ||
           reader_detail::contradicted_by_stated_lists(model, index, r.key, stated_lists);
  };
  if (std::all_of(candidates.begin(), candidates.end(), unrelated)) candidates.clear();
}

// A number the question names by an input's symbol and writes in place of that name ("Let
// n = 3. ... the n-point rule") is that input's by its name, whatever words stand around
// the place it is written: the doubt that those words describe a result is no doubt of it.
void trust_numbers_named_as_inputs(std::span<const reader_detail::NamedValue> named, std::vector<Reading>& candidates) {
  for (const reader_detail::NamedValue& v : named) {
    if (!v.in_words || v.value.kind != TokenKind::Number) continue;
    for (Reading& r : candidates)
      for (const NamedInput& in : r.inputs)
        if (reader_detail::names_input(v.name, in.name) && reader_detail::holds_value(in.value, v.value))
          std::erase(r.doubts, "the words before " + v.value.text + " describe a result, not " + in.name);
  }
}

// A question whether a value has a property that no capability decides, nor settles
// ("settled_by"), is no question of a capability that computes something else: an
// orthogonal projection matrix for "an orthogonal matrix", the eigenvectors of a symmetric
// matrix for "symmetric". Only a capability whose truth value tests a near property ("positive
// definite" for "positive semidefinite"), or whose main result the property names ("an
// eigenvalue", "full rank"), is still offered; with none left, the question is refused naming
// the property.
void keep_readings_near_the_property(const Model& model, reader_detail::QuestionFacts& facts,
                                     std::vector<Reading>& candidates, std::vector<std::string>& notes) {
  if (candidates.empty() || !facts.asks_whether()) return;
  const std::vector<std::string>& property = facts.asked_property();
  std::optional<std::string> undecided = reader_detail::undecided_property(model, property);
  if (!undecided) return;
  std::erase_if(candidates, [&](const Reading& r) {
    const Procedure* p = find_procedure(model.procedures, r.key);
    if (p == nullptr) return true;
    if (reader_detail::property_names_result(*p, property)) return false;
    return std::none_of(p->outputs.begin(), p->outputs.end(),
                        [&](const OutputSpec& out) { return reader_detail::near_property(out, property); });
  });
  if (candidates.empty()) notes.push_back(std::move(*undecided));
}

// The number of dimensions a text writes of what it speaks of ("1-D", "2D", "3-D"), or
// nothing.
std::optional<std::string> written_dimension(std::span<const Token> t) {
  const auto d = [&](std::size_t k) { return k < t.size() && t[k].kind == TokenKind::Word && t[k].word == "d" && !t[k].spaced; };
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (t[k].kind != TokenKind::Number || t[k].text.size() != 1 || !detail::is_ascii_digit(static_cast<unsigned char>(t[k].text[0])))
      continue;
    if (d(k + 1) || (t[k + 1].text == "-" && !t[k + 1].spaced && d(k + 2))) return t[k].text;
  }
  return std::nullopt;
}

// A capability whose name writes another number of dimensions than the question ("2-D
// Poisson equation" for "the 1-D Poisson equation") computes another problem: its reading
// is no reading of the question. Where every reading is of such a capability ("the 3-D
// Poisson equation"), none is left, and the refusal says which number of dimensions no
// capability treats.
void drop_readings_of_other_dimensions(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                       std::vector<Reading>& candidates, std::vector<std::string>& notes) {
  const std::optional<std::string> asked = written_dimension(tokens);
  if (!asked) return;
  const auto other = [&](const Reading& r) {
    const Procedure* p = find_procedure(model.procedures, r.key);
    if (p == nullptr || p->name.find("-D") == std::string::npos) return false;
    const reader_detail::WordsOfProcedure words(index, model, *p);
    const std::optional<std::string> own = written_dimension(words->name_tokens);
    return own && *own != *asked;
  };
  if (!candidates.empty() && std::all_of(candidates.begin(), candidates.end(), other))
    notes.push_back("the question asks about a problem in " + *asked +
                    " dimensions, which no capability of this model treats");
  std::erase_if(candidates, other);
}

// A reading that holds a number the question writes where it names another for the same
// input is asked back, naming both (`number_given_twice`).
void doubt_numbers_given_twice(std::span<const reader_detail::NamedValue> named, std::vector<Reading>& candidates) {
  for (Reading& r : candidates)
    if (auto twice = reader_detail::number_given_twice(r.inputs, named)) r.doubts.push_back(std::move(*twice));
}

// A name the question gives two values and speaks of ("Let u = (1, 2, 3) and u = (3, 2,
// 1). Find the norm of u.") is asked back naming both, whichever input's symbol the name
// is; its values are told by that doubt, not counted among the values left unplaced. A
// reading that lacks nothing else leads: the length of a vector for the norm of u.
void doubt_names_given_twice(std::span<const Token> tokens, std::vector<Reading>& candidates) {
  std::vector<std::string> doubts;
  for (const reader_detail::NameGivenTwice& t : reader_detail::names_given_twice(tokens)) {
    const std::string& doubt = doubts.emplace_back(
        reader_detail::given_twice(tokens[t.name].text, tokens[t.first].text, tokens[t.second].text));
    // The same two values told under the symbol of the input that holds them are told by
    // the question's name instead.
    const std::string values = doubt.substr(tokens[t.name].text.size());
    for (Reading& r : candidates) {
      if (std::find(r.doubts.begin(), r.doubts.end(), doubt) != r.doubts.end()) continue;
      const auto by_symbol =
          std::find_if(r.doubts.begin(), r.doubts.end(), [&](const std::string& d) { return d.ends_with(values); });
      if (by_symbol != r.doubts.end()) {
        *by_symbol = doubt;
        continue;
      }
      r.doubts.insert(r.doubts.begin(), doubt);
      std::size_t unheld = 0;
      for (std::size_t v : {t.first, t.second})
        unheld += std::none_of(r.inputs.begin(), r.inputs.end(), [&](const NamedInput& in) {
          return reader_detail::holds_value(in.value, tokens[v]);
        });
      r.unplaced -= std::min(r.unplaced, unheld);
    }
  }
  if (doubts.empty()) return;
  std::stable_partition(candidates.begin(), candidates.end(), [&](const Reading& r) {
    return r.needs.empty() && r.unplaced == 0 &&
           std::all_of(r.doubts.begin(), r.doubts.end(),
                       [&](const std::string& d) { return std::find(doubts.begin(), doubts.end(), d) != doubts.end(); });
  });
}

void write_debug_lines(std::span<const Reading> candidates) {
  if (!ask_debug_enabled()) return;
  for (std::size_t i = 0; i < candidates.size() && i < kMaxAskDebugLines; ++i) {
    const std::string line = ask_debug_line(candidates[i]);
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
}

// The sizes of the values stated, when all are known: a list written [1 2; 3 4] has none
// the reader reads, and then no size is held against a capability.
std::vector<JsonValue> stated_lists_of(std::span<const Token> tokens) {
  std::vector<JsonValue> stated_lists;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Group) continue;
    auto list = reader_detail::parse_stated_list(t.text);
    if (!list) return {};
    stated_lists.push_back(std::move(*list));
  }
  return stated_lists;
}

// A question whether a value has a property that no capability decides, where the model
// names the capability whose result settles it ("Is [[3, 6], [1, 2]] invertible?" by the
// determinant): that capability's form, asked back with the question's values in place,
// when it takes every value the question states in the shape it is made for. Nothing
// otherwise: a form that would leave out a value the question gave (the matrix of "Is
// [[0, 1], [1, 0]] orthogonal?" for the dot product of two vectors) settles nothing. A
// name of the value asked about that the question never gives ("Is A invertible?") is
// asked back first.
std::optional<JsonValue> offer_settling_form(const Model& model, const ReaderIndex& index,
                                             reader_detail::QuestionFacts& facts, const NamedQuestion& question) {
  const std::optional<std::string> key = reader_detail::settling_capability(model, facts);
  const Procedure* procedure = key ? find_procedure(model.procedures, *key) : nullptr;
  if (procedure == nullptr) return std::nullopt;
  Reading reading = reader_detail::read_procedure_candidate(model, index, *procedure, facts);
  if (reading.unplaced > 0 || reading.typed_empty_place) return std::nullopt;
  for (const NamedInput& in : reading.inputs) {
    const auto spec = std::find_if(procedure->inputs.begin(), procedure->inputs.end(),
                                   [&](const InputSpec& s) { return s.symbol == in.name; });
    if (spec != procedure->inputs.end() && in.value.kind() == InputValue::Kind::Json &&
        reader_detail::shape_refusal(*procedure, *spec, in.value.as_json()))
      return std::nullopt;
  }
  // Its words name another quantity than the one offered: what is left to say is what the
  // question asks that the form does not answer, which also keeps it from being solved.
  reading.doubts = {std::string(reader_detail::kNoYesOrNo), *facts.undecided_property(model)};
  std::vector<Reading> offered{std::move(reading)};
  std::vector<std::string> notes;
  doubt_names_never_given(model, index, question, {}, offered, notes);
  if (offered.empty()) return std::nullopt;
  return answer_with_capability(model, offered.front(), "reader", {});
}

// A question that asks for numbers it only counts ("Two numbers add up to 25 and their
// difference is 7. Find them.") asks for the unknowns of as many equations, which it states
// in words this reader does not read: the form of the capability of that many equations in
// as many unknowns is asked back, naming what it needs. Nothing for any other question.
std::optional<JsonValue> offer_equations_of_numbers_asked(const Model& model, const ReaderIndex& index,
                                                          reader_detail::QuestionFacts& facts) {
  const std::optional<std::string> count = reader_detail::count_of_numbers_asked(facts.tokens);
  if (!count) return std::nullopt;
  const auto names = [&](const TitleWords& title, std::string_view word) {
    return std::binary_search(title.words.begin(), title.words.end(), word);
  };
  for (std::size_t k = 0; k < index.capabilities.size() && k < index.titles.size(); ++k) {
    if (!names(index.titles[k], *count) || !names(index.titles[k], "unknown")) continue;
    const Procedure* procedure = find_procedure(model.procedures, index.capabilities[k].key);
    if (procedure == nullptr) continue;
    Reading reading = reader_detail::read_procedure_candidate(model, index, *procedure, facts);
    reading.doubts = {"the question states its equations in words, which this reader does not read"};
    return answer_with_capability(model, reading, "reader", {});
  }
  return std::nullopt;
}

}  // namespace

// The word path: the capabilities the words point to are each read, and the readings
// decide.
JsonValue reader_detail::answer_by_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                            const NamedQuestion& question) {
  // The question's context, read with its named values, is that of the tokens read where
  // they are the question as written.
  const reader_detail::TokensRead reading(tokens);
  const reader_detail::TokensRead reading_as_written(question.as_written);
  reader_detail::QuestionFacts facts(tokens, question.as_written.empty() ? &question.context : nullptr);
  if (auto offered = offer_settling_form(model, index, facts, question)) return std::move(*offered);
  if (auto offered = offer_equations_of_numbers_asked(model, index, facts)) return std::move(*offered);
  const std::vector<ScoredCapability> scored = score_question(model, index, facts);
  std::vector<std::string> scored_keys;
  for (std::size_t i = 0; i < scored.size() && i < kMaxAskAlternatives; ++i)
    scored_keys.push_back(index.capabilities[scored[i].index].key);
  // A quantity written as a formula that no capability computes in one step ("tr(AB)") is
  // no question of the capability of one of its parts: it is refused, saying so.
  const std::span<const Token> as_written = question.as_written.empty() ? tokens : question.as_written;
  // The facts of the question as written, where it is read so too, read where first needed.
  std::optional<reader_detail::QuestionFacts> written_facts;
  if (!question.as_written.empty()) written_facts.emplace(question.as_written, &question.context);
  reader_detail::QuestionFacts& as_written_facts = written_facts ? *written_facts : facts;
  // A matrix in it that the question never gives is said first: the user has that to give
  // (the small letters of a system of equations are its unknowns).
  if (auto steps = reader_detail::formula_of_several_steps(model, index, as_written, as_written_facts.request_atoms())) {
    std::vector<std::string> notes;
    for (const std::string& name : question.context.never_given)
      if (name.front() >= 'A' && name.front() <= 'Z') notes.push_back(lacking_value_reason(question, name));
    notes.push_back(std::move(*steps));
    return reader_detail::decide_by_readings(model, index, {}, std::move(notes), scored_keys);
  }
  if (scored.empty()) {
    // A question whether a value has a property that no capability decides says which.
    if (auto undecided = reader_detail::undecided_property(model, tokens))
      return reader_detail::decide_by_readings(model, index, {}, std::vector<std::string>{std::move(*undecided)}, {});
    return make_refusal_answer("UNRECOGNIZED_FORMAT", std::string(kNoWordScore));
  }
  std::vector<std::string> notes;
  std::vector<Reading> candidates = read_candidates(model, index, facts, written_facts, question, scored, notes);
  keep_readings_near_the_property(model, facts, candidates, notes);
  drop_readings_of_other_dimensions(model, index, tokens, candidates, notes);
  drop_forms_beside_written_system(facts, candidates);
  doubt_negations(facts, candidates);
  doubt_further_requests(as_written_facts, candidates);
  trust_numbers_named_as_inputs(question.named, candidates);
  doubt_numbers_given_twice(question.named, candidates);
  doubt_names_given_twice(as_written, candidates);
  const std::vector<JsonValue> stated_lists = stated_lists_of(tokens);
  doubt_names_never_given(model, index, question, stated_lists, candidates, notes);
  prefer_formula_readings(model, candidates);
  keep_readings_of_named_method(model, index, facts, candidates);
  keep_readings_of_named_abbreviation(index, candidates);
  drop_readings_of_abbreviation_none_gives(tokens, candidates, notes);
  drop_readings_of_topic_none_gives(model, index, facts, candidates, notes);
  if (!facts.asks_whether()) {
    std::vector<std::string> steps = drop_readings_lacking_relation(model, index, as_written_facts, candidates, notes);
    if (!steps.empty()) scored_keys = std::move(steps);
  }
  count_unused_context_values(candidates);
  write_debug_lines(candidates);
  return reader_detail::decide_by_readings(model, index, candidates, notes, scored_keys, stated_lists);
}

// The names the question gives two values and speaks of, each with the first two values
// it gives: only a clause that gives values names them ("from x = -1 to x = 2" gives x
// none), and a second name for a value ("for A = b") gives none of its own.
std::vector<reader_detail::NameGivenTwice> reader_detail::names_given_twice(std::span<const Token> tokens) {
  std::vector<NameGivenTwice> named;
  std::vector<bool> naming_name(tokens.size(), false);
  for (const NamingClause& c : naming_clauses(tokens))
    for (const Naming& n : c.namings) {
      naming_name[n.name] = true;
      if (!n.one_token() || c.opener == NamingClause::kNone || tokens[n.value].kind == TokenKind::Word) continue;
      const auto same = std::find_if(named.begin(), named.end(), [&](const NameGivenTwice& t) {
        return tokens[t.name].text == tokens[n.name].text;
      });
      if (same == named.end()) named.push_back({n.name, n.value, n.value});
      else if (same->second == same->first && tokens[same->first].text != tokens[n.value].text) same->second = n.value;
    }
  std::erase_if(named, [&](const NameGivenTwice& t) {
    if (t.second == t.first) return true;
    for (std::size_t k = 0; k < tokens.size(); ++k)
      if (!naming_name[k] && tokens[k].text == tokens[t.name].text && mentions_name(tokens, k)) return false;
    return true;
  });
  return named;
}

// Whether the word path doubts every reading of the question it reads as `tokens`
// (`answer_by_readers`), whatever else the readings find: a word that negates or turns it
// (`doubt_negations`), a name it gives two values and speaks of (`doubt_names_given_twice`),
// or one it speaks of as a value and never gives (`doubt_names_never_given`). No later step
// takes those doubts back.
bool reader_detail::doubts_every_reading(std::span<const Token> tokens, const NamedQuestion& question) {
  if (!question.context.never_given.empty()) return true;
  QuestionFacts facts(tokens);
  if (negating_word(facts) != nullptr) return true;
  return !names_given_twice(question.as_written.empty() ? tokens : question.as_written).empty();
}

}  // namespace ov
