// The decision by the documented forms: the templates made from a model's documented
// questions are tried in index order; those that match decide alone, without the word
// path. Matches that agree give the form's reading, solved by the engine; forms of
// several capabilities that share one shape are told apart by whose input checks accept
// the values; any other disagreement is AMBIGUOUS.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ask.hpp"
#include "ov/question_template.hpp"
#include "ov/string_lists.hpp"

namespace ov::reader_detail {
namespace {

constexpr std::string_view kFormsDisagree =
    "This question matches documented questions of different capabilities, or reads its values differently: "
    "choose one.";
constexpr std::string_view kFormNotAnswered =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";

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
Reading form_reading(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                     const TemplateMatch& match) {
  Reading reading;
  reading.key = match.tmpl->key;
  reading.inputs = clone_named_inputs(match.inputs);
  reading.target = match.tmpl->target;
  if (const Procedure* p = find_procedure(model.procedures, reading.key))
    reading.target = find_asked_output(*p, *reader_detail::WordsOfProcedure(index, model, *p), tokens);
  return reading;
}

bool all_agree(std::span<TemplateMatch* const> matches) {
  for (std::size_t i = 1; i < matches.size(); ++i)
    if (!matches_agree(*matches.front(), *matches[i])) return false;
  return !matches.empty();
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

// Whether the documented question types a list of a slot as the forms take it ("[1 2 3; 4 5
// 6; 7 8 10]"): its form stands for that matrix's size more than one typed in JSON does.
bool documents_typed_as_form(const TemplateMatch& match) {
  const QuestionTemplate& tmpl = *match.tmpl;
  return std::any_of(tmpl.slots.begin(), tmpl.slots.end(), [&](const TemplateSlot& slot) {
    const auto* read = std::get_if<ReadSource>(&slot.source);
    return read != nullptr && tmpl.tokens[read->token].kind == TokenKind::Group &&
           tmpl.tokens[read->token].text.find(',') == std::string::npos;
  });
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
std::optional<JsonValue> answer_by_accepting_capability(const Model& model, const ReaderIndex& index,
                                                        std::span<const Token> tokens,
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
    Solved solved{form_reading(model, index, tokens, *own.front()), {}};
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
JsonValue decide_by_forms(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                          std::span<const Token> trimmed, std::vector<TemplateMatch>& matches,
                          bool* refused_for_shape) {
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
    } else if (auto answer = answer_by_accepting_capability(model, index, tokens, trimmed, keys, keyed)) {
      return std::move(*answer);
    }
  }

  const bool agree = all_agree(deciding);
  if (agree && !deciding.front()->tmpl->key.empty()) {
    const Reading reading = form_reading(model, index, tokens, *deciding.front());
    const Answer solved = solve_reading(model, reading);
    if (refused_for_shape != nullptr)
      *refused_for_shape = solved.outcome == "INVALID_INPUT" &&
                           std::all_of(deciding.begin(), deciding.end(), [&](const TemplateMatch* m) {
                             return documents_typed_as_form(*m) && !has_documented_shape(*m, trimmed);
                           });
    return answer_with_solved_reading(model, reading, "form", solved);
  }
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

}  // namespace

bool a_form_reads(const ReaderIndex& index, std::span<const Token> tokens) {
  const auto [start, end] = trim_question_tokens(tokens);
  const std::span<const Token> trimmed(tokens.data() + start, end - start);
  return std::any_of(index.templates.begin(), index.templates.end(),
                     [&](const QuestionTemplate& t) { return match_template(t, trimmed).has_value(); });
}

std::optional<JsonValue> answer_by_forms(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                         bool* refused_for_shape) {
  if (refused_for_shape != nullptr) *refused_for_shape = false;
  const auto [start, end] = trim_question_tokens(tokens);
  const std::span<const Token> trimmed(tokens.data() + start, end - start);
  std::vector<TemplateMatch> matches;
  for (const QuestionTemplate& t : index.templates) {
    if (auto inputs = match_template(t, trimmed)) {
      matches.push_back({&t, std::move(*inputs)});
      if (matches.size() == kMaxTemplateMatches) break;
    }
  }
  if (matches.empty()) return std::nullopt;
  return decide_by_forms(model, index, tokens, trimmed, matches, refused_for_shape);
}

}  // namespace ov::reader_detail
