// Compiling a documented question into a template. The compiler does not know which
// tokens are values: it looks for the documented input values among the question's
// tokens, and a value found in exactly one place, one way, becomes a slot. When the form
// has re-worded checks, a slot must also be confirmed by a check that changes only its
// token and whose documented value it reads back. Every other input stays Fixed at its
// documented value, so a template always gives a complete set of inputs.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/convert.hpp"
#include "ov/json_members.hpp"
#include "ov/model.hpp"
#include "ov/number_text.hpp"
#include "ov/question_template.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// Checks past this count are not looked at, so with 40 checks the last 8 neither confirm nor
// refute a slot.
constexpr std::size_t kChecksTried = 32;
// Used where two documented values, or a read-back value and a documented one, are compared.
// Matching a question token to an input uses the default tolerance of reader_numbers_equal
// instead.
constexpr double kDocumentedTolerance = 1e-6;

// Written as a whole number: the text reads as a signed or an unsigned 64-bit integer.
bool written_whole(const JsonValue& number) {
  const std::string& text = number.number_text();
  if (detail::read_int64_text(text)) return true;
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The largest unsigned 64-bit value has 20 digits. Digit strings of equal length sort in the
  // same order as their numbers, so a plain string comparison settles the range without parsing.
  return text.size() < 20 || text <= "18446744073709551615";
}

bool documented_numbers_agree(const JsonValue& a, const JsonValue& b) {
  const auto x = finite_json_number(a);
  const auto y = finite_json_number(b);
  return x && y && reader_numbers_equal(*x, *y, kDocumentedTolerance);
}

// A text read as a list: as it is, or wrapped in brackets ("1, 2" reads as [1, 2]).
std::optional<JsonValue> text_as_list(const std::string& text) {
  // The text is tried as it stands first, so "[1, 2]" gives a list of two numbers and not a list
  // wrapped in another list.
  if (auto list = parse_bracket_list(text)) return list;
  return parse_bracket_list(reader_detail::in_brackets(text));
}

std::optional<double> si_number(const JsonValue& value) {
  const JsonValue* si = value.is_object() ? value.find("si") : nullptr;
  return si != nullptr ? finite_json_number(*si) : std::nullopt;
}

// What the compiler knows of a formula capability's input: its kind.
const Kind* formula_input_kind(const Model& model, const Relation* relation, std::string_view name) {
  // The result points into model.kinds, so it lives no longer than the model. It is null without a
  // relation, for a name the relation has no symbol for, and for a symbol whose kind the model
  // lacks.
  if (relation == nullptr) return nullptr;
  for (const RelationSymbol& symbol : relation->symbols) {
    if (symbol.name != name) continue;
    const auto kind = model.kinds.find(symbol.kind);
    return kind == model.kinds.end() ? nullptr : &kind->second;
  }
  return nullptr;
}

double in_base_units(double v, const Unit& unit, const Kind& kind) {
  // The offset moves a reading to the base scale but must not touch a difference. With scale 1 and
  // offset 273.15, a reading of 20 becomes 293.15 while a difference of 20 stays 20.
  return v * unit.scale + (kind.difference ? 0.0 : unit.offset);
}

// One possible way to read one input from one token. Rivals for the same token or the same name
// may sit side by side here until unique_slots weeds them out.
struct Candidate {
  std::string name;
  std::size_t token = 0;
  std::optional<std::size_t> part;  // the list entry of an Element candidate; else the whole token
  SlotKind kind;
};

// A candidate that had no rival. The part is dropped because an ElementSlot carries its list index
// itself.
struct SlotEntry {
  std::string name;
  std::size_t token = 0;
  SlotKind kind;
};

// Holds the three steps of finding slots: candidates gathers possible readings, unique_slots keeps
// the unambiguous ones, and confirm_by_checks narrows the table in place. It stores only
// references and a pointer, so model, inputs, relation and tokens must outlive it, and the tokens
// must not change between steps because slots refer to them by index.
class Compiler {
 public:
  Compiler(const Model& model, const JsonObject& inputs, const Relation* relation, std::vector<Token>& tokens)
      : model_(model), inputs_(inputs), relation_(relation), tokens_(tokens) {}

