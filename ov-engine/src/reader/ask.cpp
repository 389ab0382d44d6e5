// `ask`: the limits of a question, the documented forms that decide alone when they
// match, and otherwise the word path: capabilities scored by the question's words, one
// reading per candidate capability, then the choice between the readings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "declared_shapes.hpp"
#include "notation.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/answer.hpp"
#include "ov/ask.hpp"
#include "ov/join_texts.hpp"
#include "ov/question_template.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using detail::join_texts;

constexpr std::string_view kEmptyQuestion = "Type a question, e.g. one of the documented examples.";
constexpr std::string_view kTooManyTokens = "The question is too long to read.";
constexpr std::string_view kFormsDisagree =
    "This question matches documented questions of different capabilities, or reads its values differently: "
    "choose one.";
constexpr std::string_view kFormNotAnswered =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";
constexpr std::string_view kNoWordScore =
    "No capability of this model matches these words. Search the capabilities or use one of the documented "
    "examples.";

void put(JsonValue& answer, std::string key, JsonValue value) {
  json_object_insert(answer.as_object(), std::move(key), std::move(value));
}

// Replaces the outcome and message of a read-capability answer where they stand and drops
// the engine's answer.
void rewrite_as_ambiguous(JsonValue& answer, std::string message) {
  remove_answer_entry(answer);
  put(answer, "outcome", JsonValue::string("AMBIGUOUS"));
  put(answer, "message", JsonValue::string(std::move(message)));
}

// Whether the capability takes an input (a formula, a symbol) of exactly this name.
bool takes_input_named(const Model& model, std::string_view key, std::string_view name) {
  if (const Procedure* p = find_procedure(model.procedures, key))
    return std::any_of(p->inputs.begin(), p->inputs.end(), [&](const InputSpec& in) { return in.symbol == name; });
  if (const Relation* r = find_relation(model.relations, key))
    return std::any_of(r->symbols.begin(), r->symbols.end(), [&](const RelationSymbol& s) { return s.name == name; });
  return false;
}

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

// A quantity the question writes in the formula of a capability's output ("A^n" in the
// "A^k" of the power of a matrix, "a·b" in the "u . v" of the dot product) is named as the
// capability's own name names it: the capability gains what its name would score as the
// question's words. Of the capabilities whose formulas the question writes, those that
// match it with the most operands written the same gain it ("A^-1" is the inverse's).
void add_notation_scores(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                         std::vector<ScoredCapability>& scored) {
  if (!reader_detail::writes_notation(tokens)) return;
  std::vector<std::pair<std::size_t, std::size_t>> written;  // (capability position, literal operands)
  for (std::size_t k = 0; k < index.capabilities.size(); ++k) {
    const Procedure* p = find_procedure(model.procedures, index.capabilities[k].key);
    if (p == nullptr) continue;
    if (auto match = reader_detail::match_notation(*p, tokens)) written.emplace_back(k, match->literal_operands);
  }
  std::size_t most = 0;
  for (const auto& w : written) most = std::max(most, w.second);
  for (const auto& [position, literal] : written) {
    if (literal != most) continue;
    std::vector<std::vector<WordExpansion>> name_words;
    for (std::string& w : content_words(find_procedure(model.procedures, index.capabilities[position].key)->name))
      name_words.push_back({WordExpansion{std::move(w), 1.0f}});
    for (const ScoredCapability& s : score_capabilities_by_words(index, name_words))
      if (s.index == position) add_score(scored, s);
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

struct TemplateMatch {
  const QuestionTemplate* tmpl;
  std::vector<NamedInput> inputs;
};

std::string identity_of(const QuestionTemplate& t) { return t.key.empty() ? "!" + t.outcome : t.key; }

bool matches_agree(const TemplateMatch& first, const TemplateMatch& other) {
  if (first.tmpl->target != other.tmpl->target) return false;
  if (first.inputs.size() != other.inputs.size()) return false;
  for (std::size_t i = 0; i < first.inputs.size(); ++i) {
    if (first.inputs[i].name != other.inputs[i].name) return false;
    if (!json_values_equal(input_value_to_json(first.inputs[i].value), input_value_to_json(other.inputs[i].value)))
      return false;
  }
  return true;
}

bool same_text(std::span<const Token> a, std::span<const Token> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Token& x, const Token& y) { return x.text == y.text; });
}

