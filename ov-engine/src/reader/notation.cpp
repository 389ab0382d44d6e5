// The quantity a question writes in symbols. An expression is a run of operands (a name of
// at most two characters, a number, a negative exponent) joined by operators, standing
// apart from what surrounds it: not a side of an equation ("x + y = 3"), not inside bars
// or parentheses ("|u x v|", "u . (v x w)"), not a factor of a product written by
// juxtaposition ("u v^T"). The question's expressions are read in its request sentence,
// a formula's in the whole meaning of an output.
#include "notation.hpp"

#include <algorithm>
#include <string_view>

#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

struct Operand {
  std::string text;  // as written; a negative exponent as "-1"
  TokenKind kind = TokenKind::Word;
  std::size_t first = 0;  // the tokens it spans
  std::size_t last = 0;
  double value = 0.0;  // a number's
};

struct Expression {
  std::vector<Operand> operands;
  std::vector<std::string> operators;  // one fewer than the operands
};

// A name as formulas write them: one letter, or two characters that are no word of the
// sentence ("x0", "AB", never "of" or "is").
bool is_name_token(const Token& t) {
  if (t.kind != TokenKind::Word) return false;
  const std::size_t n = detail::count_scalars(t.text);
  return n == 1 || (n == 2 && !in_word_list(STOP_WORDS, t.word));
}

// The operator at `i` as the formulas write it. A "." stands for the dot only when it is
// spaced alike on both sides ("u . v", "u.v"), never as the end of a sentence ("v. u = ...").
std::optional<std::string> operator_at(std::span<const Token> t, std::size_t i) {
  const std::string_view op = formula_operator(t[i]);
  if (op.empty()) return std::nullopt;
  if (t[i].text == "." && (i + 1 >= t.size() || t[i].spaced != t[i + 1].spaced)) return std::nullopt;
  return std::string(op);
}

// The operand at `i`, and the index after it: a name, a number, or after "^" a negative
// number ("A^-1").
std::optional<std::pair<Operand, std::size_t>> operand_at(std::span<const Token> t, std::size_t i, bool exponent) {
  if (i >= t.size()) return std::nullopt;
  if (is_name_token(t[i])) return std::pair{Operand{t[i].text, TokenKind::Word, i, i, 0.0}, i + 1};
  if (t[i].kind == TokenKind::Number) return std::pair{Operand{t[i].text, TokenKind::Number, i, i, t[i].value}, i + 1};
  if (exponent && t[i].kind == TokenKind::Punct && t[i].text == "-" && i + 1 < t.size() &&
      t[i + 1].kind == TokenKind::Number)
    return std::pair{Operand{"-" + t[i + 1].text, TokenKind::Number, i, i + 1, -t[i + 1].value}, i + 2};
  return std::nullopt;
}

// Whether the token may stand right before or after an expression that is a whole: a word
// of more than two characters, or punctuation that ends a clause.
bool stands_apart(const Token& t) {
  if (t.kind == TokenKind::Word) return !is_name_token(t);
  return t.kind == TokenKind::Punct &&
         (t.text == "," || t.text == ";" || t.text == ":" || t.text == "?" || t.text == "!" || t.text == ".");
}

// The expressions that stand apart in tokens [from, to).
std::vector<Expression> expressions(std::span<const Token> t, std::size_t from, std::size_t to) {
  std::vector<Expression> out;
  to = std::min(to, t.size());
  for (std::size_t i = from; i < to; ++i) {
    if (i > 0 && !stands_apart(t[i - 1])) continue;
    auto first = operand_at(t, i, false);
    if (!first || first->second > to) continue;
    Expression e;
    e.operands.push_back(std::move(first->first));
    std::size_t j = first->second;
    while (j + 1 < to) {
      const auto op = operator_at(t, j);
      if (!op) break;
      auto next = operand_at(t, j + 1, *op == "^");
      if (!next || next->second > to) break;
      e.operators.push_back(*op);
      e.operands.push_back(std::move(next->first));
      j = next->second;
    }
    if (e.operators.empty() || (j < t.size() && !stands_apart(t[j]))) continue;
    // A "." right after the expression ends it only as a sentence's end.
    if (j < t.size() && t[j].text == "." && operator_at(t, j)) continue;
    out.push_back(std::move(e));
    i = j - 1;
  }
  return out;
}

std::vector<Expression> request_expressions(std::span<const Token> tokens) {
  const auto [start, end] = find_request_span(tokens);
  return expressions(tokens, start, end);
}