  std::vector<Candidate> candidates() const {
    std::vector<Candidate> out;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (i > 0 && tokens_[i - 1].text == "^") continue;  // an exponent, as in "x^2"
      if (tokens_[i].kind != TokenKind::Number && tokens_[i].kind != TokenKind::Group) continue;
      // Each input is tried against the token, even after one has matched. Two inputs documented
      // as 5 thus both claim a "5", and that clash is what later keeps both Fixed.
      for (const JsonMember& input : inputs_.members()) add_candidates(out, i, input.first, input.second);
    }
    return out;
  }

  std::vector<SlotEntry> unique_slots(const std::vector<Candidate>& all) const {
    std::vector<SlotEntry> table;
    for (const Candidate& c : all) {
      // Both counts include the candidate itself, so 1 means no rival.
      std::size_t same_place = 0, same_name = 0;
      for (const Candidate& d : all) {
        // Two entries of one list do not compete. For "[1, 2]" with a = 1 and b = 2, parts 0 and 1
        // differ and both become slots. A candidate without a part takes the whole token and so
        // overlaps with everything there.
        const bool overlap = !c.part || !d.part || *c.part == *d.part;
        same_place += d.token == c.token && overlap;
        same_name += d.name == c.name;
      }
      // For "[3, 3]" with a = 3, the name a has two candidates, so same_name is 2 and a gets no
      // slot.
      if (same_place == 1 && same_name == 1 && !written_elsewhere(c.token))
        table.push_back(SlotEntry{c.name, c.token, c.kind});
    }
    return table;
  }

  // An entry stays only if at least one check confirms it and none refutes it. A check that cannot
  // be compared is skipped and counts neither way, so with no usable check the table ends up
  // empty.
  void confirm_by_checks(std::vector<SlotEntry>& table, const JsonArray& checks, const std::string& key) const {
    std::vector<std::string> confirmed, refuted;
    const std::size_t tried = std::min(checks.size(), kChecksTried);
    for (std::size_t n = 0; n < tried; ++n) {
      const JsonValue& check = checks[n];
      const JsonValue* q = check.find("q");
      const JsonValue* inputs = check.find("inputs");
      if (q == nullptr || !q->is_string() || inputs == nullptr || !inputs->is_object()) continue;
      const std::vector<Token> check_tokens = trimmed_question_tokens(q->as_string());
      // Tokens are compared position by position, which means nothing once the counts differ.
      if (check_tokens.size() != tokens_.size()) continue;
      std::optional<std::size_t> differs;
      bool several = false;
      for (std::size_t p = 0; p < tokens_.size() && !several; ++p) {
        if (tokens_[p].text == check_tokens[p].text) continue;
        // This must read differs before the next line overwrites it: it is already set only when
        // an earlier position differed too. The loop then stops, since a check with two changed
        // tokens cannot tell which one caused a change.
        several = differs.has_value();
        differs = p;
      }
      if (!differs || several) continue;
      // More than one entry can share the token when it is a list that feeds several Element
      // slots.
      std::vector<const SlotEntry*> entries;
      for (const SlotEntry& e : table)
        if (e.token == *differs) entries.push_back(&e);
      // The changed token feeds no slot, so the check says nothing about the table.
      if (entries.empty()) continue;
      const std::vector<std::string> changed = changed_inputs(inputs->as_object());
      // The changed inputs must be exactly the ones this token feeds. Equal counts here plus the
      // name lookup below ensure that, because slot names are unique in the table. Turning "[1,
      // 2]" into "[3, 4]" passes when a and b both change to the values read back, and fails if a
      // third input changes as well.
      bool pass = entries.size() == changed.size();
      for (const SlotEntry* e : entries) {
        pass = pass && std::find(changed.begin(), changed.end(), e->name) != changed.end() &&
               reads_back(*e, check_tokens, inputs->as_object(), key);
      }
      for (const SlotEntry* e : entries) (pass ? confirmed : refuted).push_back(e->name);
    }
    // One refutation outweighs any number of confirmations.
    std::erase_if(table, [&](const SlotEntry& e) {
      const bool yes = std::find(confirmed.begin(), confirmed.end(), e.name) != confirmed.end();
      const bool no = std::find(refuted.begin(), refuted.end(), e.name) != refuted.end();
      return !yes || no;
    });
  }

 private:
  bool formula() const { return relation_ != nullptr; }

  // Adds the ways token i can supply this input. A Number token gives at most one candidate per
  // input, while a Group token gives one for each list entry equal to a numeric input.
  void add_candidates(std::vector<Candidate>& out, std::size_t i, const std::string& name, const JsonValue& value) const {
    const Token& token = tokens_[i];
    auto add = [&](SlotKind kind, std::optional<std::size_t> part = std::nullopt) {
      out.push_back(Candidate{name, i, part, std::move(kind)});
    };
    // Formula inputs are documented as an object with an "si" number, so they are matched by kind
    // and unit, and only from Number tokens.
    if (formula()) {
      if (token.kind == TokenKind::Number) {
        if (auto kind = formula_quantity(i, name, value)) add(std::move(*kind));
      }
      return;
    }
    if (token.kind == TokenKind::Number) {
      if (value.is_number()) {
        const auto documented = finite_json_number(value);
        if (!documented) return;
        // The readings are tried in a fixed order and the first match returns. For "50 %", a
        // documented 50 is a plain slot and a documented 0.5 is a percent slot.
        if (reader_numbers_equal(token.value, *documented)) return add(PlainSlot{written_whole(value)});
        if (i + 1 < tokens_.size() && tokens_[i + 1].text == "%" &&
            reader_numbers_equal(token.value / 100.0, *documented))
          return add(PercentSlot{});
        const auto unit = read_unit_after(tokens_, i);
        // No kind is known outside formulas, so the offset is applied unconditionally. With a unit
        // of scale 1000 and offset 0, "5" matches a documented 5000.
        if (unit && reader_numbers_equal(token.value * unit->unit.scale + unit->unit.offset, *documented))
          add(ConvertedSlot{unit->text});
      } else if (value.is_string()) {
        if (auto unit_text = quantity_unit_text(i, value.as_string())) add(QuantitySlot{*unit_text, false});
      }
      return;
    }
    // A Group token.
    if (value.is_string()) {
      const auto list = parse_bracket_list(token.text);
      const std::string_view text = detail::trim_white(value.as_string());
      // The slot remembers whether the documented text had its own brackets, as "1, 2" and "[1,
      // 2]" are both accepted.
      const bool bracketed = text.starts_with("[");
      const auto documented = bracketed ? parse_bracket_list(text) : parse_bracket_list(reader_detail::in_brackets(text));
      if (list && documented && same_numbers(*list, *documented)) add(TextListSlot{bracketed});
    } else if (value.is_array()) {
      const auto list = parse_bracket_list(token.text);
      if (list && same_numbers(*list, value)) add(JsonListSlot{});
    } else if (const auto documented = finite_json_number(value)) {
      const auto list = parse_bracket_list(token.text);
      if (!list) return;
      const JsonArray& entries = list->as_array();
      for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto entry = finite_json_number(entries[k]);
        // The search goes on after a match, so a number repeated in the list yields several
        // candidates and is then rejected as ambiguous.
        if (entry && reader_numbers_equal(*entry, *documented)) add(ElementSlot{k, written_whole(value)}, k);
      }
    }
  }

  // "5 km" documented for the token "5" followed by the unit "km".
  std::optional<std::string> quantity_unit_text(std::size_t i, const std::string& value) const {
    const std::string_view trimmed = detail::trim_white(value);
    const auto value_tokens = tokenize_question(trimmed);
    // The documented text must literally begin with the number token, because the unit is cut out
    // below by that token's length.
    if (value_tokens.empty() || value_tokens[0].kind != TokenKind::Number ||
        !reader_numbers_equal(value_tokens[0].value, tokens_[i].value) || !trimmed.starts_with(value_tokens[0].text))
      return std::nullopt;
    const std::string_view unit_text = detail::trim_white(trimmed.substr(value_tokens[0].text.size()));
    if (unit_text.empty()) return std::nullopt;  // a bare number in a text
    const auto unit = read_unit_after(tokens_, i);
    // The unit must be spelled the same in the question and in the documented value; an equivalent
    // unit under another spelling is not accepted.
    if (!unit || unit->text != unit_text) return std::nullopt;
    return std::string(unit_text);
  }

  std::optional<SlotKind> formula_quantity(std::size_t i, const std::string& name, const JsonValue& value) const {
    const Kind* kind = formula_input_kind(model_, relation_, name);
    const auto si = si_number(value);
    if (kind == nullptr || !si) return std::nullopt;
    const auto unit = read_unit_after(tokens_, i);
    double v = 0.0;
    std::string unit_text;
    // A unit counts only if its dimensions equal those of the input's kind. Otherwise the bare
    // number is taken for a dimensionless kind, with an empty unit text, and any other kind gives
    // no candidate.
    if (unit && unit->unit.dims == kind->dims) {
      v = in_base_units(tokens_[i].value, unit->unit, *kind);
      unit_text = unit->text;
    } else if (reader_detail::is_dimensionless(kind->dims)) {
      v = tokens_[i].value;
    } else {
      return std::nullopt;
    }
    if (reader_numbers_equal(v, *si)) return QuantitySlot{unit_text, false};
    // The question may give a magnitude whose documented value is negative: 5 in the text against
    // -5 in "si" sets the second field of the slot to true. The direct match is tried first, so
    // zero is not treated as negated.
    if (reader_numbers_equal(-v, *si)) return QuantitySlot{unit_text, true};
    return std::nullopt;
  }

  // The value of token `at` also stands at another position, exponents not counted.
  bool written_elsewhere(std::size_t at) const {
    const Token& t = tokens_[at];
    for (std::size_t j = 0; j < tokens_.size(); ++j) {
      if (j == at || (j > 0 && tokens_[j - 1].text == "^")) continue;
      // If the same value stands twice, as in "from 5 to 5", a new number in one place would leave
      // the other unexplained, so unique_slots refuses the token.
      if (tokens_[j].kind == t.kind && tokens_[j].word == t.word) return true;
    }
    return false;
  }

  // An input counts as changed if the check lacks it, gives it another value, or adds it. An added
  // name belongs to no slot, so it makes the check fail in confirm_by_checks.
  std::vector<std::string> changed_inputs(const JsonObject& check_inputs) const {
    std::vector<std::string> changed;
    for (const JsonMember& input : inputs_.members()) {
      const JsonValue* other = check_inputs.find(input.first);
      if (other == nullptr || !same_documented_value(input.second, *other, formula())) changed.push_back(input.first);
    }
    for (const JsonMember& input : check_inputs.members())
      if (inputs_.find(input.first) == nullptr) changed.push_back(input.first);
    return changed;
  }

  // The check's own question, read through a template of this one slot, gives the
  // check's documented value.
  bool reads_back(const SlotEntry& entry, const std::vector<Token>& check_tokens, const JsonObject& check_inputs,
                  const std::string& key) const {
    // The template is built from the check's own tokens with a single slot, so the reading tested
    // is that of this entry alone and the other inputs play no part.
    QuestionTemplate one;
    one.tokens = check_tokens;
    one.unit_marks.assign(check_tokens.size(), false);
    one.outcome = "SOLVED";
    one.key = key;
    one.slots.push_back(TemplateSlot{entry.name, ReadSource{entry.kind, entry.token}});
    const auto read = match_template(one, check_tokens);
    if (!read) return false;
    const InputValue& value = read->front().value;
    JsonValue read_json;
    // A formula slot reads back as text such as "5 km". It is converted to base units again and
    // wrapped as an "si" object, the shape same_documented_value expects for formulas.
    if (formula()) {
      const Kind* kind = formula_input_kind(model_, relation_, entry.name);
      if (value.kind() != InputValue::Kind::Text || kind == nullptr) return false;
      const auto value_tokens = tokenize_question(value.as_text());
      if (value_tokens.empty() || value_tokens[0].kind != TokenKind::Number) return false;
      const auto unit = read_unit_after(value_tokens, 0);
      const double v = unit ? in_base_units(value_tokens[0].value, unit->unit, *kind) : value_tokens[0].value;
      // Scaling a huge number can overflow to infinity, which JSON cannot write as a number.
      if (!std::isfinite(v)) return false;
      JsonObject si;
      json_object_insert(si, "si", JsonValue::number(format_json_float(v)));
      read_json = JsonValue::object(std::move(si));
    } else {
      read_json = input_value_to_json(value);
    }
    const JsonValue* documented = check_inputs.find(entry.name);
    return documented != nullptr && same_documented_value(read_json, *documented, formula());
  }

  const Model& model_;
  const JsonObject& inputs_;
  // Null when no relation has the template's key; formula() relies on this to choose how inputs
  // are compared.
  const Relation* relation_;
  std::vector<Token>& tokens_;
};

}  // namespace

