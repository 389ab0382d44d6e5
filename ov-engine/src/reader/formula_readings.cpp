// A question read as each formula capability among the best word-scored ones: the label
// of the asked quantity picks the target symbol, stated quantities bind to the other
// symbols by their dimensions and surrounding words, implied phrases fill values, and
// whatever the reader cannot honour becomes a doubt.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ov/ask.hpp"
#include "ov/json_members.hpp"
#include "ov/reader_words.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// Turns one tokenized question into candidate readings of formula relations. The exported function
// extracts the question's facts once and shares them, unchanged, with a pass over one relation at
// a time, which gives a reading or nothing. That pass settles the target symbol first, because the
// givens are whatever symbols remain without it. Values then fill in falling precedence: stated
// quantities, implied phrases, and last the defaults, which are not written into the inputs. The
// facts' notes are copied into each reading and moved out only after the loop.
std::string blanks_for_underscores(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// A label's phrase adds its words only when both kind and role equal the symbol's, so two symbols
// of one kind stay distinguishable by role.
WordSet symbol_words(const Model& model, const RelationSymbol& s) {
  WordSet words = collect_word_set(content_words(s.desc));
  for (const auto& [phrase, kind_role] : model.labels) {
    if (kind_role.first != s.kind || kind_role.second != s.role) continue;
    for (std::string& w : content_words(phrase)) words.insert(std::move(w));
  }
  return words;
}

// The text of an implied value: its number as the runtime writes a float ("9.81", "2.0",
// "nan" when the entry holds no number), a blank and its unit.
std::string implied_value_text(const JsonValue& entry) {
  const JsonValue* v = entry.find("value");
  double x = std::nan("");
  if (v != nullptr && v->is_number()) x = std::strtod(v->number_text().c_str(), nullptr);
  return format_float_repr(x) + " " + json_string_or(entry, "unit", "");
}

// Requires `facts.label` to be set, which the caller checks first. An empty result rejects the
// relation outright, while a doubt keeps the reading and reports the problem.
std::optional<Reading> read_formula(const Model& model, const ReaderIndex& index, const Relation& relation,
                                    const FormulaQuestionFacts& facts, float score) {
  const AskedLabel& label = *facts.label;
  std::vector<const RelationSymbol*> matching;
  for (const RelationSymbol& s : relation.symbols) {
    // A "plain" label accepts every role of its kind and so may match several symbols; any other
    // role must match exactly.
    if (s.kind == label.kind && (label.role == "plain" || s.role == label.role)) matching.push_back(&s);
  }
  if (matching.empty()) return std::nullopt;
  const RelationSymbol* target = matching.front();
  if (matching.size() > 1) {
    // The asked words must tell the candidates apart by their descriptions.
    std::vector<std::pair<std::size_t, const RelationSymbol*>> overlaps;
    for (const RelationSymbol* s : matching)
      overlaps.emplace_back(count_shared_words(collect_word_set(content_words(s->desc)), facts.asked_content), s);
    std::stable_sort(overlaps.begin(), overlaps.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    // With the counts sorted downwards, 2 and 1 pick the first symbol, while 2 and 2, or 0 and 0,
    // leave nothing to choose by and reject the relation.
    if (overlaps[0].first == 0 || overlaps[0].first == overlaps[1].first) return std::nullopt;
    target = overlaps[0].second;
  }

  Reading reading;
  reading.key = relation.key;
  reading.target = target->name;
  // The asked words name the quantity by its label: the relation computes what is asked.
  reading.names_target = true;
  reading.score = score;
  // A required tag that is missing only raises a doubt, since the question may simply not mention
  // it; an excluded tag that is present contradicts the relation and ends the reading.
  for (const std::string& tag : relation.requires_) {
    if (!facts.context_tags.contains(tag))
      reading.doubts.push_back("the situation '" + blanks_for_underscores(tag) + "' is not stated");
  }
  for (const std::string& tag : relation.excludes)
    if (facts.context_tags.contains(tag)) return std::nullopt;

  std::vector<const RelationSymbol*> givens;
  for (const RelationSymbol& s : relation.symbols)
    if (s.name != target->name) givens.push_back(&s);

  // Each stated quantity against each given: the words around it, and a bonus when the
  // given is the only one of its dimensions.
  std::vector<std::vector<float>> rows(facts.quantities.size(), std::vector<float>(givens.size(), 0.0f));
  if (!givens.empty() && !model.kinds.empty()) {
    std::vector<WordSet> words;
    words.reserve(givens.size());
    for (const RelationSymbol* g : givens) words.push_back(symbol_words(model, *g));
    std::vector<const Kind*> kinds;
    for (const RelationSymbol* g : givens) {
      // A kind the model does not know becomes null: its column stays at zero and it is not
      // counted among givens of equal dimensions.
      auto it = model.kinds.find(g->kind);
      kinds.push_back(it == model.kinds.end() ? nullptr : &it->second);
    }
    for (std::size_t q = 0; q < facts.quantities.size(); ++q) {
      for (std::size_t g = 0; g < givens.size(); ++g) {
        const Kind* k = kinds[g];
        if (k == nullptr || k->dims != facts.quantities[q].dimensions) continue;
        // The count includes the given itself, so 1 means unique. With two givens of the same
        // dimensions neither gets the bonus, and the surrounding words alone separate them.
        const auto same_dims = std::count_if(kinds.begin(), kinds.end(),
                                             [&](const Kind* other) { return other != nullptr && other->dims == k->dims; });
        rows[q][g] = score_context_words(facts.quantities[q].context, words[g], index.word_weights) +
                     (same_dims == 1 ? kUniqueDimensionBonus : 0.0f);
      }
    }
  }
  const AssignmentResult assignment = assign_by_scores(rows, kFormulaAssignmentRatio);
  // One stated quantity that finds no given rejects the whole relation, so no number of the
  // question is silently dropped.
  if (!assignment.unassigned_rows.empty()) return std::nullopt;
  std::unordered_map<std::string, InputValue> values;
  for (const auto& [q, g] : assignment.pairs) values.insert_or_assign(givens[g]->name, InputValue::text(facts.quantities[q].text));

  if (const JsonValue* implied = model.terms.is_object() ? model.terms.find("implied") : nullptr;
      implied != nullptr && implied->is_array()) {
    for (const JsonValue& entry : implied->as_array()) {
      const std::string* phrase = json_string_member(entry, "phrase");
      if (phrase == nullptr || !phrase_occurs(name_words(*phrase), facts.question_words)) continue;
      const std::string kind = json_string_or(entry, "kind", "");
      const std::string role = json_string_or(entry, "role", "plain");
      for (const RelationSymbol* g : givens) {
        // Givens already holding a value are passed over, so a stated quantity wins over an
        // implied one. The break lets an entry fill one given at most.
        if (g->kind != kind || g->role != role || values.contains(g->name)) continue;
        values.emplace(g->name, InputValue::text(implied_value_text(entry)));
        break;
      }
    }
  }

  for (const RelationSymbol* g : givens) {
    if (values.contains(g->name)) continue;
    // A given still without a value must be asked for if it has no default, or if a context tag
    // listed in `unless` rules the default out.
    if (!g->default_value) {
      reading.needs.push_back(g->name);
    } else if (std::any_of(g->default_value->unless.begin(), g->default_value->unless.end(),
                           [&](const std::string& tag) { return facts.context_tags.contains(tag); })) {
      reading.needs.push_back(g->name);
    }
  }
  // Walking the relation's symbols, not the unordered map, keeps the inputs in declared order.
  for (const RelationSymbol& s : relation.symbols) {
    auto it = values.find(s.name);
    if (it != values.end()) reading.inputs.push_back({s.name, std::move(it->second)});
  }
  for (const std::string& note : facts.notes) reading.doubts.push_back(note);

  WordSet target_words = collect_word_set(content_words(target->desc));
  add_split_words(target_words, target->kind, '_');
  add_split_words(target_words, target->role, '_');
  // Only the first unexplained word is reported, and it also withdraws the claim that the question
  // names the target.
  for (const std::string& w : facts.unlabelled_words) {
    if (target_words.contains(w) || in_word_list(LIST_NOUNS, w)) continue;
    reading.doubts.push_back("the asked '" + w + "' is not part of " + target->desc);
    reading.names_target = false;
    break;
  }
  return reading;
}

}  // namespace

FormulaCandidates read_formula_candidates(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                          std::span<const ScoredCapability> scored) {
  FormulaQuestionFacts facts = read_formula_question_facts(tokens, model);
  FormulaCandidates out;
  // The limit counts positions in the scored list, so a skipped entry still uses up its place.
  for (std::size_t i = 0; i < scored.size() && i < kFormulaCandidateLimit; ++i) {
    if (scored[i].index >= index.capabilities.size()) continue;
    const Relation* relation = find_relation(model.relations, index.capabilities[scored[i].index].key);
    if (relation == nullptr || !facts.label) continue;
    if (std::optional<Reading> r = read_formula(model, index, *relation, facts, scored[i].score))
      out.readings.push_back(std::move(*r));
  }
  // Added after the loop, this note reaches only the overall notes; without a label no reading was
  // built.
  if (!facts.label) facts.notes.push_back("the asked quantity is not named");
  out.notes = std::move(facts.notes);
  return out;
}

}  // namespace ov
