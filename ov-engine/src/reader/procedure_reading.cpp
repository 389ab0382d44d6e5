// A question read as one procedure capability. Every reading starts from nothing: the
// explicit assignments ("u = (1, 1)", "n: 4") come first, then the unnamed lists, numbers
// and choice words, then the assembly of inputs and needs, and last the asked output and
// the checks of the question's words. Nothing here refuses: what cannot be placed counts as
// unplaced, and what looks wrong becomes a doubt that `ask` shows the user.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "declared_shapes.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace reader_detail {

ReadingState::ReadingState(const Model& m, const ReaderIndex& i, const Procedure& p, std::span<const Token> t,
                           Reading& r)
    : model(m), index(i), procedure(p), tokens(t), reading(r), used_tokens(t.size(), false) {
  // N / 15 + 1 in single precision, its logarithm in double, as the word weights are made.
  const float ratio = static_cast<float>(index.capabilities.size()) / 15.0f + 1.0f;
  distinctive_threshold = static_cast<float>(std::log(static_cast<double>(ratio)));
}

void ReadingState::place(const std::string& symbol, InputValue value) {
  placed_symbols.insert(symbol);
  placed_values.insert_or_assign(symbol, std::move(value));
}

const std::vector<std::string>& ReadingState::question_pieces() {
  if (!question_pieces_) question_pieces_ = question_word_pieces(tokens);
  return *question_pieces_;
}

const WordSet& ReadingState::question_word_set() {
  if (!question_words_) {
    WordSet set;
    for (const std::string& piece : question_pieces()) set.insert(normalise_word(piece));
    question_words_ = std::move(set);
  }
  return *question_words_;
}

std::optional<std::size_t> ReadingState::entry_position() {
  if (!entry_) {
    entry_.emplace();
    for (std::size_t k = 0; k < index.capabilities.size(); ++k)
      if (index.capabilities[k].key == procedure.key) {
        *entry_ = k;
        break;
      }
  }
  return *entry_;
}

const DimensionVector* kind_dimensions(const Model& model, const std::string& kind) {
  auto it = model.kinds.find(kind);
  if (it == model.kinds.end() || is_dimensionless(it->second.dims)) return nullptr;
  return &it->second.dims;
}

bool is_dimensionless(const DimensionVector& dims) { return dims == DimensionVector{}; }

