// The decision among the candidate readings of the word path: the best complete reading
// is answered unless rivals come close to it or an incomplete one scores far above it;
// capabilities whose declared shapes contradict the stated lists lead no answer; and
// where no capability takes the values, the refusal says why.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "declared_shapes.hpp"
#include "reading_state.hpp"
#include "reader_text.hpp"
#include "ov/ask.hpp"
#include "ov/join_texts.hpp"
#include "ov/question_template.hpp"

namespace ov {
namespace {

using detail::join_texts;
using reader_detail::put;
using reader_detail::refusal_with_every_reason;
using reader_detail::rewrite_as_ambiguous;
using reader_detail::same_list_shape;

constexpr std::string_view kValuesFitNoCapability =
    "the values the question states fit none of the capabilities its words point to";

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
bool input_holds(const Procedure& procedure, const ProcedureWords& words, const InputSpec& input,
                 const JsonValue& list) {
  if (!list.is_array()) return false;
  const JsonArray& items = list.as_array();
  const bool rows = !items.empty() && items.front().is_array();
  if (input.type == "edges") return rows;
  if (input.type != "vector" && input.type != "matrix") return false;
  if (rows && input.type == "vector") return false;
  const DeclaredSizes sizes = declared_sizes(procedure, input, &words);
  if (input.type == "vector") return within(items.size(), sizes.min_rows, sizes.max_rows);
  if (!rows) return within(items.size(), sizes.min_columns, sizes.max_columns);
  if (reader_detail::symmetry_refuses(procedure, input, list, &words)) return false;
  return std::all_of(items.begin(), items.end(), [](const JsonValue& row) { return row.is_array(); }) &&
         reader_detail::matrix_fits(sizes, items);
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
    const reader_detail::WordsOfProcedure words(index, model, *procedure);
    const bool has_lists = std::any_of(procedure->inputs.begin(), procedure->inputs.end(), [](const InputSpec& in) {
      return in.type == "vector" || in.type == "matrix" || in.type == "edges";
    });
    for (const JsonValue& list : stated) {
      if (has_lists && std::none_of(procedure->inputs.begin(), procedure->inputs.end(),
                                    [&](const InputSpec& in) { return input_holds(*procedure, *words, in, list); }))
        return StatedSizes::kContradicted;
    }
  }
  for (std::size_t k = 0; k < index.templates.size(); ++k) {
    // A list written [4 0 4; 0 4 0] has no sizes the reader reads.
    const std::optional<std::vector<JsonValue>>& lists = index.template_lists[k];
    if (index.templates[k].key == key && lists && pair_off_by_size(stated, *lists)) return StatedSizes::kTaken;
  }
  return StatedSizes::kFitting;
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

bool same_input_value(const InputValue& a, const InputValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case InputValue::Kind::Text: return a.as_text() == b.as_text();
    case InputValue::Kind::Int: return a.as_int() == b.as_int();
    case InputValue::Kind::Float: return a.as_float() == b.as_float();
    case InputValue::Kind::Json: return write_json(a.as_json()) == write_json(b.as_json());
  }
  return false;
}

// Whether two readings hold the same inputs, each the same value.
bool same_inputs(const Reading& a, const Reading& b) {
  if (a.inputs.size() != b.inputs.size()) return false;
  for (std::size_t k = 0; k < a.inputs.size(); ++k)
    if (a.inputs[k].name != b.inputs[k].name || !same_input_value(a.inputs[k].value, b.inputs[k].value)) return false;
  return true;
}

// The answer of a complete reading; where the engine refuses its values and another
// reading counts the asked thing from the very same values (how many solutions a singular
// system has, for "the solution"), the count is the answer.
JsonValue answer_or_count(const Model& model, const Reading& a, std::span<const Reading> candidates) {
  Answer solved = solve_reading(model, a);
  if (solved.outcome == "INVALID_INPUT")
    for (const Reading& r : candidates) {
      if (!r.counts_asked || !r.needs.empty() || r.unplaced > 0 || !same_inputs(a, r)) continue;
      Answer counted = solve_reading(model, r);
      if (counted.outcome == "SOLVED") return answer_with_solved_reading(model, r, "reader", counted, {});
    }
  return answer_with_solved_reading(model, a, "reader", solved, {});
}

// Whether an incomplete reading asks what a complete one answers, from the very values it
// placed: nothing lacking, the same quantity, every input the same value ("Solve x + 2y + z
// = 4, ..." read by the 3 x 3 capability, whose name's words the question does not say,
// beside the general solve). Its doubts are words, none of which the answer would change,
// so it is no other reading of the question.
bool asks_what_is_answered(const Model& model, const Reading& complete, const Reading& other) {
  return other.needs.empty() && other.unplaced == 0 && same_quantity(model, complete, other) &&
         same_inputs(complete, other);
}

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
const Reading* named_incomplete_reading(const Model& model, const ReaderIndex& index,
                                        std::span<const Reading> candidates, std::span<const JsonValue> stated_lists,
                                        bool only_asked_results) {
  const auto leads = [&](const Reading& r) { return !only_asked_results || r.names_target; };
  if (stated_lists.empty()) {
    const auto first = std::find_if(candidates.begin(), candidates.end(), leads);
    return first == candidates.end() ? nullptr : &*first;
  }
  const Reading* best = nullptr;
  for (const Reading& r : candidates) {
    if (!leads(r)) continue;
    const StatedSizes sizes = meet_stated_sizes(model, index, r.key, stated_lists);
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
bool refused_only_by_shape(const Model& model, const ReaderIndex& index, const Reading& r) {
  if (!r.needs.empty() || r.unplaced > 0 || r.doubts.empty()) return false;
  const Procedure* procedure = find_procedure(model.procedures, r.key);
  if (procedure == nullptr) return false;
  const reader_detail::WordsOfProcedure words(index, model, *procedure);
  std::size_t refusals = 0;
  for (const NamedInput& named : r.inputs) {
    if (named.value.kind() != InputValue::Kind::Json) continue;
    const auto input = std::find_if(procedure->inputs.begin(), procedure->inputs.end(),
                                    [&](const InputSpec& in) { return in.symbol == named.name; });
    if (input != procedure->inputs.end() &&
        reader_detail::shape_refusal(*procedure, *input, named.value.as_json(), &*words))
      ++refusals;
  }
  return refusals == r.doubts.size();
}

// Whether a value of the reading is refused by a size its capability fixes ("A is 2 x 2"),
// or by the symmetric matrix it is made for.
bool refused_by_particular_shape(const Model& model, const ReaderIndex& index, const Reading& r) {
  const Procedure* procedure = find_procedure(model.procedures, r.key);
  if (procedure == nullptr) return false;
  const reader_detail::WordsOfProcedure words(index, model, *procedure);
  return std::any_of(r.inputs.begin(), r.inputs.end(), [&](const NamedInput& named) {
    if (named.value.kind() != InputValue::Kind::Json) return false;
    const auto input = std::find_if(procedure->inputs.begin(), procedure->inputs.end(),
                                    [&](const InputSpec& in) { return in.symbol == named.name; });
    if (input == procedure->inputs.end()) return false;
    const DeclaredSizes sizes = declared_sizes(*procedure, *input, &*words);
    const JsonValue& value = named.value.as_json();
    return (sizes.min_rows == sizes.max_rows && reader_detail::shape_refusal(*procedure, *input, value, &*words)) ||
           reader_detail::symmetry_refuses(*procedure, *input, value, &*words);
  });
}

// The answer when no capability the question can be read as takes the values it states.
// Where the words name the quantity, the best reading that computes it is the question's:
// with every value placed, the engine says what is wrong with them ("u: allows at most 3
// entries, got 4", "A must be symmetric"); otherwise its form is asked back. Where they do
// not, the best reading that lacks nothing but values of its shape is refused by the
// engine; failing that, no capability reads the question.
std::optional<JsonValue> answer_refusing_values(const Model& model, const ReaderIndex& index,
                                                std::span<const Reading> candidates, bool only_asked_results) {
  if (only_asked_results) {
    // A capability made for one size, or for symmetric matrices, refuses a value only after
    // one made for every size has: the determinant of an n x n matrix, not the 2 x 2 one,
    // says what is wrong with a 2 x 3 matrix.
    auto asked = std::find_if(candidates.begin(), candidates.end(), [&](const Reading& r) {
      return r.names_target && !refused_by_particular_shape(model, index, r);
    });
    if (asked == candidates.end())
      asked = std::find_if(candidates.begin(), candidates.end(), [](const Reading& r) { return r.names_target; });
    if (asked->needs.empty() && asked->unplaced == 0) {
      Answer solved = solve_reading(model, *asked);
      if (solved.outcome == "INVALID_INPUT") return answer_with_solved_reading(model, *asked, "reader", solved, {});
    }
    return answer_with_capability(model, *asked, "reader", {});
  }
  const auto sized = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const Reading& r) { return refused_only_by_shape(model, index, r); });
  if (sized == candidates.end()) return std::nullopt;
  return answer_with_solved_reading(model, *sized, "reader", solve_reading(model, *sized), {});
}

// The best reading up to the first complete one whose capability is not contradicted by
// the shapes of the stated lists (and, with `only_asked_results`, that computes the
// quantity asked): a capability made for other sizes, or for symmetric matrices, is no
// reading the question could be (a 2 x 2 capability and a 3 x 3 matrix), however well its
// words score.
const Reading& best_taking_reading(const Model& model, const ReaderIndex& index, std::span<const Reading> candidates,
                                   std::span<const Reading>::iterator complete,
                                   std::span<const JsonValue> stated_lists, bool only_asked_results) {
  for (auto it = candidates.begin(); it != complete; ++it) {
    if (only_asked_results && !it->names_target) continue;
    if (stated_lists.empty() || meet_stated_sizes(model, index, it->key, stated_lists) != StatedSizes::kContradicted)
      return *it;
  }
  return *complete;
}

}  // namespace