// The reading a documented form gives: the template's key and the values its slots read;
// a procedure's target is read from the whole question.
Reading form_reading(const Model& model, std::span<const Token> tokens, const TemplateMatch& match) {
  Reading reading;
  reading.key = match.tmpl->key;
  reading.inputs = clone_named_inputs(match.inputs);
  reading.target = match.tmpl->target;
  if (const Procedure* p = find_procedure(model.procedures, reading.key)) reading.target = find_asked_output(*p, tokens);
  return reading;
}

bool all_agree(std::span<TemplateMatch* const> matches) {
  for (std::size_t i = 1; i < matches.size(); ++i)
    if (!matches_agree(*matches.front(), *matches[i])) return false;
  return !matches.empty();
}

// Whether two lists have the same length at every level ([[1, 2], [3, 4]] and
// [[0, 5], [6, 7]]); the reader's lists are at most three levels deep.
bool same_list_shape(const JsonValue& a, const JsonValue& b) {
  if (!a.is_array() || !b.is_array()) return a.is_array() == b.is_array();
  const JsonArray& x = a.as_array();
  const JsonArray& y = b.as_array();
  if (x.size() != y.size()) return false;
  for (std::size_t k = 0; k < x.size(); ++k)
    if (!same_list_shape(x[k], y[k])) return false;
  return true;
}

// A list of rows without its empty rows: the rows typed, whose sizes tell a matrix typed
// with an empty row ("[[1, 2], [], [3, 4]]") apart from a matrix of other sizes.
JsonValue without_empty_rows(JsonValue list) {
  if (!list.is_array()) return list;
  JsonArray& items = list.as_array();
  if (std::any_of(items.begin(), items.end(), [](const JsonValue& v) { return v.is_array() && !v.as_array().empty(); }))
    std::erase_if(items, [](const JsonValue& v) { return v.is_array() && v.as_array().empty(); });
  return list;
}

// Whether every list the question holds where the form's documented question holds one has
// that list's sizes: the values have the shape of this form's capability (a 2 x 2 system
// for the 2 x 2 capability). An empty entry counts as an entry, an empty row as no row.
bool has_documented_shape(const TemplateMatch& match, std::span<const Token> trimmed) {
  const QuestionTemplate& tmpl = *match.tmpl;
  for (const TemplateSlot& slot : tmpl.slots) {
    const auto* read = std::get_if<ReadSource>(&slot.source);
    if (read == nullptr || tmpl.tokens[read->token].kind != TokenKind::Group) continue;
    const auto documented = parse_bracket_list(tmpl.tokens[read->token].text);
    auto asked = reader_detail::parse_stated_list(trimmed[read->token].text);
    if (asked) asked = without_empty_rows(std::move(*asked));
    if (!documented || !asked || !same_list_shape(*documented, *asked)) return false;
  }
  return true;
}

// How a capability meets the lists a question states.
enum class StatedSizes {
  kTaken,         // one documented question holds lists of exactly the stated sizes, in any order
  kFitting,       // no declared size of the capability rules out a stated list
  kContradicted,  // a stated list fits none of the capability's list inputs, by size or symmetry
};

// Whether `stated` and `documented` pair off one to one by their sizes. Equal sizes are an
// equivalence, so taking the first free partner never misses a pairing.
bool pair_off_by_size(std::span<const JsonValue> stated, std::span<const JsonValue> documented) {
  if (stated.size() != documented.size()) return false;
  std::vector<bool> taken(documented.size(), false);
  for (const JsonValue& list : stated) {
    std::size_t k = 0;
    while (k < documented.size() && (taken[k] || !same_list_shape(list, documented[k]))) ++k;
    if (k == documented.size()) return false;
    taken[k] = true;
  }
  return true;
}

using reader_detail::declared_sizes;
using reader_detail::DeclaredSizes;
using reader_detail::within;

