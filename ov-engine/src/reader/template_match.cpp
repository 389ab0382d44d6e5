// Matching a question against a documented question's template: all or nothing, no
// score. The question must have the template's tokens except in the slots, whose tokens
// then give the input values.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "reader_text.hpp"
#include "ov/convert.hpp"
#include "ov/json_members.hpp"
#include "ov/question_template.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"
#include "ov/units.hpp"

namespace ov {

// The range [start, end) left once lead-in phrases and closing punctuation are taken off; the
// tokens themselves stay put. After each phrase removed, the search starts again from the first
// phrase of the list, so several phrases in a row go whatever their order.
std::pair<std::size_t, std::size_t> trim_question_tokens(std::span<const Token> tokens) {
  std::size_t start = 0;
  for (bool removed = true; removed;) {
    removed = false;
    for (const LeadInPhrase& phrase : LEAD_IN_PHRASES) {
      // Because the comparison is strict, start stays below tokens.size() after a removal, and the
      // unsigned subtraction cannot wrap. An empty question skips every phrase here.
      if (tokens.size() - start <= phrase.size) continue;  // a token must follow the phrase
      bool match = true;
      for (std::size_t k = 0; k < phrase.size && match; ++k) {
        const Token& t = tokens[start + k];
        match = t.kind == TokenKind::Word && t.word == phrase.words[k];
      }
      if (match) {
        start += phrase.size;
        removed = true;
        break;
      }
    }
  }
  // The end is found after the start and never passes it: tokens that are all end punctuation
  // leave an empty range, not a reversed one.
  std::size_t end = tokens.size();
  while (end > start && in_punctuation_set(tokens[end - 1], END_PUNCTUATION)) --end;
  return {start, end};
}

std::vector<Token> trimmed_question_tokens(std::string_view text) {
  std::vector<Token> tokens = tokenize_question(text);
  const auto [start, end] = trim_question_tokens(tokens);
  // The tail goes first. Erasing the front first would shift the tokens, and `end` would then
  // point `start` places too far.
  tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(end), tokens.end());
  tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(start));
  return tokens;
}

// Tells words whose letter case carries meaning, so that plain_position_agrees compares them
// exactly as typed. Such a word has fewer than three characters ("x") or a capital after the first
// one ("maxZ"); "Matrix" is neither. A stop word is never one, however short.
bool is_symbol_like_word(const Token& token) {
  if (token.kind != TokenKind::Word || in_word_list(STOP_WORDS, token.word)) return false;
  std::size_t i = 0;
  std::size_t count = 0;
  bool capital_inside = false;
  while (i < token.text.size()) {
    // Steps by Unicode scalar values, not bytes, so a short name in Greek letters counts as short
    // too; next_scalar moves i on.
    const std::int32_t c = detail::next_scalar(token.text, i);
    // The first character is left out, since a capital there may only open a sentence.
    if (count >= 1 && ((c >= 'A' && c <= 'Z') || detail::is_uppercase(c))) capital_inside = true;
    ++count;
  }
  return count < 3 || capital_inside;
}

JsonValue input_value_to_json(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return JsonValue::string(value.as_text());
    case InputValue::Kind::Int: return JsonValue::number(std::to_string(value.as_int()));
    case InputValue::Kind::Float: {
      const double x = value.as_float();
      // JSON has no way to write NaN or infinity, so those become null.
      return std::isfinite(x) ? JsonValue::number(format_json_float(x)) : JsonValue::null();
    }
    case InputValue::Kind::Json: return value.as_json();
  }
  return JsonValue::null();
}

bool json_values_equal(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonValue::Kind::Null: return true;
    case JsonValue::Kind::Bool: return a.as_bool() == b.as_bool();
    // Numbers are compared by their text, not their value: the texts "1" and "1.0" are unequal
    // here.
    case JsonValue::Kind::Number: return a.number_text() == b.number_text();
    case JsonValue::Kind::String: return a.as_string() == b.as_string();
    case JsonValue::Kind::Array: {
      const JsonArray& x = a.as_array();
      const JsonArray& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t k = 0; k < x.size(); ++k)
        if (!json_values_equal(x[k], y[k])) return false;
      return true;
    }
    case JsonValue::Kind::Object: {
      const JsonObject& x = a.as_object();
      const JsonObject& y = b.as_object();
      if (x.size() != y.size()) return false;
      // Member order does not matter. With equal sizes, finding each member of x in y is enough,
      // provided no name repeats within an object.
      for (const JsonMember& m : x.members()) {
        const JsonValue* other = y.find(m.first);
        if (other == nullptr || !json_values_equal(m.second, *other)) return false;
      }
      return true;
    }
  }
  return false;
}