// Compares by meaning rather than spelling. For formulas only the "si" numbers count, and a
// missing or non-finite one makes the values differ.
bool same_documented_value(const JsonValue& first, const JsonValue& second, bool formula) {
  if (formula) {
    const auto a = si_number(first);
    const auto b = si_number(second);
    return a && b && reader_numbers_equal(*a, *b, kDocumentedTolerance);
  }
  if (first.is_number()) return second.is_number() && documented_numbers_agree(first, second);
  if (first.is_string() && second.is_string()) {
    const auto a = text_as_list(first.as_string());
    const auto b = text_as_list(second.as_string());
    // Lists are tried before the token comparison, so "1, 2" and "[1, 2]" agree although their
    // tokens differ.
    if (a && b) return same_documented_value(*a, *b, false);
    const auto ta = tokenize_question(first.as_string());
    const auto tb = tokenize_question(second.as_string());
    if (ta.size() != tb.size()) return false;
    for (std::size_t k = 0; k < ta.size(); ++k) {
      const bool numbers = ta[k].kind == TokenKind::Number && tb[k].kind == TokenKind::Number;
      // Numbers are compared by value and may be spelled differently; other tokens must match
      // character for character.
      if (numbers ? !reader_numbers_equal(ta[k].value, tb[k].value) : ta[k].text != tb[k].text) return false;
    }
    return true;
  }
  if (first.is_string() != second.is_string() && (first.is_array() || second.is_array())) {
    // Exactly one side is a string here, so the other is the array. Sorting them out first makes
    // the result independent of argument order.
    const JsonValue& text = first.is_string() ? first : second;
    const JsonValue& array = first.is_string() ? second : first;
    const auto list = text_as_list(text.as_string());
    return list && same_documented_value(*list, array, false);
  }
  if (first.is_array() && second.is_array()) {
    const JsonArray& a = first.as_array();
    const JsonArray& b = second.as_array();
    // Lists agree entry by entry, so order matters: [1, 2] and [2, 1] differ.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (!same_documented_value(a[k], b[k], false)) return false;
    return true;
  }
  return json_values_equal(first, second);
}