// Whether a stated list can be the value of a list input, or a part of it: a list of
// numbers is a vector or one row of a matrix (the rows of a matrix, the vectors of a
// basis are often written one by one), a list of rows is a matrix or a list of edges; the
// sizes the model fixes for the input admit it, and a whole matrix is symmetric where the
// input is declared so.
bool input_holds(const Procedure& procedure, const InputSpec& input, const JsonValue& list) {
  if (!list.is_array()) return false;
  const JsonArray& items = list.as_array();
  const bool rows = !items.empty() && items.front().is_array();
  if (input.type == "edges") return rows;
  if (input.type != "vector" && input.type != "matrix") return false;
  if (rows && input.type == "vector") return false;
  const DeclaredSizes sizes = declared_sizes(procedure, input);
  if (input.type == "vector") return within(items.size(), sizes.min_rows, sizes.max_rows);
  if (!rows) return within(items.size(), sizes.min_columns, sizes.max_columns);
  if (reader_detail::symmetry_refuses(procedure, input, list)) return false;
  return within(items.size(), sizes.min_rows, sizes.max_rows) &&
         std::all_of(items.begin(), items.end(), [&](const JsonValue& row) {
           return row.is_array() && within(row.as_array().size(), sizes.min_columns, sizes.max_columns);
         });
}

// A capability contradicts the stated lists only by what its inputs declare: a stated
// list that none of its list inputs can hold. Its documented questions show sizes it
// takes, not all it takes (the symmetric eigenvalues are documented at 3 x 3 and take any
// size up to 10 x 10), so they only tell whether it is documented with exactly the stated
// lists. A capability without list inputs, or one that is not a procedure, is told nothing
// by the sizes: a stated list may be no input at all (an interval written [0, 1]).
StatedSizes meet_stated_sizes(const Model& model, const ReaderIndex& index, std::string_view key,
                              std::span<const JsonValue> stated) {
  if (const Procedure* procedure = find_procedure(model.procedures, key)) {
    const bool has_lists = std::any_of(procedure->inputs.begin(), procedure->inputs.end(), [](const InputSpec& in) {
      return in.type == "vector" || in.type == "matrix" || in.type == "edges";
    });
    for (const JsonValue& list : stated) {
      if (has_lists && std::none_of(procedure->inputs.begin(), procedure->inputs.end(),
                                    [&](const InputSpec& in) { return input_holds(*procedure, in, list); }))
        return StatedSizes::kContradicted;
    }
  }
  for (const QuestionTemplate& tmpl : index.templates) {
    if (tmpl.key != key) continue;
    std::vector<JsonValue> lists;
    bool sized = true;  // a list written [4 0 4; 0 4 0] has no sizes the reader reads
    for (const Token& t : tmpl.tokens) {
      if (t.kind != TokenKind::Group) continue;
      if (auto list = parse_bracket_list(t.text)) lists.push_back(std::move(*list));
      else sized = false;
    }
    if (sized && pair_off_by_size(stated, lists)) return StatedSizes::kTaken;
  }
  return StatedSizes::kFitting;
}

// The engine's message without its closing period, to stand inside a sentence.
std::string_view without_period(std::string_view message) {
  if (!message.empty() && message.back() == '.') message.remove_suffix(1);
  return message;
}

// The refusal of values that no capability reading the question takes: each capability's
// own reason, in the order of `keys`, which are offered as alternatives.
JsonValue refusal_with_every_reason(const Model& model, std::span<const Answer> refusals,
                                    std::span<const std::string> keys) {
  std::vector<std::string> reasons;
  for (const Answer& r : refusals) reasons.emplace_back(without_period(r.message));
  JsonValue answer = make_refusal_answer("INVALID_INPUT",
                                         "None of the capabilities that read this question takes these values (" +
                                             join_texts(reasons, "; ") + ").");
  put(answer, "alternatives", alternatives_to_json(build_alternatives(model, keys)));
  return answer;
}

// Whether the question types a list with an empty place ("[1, , 3]", "[[1, 2], [], [3, 4]]").
bool types_empty_place(std::span<const Token> tokens) {
  return std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
    if (t.kind != TokenKind::Group) return false;
    const auto list = reader_detail::parse_stated_list(t.text);
    return list && reader_detail::has_empty_place(*list);
  });
}