namespace {

// Null for a slot with a fixed value, which has no position in the question.
const ReadSource* read_source(const TemplateSlot& slot) { return std::get_if<ReadSource>(&slot.source); }

// A position that holds slots: the kinds agree, and a list with Element slots agrees in
// length and in every entry that is not a slot's.
bool slot_position_agrees(const QuestionTemplate& tmpl, std::size_t l, const Token& q) {
  const Token& t = tmpl.tokens[l];
  if (q.kind != t.kind) return false;
  std::vector<std::size_t> entries;
  for (const TemplateSlot& slot : tmpl.slots) {
    const ReadSource* read = read_source(slot);
    if (read == nullptr || read->token != l) continue;
    if (const auto* element = std::get_if<ElementSlot>(&read->kind)) entries.push_back(element->entry);
  }
  // Without Element slots the slot takes the whole token, so the same kind is enough here;
  // read_slot_value decides later whether the content can be read.
  if (entries.empty()) return true;
  const auto tl = parse_bracket_list(t.text);
  const auto ql = parse_bracket_list(q.text);
  // Equal lengths are also what lets the loop below index both lists with one k.
  if (!tl || !ql || tl->as_array().size() != ql->as_array().size()) return false;
  const JsonArray& ta = tl->as_array();
  const JsonArray& qa = ql->as_array();
  for (std::size_t k = 0; k < qa.size(); ++k) {
    // Every entry must be a number, a slot's too. With the template "[1, 2, 3]" and a slot at
    // entry 1, "[1, 7, 3]" agrees, while "[1, 7, 4]" and "[1, 7]" do not.
    if (!qa[k].is_number()) return false;
    bool slot_entry = false;
    for (std::size_t e : entries) slot_entry = slot_entry || e == k;
    if (!slot_entry && !same_numbers(ta[k], qa[k])) return false;
  }
  return true;
}

bool plain_position_agrees(const QuestionTemplate& tmpl, std::size_t l, const Token& q) {
  const Token& t = tmpl.tokens[l];
  // "[1,2]" agrees with "[1, 2]".
  const auto same_list = [&] {
    return t.kind == TokenKind::Group && q.kind == TokenKind::Group &&
           detail::remove_white(t.word) == detail::remove_white(q.word);
  };
  // Where neither the text nor the word is the same, only a list can agree, however the
  // words compare: most positions of most templates are told apart here.
  if (t.text != q.text && t.word != q.word) return same_list();
  // An exact position compares the typed text, so "X" and "x" differ; elsewhere the lowered word
  // decides, and "Find" agrees with "find". One symbol-like side is enough to ask for exactness.
  // unit_marks needs an entry for each template token.
  const bool exact = tmpl.unit_marks[l] || is_symbol_like_word(t) || is_symbol_like_word(q);
  if (exact ? t.text == q.text : (t.kind == q.kind && t.word == q.word)) return true;
  return same_list();
}

std::optional<InputValue> whole_or_float(double v, bool integer) {
  // The tokenizer gives NaN as the value of tokens that are not numbers, so a numeric slot over
  // such a token ends here without a value.
  if (!std::isfinite(v)) return std::nullopt;
  if (!integer) return InputValue::floating(v);
  // An integer slot has no fallback to a float: when reader_integer gives nothing, the whole match
  // fails.
  const auto whole = reader_integer(v);
  if (!whole) return std::nullopt;
  return InputValue::integer(*whole);
}

// Builds the text of a number with its unit, keeping the digits as typed. Negated with unit "m",
// "+5" loses its plus and gives "-5 m", while "-5" first becomes "--5" and then "5 m".
std::string quantity_text(const std::string& number, const QuantitySlot& slot) {
  std::string text;
  if (slot.negated) {
    std::size_t start = 0;
    while (start < number.size() && number[start] == '+') ++start;
    text.push_back('-');
    text.append(number, start);
  } else {
    text = number;
  }
  // "-5" negated gives "5": every "--" goes.
  std::string plain;
  plain.reserve(text.size() + slot.unit.size() + 1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '-' && k + 1 < text.size() && text[k + 1] == '-') {
      // Together with the loop's own step, this passes over both signs of the pair.
      ++k;
      continue;
    }
    plain.push_back(text[k]);
  }
  text = std::move(plain);
  if (!slot.unit.empty()) {
    text += ' ';
    text += slot.unit;
  }
  return text;
}