// Gives nothing if the question is missing, if a solved form lacks a key or an inputs object, or
// if a formula input left without a slot has no finite "si" number.
std::optional<QuestionTemplate> build_question_template(const Model& model, const JsonValue& form) {
  const JsonValue* q = form.find("q");
  if (q == nullptr || !q->is_string()) return std::nullopt;
  QuestionTemplate tmpl;
  tmpl.tokens = trimmed_question_tokens(q->as_string());
  tmpl.unit_marks.assign(tmpl.tokens.size(), false);
  tmpl.outcome = json_string_or(form, "outcome");
  // A form with another outcome still yields a template, with its tokens and outcome but no key,
  // slots or target.
  if (tmpl.outcome != "SOLVED") return tmpl;
  tmpl.key = json_string_or(form, "key");
  const JsonValue* inputs = form.find("inputs");
  if (tmpl.key.empty() || inputs == nullptr || !inputs->is_object()) return std::nullopt;
  const Relation* relation = find_relation(model.relations, tmpl.key);

  Compiler compiler(model, inputs->as_object(), relation, tmpl.tokens);
  std::vector<SlotEntry> table = compiler.unique_slots(compiler.candidates());
  const JsonValue* checks = form.find("checks");
  // Without a checks array the unique slots are used unconfirmed.
  if (checks != nullptr && checks->is_array()) compiler.confirm_by_checks(table, checks->as_array(), tmpl.key);

  // Exactly one slot is added per documented input, in documented order, either read from the
  // question or Fixed.
  for (const JsonMember& input : inputs->as_object().members()) {
    const auto entry = std::find_if(table.begin(), table.end(), [&](const SlotEntry& e) { return e.name == input.first; });
    if (entry != table.end()) {
      const bool unit_kind = std::holds_alternative<QuantitySlot>(entry->kind) ? !std::get<QuantitySlot>(entry->kind).unit.empty()
                             : std::holds_alternative<ConvertedSlot>(entry->kind) ? !std::get<ConvertedSlot>(entry->kind).unit.empty()
                                                                                  : false;
      if (unit_kind) {
        // The unit starts right after the number, hence k from 1: for a number at index 3 with a
        // one-token unit, mark 4 is set.
        if (const auto unit = read_unit_after(tmpl.tokens, entry->token))
          for (std::size_t k = 1; k <= unit->tokens; ++k) tmpl.unit_marks[entry->token + k] = true;
      }
      tmpl.slots.push_back(TemplateSlot{input.first, ReadSource{entry->kind, entry->token}});
    } else if (relation != nullptr) {
      const JsonValue* si = input.second.is_object() ? input.second.find("si") : nullptr;
      // A formula input that cannot be fixed to a number rejects the whole template, since leaving
      // it out would make the inputs incomplete.
      if (si == nullptr || !finite_json_number(*si)) return std::nullopt;
      tmpl.slots.push_back(TemplateSlot{input.first, FixedSource{*si}});
    } else {
      tmpl.slots.push_back(TemplateSlot{input.first, FixedSource{input.second}});
    }
  }
  const JsonValue* target = form.find("target");
  if (target != nullptr && target->is_string()) tmpl.target = target->as_string();
  return tmpl;
}

}  // namespace ov
