// `ask`, the road of one question: its limits; the documented forms, which decide alone
// when they match (ask_forms.cpp); otherwise the word path: capabilities scored by the
// question's words, one reading per candidate capability, then the choice between the
// readings (ask_readings.cpp).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "declared_shapes.hpp"
#include "linear_equations.hpp"
#include "naming.hpp"
#include "named_values.hpp"
#include "names_never_given.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "written_formulas.hpp"
#include "ov/answer.hpp"
#include "ov/ascii.hpp"
#include "ov/ask.hpp"
#include "ov/json_members.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

constexpr std::string_view kEmptyQuestion = "Type a question, e.g. one of the documented examples.";
constexpr std::string_view kTooManyTokens = "The question is too long to read.";
constexpr std::string_view kNoWordScore =
    "No capability of this model matches these words. Search the capabilities or use one of the documented "
    "examples.";

// Whether the capability takes an input (a formula, a symbol) that the name names
// (`names_input`).
bool takes_input_named(const Model& model, std::string_view key, std::string_view name) {
  const auto same = [&](const std::string& symbol) { return reader_detail::names_input(name, symbol); };
  if (const Procedure* p = find_procedure(model.procedures, key))
    return std::any_of(p->inputs.begin(), p->inputs.end(), [&](const InputSpec& in) { return same(in.symbol); });
  if (const Relation* r = find_relation(model.relations, key))
    return std::any_of(r->symbols.begin(), r->symbols.end(), [&](const RelationSymbol& s) { return same(s.name); });
  return false;
}

// The values a question names, and the question as written where the readers read it
// with those values in place; empty where they read it as written.
struct NamedQuestion {
  std::span<const reader_detail::NamedValue> named;
  std::span<const Token> as_written;
  // The context of the question as written (`as_written`, or the tokens read where that is
  // empty), read with its named values; its names never given are those the question
  // speaks of as values and gives none.
  const reader_detail::QuestionContext& context;
  std::span<const reader_detail::UnreadValue> unread;  // those of them given a value it cannot read
};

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
// "what is f(-2)?"), is asked as the capabilities that evaluate a polynomial at a point name
// it: those that take its coefficients and the x it is written in gain what their names
// would score as the question's words.
void add_function_value_scores(const Model& model, const ReaderIndex& index, reader_detail::QuestionFacts& facts,
                               std::vector<ScoredCapability>& scored) {
  const std::vector<reader_detail::PolynomialFormula>& formulas = facts.polynomial_formulas();
  if (formulas.empty() || reader_detail::function_values_at_numbers(facts.tokens, formulas).empty()) return;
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

// Rust-style debug text of a string: quoted, with backslash escapes.
void append_debug_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void append_debug_list(std::string& out, std::span<const std::string> items) {
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    append_debug_string(out, items[i]);
  }
  out.push_back(']');
}


// The refusal of a question past the reader's limits or without a token; nothing for
// any other.
std::optional<JsonValue> refusal_by_size(std::string_view question, std::span<const Token> tokens) {
  if (detail::count_scalars(question) > kQuestionCharacterLimit) {
    return make_refusal_answer("INVALID_INPUT", "The question is longer than " +
                                                    std::to_string(kQuestionCharacterLimit) + " characters.");
  }
  if (tokens.size() >= kQuestionTokenLimit) return make_refusal_answer("INVALID_INPUT", std::string(kTooManyTokens));
  if (tokens.empty()) return make_refusal_answer("UNRECOGNIZED_FORMAT", std::string(kEmptyQuestion));
  return std::nullopt;
}

