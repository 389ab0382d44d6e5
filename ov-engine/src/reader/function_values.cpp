// The function a question integrates, evaluates or finds a root of, written out as a
// polynomial in x, and the interval of x it is taken over ("Use bisection on x^3 - x - 2
// over [1, 2]."). Each goes into the inputs that hold it, the coefficients in the order
// the input declares and the ends of the interval into its two ends; neither is ever a
// list or a number of another input. A polynomial or an interval written as a group that
// no input of the capability holds is a value it cannot place, and its form is left
// empty there.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "names_never_given.hpp"
#include "naming.hpp"
#include "polynomial_formula.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/json_members.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

// The input that takes a polynomial's coefficients, and whether it lists them from the
// highest power down, both as its meaning says ("polynomial coefficients, highest power
// first"). An input whose meaning gives no order is none: a formula read into it in a
// guessed order would be another polynomial.
struct PolynomialInput {
  const InputSpec* input = nullptr;
  bool highest_first = true;
};

std::optional<PolynomialInput> polynomial_input(const Procedure& p, const ProcedureWords& words) {
  for (std::size_t k = 0; k < p.inputs.size(); ++k) {
    const InputSpec& in = p.inputs[k];
    if (in.type != "vector") continue;
    const std::string& meaning = words.input_meanings_lower[k];
    if (meaning.find("polynomial coefficients") == std::string::npos) continue;
    if (meaning.find("highest power first") != std::string::npos) return PolynomialInput{&in, true};
    if (meaning.find("lowest power first") != std::string::npos) return PolynomialInput{&in, false};
  }
  return std::nullopt;
}

bool meaning_says(std::span<const std::string> meaning, std::span<const std::string_view> words) {
  for (const std::string& w : meaning)
    if (in_word_list(words, w)) return true;
  return false;
}

// The ends of the capability's interval: two number inputs, one right after the other,
// whose meanings name the lower (left) and the upper (right) end ("lower limit", "right
// end of the interval").
struct IntervalInputs {
  const InputSpec* lower = nullptr;
  const InputSpec* upper = nullptr;
};

std::optional<IntervalInputs> interval_inputs(const Procedure& p, const ProcedureWords& words) {
  for (std::size_t k = 0; k + 1 < p.inputs.size(); ++k) {
    const InputSpec& lower = p.inputs[k];
    const InputSpec& upper = p.inputs[k + 1];
    if (lower.type == "number" && upper.type == "number" &&
        meaning_says(words.input_meaning_words[k], LOWER_END_WORDS) &&
        meaning_says(words.input_meaning_words[k + 1], UPPER_END_WORDS))
      return IntervalInputs{&lower, &upper};
  }
  return std::nullopt;
}

struct WrittenInterval {
  std::size_t first = 0;  // the tokens it spans: the group, or "from" to the last end
  std::size_t last = 0;
  // An end written as a name the question gives no number ("from 0 to b") is the user's to
  // give: nothing.
  std::optional<double> lower;
  std::optional<double> upper;
  bool group = false;  // written as a group "[0, 2]"
  std::string lower_typed, upper_typed;  // each end's number as typed
  bool named_end = false;  // a group with an end written as a name ("[0, L]")
};

// The ends of a group of two entries, each a number or a name ("[0, L]", "[a, 2]"), one of
// them a name at least: the name's end is nothing, the question's naming of it gives it.
std::optional<WrittenInterval> group_with_named_end(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const std::string_view inner = text.substr(1, text.size() - 2);
  std::vector<std::string_view> entries;
  for_each_piece(inner, ',', [&](std::string_view e) {
    while (!e.empty() && e.front() == ' ') e.remove_prefix(1);
    while (!e.empty() && e.back() == ' ') e.remove_suffix(1);
    entries.push_back(e);
  });
  if (entries.size() != 2) return std::nullopt;
  WrittenInterval out;
  out.group = true;
  for (std::size_t k = 0; k < 2; ++k) {
    std::optional<double>& end = k == 0 ? out.lower : out.upper;
    std::string& typed = k == 0 ? out.lower_typed : out.upper_typed;
    if (!entries[k].empty() && detail::is_ascii_letter(static_cast<unsigned char>(entries[k][0])) &&
        is_symbol_shaped(entries[k]) && entries[k] != "x") {
      out.named_end = true;
      continue;
    }
    std::string one(1, '[');
    one.append(entries[k]).push_back(']');
    const auto list = parse_bracket_list(one);
    if (!list || list->as_array().size() != 1) return std::nullopt;
    end = finite_json_number(list->as_array()[0]);
    if (!end) return std::nullopt;
    typed = list->as_array()[0].number_text();
  }
  if (!out.named_end) return std::nullopt;
  return out;
}