// Forms of several capabilities share one shape ("Use Cramer's rule on ..." of the 2 x 2
// and of the 3 x 3 system): the question is the one capability's whose own input checks
// accept its values. Each capability is solved once on what its forms read; a refusal of
// the values (INVALID_INPUT) leaves it out. When none accepts them, the refusal is the
// capability's whose documented values have the question's sizes (a singular 2 x 2
// system is the 2 x 2 capability's); when no single one has them, one refusal gives every
// capability's own reason, so that a size none takes is named by each. Nothing when the
// forms of one capability read the values differently, or when several accept them.
std::optional<JsonValue> answer_by_accepting_capability(const Model& model, std::span<const Token> tokens,
                                                        std::span<const Token> trimmed,
                                                        std::span<const std::string> keys,
                                                        std::span<TemplateMatch* const> keyed) {
  struct Solved {
    Reading reading;
    Answer answer;
    bool shaped = false;  // the values have the sizes of this capability's documented values
  };
  std::optional<Solved> accepted;
  std::vector<Solved> refused;
  for (const std::string& key : keys) {
    std::vector<TemplateMatch*> own;
    for (TemplateMatch* m : keyed)
      if (m->tmpl->key == key) own.push_back(m);
    if (!all_agree(own)) return std::nullopt;
    Solved solved{form_reading(model, tokens, *own.front()), {}};
    solved.answer = solve_reading(model, solved.reading);
    if (solved.answer.outcome == "INVALID_INPUT") {
      solved.shaped = std::any_of(own.begin(), own.end(), [&](const TemplateMatch* m) {
        return has_documented_shape(*m, trimmed);
      });
      refused.push_back(std::move(solved));
      continue;
    }
    if (accepted) return std::nullopt;
    accepted = std::move(solved);
  }
  if (accepted) return answer_with_solved_reading(model, accepted->reading, "form", accepted->answer);
  const auto shaped = std::count_if(refused.begin(), refused.end(), [](const Solved& r) { return r.shaped; });
  // A list typed with an empty place is refused by its place whichever capability reads
  // it: the first form with the question's sizes says so, as its own form would.
  if (shaped == 1 || (!refused.empty() && types_empty_place(trimmed))) {
    const auto own = std::find_if(refused.begin(), refused.end(), [](const Solved& r) { return r.shaped; });
    const Solved& shown = own == refused.end() ? refused.front() : *own;
    return answer_with_solved_reading(model, shown.reading, "form", shown.answer);
  }
  std::vector<Answer> refusals;
  for (Solved& r : refused) refusals.push_back(std::move(r.answer));
  JsonValue answer = refusal_with_every_reason(model, refusals, keys);
  put(answer, "reading", JsonValue::string("form"));
  return answer;
}

