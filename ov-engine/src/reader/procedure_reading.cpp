// A question read as one procedure capability. Every reading starts from nothing: the
// explicit assignments ("u = (1, 1)", "n: 4") come first, then the unnamed lists, numbers
// and choice words, then the assembly of inputs and needs, and last the asked output and
// the checks of the question's words. Nothing here refuses: what cannot be placed counts as
// unplaced, and what looks wrong becomes a doubt that `ask` shows the user.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "declared_shapes.hpp"
#include "named_values.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace reader_detail {

ReadingState::ReadingState(const Model& m, const ReaderIndex& i, const Procedure& p, QuestionFacts& q, Reading& r)
    : model(m), index(i), procedure(p), question(q), tokens(q.tokens), reading(r), used_tokens(tokens.size(), false) {
  // N / 15 + 1 in single precision, its logarithm in double, as the word weights are made.
  const float ratio = static_cast<float>(index.capabilities.size()) / 15.0f + 1.0f;
  distinctive_threshold = static_cast<float>(std::log(static_cast<double>(ratio)));
}

void ReadingState::place(const std::string& symbol, InputValue value) {
  placed_symbols.insert(symbol);
  placed_values.insert_or_assign(symbol, std::move(value));
}

const std::vector<std::string>& ReadingState::question_pieces() { return question.question_pieces(); }

const WordSet& ReadingState::question_word_set() { return question.question_word_set(); }

const std::vector<std::string>& ReadingState::asked_phrase_words() { return question.asked_phrase_words(); }

const std::vector<std::string>& ReadingState::named_method() { return question.named_method(); }

const std::vector<std::string>& ReadingState::never_given() { return question.never_given(); }

const EquationSystem* ReadingState::equation_system() {
  const std::optional<EquationSystem>& system = question.equation_system();
  return system ? &*system : nullptr;
}

std::span<const PolynomialFormula> ReadingState::polynomial_formulas() { return question.polynomial_formulas(); }

const ListEvaluatedAt* ReadingState::list_evaluated_at() {
  const std::optional<ListEvaluatedAt>& evaluated = question.list_evaluated_at();
  return evaluated ? &*evaluated : nullptr;
}

std::vector<std::string> asked_phrase_words(std::span<const Token> tokens) {
  return asked_phrase_words(question_target_phrase(tokens), assigned_names(tokens));
}