JsonValue decide_by_readings(const Model& model, std::span<const Reading> candidates,
                             std::span<const std::string> notes, std::span<const std::string> scored_keys,
                             std::span<const JsonValue> stated_lists) {
  return reader_detail::decide_by_readings(model, *get_reader_index(model), candidates, notes, scored_keys,
                                           stated_lists);
}

JsonValue reader_detail::decide_by_readings(const Model& model, const ReaderIndex& index,
                                            std::span<const Reading> candidates, std::span<const std::string> notes,
                                            std::span<const std::string> scored_keys,
                                            std::span<const JsonValue> stated_lists) {
  if (candidates.empty()) {
    // Every refusal names its cause. Without a note of its own, the readings were set aside
    // because the lists the question states fit none of their capabilities, and none of them
    // computes what the words ask of such lists.
    const std::string detail =
        " (" + (notes.empty() ? std::string(kValuesFitNoCapability) : join_texts(notes, "; ")) + ")";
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
    const Reading* named = named_incomplete_reading(model, index, candidates, stated_lists, only_asked_results);
    if (named == nullptr) {
      if (auto refusal = answer_refusing_values(model, index, candidates, only_asked_results))
        return std::move(*refusal);
      return decide_by_readings(model, index, {}, notes, scored_keys);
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
  const Reading& b = best_taking_reading(model, index, candidates, complete, stated_lists, only_asked_results);
  if (b.key == a.key || a.score * 1.5f > b.score || asks_what_is_answered(model, a, b))
    return answer_or_count(model, a, candidates);
  const std::vector<std::string> a_key{a.key};
  JsonValue answer = answer_with_capability(model, b, "reader", build_alternatives(model, a_key));
  rewrite_as_ambiguous(answer, "This could be " + find_capability_name_kind(model, b.key).first + " or " +
                                   find_capability_name_kind(model, a.key).first + ": choose one.");
  return answer;
}

bool reader_detail::contradicted_by_stated_lists(const Model& model, const ReaderIndex& index, std::string_view key,
                                                 std::span<const JsonValue> stated_lists) {
  return !stated_lists.empty() &&
         meet_stated_sizes(model, index, key, stated_lists) == StatedSizes::kContradicted;
}

bool reader_detail::same_list_shape(const JsonValue& a, const JsonValue& b) {
  if (!a.is_array() || !b.is_array()) return a.is_array() == b.is_array();
  const JsonArray& x = a.as_array();
  const JsonArray& y = b.as_array();
  if (x.size() != y.size()) return false;
  for (std::size_t k = 0; k < x.size(); ++k)
    if (!same_list_shape(x[k], y[k])) return false;
  return true;
}

}  // namespace ov