// The number at `i` that is an end of an interval: "0", or "x = 0".
std::optional<std::size_t> interval_end(const ReadingState& s, std::size_t i) {
  const std::span<const Token> t = s.tokens;
  if (i < t.size() && t[i].kind == TokenKind::Number && !s.used_tokens[i]) return i;
  if (i < t.size() && t[i].word == "x")
    if (const auto naming = naming_at(t, i);
        naming && naming->one_token() && t[naming->value].kind == TokenKind::Number && !s.used_tokens[naming->value])
      return naming->value;
  return std::nullopt;
}

// Whether the word at `i` stands as the name of an end the question gives no number ("b" of
// "from 0 to b", "a" of "from a to 2"): one letter, not the x of the function, followed by
// no word but the one between the ends.
bool unnamed_end(std::span<const Token> t, std::size_t i, std::string_view between) {
  return i < t.size() && t[i].kind == TokenKind::Word && t[i].word != "x" && detail::count_scalars(t[i].text) == 1 &&
         (i + 1 >= t.size() || t[i + 1].kind != TokenKind::Word || t[i + 1].word == between);
}

// The interval the question writes first: a group of two numbers after "over", "on" or
// "interval", or two numbers "from 0 to 2", "between 1 and 2", "from x = 1 to x = 2", one
// of which may be a name it gives no number ("from 0 to b").
std::optional<WrittenInterval> written_interval(const ReadingState& s) {
  const std::span<const Token> t = s.tokens;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (s.used_tokens[i]) continue;
    if (t[i].kind == TokenKind::Group && i > 0 && in_word_list(INTERVAL_WORDS, t[i - 1].word)) {
      // The word "interval" before the group names it ("on the interval [0, 1]").
      const std::size_t first = t[i - 1].word == "interval" ? i - 1 : i;
      if (auto named = group_with_named_end(t[i].text)) {
        named->first = first;
        named->last = i;
        return named;
      }
      const auto list = parse_bracket_list(t[i].text);
      if (!list || list->as_array().size() != 2) continue;
      const auto a = finite_json_number(list->as_array()[0]);
      const auto b = finite_json_number(list->as_array()[1]);
      if (a && b)
        return WrittenInterval{first, i, *a, *b, true, list->as_array()[0].number_text(), list->as_array()[1].number_text(), false};
      continue;
    }
    if (t[i].kind != TokenKind::Word) continue;
    for (const auto& [opening, between] : INTERVAL_END_PHRASES) {
      if (t[i].word != opening) continue;
      const auto a = interval_end(s, i + 1);
      const std::size_t after_a = a ? *a + 1 : i + 2;
      if ((!a && !unnamed_end(t, i + 1, between)) || after_a >= t.size() || t[after_a].word != between) continue;
      const auto b = interval_end(s, after_a + 1);
      if (a && b) return WrittenInterval{i, *b, t[*a].value, t[*b].value, false, t[*a].text, t[*b].text, false};
      if (a && unnamed_end(t, after_a + 1, {}))
        return WrittenInterval{i, after_a + 1, t[*a].value, std::nullopt, false, t[*a].text, {}, false};
      if (b && !a) return WrittenInterval{i, *b, std::nullopt, t[*b].value, false, {}, t[*b].text, false};
    }
  }
  return std::nullopt;
}

void use_tokens(ReadingState& s, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k <= last && k < s.used_tokens.size(); ++k) s.used_tokens[k] = true;
}

bool any_used(const ReadingState& s, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k <= last && k < s.used_tokens.size(); ++k)
    if (s.used_tokens[k]) return true;
  return false;
}