// The capabilities the question's words point to, best first: each normalised word once,
// stop words and the names of the question's own values left out, then the formulas the
// question writes and the names it gives its values, each a clue of its own.
std::vector<ScoredCapability> score_question(const Model& model, const ReaderIndex& index,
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

// A word that negates or turns the question ("without", "clockwise") is read by no
// reader: the first one the question holds doubts every candidate.
void doubt_negations(reader_detail::QuestionFacts& facts, std::vector<Reading>& candidates) {
  for (const std::string& piece : facts.question_pieces()) {
    if (!in_word_list(NEGATION_AND_DIRECTION_WORDS, piece)) continue;
    const std::string doubt = "the word '" + piece + "' changes the meaning in a way this reader does not read";
    for (Reading& r : candidates) r.doubts.push_back(doubt);
    break;
  }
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
// is no reading of the question, where another is left.
void drop_readings_of_other_dimensions(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                       std::vector<Reading>& candidates) {
  const std::optional<std::string> asked = written_dimension(tokens);
  if (!asked) return;
  const auto other = [&](const Reading& r) {
    const Procedure* p = find_procedure(model.procedures, r.key);
    if (p == nullptr || p->name.find("-D") == std::string::npos) return false;
    const reader_detail::WordsOfProcedure words(index, model, *p);
    const std::optional<std::string> own = written_dimension(words->name_tokens);
    return own && *own != *asked;
  };
  if (std::all_of(candidates.begin(), candidates.end(), other)) return;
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
  struct Twice {
    std::size_t name;
    std::size_t first;
    std::size_t second;
  };
  std::vector<Twice> named;
  std::vector<bool> naming_name(tokens.size(), false);
  for (const reader_detail::NamingClause& c : reader_detail::naming_clauses(tokens))
    for (const reader_detail::Naming& n : c.namings) {
      naming_name[n.name] = true;
      // Only a clause that gives values names them ("from x = -1 to x = 2" gives x none),
      // and a second name for a value ("for A = b") gives none of its own.
      if (!n.one_token() || c.opener == reader_detail::NamingClause::kNone ||
          tokens[n.value].kind == TokenKind::Word)
        continue;
      const auto same = std::find_if(named.begin(), named.end(),
                                     [&](const Twice& t) { return tokens[t.name].text == tokens[n.name].text; });
      if (same == named.end()) named.push_back({n.name, n.value, n.value});
      else if (same->second == same->first && tokens[same->first].text != tokens[n.value].text) same->second = n.value;
    }
  std::vector<std::string> doubts;
  for (const Twice& t : named) {
    if (t.second == t.first) continue;
    bool spoken_of = false;
    for (std::size_t k = 0; k < tokens.size() && !spoken_of; ++k)
      spoken_of = !naming_name[k] && tokens[k].text == tokens[t.name].text && reader_detail::mentions_name(tokens, k);
    if (!spoken_of) continue;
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
  const std::span<const Token> tokens = facts.tokens;
  const std::optional<std::string> key = reader_detail::settling_capability(model, tokens);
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
  reading.doubts = {std::string(reader_detail::kNoYesOrNo), *reader_detail::undecided_property(model, tokens)};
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

// The word path: the capabilities the words point to are each read, and the readings
// decide.
JsonValue answer_by_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                            const NamedQuestion& question) {
  // The question's context, read with its named values, is that of the tokens read where
  // they are the question as written.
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
  drop_readings_of_other_dimensions(model, index, tokens, candidates);
  drop_forms_beside_written_system(facts, candidates);
  doubt_negations(facts, candidates);
  trust_numbers_named_as_inputs(question.named, candidates);
  doubt_numbers_given_twice(question.named, candidates);
  doubt_names_given_twice(as_written, candidates);
  const std::vector<JsonValue> stated_lists = stated_lists_of(tokens);
  doubt_names_never_given(model, index, question, stated_lists, candidates, notes);
  prefer_formula_readings(model, candidates);
  keep_readings_of_named_method(model, index, facts, candidates);
  count_unused_context_values(candidates);
  write_debug_lines(candidates);
  return reader_detail::decide_by_readings(model, index, candidates, notes, scored_keys, stated_lists);
}

// The inputs an answer says it read; none for a refusal.
std::vector<NamedInput> inputs_read(const JsonValue& answer) {
  std::vector<NamedInput> read;
  const JsonValue* inputs = answer.find("inputs");
  if (inputs == nullptr || !inputs->is_object()) return read;
  for (const JsonMember& m : inputs->as_object().members()) read.push_back({m.first, input_value_from_json(m.second)});
  return read;
}

// Whether the forms' reading of the question with its values in place places them as the
// question says. Operands whose order matters go where the request names them ("the
// projection of v onto u"), as the values in place do; any other input of the name the
// question gives a value takes that value, as the names say. A context value left out of
// the question as asked fills the input of its own name where the form leaves it empty:
// such a form's reading is not the question's.
bool places_named_values(const Model& model, const JsonValue& answer,
                         std::span<const reader_detail::NamedValue> named) {
  const JsonValue* key = answer.find("capability");
  if (key == nullptr || !key->is_string()) return true;
  const std::vector<NamedInput> read = inputs_read(answer);
  for (const reader_detail::NamedValue& v : named) {
    if (!v.context) continue;
    const bool read_there = std::any_of(read.begin(), read.end(), [&](const NamedInput& in) {
      return reader_detail::names_input(v.name, in.name);
    });
    if (!read_there && takes_input_named(model, key->as_string(), v.name)) return false;
  }
  if (reader_detail::orders_operands(model, key->as_string())) return true;
  return reader_detail::gives_each_name_its_value(read, named);
}

// The reading an answer of a capability was given from: its capability, the inputs it
// read and its target; nothing for an answer of none.
std::optional<Reading> reading_of_answer(const JsonValue& answer) {
  const JsonValue* key = answer.find("capability");
  if (key == nullptr || !key->is_string()) return std::nullopt;
  Reading reading;
  reading.key = key->as_string();
  reading.inputs = inputs_read(answer);
  if (const JsonValue* target = answer.find("target"); target != nullptr && target->is_string())
    reading.target = target->as_string();
  if (const JsonValue* unknowns = answer.find("unknowns"); unknowns != nullptr && unknowns->is_array())
    for (const JsonValue& unknown : unknowns->as_array())
      if (unknown.is_string()) reading.unknowns.push_back(unknown.as_string());
  // A value the answer names as unused was found to change nothing it computed: its note
  // says so wherever the reading is answered again.
  if (const JsonValue* unused = answer.find("unused_values"); unused != nullptr && unused->is_array())
    for (const JsonValue& note : unused->as_array())
      if (note.is_string()) reading.unused_values.push_back({note.as_string(), note.as_string()});
  return reading;
}

// A form's answer that holds a number the question writes where it names another for the
// same input (`number_given_twice`) is asked back: the form holds the written number, and
// the message names both.
JsonValue ask_back_numbers_given_twice(const Model& model, JsonValue answer,
                                       std::span<const reader_detail::NamedValue> named) {
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  std::optional<std::string> twice = reader_detail::number_given_twice(reading->inputs, named);
  if (!twice) return answer;
  reading->doubts.push_back(std::move(*twice));
  return answer_with_capability(model, *reading, "form", {});
}

// The question with the values it uses written where their names stand, as the
// documented forms are asked to read it; none where a name is never given, which leaves
// the question as asked without the value it names.
std::array<const std::optional<std::vector<Token>>*, 3> with_values_in_place(const reader_detail::NamedValues& named) {
  static const std::optional<std::vector<Token>> none;
  if (!named.context.never_given.empty()) return {&none, &none, &none};
  return {named.asked ? &named.asked : &named.in_place, &named.bare, &named.nouned};
}

// The question read by the documented forms, which decide alone when they match: as
// written, then as asked, each value it uses written where its name stands.
JsonValue answer_by_general_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                    const reader_detail::NamedValues& named);
bool is_solved(const JsonValue& answer);

std::optional<JsonValue> answer_by_documented_forms(const Model& model, const ReaderIndex& index,
                                                    std::span<const Token> tokens,
                                                    const reader_detail::NamedValues& named) {
  bool refused_for_shape = false;
  if (auto answer = reader_detail::answer_by_forms(model, index, tokens, &refused_for_shape)) {
    // Values of other sizes than a form's capability documents, which it refuses, are the
    // question of a capability the general readers find to take them, where one solves it.
    if (refused_for_shape) {
      JsonValue read = answer_by_general_readers(model, index, tokens, named);
      if (is_solved(read)) return read;
    }
    return ask_back_numbers_given_twice(model, std::move(*answer), named.values);
  }
  for (const std::optional<std::vector<Token>>* asked : with_values_in_place(named)) {
    if (!*asked) continue;
    auto answer = reader_detail::answer_by_forms(model, index, **asked);
    if (answer && places_named_values(model, *answer, named.values))
      return ask_back_numbers_given_twice(model, std::move(*answer), named.values);
  }
  return std::nullopt;
}

// The question read by the general readers, which set the context values aside, where no
// documented form reads it.
JsonValue answer_by_general_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                    const reader_detail::NamedValues& named) {
  JsonValue read = named.for_readers
                       ? answer_by_readers(model, index, *named.for_readers, {named.values, tokens, named.context, named.unread})
                       : answer_by_readers(model, index, tokens, {named.values, {}, named.context, named.unread});
  // A request after a sentence that only names one list ("Find its determinant.", "A:
  // [[...]]. Find the determinant of A."), that the readers do not settle, is asked of that
  // list as the documented forms write it: the naming changes nothing of what it asks.
  const auto solved = [](const JsonValue& answer) {
    const std::string* outcome = json_string_member(answer, "outcome");
    return outcome != nullptr && *outcome == "SOLVED";
  };
  if (named.request_of_value && !solved(read)) {
    auto answer = reader_detail::answer_by_forms(model, index, *named.request_of_value);
    if (answer && solved(*answer) && places_named_values(model, *answer, named.values))
      return std::move(*answer);
  }
  return read;
}

// The question read first by the documented forms, then by the general readers.
JsonValue answer_question(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                          const reader_detail::NamedValues& named) {
  if (auto answer = answer_by_documented_forms(model, index, tokens, named)) return std::move(*answer);
  return answer_by_general_readers(model, index, tokens, named);
}

// Where the question names the values it asks about, the answer tells each input's value
// by the question's name for it ("question_names": input symbol -> name), so that a value
// placed into an input of another name is not taken for a swap, beside the empty inputs
// that stand for names it never gives, told so by `answer_with_capability`; and the names
// it gives values no input holds ("unused_names"), which the page then lends to none of
// its values.
void tell_question_names(JsonValue& answer, const reader_detail::NamedValues& named, std::span<const Token> tokens) {
  if (named.values.empty()) return;
  const std::vector<NamedInput> read = inputs_read(answer);
  if (read.empty()) return;
  JsonValue names = reader_detail::question_names_of(read, named, tokens);
  if (const JsonValue* empty_inputs = answer.find("question_names"); empty_inputs != nullptr && empty_inputs->is_object())
    for (const JsonMember& m : empty_inputs->as_object().members())
      if (names.find(m.first) == nullptr) json_object_insert(names.as_object(), m.first, m.second);
  if (!names.as_object().empty()) reader_detail::put(answer, "question_names", std::move(names));
  JsonValue unused = reader_detail::unused_names_of(read, named.values);
  if (!unused.as_array().empty()) reader_detail::put(answer, "unused_names", std::move(unused));
}

bool has_outcome(const JsonValue& answer, std::string_view wanted) {
  const JsonValue* outcome = answer.find("outcome");
  return outcome != nullptr && outcome->is_string() && outcome->as_string() == wanted;
}

bool is_solved(const JsonValue& answer) { return has_outcome(answer, "SOLVED"); }

// Whether a documented form ("form") or the general readers ("reader") read the answer.
bool has_reading(const JsonValue& answer, std::string_view kind) {
  const JsonValue* reading = answer.find("reading");
  return reading != nullptr && reading->is_string() && reading->as_string() == kind;
}

// The capability an answer is of, or nothing (a refusal that names none).
const Procedure* procedure_of_answer(const Model& model, const JsonValue& answer) {
  const JsonValue* key = answer.find("capability");
  return key == nullptr || !key->is_string() ? nullptr : find_procedure(model.procedures, key->as_string());
}

// Where a question names a method no capability uses for it ("Solve ... by Gauss-Jordan
// elimination"), the form offered is that of the capability that answers it without the
// method (`solving`, whose reading of the question as asked, method and all, is `mine`),
// the method its doubt, wherever that capability reads every value as asked and the one the
// words chose reads it worse: a value unplaced or lacked, or more doubts. A form of another
// capability (a Poisson grid, the conjugate gradient) would ask for what the question never
// meant.
std::optional<JsonValue> form_of_capability_without_method(const Model& model, const ReaderIndex& index,
                                                           std::span<const Token> tokens, const JsonValue& as_asked,
                                                           const Procedure& solving, const Reading& mine) {
  if (!has_outcome(as_asked, "NEEDS_INPUT") || !mine.needs.empty() || mine.unplaced > 0) return std::nullopt;
  const Procedure* chosen = procedure_of_answer(model, as_asked);
  if (chosen == nullptr || chosen == &solving) return std::nullopt;
  const Reading theirs = read_procedure_candidate(model, index, *chosen, tokens);
  if (theirs.needs.empty() && theirs.unplaced == 0 && theirs.doubts.size() <= mine.doubts.size()) return std::nullopt;
  JsonValue answer = answer_with_capability(model, mine, "reader", {});
  tell_question_names(answer, reader_detail::read_named_values(tokens), tokens);
  return answer;
}

// The question without the sentences it opens with that only name values it never speaks
// of again ("Let b = 5. Find the nodes of the 3-point Gauss-Legendre rule."), with the names
// they give; nothing where there are none, or where the rest speaks of one of those names.
std::optional<std::pair<std::vector<Token>, std::vector<std::string>>> without_unused_namings(
    std::span<const Token> tokens) {
  const std::size_t request = reader_detail::past_naming_sentences(tokens);
  if (request == 0 || request >= tokens.size()) return std::nullopt;
  std::vector<std::string> names;
  for (const reader_detail::NamedValue& v : reader_detail::read_named_values(tokens.first(request)).values)
    names.push_back(v.name);
  if (names.empty()) return std::nullopt;
  const std::span<const Token> rest = tokens.subspan(request);
  const bool spoken_of = std::any_of(rest.begin(), rest.end(), [&](const Token& t) {
    return t.kind == TokenKind::Word && std::find(names.begin(), names.end(), t.text) != names.end();
  });
  if (spoken_of) return std::nullopt;
  return std::pair(std::vector<Token>(rest.begin(), rest.end()), std::move(names));
}

// The answer to a question as said in other words, with its own names told.
JsonValue answer_as_said(const Model& model, const ReaderIndex& index, std::span<const Token> said) {
  const reader_detail::NamedValues named = reader_detail::read_named_values(said);
  JsonValue answer = answer_question(model, index, said, named);
  tell_question_names(answer, named, said);
  return answer;
}

// A question that is not answered as asked, answered as said otherwise, where that solves
// it (the purpose stated first read once, its answer passed in where it was read before
// the question as asked): rows one a line as their matrix, values named after the request
// as named before it, "Use M to V X." as "V X by M.", and a method named after what it is
// used on left out where the capability that answers without it computes the same result
// by any method.
std::optional<JsonValue> answer_as_paraphrased(const Model& model, const ReaderIndex& index,
                                               std::span<const Token> tokens, const JsonValue& as_asked,
                                               std::optional<JsonValue> purpose_first_answer) {
  const auto answer_of = [&](std::span<const Token> said) {
    return answer_as_said(model, index, said);
  };
  // Rows in square brackets written one a line are the matrix they form, where the lists
  // apart, as vectors are written, answer nothing. Where the same capability's answer that
  // holds that matrix is still no solution, its form says more than one that read a row of
  // it alone ("A = [2 -1 1]; [3 3 9]; [3 3 5]" on the Ask box's line), unless the question
  // is answered otherwise.
  std::optional<JsonValue> rows_read;
  if (const auto rows = reader_detail::bracketed_rows_as_matrix(tokens)) {
    JsonValue answer = answer_of(rows->tokens);
    if (is_solved(answer)) return answer;
    const std::vector<NamedInput> read = inputs_read(answer);
    const bool holds_matrix = std::any_of(read.begin(), read.end(), [&](const NamedInput& in) {
      return std::any_of(rows->matrices.begin(), rows->matrices.end(),
                         [&](std::size_t k) { return reader_detail::holds_value(in.value, rows->tokens[k]); });
    });
    if (holds_matrix && procedure_of_answer(model, answer) == procedure_of_answer(model, as_asked))
      rows_read = std::move(answer);
  }
  // Values named after the request are read as named before it, where that solves it.
  if (const auto first = reader_detail::namings_first(tokens)) {
    JsonValue answer = answer_of(*first);
    if (is_solved(answer)) return answer;
  }
  // Namings the question never uses change nothing: it is answered as without them, unless
  // a name of theirs is an input of the capability that answers, whose value the question
  // would then give twice.
  if (auto without = without_unused_namings(tokens)) {
    JsonValue answer = answer_of(without->first);
    const Procedure* procedure = procedure_of_answer(model, answer);
    const auto is_input = [&](const std::string& name) {
      return procedure != nullptr && std::any_of(procedure->inputs.begin(), procedure->inputs.end(),
                                                 [&](const InputSpec& in) { return in.symbol == name; });
    };
    if (is_solved(answer) && std::none_of(without->second.begin(), without->second.end(), is_input)) {
      JsonArray unused;
      for (std::string& name : without->second) unused.push_back(JsonValue::string(std::move(name)));
      reader_detail::put(answer, "unused_names", JsonValue::array(std::move(unused)));
      return answer;
    }
  }
  const std::optional<std::vector<Token>> purpose_first = reader_detail::purpose_stated_first(tokens, index);
  // Asked back either way, a question that names its method first opens the form it would
  // with the method last ("Using the norm, normalize v" the unit vector's, not the norm's).
  std::optional<JsonValue> said_first;
  if (purpose_first) {
    JsonValue answer = purpose_first_answer ? std::move(*purpose_first_answer) : answer_of(*purpose_first);
    if (is_solved(answer)) return answer;
    // Said first, what the question asks for may open the sentence as the object of its verb
    // ("Find x2, ..." of "Use Newton's method ... to find x2, ..."): a name that becomes never
    // given so is the asked result, and that form is none of the question's.
    const auto never_given_as_asked = [&] {
      const std::vector<std::string> as_asked_names = reader_detail::names_never_given(tokens);
      const std::vector<std::string> said_names = reader_detail::names_never_given(*purpose_first);
      return std::all_of(said_names.begin(), said_names.end(), [&](const std::string& name) {
        return std::find(as_asked_names.begin(), as_asked_names.end(), name) != as_asked_names.end();
      });
    };
    if (has_outcome(answer, "NEEDS_INPUT") && never_given_as_asked()) said_first = std::move(answer);
  }
  const std::span<const Token> said = purpose_first ? std::span<const Token>(*purpose_first) : tokens;
  if (const auto without_method = reader_detail::without_named_method(said)) {
    JsonValue answer = answer_of(*without_method);
    // The method changes nothing where the capability so answering reads the question as
    // asked, method and all, completely.
    const Procedure* solving = is_solved(answer) ? procedure_of_answer(model, answer) : nullptr;
    if (solving != nullptr) {
      const Reading mine = read_procedure_candidate(model, index, *solving, said);
      if (mine.complete()) return answer;
      if (auto offered = form_of_capability_without_method(model, index, said, as_asked, *solving, mine))
        return offered;
    }
  }
  // A curve through the points it gives is the polynomial through them, whatever its values
  // make of it: solved, asked back, or refused with their own cause.
  if (const auto curve = reader_detail::curve_through_points(said)) {
    JsonValue answer = answer_of(*curve);
    if (!has_outcome(answer, "OUT_OF_SCOPE") && !has_outcome(answer, "UNRECOGNIZED_FORMAT")) return answer;
  }
  // "Solve" asks for the solution: where the request is left incomplete as asked (no
  // solver takes a matrix that is not square), the solution asked is told as it is when
  // asked for, by how many solutions there are. A system a solver takes and refuses (a
  // singular one) keeps that refusal.
  if (!has_outcome(as_asked, "NEEDS_INPUT")) return rows_read;
  // A fit of a curve named by its degree, or written as its equation, is that of the
  // polynomial of its degree: solved, or refused with its values' own cause.
  if (const auto fitted = reader_detail::polynomial_fitted(said)) {
    JsonValue answer = answer_of(*fitted);
    if (is_solved(answer) || has_outcome(answer, "INVALID_INPUT")) return answer;
  }
  if (const auto asked = reader_detail::solution_asked(said)) {
    JsonValue answer = answer_of(*asked);
    if (is_solved(answer)) return answer;
  }
  // The solution asked of the system written is asked as "Solve" asks it: solved, or
  // refused with the system's own cause (a singular one).
  if (const auto asked = reader_detail::system_solution_asked(said)) {
    JsonValue answer = answer_of(*asked);
    if (is_solved(answer) || has_outcome(answer, "INVALID_INPUT")) return answer;
  }
  // Where lines meet is the solution of their equations.
  if (const auto solved = reader_detail::intersection_solved(said)) {
    JsonValue answer = answer_of(*solved);
    if (is_solved(answer)) return answer;
  }
  return said_first ? said_first : rows_read;
}

// A question whether its subject has what a capability computes ("Does A = [[1, 2], [3,
// 4]] have an inverse?") that no reading answers: that capability's form, asked back with
// the question's values in place, where the request for that thing is solved or refused
// with the values' own cause. Its result settles the question, but gives no yes or no.
std::optional<JsonValue> offer_form_of_thing_had(const Model& model, const ReaderIndex& index,
                                                 std::span<const Token> tokens) {
  const std::optional<std::vector<Token>> had = reader_detail::thing_had_asked(tokens);
  if (!had) return std::nullopt;
  const JsonValue answer = answer_as_said(model, index, *had);
  if (!is_solved(answer) && !has_outcome(answer, "INVALID_INPUT")) return std::nullopt;
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return std::nullopt;
  reading->doubts = {std::string(reader_detail::kNoYesOrNo)};
  return answer_with_capability(model, *reading, "reader", {});
}

// The question without the start it gives an iteration on the system of equations it
// writes out ("... starting from x = 0, y = 0"): its unknowns named so are no values of the
// question. Nothing where it gives none.
std::optional<std::vector<Token>> without_start_of_system(std::span<const Token> tokens,
                                                          const std::optional<reader_detail::SystemStart>& start) {
  if (!start) return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(start->first));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(start->last) + 1, tokens.end());
  return out;
}