// Reads one slot's value from its question token, by the slot's kind. An empty result makes
// match_template give up the whole match, not just this slot.
std::optional<InputValue> read_slot_value(const QuestionTemplate& tmpl, const ReadSource& read, const Token& q) {
  return std::visit(
      [&](const auto& kind) -> std::optional<InputValue> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, PlainSlot>) {
          return whole_or_float(q.value, kind.integer);
        } else if constexpr (std::is_same_v<K, PercentSlot>) {
          if (!std::isfinite(q.value)) return std::nullopt;
          // A typed 25 gives 0.25.
          return InputValue::floating(q.value / 100.0);
        } else if constexpr (std::is_same_v<K, QuantitySlot>) {
          return InputValue::text(quantity_text(q.text, kind));
        } else if constexpr (std::is_same_v<K, ConvertedSlot>) {
          auto unit = parse_unit(kind.unit);
          if (!unit.ok() || !std::isfinite(q.value)) return std::nullopt;
          // The scale applies before the offset: with scale 1 and offset 273.15, a typed 20 gives
          // 293.15. The unit comes from the slot, not from the question.
          return InputValue::floating(q.value * unit.value().scale + unit.value().offset);
        } else if constexpr (std::is_same_v<K, ElementSlot>) {
          const auto list = parse_bracket_list(q.text);
          if (!list || kind.entry >= list->as_array().size()) return std::nullopt;
          const auto number = finite_json_number(list->as_array()[kind.entry]);
          if (!number) return std::nullopt;
          return whole_or_float(*number, kind.integer);
        } else {
          auto list = reader_detail::parse_stated_list(q.text);
          const auto own = parse_bracket_list(tmpl.tokens[read.token].text);
          // The nesting must be that of the documented value: a flat "[1, 2]" cannot stand in for
          // "[[1, 2], [3, 4]]". Lengths may differ.
          if (!list || !own || reader_detail::list_depth(*list) != reader_detail::list_depth(*own)) return std::nullopt;
          // A list typed with an empty place goes in as typed, to be refused by its place.
          if (auto typed = reader_detail::empty_place_input(*list)) return typed;
          if constexpr (std::is_same_v<K, JsonListSlot>) {
            return InputValue::json(std::move(*list));
          } else {
            // Without its brackets: "(2, 5)" gives "2, 5", or "[2, 5]" when bracketed.
            // A Group's text opens and closes with an ASCII bracket or parenthesis.
            const std::string_view whole = q.text;
            // The size test keeps size() - 2 from wrapping on a text shorter than two bytes.
            std::string text(whole.size() >= 2 ? whole.substr(1, whole.size() - 2) : std::string_view());
            // A matrix or vector typed as the forms take it ("[1 2; 3 4]") goes in as typed
            // inside its brackets, which the forms read whole where brackets would not; rows
            // in brackets keep their outer ones, whatever the documented value was typed as.
            const bool typed_as_form = text.find_first_of("[],") == std::string::npos;
            // "[[1, 2], [3, 4]]" is cut to "[1, 2], [3, 4]" and gets its outer brackets back even
            // when the slot is not bracketed; "1 2; 3 4" stays bare even when it is.
            if (!typed_as_form && (kind.bracketed || text.find('[') != std::string::npos))
              text = reader_detail::in_brackets(text);
            return InputValue::text(std::move(text));
          }
        }
      },
      read.kind);
}

}  // namespace

// Works in two passes: every position must agree before any value is read. The inputs come back in
// the order of the template's slots, and a failure in either pass returns nothing, never a partial
// list.
std::optional<std::vector<NamedInput>> match_template(const QuestionTemplate& tmpl, std::span<const Token> tokens) {
  if (tokens.size() != tmpl.tokens.size()) return std::nullopt;
  for (std::size_t l = 0; l < tokens.size(); ++l) {
    bool holds_slot = false;
    for (const TemplateSlot& slot : tmpl.slots) {
      const ReadSource* read = read_source(slot);
      // Several slots may share one token, as the Element slots of one list do, so this asks only
      // whether there is one.
      holds_slot = holds_slot || (read != nullptr && read->token == l);
    }
    const bool agrees = holds_slot ? slot_position_agrees(tmpl, l, tokens[l]) : plain_position_agrees(tmpl, l, tokens[l]);
    if (!agrees) return std::nullopt;
  }
  std::vector<NamedInput> inputs;
  inputs.reserve(tmpl.slots.size());
  for (const TemplateSlot& slot : tmpl.slots) {
    if (const auto* fixed = std::get_if<FixedSource>(&slot.source)) {
      // A fixed value comes from the template alone, so the question cannot change it.
      inputs.push_back(NamedInput{slot.name, input_value_from_json(fixed->value)});
      continue;
    }
    const ReadSource& read = std::get<ReadSource>(slot.source);
    // The index was made for the template's tokens; it fits the question's because both counts
    // were found equal above.
    auto value = read_slot_value(tmpl, read, tokens[read.token]);
    if (!value) return std::nullopt;
    inputs.push_back(NamedInput{slot.name, std::move(*value)});
  }
  return inputs;
}

}  // namespace ov