namespace {

bool is_number_type(const std::string& type) { return type.empty() || type == "integer" || type == "number"; }

bool ends_a_word_value(const Token& t) {
  return t.word == "and" || (t.kind == TokenKind::Punct && (t.text == "!" || t.text == "," || t.text == "." ||
                                                            t.text == ";" || t.text == "?"));
}

// The value of an explicit assignment "symbol = v" for one input, or nothing (a doubt may
// have been added). Marks the unit and "%" tokens it consumes.
std::optional<InputValue> assigned_value(ReadingState& s, const InputSpec& input, std::size_t i) {
  const Token& v = s.tokens[i + 2];
  switch (v.kind) {
    case TokenKind::Number: {
      if (!is_number_type(input.type)) return std::nullopt;
      const auto unit = read_unit_after(s.tokens, i + 2);
      if (const DimensionVector* dims = kind_dimensions(s.model, input.kind)) {
        if (!unit || unit->unit.dims != *dims) {
          s.doubt(input.symbol + " needs a unit of its kind");
          return std::nullopt;
        }
        for (std::size_t k = i + 3; k <= i + 2 + unit->tokens && k < s.tokens.size(); ++k) s.used_tokens[k] = true;
        return InputValue::text(v.text + " " + unit->text);
      }
      if (unit && !is_dimensionless(unit->unit.dims)) {
        s.doubt(input.symbol + " is a pure number, but a unit is written after it");
        return std::nullopt;
      }
      // The engine's own coercion decides whether a named value suits an integer input.
      if (i + 3 < s.tokens.size() && s.tokens[i + 3].text == "%") {
        s.used_tokens[i + 3] = true;
        return InputValue::floating(v.value / 100.0);
      }
      return InputValue::floating(v.value);
    }
    case TokenKind::Group: {
      if (input.type == "integer" || input.type == "number") return std::nullopt;
      // A group that is no list stays free: the stated-list step reports it.
      auto list = parse_bracket_list(v.text);
      if (!list) return std::nullopt;
      return InputValue::json(std::move(*list));
    }
    case TokenKind::Word: {
      if (input.type != "choice" && input.type != "text") return std::nullopt;
      if (i + 3 >= s.tokens.size() || ends_a_word_value(s.tokens[i + 3])) return InputValue::text(v.text);
      s.doubt(input.symbol + " is written as an expression this reader does not read");
      return std::nullopt;
    }
    case TokenKind::Punct: break;
  }
  return std::nullopt;
}

void read_explicit_assignments(ReadingState& s) {
  const std::span<const Token> tokens = s.tokens;
  if (tokens.size() <= 2) return;
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const Token& name = tokens[i];
    if (name.kind != TokenKind::Word || (tokens[i + 1].text != "=" && tokens[i + 1].text != ":")) continue;
    // The unknown that ends a side of an equation ("2x + y + z = 1") is given no value.
    if (ends_a_term(tokens, i)) continue;
    const InputSpec* input = nullptr;
    for (const InputSpec& in : s.procedure.inputs)
      if (detail::lower_full(in.symbol) == name.word) {
        input = &in;
        break;
      }
    if (input == nullptr) {
      // A symbol of another capability: its value belongs to no input of this one.
      const TokenKind k = tokens[i + 2].kind;
      if (!s.index.symbols.empty() && s.index.symbols.contains(name.word) &&
          (k == TokenKind::Number || k == TokenKind::Group)) {
        s.used_tokens[i + 2] = true;
        ++s.reading.unplaced;
      }
      continue;
    }
    auto value = assigned_value(s, *input, i);
    if (!value) continue;
    if (s.placed_symbols.contains(input->symbol)) s.doubt(input->symbol + " is given twice");
    s.place(input->symbol, std::move(*value));
    s.used_tokens[i] = s.used_tokens[i + 1] = s.used_tokens[i + 2] = true;
  }
}

void assemble_inputs(ReadingState& s) {
  for (const InputSpec& in : s.procedure.inputs) {
    if (auto it = s.placed_values.find(in.symbol); it != s.placed_values.end()) {
      // A value of a size the capability is not made for is no reading of its question:
      // another capability may take it, and the engine's refusal would call it invalid.
      if (it->second.kind() == InputValue::Kind::Json)
        if (auto refusal = size_refusal(s.procedure, in, it->second.as_json())) s.doubt(std::move(*refusal));
      s.reading.inputs.push_back(NamedInput{in.symbol, clone_input_value(it->second)});
      continue;
    }
    if (in.required) {
      s.reading.needs.push_back(in.symbol);
      continue;
    }
    if (in.type == "choice") continue;
    // An optional input the question speaks of in distinctive words, but left without a
    // value, would silently take its default: say so instead.
    for (const std::string& w : content_words(in.meaning)) {
      if (in_word_list(LIST_NOUNS, w)) continue;
      const WordSet& question = s.question_word_set();
      if (question.empty() || !question.contains(w)) continue;
      auto weight = s.index.word_weights.find(w);
      if (weight == s.index.word_weights.end() || weight->second < s.distinctive_threshold) continue;
      s.doubt("the question mentions '" + w + "' of the optional input " + in.symbol + ", which is not read");
      break;
    }
  }
}

}  // namespace
}  // namespace reader_detail

std::vector<std::string> question_word_pieces(std::span<const Token> tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    reader_detail::for_each_piece(t.word, '-', [&](std::string_view piece) {
      if (!piece.empty()) out.push_back(reader_detail::without_apostrophes(piece));
    });
  }
  return out;
}

Reading read_procedure_candidate(const Model& model, const ReaderIndex& index, const Procedure& procedure,
                                 std::span<const Token> tokens) {
  Reading reading;
  reading.key = procedure.key;
  reader_detail::ReadingState state(model, index, procedure, tokens, reading);
  reader_detail::read_explicit_assignments(state);
  reader_detail::collect_and_place_lists(state);
  reader_detail::place_free_numbers(state);
  reader_detail::read_choice_inputs(state);
  reader_detail::assemble_inputs(state);
  reader_detail::check_reading(state);
  return reading;
}

}  // namespace ov