// Whether the capability works on tabulated data: vector inputs x and y.
bool takes_table(const Procedure& p) {
  const auto vector_named = [&](std::string_view symbol) {
    return std::any_of(p.inputs.begin(), p.inputs.end(),
                       [&](const InputSpec& in) { return in.symbol == symbol && in.type == "vector"; });
  };
  return vector_named("x") && vector_named("y");
}

// The first polynomial goes into the coefficients input while it is free; every other one
// is a value this capability cannot place. A capability that works on tabulated data takes
// no function at all: the question is told so, rather than counted its values.
void place_polynomials(ReadingState& s, std::span<const PolynomialFormula> formulas) {
  if (formulas.empty()) return;
  const std::optional<PolynomialInput> input = polynomial_input(s.procedure, s.words());
  if (!input && takes_table(s.procedure)) {
    s.doubt_once("this rule works on tabulated data (x and y values) and the question gives a function");
    s.reading.function_for_table = true;
    for (const PolynomialFormula& f : formulas) use_tokens(s, f.first, f.last);
    return;
  }
  // A function the question names and never speaks of again, where it speaks of a value it
  // never gives ("Let f(x) = x^2 - 2. Use Newton's method on g ..."), is not the one asked
  // about: it stands in for nothing.
  const auto spoken_of_again = [&](const PolynomialFormula& f) {
    for (std::size_t k = 0; k < s.tokens.size(); ++k)
      if ((k < f.first || k > f.last) && s.tokens[k].text == s.tokens[f.first].text) return true;
    return false;
  };
  const bool any_unspoken = std::any_of(formulas.begin(), formulas.end(),
                                        [&](const PolynomialFormula& f) { return f.named && !spoken_of_again(f); });
  const bool names_a_value_never_given = any_unspoken && !s.never_given().empty();
  for (const PolynomialFormula& f : formulas) {
    if (any_used(s, f.first, f.last)) continue;
    use_tokens(s, f.first, f.last);
    if (names_a_value_never_given && f.named && !spoken_of_again(f)) continue;
    if (f.named) s.value_names.push_back(s.tokens[f.first].word);
    if (!input || s.placed_symbols.contains(input->input->symbol)) {
      // A function named and never spoken of again is context, no value of this question
      // ("Let f(x) = x^2. Find the determinant of ...").
      if (!named_and_never_spoken_of(s.tokens, f)) ++s.reading.unplaced;
      continue;
    }
    JsonArray items;
    items.reserve(f.ascending.size());
    for (std::size_t k = 0; k < f.ascending.size(); ++k) items.push_back(list_number_as_typed(f.typed[k], f.ascending[k]));
    if (input->highest_first) std::reverse(items.begin(), items.end());
    s.place(input->input->symbol, InputValue::json(JsonValue::array(std::move(items))));
    s.polynomial_placed = true;
  }
}

// The interval fills the capability's two ends while both are free. A group written as
// the interval of a function the question writes is no list of any other input; without
// such a function, a group after "on" may be any list ("the midpoint rule on [1, 0]").
void place_interval(ReadingState& s, bool writes_function) {
  const std::optional<WrittenInterval> interval = written_interval(s);
  if (!interval) return;
  const std::optional<IntervalInputs> ends = interval_inputs(s.procedure, s.words());
  // An end written as a name is filled by the question's naming of it, maybe already.
  const auto free_for = [&](const std::optional<double>& end, const InputSpec* input) {
    return (interval->named_end && !end) || !s.placed_symbols.contains(input->symbol);
  };
  if (ends && free_for(interval->lower, ends->lower) && free_for(interval->upper, ends->upper)) {
    if (interval->lower) s.place(ends->lower->symbol, number_as_typed(interval->lower_typed, *interval->lower));
    if (interval->upper) s.place(ends->upper->symbol, number_as_typed(interval->upper_typed, *interval->upper));
    use_tokens(s, interval->first, interval->last);
    return;
  }
  // Without ends of its own, a capability may take the interval's length under a name
  // ("on [0, L] with L = 2"): an interval from 0 to a name restates that name, whose naming
  // gives it; the name itself is asked back where the question never gives it.
  if (interval->named_end && !ends && interval->lower == 0.0 && !interval->upper) {
    use_tokens(s, interval->first, interval->last);
    return;
  }
  if (!interval->lower || !interval->upper) return;
  // The interval of a function a capability on tabulated data cannot take goes with it.
  if (s.reading.function_for_table) {
    use_tokens(s, interval->first, interval->last);
    return;
  }
  if (interval->group && writes_function) {
    use_tokens(s, interval->first, interval->last);
    ++s.reading.unplaced;
  }
}

