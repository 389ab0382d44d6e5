// A system of linear equations written out, read into the coefficient matrix and the
// right-hand side of Ax = b. Every capability of linear systems takes these two inputs, so
// one reader serves them all: solving a system, classifying it, or running a named
// iteration on it ("Use the Jacobi method to solve 10x + y + z = 12, ...").
#include "linear_equations.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {
namespace {

// Whether a word names an unknown: a letter, perhaps with an index ("x", "x1", "x_2").
bool is_unknown_name(std::string_view text) {
  if (text.empty() || text.size() > 4 || !detail::is_ascii_letter(static_cast<unsigned char>(text[0]))) return false;
  std::string_view index = text.substr(1);
  if (index.starts_with('_')) index.remove_prefix(1);
  if (index.empty()) return text.size() == 1;
  return std::all_of(index.begin(), index.end(), [](char c) { return detail::is_ascii_digit(static_cast<unsigned char>(c)); });
}

bool is_mark(const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; }
bool is_signed_number(const Token& t) {
  return t.kind == TokenKind::Number && (t.text.starts_with('-') || t.text.starts_with('+'));
}

struct Term {
  std::string unknown;
  double coefficient = 0.0;
  std::string typed;  // the coefficient's number as typed, signed; empty where none is written
};

// A number as typed with the sign written before it ("- 2.5" is "-2.5"); empty where the
// two signs cannot be written as one.
std::string signed_text(const Token& number, double sign) {
  if (sign > 0) return number.text;
  return number.text.starts_with('-') || number.text.starts_with('+') ? std::string() : "-" + number.text;
}

struct Equation {
  std::vector<Term> terms;
  double right_side = 0.0;
  std::string right_side_typed;
  std::size_t end = 0;  // the token after the equation
};

// The linear equation that starts at `i`, if one does.
std::optional<Equation> equation_at(std::span<const Token> t, std::size_t i) {
  Equation e;
  std::size_t k = i;
  for (bool first = true;; first = false) {
    if (k >= t.size()) return std::nullopt;
    double sign = 1.0;
    bool signed_before = false;
    if (is_mark(t[k], "+") || is_mark(t[k], "-")) {
      sign = t[k].text == "-" ? -1.0 : 1.0;
      signed_before = true;
      ++k;
    } else if (!first && !is_signed_number(t[k])) {
      return std::nullopt;
    }
    if (k >= t.size()) return std::nullopt;
    double coefficient = sign;
    std::string typed;
    if (t[k].kind == TokenKind::Number) {
      if (signed_before && is_signed_number(t[k])) return std::nullopt;
      if (!(t[k].value == t[k].value)) return std::nullopt;
      coefficient = sign * t[k].value;
      typed = signed_text(t[k], sign);
      ++k;
    }
    if (k >= t.size() || t[k].kind != TokenKind::Word) return std::nullopt;
    // "x-y-z" is one word of three unknowns, the last two subtracted.
    std::vector<std::string_view> pieces;
    for_each_piece(std::string_view(t[k].word), '-', [&](std::string_view p) { pieces.push_back(p); });
    if (!std::all_of(pieces.begin(), pieces.end(), is_unknown_name)) return std::nullopt;
    for (std::size_t p = 0; p < pieces.size(); ++p)
      e.terms.push_back({std::string(pieces[p]), p == 0 ? coefficient : -1.0, p == 0 ? typed : std::string()});
    ++k;
    if (k < t.size() && is_mark(t[k], "=")) break;
  }
  ++k;  // "="
  if (k >= t.size()) return std::nullopt;
  double sign = 1.0;
  if (is_mark(t[k], "-") || is_mark(t[k], "+")) {
    sign = t[k].text == "-" ? -1.0 : 1.0;
    ++k;
    if (k >= t.size() || is_signed_number(t[k])) return std::nullopt;
  }
  if (k >= t.size() || t[k].kind != TokenKind::Number || !(t[k].value == t[k].value)) return std::nullopt;
  e.right_side = sign * t[k].value;
  e.right_side_typed = signed_text(t[k], sign);
  ++k;
  // The equation ends there: its value is no factor of more ("= 2y").
  if (k < t.size() && !t[k].spaced && t[k].kind == TokenKind::Word) return std::nullopt;
  if (k < t.size() && (is_mark(t[k], "^") || is_mark(t[k], "*") || is_mark(t[k], "/"))) return std::nullopt;
  e.end = k;
  return e;
}

// The token after the words that join one equation to the next (",", ";", "and", ", and"),
// or nothing where no equation can follow.
std::optional<std::size_t> next_equation(std::span<const Token> t, std::size_t k) {
  if (k >= t.size()) return std::nullopt;
  if (is_mark(t[k], ",") || is_mark(t[k], ";")) {
    ++k;
    if (k < t.size() && t[k].kind == TokenKind::Word && t[k].word == "and") ++k;
    return k;
  }
  if (t[k].kind == TokenKind::Word && t[k].word == "and") return k + 1;
  return std::nullopt;
}

std::optional<EquationSystem> system_at(std::span<const Token> t, std::size_t i) {
  std::vector<Equation> equations;
  std::size_t k = i;
  while (auto e = equation_at(t, k)) {
    equations.push_back(std::move(*e));
    const auto next = next_equation(t, equations.back().end);
    if (!next) break;
    k = *next;
    // What follows a joining word and starts as a term does ("-x + y/2 - z = 0") is an
    // equation of the system this reader cannot read: the system is not read at all, rather
    // than read short of it.
    if (k < t.size() && !equation_at(t, k) &&
        (is_mark(t[k], "+") || is_mark(t[k], "-") || t[k].kind == TokenKind::Number ||
         (t[k].kind == TokenKind::Word && is_unknown_name(t[k].word))))
      return std::nullopt;
  }
  // A name given a number ("x0 = 1 and x1 = 2") is no system: one equation at least joins
  // two terms.
  if (equations.size() < 2 || std::none_of(equations.begin(), equations.end(),
                                           [](const Equation& e) { return e.terms.size() >= 2; }))
    return std::nullopt;
  EquationSystem s;
  for (const Equation& e : equations)
    for (const auto& term : e.terms)
      if (std::find(s.unknowns.begin(), s.unknowns.end(), term.unknown) == s.unknowns.end())
        s.unknowns.push_back(term.unknown);
  // The unknowns in their own order, whatever order the equations write them in ("3x + z =
  // 4, x - y - z = 2, ..." solves for x, y, z): by letter, then by index (x2 before x10).
  std::sort(s.unknowns.begin(), s.unknowns.end(), [](const std::string& a, const std::string& b) {
    const auto index = [](const std::string& n) {
      std::size_t k = 1;
      if (k < n.size() && n[k] == '_') ++k;
      unsigned value = 0;
      std::from_chars(n.data() + k, n.data() + n.size(), value);
      return value;
    };
    if (a[0] != b[0]) return a[0] < b[0];
    return index(a) < index(b);
  });
  JsonArray rows;
  JsonArray right;
  for (const Equation& e : equations) {
    std::vector<double> row(s.unknowns.size(), 0.0);
    // A coefficient written once keeps its text; one summed from several terms is their sum.
    std::vector<std::string> typed(s.unknowns.size());
    std::vector<int> terms_of(s.unknowns.size(), 0);
    for (const Term& term : e.terms) {
      const auto j =
          static_cast<std::size_t>(std::find(s.unknowns.begin(), s.unknowns.end(), term.unknown) - s.unknowns.begin());
      row[j] += term.coefficient;
      typed[j] = ++terms_of[j] == 1 ? term.typed : std::string();
    }
    JsonArray entries;
    for (std::size_t j = 0; j < row.size(); ++j) entries.push_back(list_number_as_typed(typed[j], row[j]));
    rows.push_back(JsonValue::array(std::move(entries)));
    right.push_back(list_number_as_typed(e.right_side_typed, e.right_side));
  }
  s.coefficients = JsonValue::array(std::move(rows));
  s.right_side = JsonValue::array(std::move(right));
  s.first = i;
  s.last = equations.back().end - 1;
  return s;
}

}  // namespace