// The answer to a question that starts an iteration on its system elsewhere than at 0,
// which no capability takes: the form of the capability read, asked back naming the start.
JsonValue ask_back_start(const Model& model, std::span<const Token> tokens, const reader_detail::SystemStart& start,
                         JsonValue answer) {
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  std::string written;
  for (std::size_t k = start.first; k <= start.last; ++k) {
    if (!reader_detail::naming_at(tokens, k) && written.empty()) continue;
    if (!written.empty() && tokens[k].spaced) written += ' ';
    written += tokens[k].text;
  }
  reading->doubts.push_back("the question starts from '" + written + "', which this capability does not take");
  return answer_with_capability(model, *reading, "reader", {});
}

// A solved answer of an iteration that the question gives a start or a tolerance it does
// not take ("Let A = ... and x0 = (1, 1). Use power iteration ..."), read from a form that
// leaves the naming out, is asked back saying so: the value is never dropped without a word.
// A tolerance that changes nothing the capability computes is named on the answer instead,
// where nothing else is asked back.
JsonValue ask_back_unused_iteration_values(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                           JsonValue answer) {
  if (!is_solved(answer)) return answer;
  const Procedure* procedure = procedure_of_answer(model, answer);
  if (procedure == nullptr) return answer;
  const reader_detail::WordsOfProcedure words(index, model, *procedure);
  std::vector<std::string> reasons;
  std::vector<Reading::UnusedValue> unused;
  for (reader_detail::UnusedIterationValue& v :
       reader_detail::iteration_values_not_taken(model, *procedure, *words, tokens)) {
    if (v.unused) unused.push_back(std::move(*v.unused));
    else if (!v.reason.empty()) reasons.push_back(std::move(v.reason));
  }
  if (reasons.empty() && unused.empty()) return answer;
  // The reading this answer was given from names them already.
  if (reasons.empty() && answer.find("unused_values") != nullptr) return answer;
  if (reasons.empty()) {
    const JsonValue* solved = answer.find("answer");
    if (std::optional<JsonValue> notes = reader_detail::unused_value_notes(solved ? *solved : JsonValue(), unused)) {
      reader_detail::put(answer, "unused_values", std::move(*notes));
      return answer;
    }
  }
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  for (Reading::UnusedValue& u : unused) reading->unused_values.push_back(std::move(u));
  for (std::string& reason : reasons) reading->doubts.push_back(std::move(reason));
  const JsonValue* kind = answer.find("reading");
  JsonValue asked_back =
      answer_with_capability(model, *reading, kind != nullptr && kind->is_string() ? kind->as_string() : "reader", {});
  for (const char* key : {"question_names", "unused_names"})
    if (const JsonValue* names = answer.find(key)) reader_detail::put(asked_back, key, *names);
  return asked_back;
}

