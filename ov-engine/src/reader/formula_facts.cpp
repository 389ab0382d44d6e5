// What a question says independently of any formula capability, read once per question:
// the wordings of the model's vocabulary that this reader does not read, the situations
// the question sets, every stated number with its unit, and the label that names the
// asked quantity.
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ask.hpp"
#include "ov/json_members.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"

namespace ov {
namespace {

using reader_detail::for_each_terms_string;
using reader_detail::terms_entry;

std::string unread_wording(std::string_view phrase) { return "the wording '" + std::string(phrase) + "' is not read by this reader"; }

}  // namespace

bool phrase_occurs(std::span<const std::string> phrase, std::span<const std::string> words) {
  if (phrase.empty() || phrase.size() > words.size()) return false;
  for (std::size_t i = 0; i + phrase.size() <= words.size(); ++i) {
    if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  }
  return false;
}

namespace {

// 1. The wordings of the model's vocabulary that this reader does not read, each a note.
// A single word of six bytes or more also matches the words it begins ("refine" is found
// in "refined"); shorter words would begin too many unrelated ones.
void note_unread_wordings(const Model& model, FormulaQuestionFacts& facts) {
  const std::vector<std::string>& qwords = facts.question_words;
  for_each_terms_string(model, "unsupported", [&](const std::string& phrase) {
    if (phrase_occurs(name_words(phrase), qwords)) facts.notes.push_back(unread_wording(phrase));
  });
  for (std::string_view key : {"sign", "refine"}) {
    for_each_terms_string(model, key, [&](const std::string& phrase) {
      const std::vector<std::string> p = name_words(phrase);
      bool found = phrase_occurs(p, qwords);
      if (!found && p.size() == 1 && p.front().size() >= 6) {
        found = std::any_of(qwords.begin(), qwords.end(), [&](const std::string& w) { return w.starts_with(p.front()); });
      }
      if (found) facts.notes.push_back(unread_wording(phrase));
    });
  }
}

// 2. The situations the question's phrases set.
void set_context_tags(const Model& model, FormulaQuestionFacts& facts) {
  const JsonValue* context = terms_entry(model, "context");
  if (context == nullptr || !context->is_array()) return;
  for (const JsonValue& item : context->as_array()) {
    if (phrase_occurs(name_words(json_string_or(item, "phrase")), facts.question_words))
      facts.context_tags.insert(json_string_or(item, "tag"));
  }
}

// 3. Every number the question states (not an exponent), with its unit and the words
// around it; a list of values is a note, since no formula takes one.
void read_stated_quantities(std::span<const Token> tokens, FormulaQuestionFacts& facts) {
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::Group) {
      facts.notes.push_back("a list of values");
      ++i;
      continue;
    }
    if (t.kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) {
      ++i;
      continue;
    }
    StatedQuantity q;
    std::size_t span = 0;
    if (std::optional<UnitReading> unit = read_unit_after(tokens, i)) {
      q.text = t.text + " " + unit->text;
      q.dimensions = unit->unit.dims;
      span = unit->tokens;
    } else {
      q.text = t.text;
    }
    q.context = collect_context_words(tokens, i, span);
    facts.quantities.push_back(std::move(q));
    i += span + 1;
  }
}

// 4. The situations set by the kinds of the stated quantities, and the note where one of
// them leaves open which state a stated value belongs to.
void set_kind_tags(const Model& model, FormulaQuestionFacts& facts) {
  if (const JsonValue* kind_tags = terms_entry(model, "kind_tags"); kind_tags != nullptr && kind_tags->is_object()) {
    for (const auto& [kind_name, tag] : kind_tags->as_object().members()) {
      auto kind = model.kinds.find(kind_name);
      if (kind == model.kinds.end() || reader_detail::is_dimensionless(kind->second.dims)) continue;
      const bool stated = std::any_of(facts.quantities.begin(), facts.quantities.end(),
                                      [&](const StatedQuantity& q) { return q.dimensions == kind->second.dims; });
      if (stated) facts.context_tags.insert(tag.is_string() ? tag.as_string() : std::string());
    }
  }
  if (const JsonValue* roles = terms_entry(model, "role_default_tags"); roles != nullptr && roles->is_array()) {
    for (const JsonValue& item : roles->as_array()) {
      if (facts.context_tags.contains(item.is_string() ? item.as_string() : std::string()))
        facts.notes.push_back("the wording sets which state a stated quantity belongs to");
    }
  }
}

// 5. The words of the asked quantity: "how" when the request opens with it, then each
// part of the asked phrase's words (a hyphenated word asks for each of its parts); their
// content words apart.
void read_asked_words(std::span<const Token> tokens, FormulaQuestionFacts& facts) {
  const std::size_t request = find_request_span(tokens).first;
  if (request < tokens.size() && tokens[request].word == "how") facts.asked_words.push_back("how");
  for (const std::string& word : question_target_phrase(tokens)) {
    reader_detail::for_each_piece(word, '-', [&](std::string_view piece) {
      if (!piece.empty()) facts.asked_words.emplace_back(piece);
    });
  }
  for (const std::string& w : facts.asked_words) {
    std::string n = normalise_word(w);
    if (!in_word_list(STOP_WORDS, n)) facts.asked_content.insert(std::move(n));
  }
}

// 6. The label of the asked quantity, the longest phrase of the model's labels among the
// asked words, none when two longest disagree; and the asked words no label covers.
// Labels are read in a fixed order (phrase, kind, role), so that the outcome does not
// depend on how the map stores them.
void read_asked_label(const Model& model, FormulaQuestionFacts& facts) {
  std::vector<std::tuple<const std::string*, const std::string*, const std::string*>> labels;
  labels.reserve(model.labels.size());
  for (const auto& [phrase, kind_role] : model.labels) labels.emplace_back(&phrase, &kind_role.first, &kind_role.second);
  std::sort(labels.begin(), labels.end(), [](const auto& x, const auto& y) {
    return std::tie(*std::get<0>(x), *std::get<1>(x), *std::get<2>(x)) <
           std::tie(*std::get<0>(y), *std::get<1>(y), *std::get<2>(y));
  });
  std::size_t best_length = 0;
  std::optional<AskedLabel> best;
  bool disagree = false;
  for (const auto& [phrase, kind, role] : labels) {
    std::vector<std::string> p = name_words(*phrase);
    const std::size_t n = p.size();
    if (n == 0 || n < best_length || !phrase_occurs(p, facts.asked_words)) continue;
    if (n > best_length) {
      best = AskedLabel{*kind, *role, std::move(p)};
      best_length = n;
      disagree = false;
    } else if (*kind != best->kind || *role != best->role) {
      disagree = true;
    }
  }
  std::unordered_set<std::string> label_words;
  if (best) {
    for (const std::string& w : best->words) label_words.insert(normalise_word(w));
  }
  if (best && !disagree) facts.label = std::move(best);
  for (const std::string& w : facts.asked_content)
    if (!label_words.contains(w)) facts.unlabelled_words.push_back(w);
  sort_strings(facts.unlabelled_words);
}

}  // namespace

FormulaQuestionFacts read_formula_question_facts(std::span<const Token> tokens, const Model& model) {
  FormulaQuestionFacts facts;
  facts.question_words = question_word_pieces(tokens);
  note_unread_wordings(model, facts);
  set_context_tags(model, facts);
  read_stated_quantities(tokens, facts);
  set_kind_tags(model, facts);
  read_asked_words(tokens, facts);
  read_asked_label(model, facts);
  return facts;
}

}  // namespace ov