std::optional<EquationSystem> read_equation_system(std::span<const Token> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && (tokens[i - 1].kind == TokenKind::Number || is_mark(tokens[i - 1], "+") ||
                  is_mark(tokens[i - 1], "-")))
      continue;  // inside a term
    // A sign opens an equation only as its first term's own ("-x + y = 1"); one apart from
    // what follows joins terms of an expression that starts before it ("x_ + y = 1").
    if ((is_mark(tokens[i], "+") || is_mark(tokens[i], "-")) && i + 1 < tokens.size() && tokens[i + 1].spaced &&
        i > 0 && tokens[i - 1].kind != TokenKind::Punct)
      continue;
    if (auto s = system_at(tokens, i)) return s;
  }
  return std::nullopt;
}

void place_equation_system(ReadingState& s) {
  // The input whose meaning holds a word ("coefficient" of "coefficient matrix", "side" of
  // "right-hand side").
  const auto input_of = [&](std::string_view type, std::string_view word) -> const InputSpec* {
    for (const InputSpec& in : s.procedure.inputs) {
      if (in.type != type) continue;
      const std::vector<std::string>& words = s.meaning_words(in);
      if (std::find(words.begin(), words.end(), word) != words.end()) return &in;
    }
    return nullptr;
  };
  const InputSpec* matrix = input_of("matrix", "coefficient");
  const InputSpec* right = input_of("vector", "side");
  if (matrix == nullptr || right == nullptr || s.placed_symbols.contains(matrix->symbol) ||
      s.placed_symbols.contains(right->symbol))
    return;
  const std::optional<EquationSystem>& system = s.question.equation_system();
  if (!system) return;
  for (std::size_t k = system->first; k <= system->last; ++k)
    if (s.used_tokens[k]) return;
  s.equations_first = system->first;
  s.place(matrix->symbol, InputValue::json(system->coefficients));
  s.place(right->symbol, InputValue::json(system->right_side));
  std::fill(s.used_tokens.begin() + static_cast<std::ptrdiff_t>(system->first),
            s.used_tokens.begin() + static_cast<std::ptrdiff_t>(system->last) + 1, true);
}

}  // namespace ov::reader_detail