std::vector<std::string> asked_phrase_words(std::span<const std::string> target_phrase,
                                            std::span<const Token* const> assigned) {
  WordSet names;
  for (const Token* name : assigned) names.insert(without_apostrophes(name->word));
  std::vector<std::string> out;
  for (const std::string& w : target_phrase) {
    if (names.contains(w)) continue;
    std::string n = normalise_word(w);
    if (!in_word_list(STOP_WORDS, n) && !in_word_list(LIST_NOUNS, n)) out.push_back(std::move(n));
  }
  return out;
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

// The value of an explicit assignment "symbol = v" for one input, its value at `at`, or
// nothing (a doubt may have been added). Marks the unit and "%" tokens it consumes.
std::optional<InputValue> assigned_value(ReadingState& s, const InputSpec& input, std::size_t at) {
  const Token& v = s.tokens[at];
  switch (v.kind) {
    case TokenKind::Number: {
      if (input.type == "vector" || input.type == "matrix") {
        // A list typed with an empty entry ("u = 1, , 3") is this input's, as typed; any
        // other run of numbers is read with the stated lists.
        if (auto typed = named_run_with_empty_entries(s, at)) return InputValue::json(std::move(*typed));
      }
      if (!is_number_type(input.type)) return std::nullopt;
      const auto unit = read_unit_after(s.tokens, at);
      if (const DimensionVector* dims = kind_dimensions(s.model, input.kind)) {
        if (!unit || unit->unit.dims != *dims) {
          s.doubt(input.symbol + " needs a unit of its kind");
          return std::nullopt;
        }
        for (std::size_t k = at + 1; k <= at + unit->tokens && k < s.tokens.size(); ++k) s.used_tokens[k] = true;
        return InputValue::text(v.text + " " + unit->text);
      }
      if (unit && !is_dimensionless(unit->unit.dims)) {
        s.doubt(input.symbol + " is a pure number, but a unit is written after it");
        return std::nullopt;
      }
      // The engine's own coercion decides whether a named value suits an integer input.
      if (at + 1 < s.tokens.size() && s.tokens[at + 1].text == "%") {
        s.used_tokens[at + 1] = true;
        return InputValue::floating(v.value / 100.0);
      }
      return number_as_typed(v, v.value);
    }
    case TokenKind::Group: {
      if (input.type == "integer" || input.type == "number") return std::nullopt;
      // A group that is no list stays free: the stated-list step reports it.
      auto list = parse_stated_list(v.text);
      if (!list) return std::nullopt;
      return InputValue::json(std::move(*list));
    }
    case TokenKind::Word: {
      if (input.type != "choice" && input.type != "text") return std::nullopt;
      if (at + 1 >= s.tokens.size() || ends_a_word_value(s.tokens[at + 1])) return InputValue::text(v.text);
      s.doubt(input.symbol + " is written as an expression this reader does not read");
      return std::nullopt;
    }
    case TokenKind::Punct: break;
  }
  return std::nullopt;
}

// Whether the capability writes `name` for one of its results: an output's symbol, or a
// symbol in an output's meaning ("x" of "the solution vector x"), written the same; the
// "x" between two symbols ("u x v") is the cross product's sign, no symbol.
bool names_own_result(const Procedure& procedure, const ProcedureWords& words, std::string_view name) {
  auto is_symbol = [](const Token& t) { return t.kind == TokenKind::Word && detail::count_scalars(t.text) <= 2; };
  for (std::size_t o = 0; o < procedure.outputs.size(); ++o) {
    if (procedure.outputs[o].symbol == name) return true;
    const std::vector<Token>& meaning = words.outputs[o].meaning_tokens;
    for (std::size_t k = 0; k < meaning.size(); ++k) {
      const Token& t = meaning[k];
      if (t.kind != TokenKind::Word || t.text != name || in_word_list(STOP_WORDS, t.word)) continue;
      const bool sign = t.word == "x" && k > 0 && k + 1 < meaning.size() && is_symbol(meaning[k - 1]) &&
                        is_symbol(meaning[k + 1]);
      if (!sign) return true;
    }
  }
  return false;
}

const InputSpec* input_written_as(const Procedure& procedure, const NotationMatch& written, std::string_view name) {
  for (const auto& [as_written, symbol] : written.names) {
    if (as_written != name) continue;
    for (const InputSpec& in : procedure.inputs)
      if (in.symbol == symbol) return &in;
  }
  return nullptr;
}

// The input a name the question gives a value names: the one the capability's formula
// writes where the question writes the name ("n" of "A^n" for the "k" of "A^k", "a" and "b"
// of "a·b" for the "u" and "v" of "u . v", the A of "CA" for the B of "AB"), else the
// input of that symbol.
const InputSpec* input_named(const Procedure& procedure, const Token& name, const std::optional<NotationMatch>& written) {
  if (written.has_value())
    if (const InputSpec* in = input_written_as(procedure, *written, name.text)) return in;
  for (const InputSpec& in : procedure.inputs)
    if (names_input(name.text, in.symbol)) return &in;
  return nullptr;
}

// The input a list named by its symbol in another case or in the plural ("X", "xs", "Ys"
// for x and y) names, where the list has that input's shape: data columns are so named, and
// the name can stand for no other value of the capability.
const InputSpec* input_named_loosely(const Procedure& procedure, const Token& name, const Token& value) {
  if (value.kind != TokenKind::Group) return nullptr;
  const std::optional<JsonValue> list = parse_stated_list(value.text);
  if (!list || !list->is_array() || list->as_array().empty()) return nullptr;
  const bool rows = list->as_array().front().is_array();
  std::string_view word = name.word;
  if (word.size() >= 2 && word.back() == 's') word.remove_suffix(1);
  const InputSpec* found = nullptr;
  for (const InputSpec& in : procedure.inputs) {
    if (in.symbol == name.text || detail::lower_full(in.symbol) != word) continue;
    if (in.type != (rows ? "matrix" : "vector")) continue;
    // Two inputs of the name in different cases ("A" and "a"): the name tells neither.
    if (found != nullptr) return nullptr;
    found = &in;
  }
  return found;
}

void read_explicit_assignments(ReadingState& s, const std::optional<NotationMatch>& written) {
  const std::span<const Token> tokens = s.tokens;
  // A written system holds no naming: the last term of an equation with its right side
  // ("... + 70 y = 5") gives that unknown no value of its own, nor does a name listed before
  // the system its first term ("Solve for y, x: -4 x + 3y = 1; ...").
  const auto in_system = [&](const Naming& n) {
    const EquationSystem* system = s.equation_system();
    return system != nullptr && n.last_token() >= system->first && n.first_token() <= system->last;
  };
  for (const Assignment& assignment : s.question.assignments()) {
    const std::size_t i = assignment.at;
    const Naming* const naming = &assignment.naming;
    // A value an ordered operand took, or a context value, is placed already or set aside.
    if (s.used_tokens[naming->value] || in_system(*naming)) continue;
    // "at x = 0.5": the name after the word of a free number input is the variable the
    // point is written in, no value of its own; the number is that input's.
    if (tokens[naming->value].kind == TokenKind::Number && naming->name > 0)
      if (const InputSpec* point = input_spelled_at(s, naming->name - 1)) {
        if (auto value = assigned_value(s, *point, naming->value)) {
          s.place(point->symbol, std::move(*value));
          for (std::size_t k = naming->name; k <= naming->value; ++k) s.used_tokens[k] = true;
        }
        continue;
      }
    // A value renamed by a naming that gives it its name ("for A = b") goes by that name.
    const std::size_t goes_by = assignment.goes_by;
    const Token& name = tokens[goes_by];
    const InputSpec* input = input_named(s.procedure, name, written);
    if (input == nullptr) {
      // A name this capability gives its own result (the x of "the solution vector x")
      // names no input of it: its value goes into none. Any other name says only which
      // value the question means ("the eigenvalues of B = [[...]]"): the value stays free,
      // to be placed as a value written without a name would be.
      // Where the question's equation has an unknown of another letter ("Solve A y = x"), the
      // name is the user's, no result of this capability.
      const TokenKind k = tokens[naming->value].kind;
      const auto another_unknown = [&] {
        const std::vector<std::size_t>& equations = s.question.unknown_equations();
        return std::any_of(equations.begin(), equations.end(),
                           [&](std::size_t e) { return tokens[e - 1].text != name.text; });
      };
      if (names_own_result(s.procedure, s.words(), name.text) && (k == TokenKind::Number || k == TokenKind::Group) &&
          !another_unknown()) {
        s.used_tokens[naming->value] = true;
        ++s.reading.unplaced;
      }
      continue;
    }
    auto value = assigned_value(s, *input, naming->value);
    if (!value) continue;
    // Two values for one input: the question is asked back, naming both. One value
    // given twice alike is no conflict.
    if (const auto it = s.assigned.find(input->symbol); it != s.assigned.end()) {
      if (!holds_value(s.placed_values.at(input->symbol), tokens[naming->value]))
        s.doubt(given_twice(input->symbol, tokens[it->second].text, tokens[naming->value].text));
    } else if (s.placed_symbols.contains(input->symbol))
      s.doubt(input->symbol + " is given twice");
    s.assigned.insert_or_assign(input->symbol, naming->value);
    s.place(input->symbol, std::move(*value));
    for (std::size_t k = std::min(i, naming->value); k <= std::max(i, naming->value); ++k) s.used_tokens[k] = true;
    // The renaming is read too: "A = M" names the input, "M" the value.
    if (goes_by != i) std::fill_n(s.used_tokens.begin() + static_cast<std::ptrdiff_t>(goes_by), 3, true);
    // A second name for a value ("Let v = u.") leaves the first name its value, unless a
    // renaming gives it another ("for A = b and b = A"): "the dot product of u and v" is
    // of the value with itself.
    if (goes_by == i || value_named(tokens, tokens[i].text) != nullptr) continue;
    const InputSpec* own = input_named(s.procedure, tokens[i], written);
    if (own == nullptr || own == input || s.placed_symbols.contains(own->symbol)) continue;
    if (auto copy = assigned_value(s, *own, naming->value)) {
      s.assigned.insert_or_assign(own->symbol, naming->value);
      s.place(own->symbol, std::move(*copy));
    }
  }
}

// Context values (`context_namings`) are set aside before any value is placed; each then
// fills only the input of its own name, where the question fills it with nothing else.
void set_aside_context(ReadingState& s, std::span<const Naming> context) {
  for (const Naming& n : context)
    for (std::size_t k = n.first_token(); k <= n.last_token(); ++k) s.used_tokens[k] = true;
}

// Values of the question a capability's iteration has no input for (`iteration_values_not_taken`),
// set aside: no value of any input, and the reading says why.
void say_unused_iteration_values(ReadingState& s) {
  for (UnusedIterationValue& v : iteration_values_not_taken(s.model, s.procedure, s.words(), s.tokens)) {
    for (std::size_t k = v.first; k <= v.last; ++k) s.used_tokens[k] = true;
    if (v.unused) s.reading.unused_values.push_back(std::move(*v.unused));
    else if (!v.reason.empty()) s.doubt(v.reason);
  }
}

// The vertices of a figure ("the triangle with vertices A=(2,1), B=(4,-1), C=(6,3)") are
// points, never the vectors along its sides that a capability of vectors takes: where the
// question speaks of vertices and no input of the capability is a point, its lists are set
// aside and the form asks for the vectors, rather than take corners for sides.
void set_aside_vertices(ReadingState& s) {
  const auto vertex_word = [](std::string_view w) {
    return w == "vertex" || w == "vertices" || w == "corner" || w == "corners";
  };
  // The capability's inputs tell first, for few take only vectors; then the question's words.
  for (const InputSpec& in : s.procedure.inputs) {
    if (in.type != "vector") return;
    for (const std::string& w : s.meaning_words(in))
      if (vertex_word(w) || w == "point") return;
  }
  if (std::none_of(s.tokens.begin(), s.tokens.end(), [&](const Token& t) { return vertex_word(t.word); })) return;
  bool set_aside = false;
  for (std::size_t k = 0; k < s.tokens.size(); ++k)
    if (s.tokens[k].kind == TokenKind::Group && !s.used_tokens[k]) set_aside = s.used_tokens[k] = true;
  if (set_aside) s.doubt("the question gives the vertices of a figure, not the vectors along its sides");
}

// A number named as an input of another capability ("x1 = 3" beside Newton's method,
// which starts from x0 alone) is a value this one leaves unused: whether that tells
// against the reading depends on the other readings (`Reading::unused_context`).
void place_context_values(ReadingState& s, std::span<const Naming> context, const std::optional<NotationMatch>& written) {
  for (const Naming& n : context) {
    const Token& name = s.tokens[n.name];
    const InputSpec* input = input_named(s.procedure, name, written);
    if (input == nullptr) input = input_named_loosely(s.procedure, name, s.tokens[n.value]);
    if (input == nullptr) {
      if (s.tokens[n.value].kind == TokenKind::Number && s.index.symbols.contains(name.word))
        s.reading.unused_context.push_back(name.text);
      continue;
    }
    if (s.placed_symbols.contains(input->symbol)) continue;
    if (auto value = assigned_value(s, *input, n.value)) s.place(input->symbol, std::move(*value));
  }
}

// A number the question writes in the formula of an output, where the formula writes a
// number input ("6" of "A^6" for the "k" of "A^k"), is that input's value; one where the
// formula writes that very number ("-1" of "A^-1") is part of the formula, no value. Where a
// naming gives the input another number ("Compute A^2 ... with k = 5"), the written one is
// read and the question asked back, naming both.
void place_written_numbers(ReadingState& s, const NotationMatch& written) {
  for (std::size_t t : written.literal_tokens) s.used_tokens[t] = true;
  for (const NotationMatch::Number& n : written.numbers) {
    if (s.used_tokens[n.first] || s.used_tokens[n.last]) continue;
    if (s.placed_symbols.contains(n.symbol)) {
      const auto named = s.assigned.find(n.symbol);
      if (named == s.assigned.end()) continue;
      const std::optional<double> number = held_number(s.placed_values.at(n.symbol));
      if (!number || reader_numbers_equal(*number, n.value)) continue;
      s.doubt(given_twice(n.symbol, s.tokens[named->second].text, written_number(n.value)));
    }
    s.place(n.symbol, InputValue::floating(n.value));
    for (std::size_t k = n.first; k <= n.last; ++k) s.used_tokens[k] = true;
  }
}

void assemble_inputs(ReadingState& s) {
  for (const InputSpec& in : s.procedure.inputs) {
    if (auto it = s.placed_values.find(in.symbol); it != s.placed_values.end()) {
      // A value of a form or size the capability is not made for is no reading of its
      // question: another capability may take it, and the engine's refusal would call it
      // invalid.
      if (it->second.kind() == InputValue::Kind::Json) {
        const JsonValue& value = it->second.as_json();
        if (auto refusal = shape_refusal(s.procedure, in, value, &s.words())) s.doubt(std::move(*refusal));
        // A list typed with an empty place, sized by its places, goes in as typed.
        if (auto typed = empty_place_input(value)) {
          s.reading.inputs.push_back(NamedInput{in.symbol, std::move(*typed)});
          s.reading.typed_empty_place = true;
          continue;
        }
      }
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
    for (const std::string& w : s.meaning_words(in)) {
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

namespace {

enum class IterationValue { kNone, kStart, kTolerance, kSteps };

// Whether the capability iterates: its name or its method says it steps, iterates or runs
// until something holds.
bool iterates(const ProcedureWords& words) {
  static constexpr std::array<std::string_view, 5> kIterationWords = {"iteration", "iterate", "until", "start",
                                                                      "step"};
  const auto says = [](const std::vector<std::string>& text) {
    return std::any_of(text.begin(), text.end(), [](const std::string& w) { return in_word_list(kIterationWords, w); });
  };
  return says(words.method_words) || says(words.name_words);
}

// The iteration value a name gives: "x0", "x_0", "v0" a start; "tol", "tolerance" a tolerance.
IterationValue value_of_name(std::string_view name) {
  using namespace std::string_view_literals;
  if (name == "tol"sv || name == "tolerance"sv || name == "TOL"sv) return IterationValue::kTolerance;
  const bool start = (name.size() == 2 || (name.size() == 3 && name[1] == '_')) &&
                     detail::is_ascii_letter(static_cast<unsigned char>(name[0])) && name.back() == '0';
  return start ? IterationValue::kStart : IterationValue::kNone;
}

bool is_start_word(const Token& w) {
  using namespace std::string_view_literals;
  const std::string_view word = w.word;
  return word == "start"sv || word == "starting"sv || word == "initial"sv;
}
bool is_tolerance_word(const Token& w) { return std::string_view(w.word) == std::string_view("tolerance"); }

// The iteration value the words right before the token at `v` give it ("starting from",
// "the initial guess", "with tolerance"), and the first of those words.
std::pair<IterationValue, std::size_t> value_after_words(std::span<const Token> t, std::size_t v) {
  constexpr std::size_t kWordsBefore = 3;
  for (std::size_t back = 1; back <= kWordsBefore && back <= v; ++back) {
    const Token& w = t[v - back];
    if (w.kind != TokenKind::Word) break;
    if (is_start_word(w)) return {IterationValue::kStart, v - back};
    if (is_tolerance_word(w)) return {IterationValue::kTolerance, v - back};
  }
  return {IterationValue::kNone, v};
}

// What the capability iterates to of its own, from the model's terms ("own_stop": key ->
// {"tolerance": its stop for a result of size at most 1, "until": what it stops at}):
// nothing for a capability that names none.
std::optional<std::pair<double, std::string_view>> own_stop(const Model& model, std::string_view key) {
  const JsonValue* stops = terms_entry(model, "own_stop");
  const JsonValue* stop = stops != nullptr && stops->is_object() ? stops->find(key) : nullptr;
  if (stop == nullptr || !stop->is_object()) return std::nullopt;
  const JsonValue* tolerance = stop->find("tolerance");
  const JsonValue* until = stop->find("until");
  if (tolerance == nullptr || !tolerance->is_number() || until == nullptr || !until->is_string()) return std::nullopt;
  const std::optional<double> own = detail::read_decimal(tolerance->number_text());
  if (!own || !(*own > 0.0)) return std::nullopt;
  return std::pair{*own, std::string_view(until->as_string())};
}

}  // namespace

std::vector<UnusedIterationValue> iteration_values_not_taken(const Model& model, const Procedure& p,
                                                             const ProcedureWords& words, std::span<const Token> t) {
  std::vector<UnusedIterationValue> out;
  // Most capabilities do not iterate, and most questions give an iteration nothing: a look
  // at the capability's words, then at the question's, tells so first.
  if (!iterates(words)) return out;
  bool gives_any = false;
  for (std::size_t k = 0; k < t.size() && !gives_any; ++k) {
    const Token& w = t[k];
    gives_any = (w.kind == TokenKind::Word && (value_of_name(w.text) != IterationValue::kNone || is_start_word(w) ||
                                               is_tolerance_word(w))) ||
                is_step_count(t, k);
  }
  if (!gives_any) return out;
  const auto input_says = [&](std::initializer_list<std::string_view> said) {
    for (const std::vector<std::string>& meaning : words.input_meaning_words)
      for (const std::string& w : meaning)
        if (std::find(said.begin(), said.end(), w) != said.end()) return true;
    return false;
  };
  const bool takes_start = input_says({"start", "starting", "initial", "guess"});
  const bool takes_tolerance = input_says({"tolerance"});
  const bool takes_steps = input_says({"iteration", "iterations", "step", "steps"});
  const auto taken = [&](IterationValue v) {
    switch (v) {
      case IterationValue::kNone: return true;
      case IterationValue::kStart: return takes_start;
      case IterationValue::kTolerance: return takes_tolerance;
      case IterationValue::kSteps: return takes_steps;
    }
    return true;
  };
  // An iteration from x = 0 ("Gauss-Seidel ... from x = 0") given that very start takes it.
  const bool starts_at_zero = p.method.find("from x = 0") != std::string::npos;
  const auto zero = [&](std::size_t v) {
    if (t[v].kind == TokenKind::Number) return t[v].value == 0.0;
    const std::optional<JsonValue> list = parse_stated_list(t[v].text);
    if (!list || !list->is_array() || list->as_array().empty()) return false;
    return std::all_of(list->as_array().begin(), list->as_array().end(), [](const JsonValue& e) {
      return e.is_number() && detail::read_decimal(e.number_text()).value_or(1.0) == 0.0;
    });
  };
  // A tolerance written as one positive number, and the capability's own stop no looser.
  const std::optional<std::pair<double, std::string_view>> stop = own_stop(model, p.key);
  const auto met_tolerance = [&](std::size_t number) -> std::optional<double> {
    const bool percent = number + 1 < t.size() && t[number + 1].text == "%";
    if (!stop || t[number].kind != TokenKind::Number || percent || !(t[number].value >= stop->first) ||
        !std::isfinite(t[number].value))
      return std::nullopt;
    return t[number].value;
  };
  const auto add = [&](IterationValue v, std::size_t first, std::size_t value, std::size_t last,
                       std::optional<std::size_t> number) {
    UnusedIterationValue unused{first, value, last, {}, {}};
    if (!(v == IterationValue::kStart && starts_at_zero && zero(last))) {
      std::string quoted = "'";
      quoted += written_text(t, value, last);
      quoted += '\'';
      const std::string said = v == IterationValue::kStart   ? "the question starts from " + quoted
                               : v == IterationValue::kSteps ? "the question asks for " + quoted
                                                             : "the question gives the tolerance " + quoted;
      unused.reason = said + ", which this capability does not take";
      const std::optional<double> asked =
          v == IterationValue::kTolerance && number ? met_tolerance(*number) : std::nullopt;
      if (asked)
        unused.unused = Reading::UnusedValue{
            unused.reason, said + "; this capability iterates to its own, tighter tolerance: " + std::string(stop->second),
            *asked, stop->first};
    }
    out.push_back(std::move(unused));
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A count of steps ("three iterations", "8 Iterations"): the capability iterates until
    // it stops of its own.
    if (is_step_count(t, i)) {
      if (!taken(IterationValue::kSteps)) add(IterationValue::kSteps, i, i, i + 1, std::nullopt);
      ++i;
      continue;
    }
    if (t[i].kind == TokenKind::Word) {
      const IterationValue v = value_of_name(t[i].text);
      const bool own = std::any_of(p.inputs.begin(), p.inputs.end(),
                                   [&](const InputSpec& in) { return names_input(t[i].text, in.symbol); });
      if (taken(v) || own) continue;
      const auto naming = naming_at(t, i, NamingRule{.let = true});
      if (!naming || naming->name > naming->value) continue;
      const auto [said, first] = value_after_words(t, i);
      add(v, said == v ? first : i, i, naming->last,
          naming->one_token() ? std::optional<std::size_t>(naming->value) : std::nullopt);
      i = naming->last;
      continue;
    }
    if (t[i].kind != TokenKind::Number && t[i].kind != TokenKind::Group) continue;
    const auto [v, first] = value_after_words(t, i);
    if (!taken(v)) add(v, first, i, i, i);
  }
  return out;
}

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
  reader_detail::QuestionFacts question(tokens);
  return reader_detail::read_procedure_candidate(model, index, procedure, question);
}

Reading reader_detail::read_procedure_candidate(const Model& model, const ReaderIndex& index,
                                                const Procedure& procedure, QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  Reading reading;
  reading.key = procedure.key;
  reader_detail::ReadingState state(model, index, procedure, question, reading);
  const std::optional<reader_detail::NotationMatch> written =
      question.writes_notation() ? reader_detail::match_notation(procedure, tokens, question.request_atoms())
                                 : std::nullopt;
  if (written) {
    state.own_formula = std::pair{written->first_token, written->last_token};
    state.own_formula_output = written->output->symbol;
  }
  const reader_detail::QuestionContext& context = question.context();
  reader_detail::set_aside_context(state, context.namings);
  reader_detail::say_unused_iteration_values(state);
  reader_detail::set_aside_vertices(state);
  reader_detail::place_ordered_operands(state);
  reader_detail::read_explicit_assignments(state, written);
  if (written) reader_detail::place_written_numbers(state, *written);
  reader_detail::place_equation_system(state);
  reader_detail::place_function_values(state);
  reader_detail::collect_and_place_lists(state);
  reader_detail::place_free_numbers(state);
  if (context.never_given.empty()) reader_detail::place_context_values(state, context.namings, written);
  reader_detail::read_choice_inputs(state);
  reader_detail::assemble_inputs(state);
  reader_detail::check_reading(state);
  return reading;
}

}  // namespace ov