// The documented forms decide. A form that names no capability (a documented refusal)
// has no slots, so it matches only its own text, which the general form of the same
// capability usually matches too; such a pair is no disagreement: the keyed forms decide,
// and the engine refuses the values with its own message.
JsonValue decide_by_forms(const Model& model, std::span<const Token> tokens, std::span<const Token> trimmed,
                          std::vector<TemplateMatch>& matches) {
  std::vector<TemplateMatch*> keyed;
  for (TemplateMatch& m : matches)
    if (!m.tmpl->key.empty()) keyed.push_back(&m);
  std::vector<std::string> identities;
  for (const TemplateMatch& m : matches) identities.push_back(identity_of(*m.tmpl));
  sort_strings(identities);
  dedup_strings(identities);
  std::vector<std::string> keys;
  for (const std::string& id : identities)
    if (id.empty() || id.front() != '!') keys.push_back(id);

  std::vector<TemplateMatch*> deciding;
  if (identities.size() == 1) {
    for (TemplateMatch& m : matches) deciding.push_back(&m);
  } else if (keys.size() == 1) {
    deciding = keyed;
  } else {
    // The documented question itself, written out exactly, is its own form's, when those
    // exact forms agree ("Find the eigenvalues of ..." of a symmetric matrix is the
    // symmetric capability's documented question, although both capabilities accept it).
    std::vector<TemplateMatch*> exact;
    for (TemplateMatch& m : matches)
      if (same_text(m.tmpl->tokens, trimmed)) exact.push_back(&m);
    if (!exact.empty() && std::all_of(exact.begin(), exact.end(), [&](const TemplateMatch* m) {
          return identity_of(*m->tmpl) == identity_of(*exact.front()->tmpl);
        })) {
      deciding = exact;
    } else if (auto answer = answer_by_accepting_capability(model, tokens, trimmed, keys, keyed)) {
      return std::move(*answer);
    }
  }

  const bool agree = all_agree(deciding);
  if (agree && !deciding.front()->tmpl->key.empty())
    return answer_with_capability(model, form_reading(model, tokens, *deciding.front()), "form", {});
  if (agree) {
    const std::string& outcome = deciding.front()->tmpl->outcome;
    JsonValue answer = make_refusal_answer(outcome.empty() ? "UNRECOGNIZED_FORMAT" : outcome, std::string(kFormNotAnswered));
    put(answer, "reading", JsonValue::string("form"));
    return answer;
  }
  JsonValue answer = make_refusal_answer("AMBIGUOUS", std::string(kFormsDisagree));
  put(answer, "alternatives", alternatives_to_json(build_alternatives(model, keys)));
  put(answer, "reading", JsonValue::string("form"));
  return answer;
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

// Whether two readings ask for the same quantity: equal targets, or targets whose
// meanings read as the same phrase.
bool same_quantity(const Model& model, const Reading& a, const Reading& b) {
  if (!a.target || !b.target) return false;
  if (*a.target == *b.target) return true;
  const auto wa = target_meaning_words(model.procedures, a.key, a.target);
  const auto wb = target_meaning_words(model.procedures, b.key, b.target);
  return wa && wb && *wa == *wb;
}

JsonValue ask_unguarded(const Model& model, std::string_view question) {
  if (detail::count_scalars(question) > kQuestionCharacterLimit) {
    return make_refusal_answer("INVALID_INPUT", "The question is longer than " +
                                                    std::to_string(kQuestionCharacterLimit) + " characters.");
  }
  const std::vector<Token> tokens = tokenize_question(question);
  if (tokens.size() >= kQuestionTokenLimit) return make_refusal_answer("INVALID_INPUT", std::string(kTooManyTokens));
  if (tokens.empty()) return make_refusal_answer("UNRECOGNIZED_FORMAT", std::string(kEmptyQuestion));

  const std::shared_ptr<const ReaderIndex> index = get_reader_index(model);
  const auto [start, end] = trim_question_tokens(tokens);
  const std::span<const Token> trimmed(tokens.data() + start, end - start);

  std::vector<TemplateMatch> matches;
  for (const QuestionTemplate& t : index->templates) {
    if (auto inputs = match_template(t, trimmed)) {
      matches.push_back({&t, std::move(*inputs)});
      if (matches.size() == kMaxTemplateMatches) break;
    }
  }
  if (!matches.empty()) return decide_by_forms(model, tokens, trimmed, matches);

  // Question words: each normalised word once, stop words and the names of the question's
  // own values left out.
  std::vector<std::vector<WordExpansion>> words;
  const std::vector<const Token*> names = reader_detail::assigned_names(tokens);
  std::unordered_set<std::string> seen;
  for (const Token* name : names) seen.insert(normalise_word(reader_detail::without_apostrophes(name->word)));
  for (const Token& t : trimmed) {
    if (words.size() == kMaxQuestionWords) break;
    if (t.kind != TokenKind::Word) continue;
    std::string w = normalise_word(reader_detail::without_apostrophes(t.word));
    if (in_word_list(STOP_WORDS, w) || !seen.insert(w).second) continue;
    words.push_back({WordExpansion{std::move(w), 1.0f}});
  }
  std::vector<ScoredCapability> scored = score_capabilities_by_words(*index, words);
  add_notation_scores(model, *index, tokens, scored);
  add_input_name_scores(model, *index, names, scored);
  if (scored.empty()) {
    // A question whether a value has a property that no capability decides says which.
    if (auto undecided = reader_detail::undecided_property(model, tokens))
      return decide_by_readings(model, {}, std::vector<std::string>{std::move(*undecided)}, {});
    return make_refusal_answer("UNRECOGNIZED_FORMAT", std::string(kNoWordScore));
  }

  std::vector<Reading> candidates;
  std::vector<std::string> notes;
  if (!model.relations.empty()) {
    FormulaCandidates formula = read_formula_candidates(model, *index, tokens, scored);
    candidates = std::move(formula.readings);
    notes = std::move(formula.notes);
  }

  const float cut = 0.3f * scored.front().score;
  for (std::size_t i = 0; i < scored.size() && i < kMaxProcedureCandidates; ++i) {
    if (scored[i].score < cut) break;
    const Procedure* procedure = find_procedure(model.procedures, index->capabilities[scored[i].index].key);
    if (procedure == nullptr) continue;
    Reading reading = read_procedure_candidate(model, *index, *procedure, tokens);
    reading.score = scored[i].score + reading.fit;
    for (const std::string& note : notes)
      if (note.starts_with("the wording")) reading.doubts.push_back(note);
    candidates.push_back(std::move(reading));
  }

  std::stable_sort(candidates.begin(), candidates.end(), [](const Reading& a, const Reading& b) {
    if (a.score != b.score) return a.score > b.score;
    return bytes_less(a.key, b.key);
  });

  for (const std::string& piece : question_word_pieces(tokens)) {
    if (!in_word_list(NEGATION_AND_DIRECTION_WORDS, piece)) continue;
    const std::string doubt = "the word '" + piece + "' changes the meaning in a way this reader does not read";
    for (Reading& r : candidates) r.doubts.push_back(doubt);
    break;
  }

  if (!model.relations.empty() && !candidates.empty()) {
    const bool formula_complete = std::any_of(candidates.begin(), candidates.end(), [&](const Reading& r) {
      return r.complete() && find_relation(model.relations, r.key) != nullptr;
    });
    if (formula_complete) {
      std::erase_if(candidates, [&](const Reading& r) { return find_relation(model.relations, r.key) == nullptr; });
    }
  }

  if (ask_debug_enabled()) {
    for (std::size_t i = 0; i < candidates.size() && i < kMaxAskDebugLines; ++i) {
      const std::string line = ask_debug_line(candidates[i]);
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    std::fflush(stderr);
  }

  std::vector<std::string> scored_keys;
  for (std::size_t i = 0; i < scored.size() && i < kMaxAskAlternatives; ++i)
    scored_keys.push_back(index->capabilities[scored[i].index].key);
  // The sizes of the values stated, when all are known: a list written [1 2; 3 4] has none
  // the reader reads, and then no size is held against a capability.
  std::vector<JsonValue> stated_lists;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Group) continue;
    auto list = reader_detail::parse_stated_list(t.text);
    if (!list) {
      stated_lists.clear();
      break;
    }
    stated_lists.push_back(std::move(*list));
  }
  return decide_by_readings(model, candidates, notes, scored_keys, stated_lists);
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

namespace {

// Complete readings close enough to the best to rival it, the best first: only those
// whose capability takes the values are offered. One that takes them is answered, several
// make the question AMBIGUOUS among them, and when none does the refusal gives each
// capability's reason.
JsonValue answer_among_rivals(const Model& model, std::span<const Reading* const> readings) {
  // A value typed with an empty place is refused by its place, whichever capability reads
  // it: the best reading says so as its form would, the others are offered beside it.
  if (readings.front()->typed_empty_place) {
    std::vector<std::string> keys;
    for (const Reading* r : readings.subspan(1)) keys.push_back(r->key);
    return answer_with_capability(model, *readings.front(), "reader", build_alternatives(model, keys));
  }
  std::vector<std::pair<const Reading*, Answer>> taken;
  std::vector<Answer> refusals;
  for (const Reading* r : readings) {
    Answer answer = solve_reading(model, *r);
    if (answer.outcome == "INVALID_INPUT") {
      refusals.push_back(std::move(answer));
    } else {
      taken.emplace_back(r, std::move(answer));
    }
  }
  std::vector<std::string> keys;
  if (taken.empty()) {
    for (const Reading* r : readings) keys.push_back(r->key);
    return refusal_with_every_reason(model, refusals, keys);
  }
  for (std::size_t i = 1; i < taken.size(); ++i) keys.push_back(taken[i].first->key);
  const auto& [best, solved] = taken.front();
  JsonValue answer = answer_with_solved_reading(model, *best, "reader", solved, build_alternatives(model, keys));
  if (taken.size() == 1) return answer;
  keys.insert(keys.begin(), best->key);
  rewrite_as_ambiguous(answer, "This question can be read by several capabilities (" + join_texts(keys, ", ") +
                                   "): choose one.");
  return answer;
}

// The incomplete reading an answer says the question looks like, among the candidates in
// rank order less those whose declared shapes contradict the stated lists (and, with
// `only_asked_results`, less those that do not compute the quantity asked): the best one,
// unless a later one is documented with exactly the stated lists and the best one lacks
// more inputs than it (the triple product read from two vectors, against the dot product)
// or scores the same (the 2 x 2 and 3 x 3 determinants, ranked by key alone). Rank order
// stands otherwise: a capability documented at the stated sizes is no better a reading
// than one that takes them as well. Nothing when every candidate is contradicted; the best
// reading when the question states no list.
const Reading* named_incomplete_reading(const Model& model, std::span<const Reading> candidates,
                                        std::span<const JsonValue> stated_lists, bool only_asked_results) {
  const auto leads = [&](const Reading& r) { return !only_asked_results || r.names_target; };
  if (stated_lists.empty()) {
    const auto first = std::find_if(candidates.begin(), candidates.end(), leads);
    return first == candidates.end() ? nullptr : &*first;
  }
  const std::shared_ptr<const ReaderIndex> index = get_reader_index(model);
  const Reading* best = nullptr;
  for (const Reading& r : candidates) {
    if (!leads(r)) continue;
    const StatedSizes sizes = meet_stated_sizes(model, *index, r.key, stated_lists);
    if (sizes == StatedSizes::kContradicted) continue;
    if (best == nullptr) {
      best = &r;
      if (sizes == StatedSizes::kTaken) break;
    } else if (sizes == StatedSizes::kTaken && (best->needs.size() > r.needs.size() || best->score == r.score)) {
      return &r;
    }
  }
  return best;
}

// Whether a reading lacks nothing but values of the shape its capability is made for: no
// need, nothing unplaced, and every doubt the refusal of the form or size of one of its
// values.
bool refused_only_by_shape(const Model& model, const Reading& r) {
  if (!r.needs.empty() || r.unplaced > 0 || r.doubts.empty()) return false;
  const Procedure* procedure = find_procedure(model.procedures, r.key);
  if (procedure == nullptr) return false;
  std::size_t refusals = 0;
  for (const NamedInput& named : r.inputs) {
    if (named.value.kind() != InputValue::Kind::Json) continue;
    const auto input = std::find_if(procedure->inputs.begin(), procedure->inputs.end(),
                                    [&](const InputSpec& in) { return in.symbol == named.name; });
    if (input != procedure->inputs.end() && reader_detail::shape_refusal(*procedure, *input, named.value.as_json()))
      ++refusals;
  }
  return refusals == r.doubts.size();
}

// The answer when no capability the question can be read as takes the values it states.
// Where the words name the quantity, the best reading that computes it is the question's:
// with every value placed, the engine says what is wrong with them ("u: allows at most 3
// entries, got 4", "A must be symmetric"); otherwise its form is asked back. Where they do
// not, the best reading that lacks nothing but values of its shape is refused by the
// engine; failing that, no capability reads the question.
std::optional<JsonValue> answer_refusing_values(const Model& model, std::span<const Reading> candidates,
                                                bool only_asked_results) {
  if (only_asked_results) {
    const auto asked = std::find_if(candidates.begin(), candidates.end(), [](const Reading& r) { return r.names_target; });
    if (asked->needs.empty() && asked->unplaced == 0) {
      Answer solved = solve_reading(model, *asked);
      if (solved.outcome == "INVALID_INPUT") return answer_with_solved_reading(model, *asked, "reader", solved, {});
    }
    return answer_with_capability(model, *asked, "reader", {});
  }
  const auto sized = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const Reading& r) { return refused_only_by_shape(model, r); });
  if (sized == candidates.end()) return std::nullopt;
  return answer_with_solved_reading(model, *sized, "reader", solve_reading(model, *sized), {});
}