// The value token the question assigns to a name ("n = 6"), or nullptr.
const Token* value_named(std::span<const Token> tokens, std::string_view name) {
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
    if (tokens[i].kind == TokenKind::Word && tokens[i].text == name && tokens[i + 1].text == "=" &&
        (tokens[i + 2].kind == TokenKind::Number || tokens[i + 2].kind == TokenKind::Group))
      return &tokens[i + 2];
  return nullptr;
}

bool numeric_input(const InputSpec& in) { return in.type.empty() || in.type == "number" || in.type == "integer"; }

// Whether what the question writes as an operand can be the input's value: a number, or a
// name the question gives a number, for a number input; for a list input a name the
// question gives a list of the input's depth. A name given no value is a variable ("x" of
// "x^4"), not a value of the capability's.
bool operand_fits(std::span<const Token> tokens, const Operand& q, const InputSpec& in) {
  if (q.kind == TokenKind::Number) return numeric_input(in);
  const Token* value = value_named(tokens, q.text);
  if (value == nullptr) return false;
  if (numeric_input(in)) return value->kind == TokenKind::Number;
  if (value->kind != TokenKind::Group) return false;
  const auto list = parse_bracket_list(value->text);
  if (!list || !list->is_array()) return true;  // the engine says what is wrong with it
  const JsonArray& items = list->as_array();
  const bool rows = !items.empty() && items.front().is_array();
  return in.type == "vector" ? !rows : rows;
}

std::optional<NotationMatch> written_as(const Procedure& p, std::span<const Token> tokens, const Expression& asked,
                                        const Expression& formula) {
  if (asked.operators != formula.operators) return std::nullopt;
  NotationMatch match;
  for (std::size_t k = 0; k < formula.operands.size(); ++k) {
    const Operand& f = formula.operands[k];
    const Operand& q = asked.operands[k];
    const auto input = std::find_if(p.inputs.begin(), p.inputs.end(),
                                    [&](const InputSpec& in) { return f.kind == TokenKind::Word && in.symbol == f.text; });
    if (input == p.inputs.end()) {
      if (q.text != f.text) return std::nullopt;
      ++match.literal_operands;
      for (std::size_t t = q.first; t <= q.last; ++t) match.literal_tokens.push_back(t);
      continue;
    }
    if (!operand_fits(tokens, q, *input)) return std::nullopt;
    for (const auto& [name, symbol] : match.names)
      if ((symbol == input->symbol) != (name == q.text)) return std::nullopt;
    if (q.kind == TokenKind::Word) match.names.emplace_back(q.text, input->symbol);
    else match.numbers.push_back({input->symbol, q.first, q.last, q.value});
  }
  return match;
}

constexpr std::string_view kFormulaOperators[] = {"^", "+", "-", "/", "*", ".", "x"};

}  // namespace

bool is_formula_operator(std::string_view literal) {
  return std::find(std::begin(kFormulaOperators), std::end(kFormulaOperators), literal) != std::end(kFormulaOperators);
}

std::string_view formula_operator(const Token& t) {
  if (t.kind == TokenKind::Word) return t.word == "x" ? std::string_view("x") : std::string_view();
  if (t.kind != TokenKind::Punct) return {};
  if (t.text == "*") {
    if (t.written == "\u00B7" || t.written == "\u22C5") return ".";
    if (t.written == "\u00D7") return "x";
  }
  return is_formula_operator(t.text) ? std::string_view(t.text) : std::string_view();
}

bool is_formula_dot(std::span<const Token> tokens, std::size_t i) {
  return i > 0 && i + 1 < tokens.size() && tokens[i].text == "." && tokens[i].spaced == tokens[i + 1].spaced &&
         is_name_token(tokens[i - 1]) && is_name_token(tokens[i + 1]);
}

bool writes_notation(std::span<const Token> tokens) { return !request_expressions(tokens).empty(); }

std::optional<NotationMatch> match_notation(const Procedure& procedure, std::span<const Token> tokens) {
  const std::vector<Expression> asked = request_expressions(tokens);
  if (asked.empty()) return std::nullopt;
  std::optional<NotationMatch> best;
  for (const OutputSpec& out : procedure.outputs) {
    const std::vector<Token> meaning = tokenize_question(out.meaning);
    for (const Expression& formula : expressions(meaning, 0, meaning.size()))
      for (const Expression& e : asked)
        if (auto match = written_as(procedure, tokens, e, formula);
            match && (!best || match->literal_operands > best->literal_operands)) {
          match->output = &out;
          best = std::move(match);
        }
  }
  return best;
}

}  // namespace ov::reader_detail