// A solved answer whose operands depend on their order, where the question writes its
// formula in its own names in another order ("Find QP." answered as P times Q), is asked
// back: whichever way the names were read, the question did not ask what it computes.
JsonValue ask_back_order_not_written(const Model& model, std::span<const Token> tokens, JsonValue answer) {
  if (!is_solved(answer)) return answer;
  const Procedure* procedure = procedure_of_answer(model, answer);
  const JsonValue* names = answer.find("question_names");
  if (procedure == nullptr || names == nullptr || !names->is_object() ||
      !reader_detail::orders_operands(model, procedure->key))
    return answer;
  std::vector<std::pair<std::string, std::string>> named;
  for (const JsonMember& m : names->as_object().members())
    if (m.second.is_string()) named.emplace_back(m.first, m.second.as_string());
  if (!reader_detail::writes_operands_otherwise(*procedure, tokens, named)) return answer;
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  reading->doubts.push_back("the order of the values is not clear from the question");
  const JsonValue* kind = answer.find("reading");
  JsonValue asked_back =
      answer_with_capability(model, *reading, kind != nullptr && kind->is_string() ? kind->as_string() : "reader", {});
  reader_detail::put(asked_back, "question_names", *names);
  return asked_back;
}

JsonValue ask_unguarded(const Model& model, std::string_view question) {
  const std::vector<Token> tokens = tokenize_question(question);
  if (auto refusal = refusal_by_size(question, tokens)) return std::move(*refusal);
  const std::shared_ptr<const ReaderIndex> index = get_reader_index(model);
  // A question pasted from a homework sheet is read without the sheet's marks.
  const std::optional<std::vector<Token>> unmarked = reader_detail::without_homework_markers(tokens);
  const std::span<const Token> asked_words = unmarked ? std::span<const Token>(*unmarked) : std::span<const Token>(tokens);
  // A word written in two pieces that the capabilities' texts write as one is that word.
  const std::optional<std::vector<Token>> joined = reader_detail::words_joined_as_the_index_writes(*index, asked_words);
  std::span<const Token> words = joined ? std::span<const Token>(*joined) : asked_words;
  // A sum of the unit vectors i, j and k is the vector of its coefficients.
  const std::optional<std::vector<Token>> vectors = reader_detail::unit_vector_sums_as_lists(words);
  if (vectors) words = *vectors;
  // Data tabulated in columns ("x 5 6 9 11 y 12 13 14 16") is the lists of its letters.
  const std::optional<std::vector<Token>> tabulated = reader_detail::tabulated_columns_named(words);
  if (tabulated) words = *tabulated;
  const std::optional<reader_detail::SystemStart> start = reader_detail::start_of_written_system(words);
  const std::optional<std::vector<Token>> unstarted = without_start_of_system(words, start);
  const std::span<const Token> asked = unstarted ? std::span<const Token>(*unstarted) : words;
  // A quantity written in a notation of its own ("det(A)", "||v||") reads as the words that
  // name it, when no documented form reads the question as written.
  std::optional<std::vector<Token>> spelled = reader_detail::read_quantity_notations(asked);
  if (spelled && reader_detail::a_form_reads(*index, asked)) spelled.reset();
  std::span<const Token> read = spelled ? std::span<const Token>(*spelled) : asked;
  // A vector listed as a transposed row is that vector.
  const std::optional<std::vector<Token>> columns = reader_detail::columns_as_written(read);
  if (columns) read = *columns;
  // What a matrix and its transpose share, asked of the transpose, is asked of the matrix.
  const std::optional<std::vector<Token>> untransposed = reader_detail::transpose_read_as_its_matrix(read);
  if (untransposed) read = *untransposed;
  // A name given a formula of the question's values ("w = u x v") stands for that formula
  // where the question speaks of it.
  const std::optional<std::vector<Token>> segments = reader_detail::segments_in_place(read);
  if (segments) read = *segments;
  const std::optional<std::vector<Token>> renamed = reader_detail::renamed_values_in_place(read);
  if (renamed) read = *renamed;
  const std::optional<std::vector<Token>> formulas = reader_detail::formulas_in_place(read);
  if (formulas) read = *formulas;
  // A name described in words and asked for alone ("Let n be the number of pivots of A =
  // .... Find n.") asks for what the words describe.
  const std::optional<std::vector<Token>> described = reader_detail::described_quantities_in_place(read);
  if (described) read = *described;
  const std::optional<std::vector<Token>> lengths = reader_detail::lengths_between_bars(model, read);
  if (lengths) read = *lengths;
  // A question whether a value has something, followed by a request for it on the answer yes
  // ("Does A = ... have an inverse? If so, find it."), asks that request: its result, or the
  // engine's refusal to give one, answers both. Where that reading lacks a value, the
  // question is read as asked, and asked back with the request's form where that reads it
  // no better.
  std::optional<JsonValue> if_so_asked_back;
  if (const std::optional<std::vector<Token>> if_so = reader_detail::request_if_so(read)) {
    JsonValue answer = answer_as_said(model, *index, *if_so);
    if (is_solved(answer) || has_outcome(answer, "INVALID_INPUT"))
      return ask_back_order_not_written(model, read, std::move(answer));
    if (has_outcome(answer, "NEEDS_INPUT")) if_so_asked_back = std::move(answer);
  }
  // A question that names its method before its purpose ("Use LU decomposition to solve
  // ...") reads, as asked, as the method's own capability with its request unread, and is
  // then answered as said purpose first: where no documented form reads it, that paraphrase
  // is read before the general readers read it as asked, which they do only where the
  // paraphrase does not solve or a documented form reads the paraphrase. A question that
  // opens with namings it never uses, or whose request of a named list a form reads, is read
  // as asked first, as the paraphrases below try it.
  const reader_detail::NamedValues named = reader_detail::read_named_values(read);
  std::optional<JsonValue> by_form = answer_by_documented_forms(model, *index, read, named);
  const std::optional<std::vector<Token>> purpose_first =
      by_form ? std::nullopt : reader_detail::purpose_stated_first(read, *index);
  std::optional<JsonValue> purpose_first_answer;
  if (purpose_first && !without_unused_namings(read) &&
      !(named.request_of_value && reader_detail::a_form_reads(*index, *named.request_of_value))) {
    purpose_first_answer = answer_as_said(model, *index, *purpose_first);
    if (is_solved(*purpose_first_answer) && !has_reading(*purpose_first_answer, "form")) {
      if (start && !start->at_zero) return ask_back_start(model, words, *start, std::move(*purpose_first_answer));
      return ask_back_order_not_written(model, read, std::move(*purpose_first_answer));
    }
  }
  JsonValue answer = by_form ? std::move(*by_form) : answer_by_general_readers(model, *index, read, named);
  // A paraphrase that solves the question is answered with its own names told.
  std::optional<JsonValue> paraphrased;
  if (!is_solved(answer)) paraphrased = answer_as_paraphrased(model, *index, read, answer, std::move(purpose_first_answer));
  if (paraphrased) answer = std::move(*paraphrased);
  else tell_question_names(answer, named, read);
  if (!is_solved(answer) && !has_outcome(answer, "INVALID_INPUT")) {
    if (if_so_asked_back) answer = std::move(*if_so_asked_back);
    else if (auto offered = offer_form_of_thing_had(model, *index, read)) answer = std::move(*offered);
  }
  if (start && !start->at_zero) return ask_back_start(model, words, *start, std::move(answer));
  answer = ask_back_unused_iteration_values(model, *index, read, std::move(answer));
  return ask_back_order_not_written(model, read, std::move(answer));
}

}  // namespace

