// Documented questions compiled into templates, and the matching of a question's tokens
// against one: the tokens that carry an input value become slots, every other token must
// agree, and a match reads the slots' values into the capability's inputs.
// Implemented in src/reader/ (template_compile.cpp, template_match.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ov/json.hpp"
#include "ov/reader.hpp"

namespace ov {

struct Model;

// How a Read slot's token becomes a value.
struct PlainSlot {  // a Number; an integer when the documented number is whole
  bool integer = false;
  friend bool operator==(const PlainSlot&, const PlainSlot&) = default;
};
struct PercentSlot {  // a Number followed by "%", read as a fraction
  friend bool operator==(const PercentSlot&, const PercentSlot&) = default;
};
struct QuantitySlot {  // a Number read as the text "{number} {unit}", negated or not
  std::string unit;
  bool negated = false;
  friend bool operator==(const QuantitySlot&, const QuantitySlot&) = default;
};
struct ConvertedSlot {  // a Number followed by a unit, converted to base units
  std::string unit;
  friend bool operator==(const ConvertedSlot&, const ConvertedSlot&) = default;
};
struct ElementSlot {  // one entry of a Group's list
  std::size_t entry = 0;
  bool integer = false;
  friend bool operator==(const ElementSlot&, const ElementSlot&) = default;
};
struct JsonListSlot {  // a Group's list as a JSON array
  friend bool operator==(const JsonListSlot&, const JsonListSlot&) = default;
};
struct TextListSlot {  // a Group's list as a text "1, 2" (or "[1, 2]" when bracketed)
  bool bracketed = false;
  friend bool operator==(const TextListSlot&, const TextListSlot&) = default;
};
using SlotKind = std::variant<PlainSlot, PercentSlot, QuantitySlot, ConvertedSlot, ElementSlot, JsonListSlot,
                              TextListSlot>;

// Where an input's value comes from: always the same value, or a token of the question.
struct FixedSource {
  JsonValue value;
};
struct ReadSource {
  SlotKind kind;
  std::size_t token = 0;  // index into the template's tokens
};
using SlotSource = std::variant<FixedSource, ReadSource>;

struct TemplateSlot {
  std::string name;  // the input symbol
  SlotSource source;
};

struct QuestionTemplate {
  std::vector<Token> tokens;     // the documented question, trimmed
  std::vector<bool> unit_marks;  // tokens spelling a slot's unit: compared by exact text
  std::string outcome;           // empty when the form names none
  std::string key;               // empty unless the outcome is "SOLVED"
  std::vector<TemplateSlot> slots;  // one per documented input, in the form's order
  std::optional<std::string> target;
};

// The template of one documented question (a form of the model), or nothing when the
// form gives none: no "q", or a solved form without a key or an "inputs" object, or a
// formula input that has neither a slot nor a finite "si" number.
std::optional<QuestionTemplate> build_question_template(const Model& model, const JsonValue& form);

// Whether two documented input values agree: numbers to a relative 1e-6, lists by their
// numbers whether written as texts ("1, 2", "[1, 2]") or arrays, other texts token by
// token; a formula capability's values by their "si" numbers.
bool same_documented_value(const JsonValue& first, const JsonValue& second, bool formula);

// The range [start, end) of the question proper: lead-in phrases and final punctuation
// removed.
std::pair<std::size_t, std::size_t> trim_question_tokens(std::span<const Token> tokens);
// tokenize_question cut to trim_question_tokens' range.
std::vector<Token> trimmed_question_tokens(std::string_view text);

// The template's inputs read from a question's trimmed tokens, in slot order, or nothing
// when the question does not have the template's shape or a slot's value cannot be made.
std::optional<std::vector<NamedInput>> match_template(const QuestionTemplate& tmpl, std::span<const Token> tokens);

// A Word that is compared by its exact text: short, or with a capital after its first
// character ("A", "x", "QR", "xT"), and not a stop word.
bool is_symbol_like_word(const Token& token);

// An input value as JSON: a double by its shortest text ("2.0"), NaN and infinities as null.
JsonValue input_value_to_json(const InputValue& value);
// Structural equality: numbers by their texts ("2" differs from "2.0"), object members in
// any order.
bool json_values_equal(const JsonValue& a, const JsonValue& b);

}  // namespace ov