// The best reading up to the first complete one whose capability is not contradicted by
// the shapes of the stated lists (and, with `only_asked_results`, that computes the
// quantity asked): a capability made for other sizes, or for symmetric matrices, is no
// reading the question could be (a 2 x 2 capability and a 3 x 3 matrix), however well its
// words score.
const Reading& best_taking_reading(const Model& model, std::span<const Reading> candidates,
                                   std::span<const Reading>::iterator complete,
                                   std::span<const JsonValue> stated_lists, bool only_asked_results) {
  const std::shared_ptr<const ReaderIndex> index = get_reader_index(model);
  for (auto it = candidates.begin(); it != complete; ++it) {
    if (only_asked_results && !it->names_target) continue;
    if (stated_lists.empty() || meet_stated_sizes(model, *index, it->key, stated_lists) != StatedSizes::kContradicted)
      return *it;
  }
  return *complete;
}

}  // namespace

JsonValue decide_by_readings(const Model& model, std::span<const Reading> candidates,
                             std::span<const std::string> notes, std::span<const std::string> scored_keys,
                             std::span<const JsonValue> stated_lists) {
  if (candidates.empty()) {
    std::string detail;
    if (!notes.empty()) detail = " (" + join_texts(notes, "; ") + ")";
    JsonValue answer = make_refusal_answer(
        "OUT_OF_SCOPE",
        "No capability of this model reads this question" + detail +
            ". Search the capabilities, or use a documented example.");
    const std::size_t n = std::min(scored_keys.size(), kMaxAskAlternatives);
    put(answer, "alternatives", alternatives_to_json(build_alternatives(model, scored_keys.first(n))));
    return answer;
  }
  // What the question asks decides: where some reading's capability computes the quantity
  // the words name, only such readings lead; the others (a capability that a name of the
  // question, or a word of its matrix, points to) are no reading of the question.
  const bool only_asked_results =
      std::any_of(candidates.begin(), candidates.end(), [](const Reading& r) { return r.names_target; });
  const auto complete = std::find_if(candidates.begin(), candidates.end(), [](const Reading& r) { return r.complete(); });
  if (complete == candidates.end()) {
    const Reading* named = named_incomplete_reading(model, candidates, stated_lists, only_asked_results);
    if (named == nullptr) {
      if (auto refusal = answer_refusing_values(model, candidates, only_asked_results)) return std::move(*refusal);
      return decide_by_readings(model, {}, notes, scored_keys);
    }
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < candidates.size() && keys.size() < kMaxAskAlternatives; ++i)
      if (candidates[i].key != named->key) keys.push_back(candidates[i].key);
    return answer_with_capability(model, *named, "reader", build_alternatives(model, keys));
  }

  const Reading& a = *complete;
  std::vector<const Reading*> rivals;
  for (auto it = complete + 1; it != candidates.end(); ++it)
    if (it->complete() && it->score * 1.2f >= a.score) rivals.push_back(&*it);
  if (rivals.empty()) {
    for (auto it = complete + 1; it != candidates.end(); ++it)
      if (it->complete() && same_quantity(model, *it, a) && it->score * 2.0f >= a.score) rivals.push_back(&*it);
  }
  if (!rivals.empty()) {
    rivals.insert(rivals.begin(), &a);
    return answer_among_rivals(model, rivals);
  }
  const Reading& b = best_taking_reading(model, candidates, complete, stated_lists, only_asked_results);
  if (b.key == a.key || a.score * 1.5f > b.score) return answer_with_capability(model, a, "reader", {});
  const std::vector<std::string> a_key{a.key};
  JsonValue answer = answer_with_capability(model, b, "reader", build_alternatives(model, a_key));
  rewrite_as_ambiguous(answer, "This could be " + find_capability_name_kind(model, b.key).first + " or " +
                                   find_capability_name_kind(model, a.key).first + ": choose one.");
  return answer;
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