bool ask_debug_enabled() {
  const char* value = std::getenv("OV_ASK_DEBUG");
  return value != nullptr && std::string_view(value) == "1";
}

std::string ask_debug_line(const Reading& r) {
  std::string line = r.key;
  const std::size_t chars = detail::count_scalars(r.key);
  if (chars < 40) line.append(40 - chars, ' ');
  char score[64];
  std::snprintf(score, sizeof score, "%7.3f", static_cast<double>(r.score));
  line += " score ";
  line += score;
  line += r.complete() ? " complete true needs " : " complete false needs ";
  append_debug_list(line, r.needs);
  line += " unread " + std::to_string(r.unplaced) + " doubt ";
  append_debug_list(line, r.doubts);
  line += " target ";
  if (r.target) {
    line += "Some(";
    append_debug_string(line, *r.target);
    line += ")";
  } else {
    line += "None";
  }
  line += "\n";
  return line;
}

JsonValue ask(const Model& model, std::string_view question) {
  // Nothing in the reader throws by design; a failed allocation is the one thing that can,
  // and the caller (the window's thread) must still get an answer object.
  try {
    return ask_unguarded(model, question);
  } catch (...) {
    return make_refusal_answer("INTERNAL_ERROR", std::string(kInternalErrorMessage));
  }
}

std::string ask_json(const Model& model, std::string_view question) { return write_json(ask(model, question)); }

}  // namespace ov