// The value of a named function at a number ("Find p(3).", "what is f(-2)?") is its value
// at x = that number: the capability's number input x, the variable the polynomial is
// written in, takes the number, where it also took the function. A second such value is
// one it cannot place.
void place_value_at_number(ReadingState& s, std::span<const PolynomialFormula> formulas) {
  if (!s.polynomial_placed) return;
  const auto x = std::find_if(s.procedure.inputs.begin(), s.procedure.inputs.end(), [](const InputSpec& in) {
    return in.symbol == "x" && (in.type == "number" || in.type.empty());
  });
  if (x == s.procedure.inputs.end() || s.placed_symbols.contains(x->symbol)) return;
  for (const FunctionValueAt& at : function_values_at_numbers(s.tokens, formulas)) {
    if (any_used(s, at.name, at.number + 1)) continue;
    const Token& number = s.tokens[at.number];
    s.place(x->symbol, number_as_typed(number, number.value));
    use_tokens(s, at.name, at.number + 1);
    return;
  }
}

// The list the question evaluates at a point ("Evaluate [1, 2, 3] at x = 2.") goes into the
// coefficients input, as listed, and the point into x, where both are free and no
// polynomial written out took them. A list says no order of its own: the reading says the
// one the input takes, for the user to check.
void place_list_evaluated_at_point(ReadingState& s) {
  const ListEvaluatedAt* evaluated = s.list_evaluated_at();
  if (evaluated == nullptr || s.polynomial_placed) return;
  const std::optional<PolynomialInput> input = polynomial_input(s.procedure, s.words());
  const auto x = std::find_if(s.procedure.inputs.begin(), s.procedure.inputs.end(), [](const InputSpec& in) {
    return in.symbol == "x" && (in.type == "number" || in.type.empty());
  });
  if (!input || x == s.procedure.inputs.end() || s.placed_symbols.contains(input->input->symbol) ||
      any_used(s, evaluated->first, evaluated->last))
    return;
  JsonArray items;
  const std::span<const Token> t = s.tokens;
  // The commas that close the list are its own ("1, 2, 3, at 5").
  std::size_t after = evaluated->last + 1;
  while (after < t.size() && is_punct(t[after], ",")) ++after;
  if (t[evaluated->first].kind == TokenKind::Group) {
    items = parse_stated_list(t[evaluated->first].text)->as_array();
  } else {
    // Each "," past the first between two numbers, or after the last, is an empty place
    // ("1, 2, , 4"), which the list goes in with, as typed.
    for (std::size_t k = evaluated->first, commas = 0; k < after; ++k) {
      if (t[k].kind == TokenKind::Number) {
        items.push_back(list_number_as_typed(t[k].text, t[k].value));
        commas = 0;
      } else if (is_punct(t[k], ",") && ++commas > 1) {
        items.push_back(JsonValue::string(""));
      }
    }
  }
  s.place(input->input->symbol, InputValue::json(JsonValue::array(std::move(items))));
  use_tokens(s, evaluated->first, after - 1);
  if (!s.placed_symbols.contains(x->symbol) && !s.used_tokens[evaluated->point]) {
    s.place(x->symbol, number_as_typed(t[evaluated->point], t[evaluated->point].value));
    use_tokens(s, evaluated->point, evaluated->point);
  }
  s.doubt(std::string("the question does not say in which order it lists the coefficients, which the form takes ") +
          (input->highest_first ? "from the highest power down" : "from the lowest power up"));
}

}  // namespace

bool takes_polynomial(const Procedure& procedure, const ProcedureWords& words) {
  return polynomial_input(procedure, words).has_value();
}

void place_function_values(ReadingState& s) {
  const std::span<const PolynomialFormula> formulas = s.polynomial_formulas();
  place_polynomials(s, formulas);
  place_value_at_number(s, formulas);
  place_list_evaluated_at_point(s);
  place_interval(s, !formulas.empty());
}

}  // namespace ov::reader_detail
