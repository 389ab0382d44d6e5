// The signs of a formula, named once: each operator as the question may type or spell it,
// and what it reads as in the model's formulas.
#include "formula_signs.hpp"

#include <algorithm>
#include <array>

#include "ov/ascii.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

// The formula operators. The tokenizer reads "·", "⋅" and "×" as "*" and "−" as "-",
// keeping the character typed, which is what is looked up here.
constexpr std::array<OperatorNotation, 18> kFormulaOperators = {{
    {"^", "^"},
    {"+", "+"},
    {"plus", "+"},
    {"-", "-"},
    {"\u2212", "-"},
    {"minus", "-"},
    {"/", "/"},
    {"*", "*", true},
    {"times", "*", true},
    {".", "."},
    {"dot", "."},
    {"\u00B7", ".", true},
    {"\u22C5", ".", true},
    {"x", "x", true},
    {"\u00D7", "x", true},
    {"cross", "x"},
    {"\u2297", "(x)"},
    {"(x)", "(x)"},
}};

const OperatorNotation* operator_written(std::string_view written) {
  for (const OperatorNotation& op : kFormulaOperators)
    if (op.written == written) return &op;
  return nullptr;
}

}  // namespace

const OperatorNotation* operator_of(const Token& t) {
  if (t.kind == TokenKind::Word) return operator_written(t.word);
  if (t.kind != TokenKind::Punct) return nullptr;
  return operator_written(t.written.empty() ? std::string_view(t.text) : std::string_view(t.written));
}

bool is_formula_operator(std::string_view notation) {
  return std::any_of(kFormulaOperators.begin(), kFormulaOperators.end(),
                     [&](const OperatorNotation& op) { return op.reads_as == notation; });
}

std::string_view formula_operator(const Token& t) {
  const OperatorNotation* op = operator_of(t);
  return op == nullptr ? std::string_view() : op->reads_as;
}

bool is_name_token(const Token& t) {
  if (t.kind != TokenKind::Word) return false;
  // A name with an index after "_" ("v_1", "x_0") is the name it indexes; so is a matrix's
  // capital indexed by a letter ("M_n"), where a small letter so indexed is rather an entry
  // of a sum ("x_i").
  std::string_view text = t.text;
  std::string_view word = t.word;
  if (const std::size_t bar = text.find('_'); bar != std::string_view::npos && bar > 0) {
    const std::string_view index = text.substr(bar + 1);
    const bool letter = bar == 1 && text[0] >= 'A' && text[0] <= 'Z' && index.size() == 1 &&
                        detail::is_ascii_letter(static_cast<unsigned char>(index[0]));
    if (index.empty() ||
        (!letter && !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; })))
      return false;
    text = text.substr(0, bar);
    word = word.substr(0, word.find('_'));
  }
  const std::size_t n = detail::count_scalars(text);
  return n == 1 || (n == 2 && !in_word_list(STOP_WORDS, word));
}

bool is_formula_dot(std::span<const Token> tokens, std::size_t i) {
  if (i == 0 || i + 1 >= tokens.size() || tokens[i].text != "." || tokens[i].spaced != tokens[i + 1].spaced)
    return false;
  const Token& before = tokens[i - 1];
  const Token& after = tokens[i + 1];
  const bool left = is_name_token(before) || before.kind == TokenKind::Group || before.text == ")";
  const bool right = is_name_token(after) || after.kind == TokenKind::Group || after.text == "(";
  return left && right;
}

}  // namespace ov::reader_detail
