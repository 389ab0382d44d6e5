// Private: formulas as the reader reads them. A formula the question writes ("v x u",
// "u . (w x v)", "B*A", "(B - A)", "A^n") is read as a run of atoms, operands and the
// notations between them, and compared with the formulas the model writes its outputs'
// meanings with ("the vector u x v", "u . (v x w)", "the matrix AB", "the matrix A^k"); a
// quantity written in a notation the model's formulas do not use ("det(A)", "|v|",
// "proj_v u") is read as the words it stands for. Implemented in notation.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula_signs.hpp"
#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {

// ---- Formulas as atoms ------------------------------------------------------------------

enum class AtomKind {
  kOperand,   // a name or value the caller reads as an operand
  kTerm,      // a name, number or value that is no operand: a formula's own symbol ("T" of "A^T")
  kOperator,  // one of the formula operators
  kOpen,      // "("
  kClose,     // ")"
  kOther,     // a word of the sentence, or punctuation that is no part of a formula
};

struct FormulaAtom {
  AtomKind kind = AtomKind::kOther;
  // As the model's formulas write it: an operator as `formula_operator` gives it, a name
  // lower-cased, a number as written ("-1" for the exponent of "A^-1").
  std::string notation;
  std::string written;  // an operand's name or value as the question writes it
  int operand = -1;  // the caller's operand, for kOperand
  std::size_t first = 0;  // the tokens it comes from
  std::size_t last = 0;
  bool product_sign = false;  // "*", "·", "×", "x" or "times": may stand between juxtaposed factors
  double value = std::numeric_limits<double>::quiet_NaN();  // a number's
};

// The atoms of tokens [from, to). `operand_of(token, piece)` gives the operand a name or a
// value stands for, or -1: for a word, `piece` is the word as written, or one of its
// letters or its pieces between hyphens, so that a word that is no operand but whose
// letters or pieces all are is read as those operands, juxtaposed or with the minus
// between ("AB", "Ax", "B-A"; never a word of the sentence such as "an"); for a number or
// a bracket group, `piece` is its text.
template <typename OperandOf>
std::vector<FormulaAtom> formula_atoms(std::span<const Token> tokens, std::size_t from, std::size_t to,
                                       OperandOf operand_of);

// A formula of a result: the atoms of its meaning from the operand written first to the
// one written last, with the function applied to them, the exponent and the parentheses
// that belong to them ("u v^T", "u . (v x w)", "tr(A)"); each input of `inputs` an
// operand, numbered by its place there. Nothing unless every input stands in it once and
// it is more than one atom. A formula whose two sides of a dot or a sum may change places
// is given in both orders ("u . (v x w)" and "(v x w) . u"), and the product of a vector and
// a transposed one also with the tensor sign ("u v^T" and "u ⊗ v"). Made once on each thread for
// each output and inputs.
using ResultFormulas = std::vector<std::vector<FormulaAtom>>;
std::shared_ptr<const ResultFormulas> result_formulas(const OutputSpec& output,
                                                      std::span<const InputSpec* const> inputs);

// Where the question writes a formula: the atoms it spans and, for each operand of the
// formula (by the formula's operand number), the question's atom that stands there, or
// kNone for an input the formula does not write ("the determinant ad - bc").
struct FormulaMatch {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> operands;
  std::size_t first_atom = 0;
  std::size_t end_atom = 0;
  // The names and numbers the question writes as the formula's own symbols ("T" and "-1"
  // of "A^T" and "A^-1"), and their tokens: the formula's, no values.
  std::size_t literal_operands = 0;
  std::vector<std::size_t> literal_tokens;
};

// Every place where `asked` writes `formula` (with `operands` operands) as a whole,
// standing apart from what surrounds it: the same notations in the same order, where the
// question may write "*" for the dot, a product sign between juxtaposed factors ("B * A"
// for "BA"), leave out the formula's grouping parentheses ("u · w × v") or put a single
// atom or the whole formula in parentheses ("A^(-1)", "(B - A)"). Not a side of an
// equation ("x + y = 3"), not inside bars ("|u x v|"), not a factor of a larger product
// ("2u - v", "u . (w x v)" for "w x v").
std::vector<FormulaMatch> match_formula(std::span<const FormulaAtom> formula, std::size_t operands,
                                        std::span<const FormulaAtom> asked);

// The two terms of a formula the operator atom at `k` joins, past the parentheses around
// them, at least one of them a name or a value rather than a bare number ("p" and "q" of
// "p x q", "u" and "v" of "2u - v", never the numbers of "3 x 3"); nothing for any other
// atom.
std::optional<std::pair<std::size_t, std::size_t>> joined_terms(std::span<const FormulaAtom> atoms, std::size_t k);

// ---- Quantities written in symbols -------------------------------------------------------

// The atoms of the question's request sentence, its operands every number, every value
// written in place and every name the question gives a value; read once for the last
// question on this thread, which every capability is read against.
const std::vector<FormulaAtom>& request_formula_atoms(std::span<const Token> tokens);

// The request sentence as atoms, and the names the question speaks of as values and gives
// none (`names_never_given`): what every reading of its formulas reads of the question.
struct RequestAtoms {
  std::vector<FormulaAtom> atoms;
  std::vector<std::string> never_given;
};
// The request of the question, given the names it never gives.
RequestAtoms read_request(std::span<const Token> tokens, std::vector<std::string> never_given);

// Whether the question's request sentence writes an expression in symbols at all: names,
// numbers or values joined by an operator or juxtaposed, or a function applied to one.
// Without its request read, the one of the last question read on this thread is used, or
// read.
bool writes_notation(std::span<const Token> tokens);
bool writes_notation(std::span<const Token> tokens, const RequestAtoms& request);

// How the question's request sentence writes one of a procedure's outputs in that output's
// own formula: the output, and the names of the question that stand where the formula
// writes an input ("n" of "A^n" for the "k" of "A^k").
struct NotationMatch {
  const OutputSpec* output = nullptr;
  std::vector<std::pair<std::string, std::string>> names;  // (name as written, input symbol)
  // The numbers written where the formula writes a number input ("6" of "A^6" for the "k"
  // of "A^k"): the input, the tokens the number spans and its value.
  struct Number {
    std::string symbol;
    std::size_t first = 0;
    std::size_t last = 0;
    double value = 0.0;
  };
  std::vector<Number> numbers;
  // The tokens of the operands written as the formula's own symbols ("-1" of "A^-1"):
  // the formula's, no values.
  std::vector<std::size_t> literal_tokens;
  // The tokens the formula spans ("BA", "A*B"): the capability's own notation.
  std::size_t first_token = 0;
  std::size_t last_token = 0;
  // The operands written the same as the formula's own symbols: "A^-1" is the inverse's
  // "A^-1" more nearly than the power's "A^k".
  std::size_t literal_operands = 0;
};

// The output whose formula the question writes, the first in declared order among those
// written with the most literal operands: an operand where the formula has an input being
// a number, a value written in place, or a name the question gives a value, that can be
// that input's (a matrix for a matrix, a number for a number), any other operand written
// the same ("T" of "A^T"). Nothing when none is.
std::optional<NotationMatch> match_notation(const Procedure& procedure, std::span<const Token> tokens);
std::optional<NotationMatch> match_notation(const Procedure& procedure, std::span<const Token> tokens,
                                            const RequestAtoms& request);
// Every place where the request sentence writes one of the procedure's result formulas so.
std::vector<NotationMatch> match_notations(const Procedure& procedure, std::span<const Token> tokens);
std::vector<NotationMatch> match_notations(const Procedure& procedure, std::span<const Token> tokens,
                                           const RequestAtoms& request);

// The question with every quantity it writes in a notation that the model's formulas do
// not use read as the words that name it: "det(A)", "det A" and "|A|" of a matrix as "the
// determinant of A", "||v||", "‖v‖" and "|v|" of a vector as "the norm of v", "||u - v||"
// of two vectors as "the distance between u and v", "proj_v u" as "the vector projection
// of u onto v"; whether A is a matrix is told by the value the question gives it, or by
// the value written in its place. Nothing when the question writes none.
std::optional<std::vector<Token>> read_quantity_notations(std::span<const Token> tokens);

// The first and last token of a product of two quantities written in such notations
// ("det(A) det(B)", "det(A) * det(B)"), which no capability computes in one step and which
// is read as no one of them; nothing where the question writes none.
std::optional<std::pair<std::size_t, std::size_t>> product_of_quantities(std::span<const Token> tokens);

// The token past the exponent -1 written at `k` ("^-1", "^{-1}", "^(-1)", and "⁻¹" as the
// tokenizer reads it), which makes the operand before it its inverse; nothing where none
// stands there.
std::optional<std::size_t> past_inverse_exponent(std::span<const Token> tokens, std::size_t k);

// ---- The template ----------------------------------------------------------------------

namespace notation_detail {
// The atom of one token that is no operand: an operator, a parenthesis, a term or another
// piece of the sentence.
FormulaAtom plain_atom(std::span<const Token> tokens, std::size_t i);
// The pieces of a word that may be juxtaposed names: its pieces between hyphens ("B-A"),
// else its letters ("AB"); nothing for a word of one piece or a word of the sentence
// ("an").
std::vector<std::string_view> juxtaposed_pieces(const Token& t);
}  // namespace notation_detail

template <typename OperandOf>
std::vector<FormulaAtom> formula_atoms(std::span<const Token> tokens, std::size_t from, std::size_t to,
                                       OperandOf operand_of) {
  std::vector<FormulaAtom> atoms;
  to = std::min(to, tokens.size());
  auto push_operand = [&](int operand, std::size_t i, std::string_view piece) {
    FormulaAtom a;
    a.kind = AtomKind::kOperand;
    a.operand = operand;
    a.first = a.last = i;
    a.written = std::string(piece);
    a.notation = piece.size() == tokens[i].text.size() ? tokens[i].word : detail::lower_full(a.written);
    a.value = tokens[i].value;
    atoms.push_back(std::move(a));
  };
  for (std::size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Punct) {
      if (const int k = operand_of(t, std::string_view(t.text)); k >= 0) {
        push_operand(k, i, t.text);
        continue;
      }
    }
    if (t.kind == TokenKind::Word) {
      const std::vector<std::string_view> pieces = notation_detail::juxtaposed_pieces(t);
      std::vector<int> operands;
      for (std::string_view piece : pieces) operands.push_back(operand_of(t, piece));
      // The cross sign written between the operands of one word ("axb" for a x b): every
      // other letter an "x" that names no operand.
      bool crossed = pieces.size() >= 3 && pieces.size() % 2 == 1;
      for (std::size_t n = 0; crossed && n < pieces.size(); ++n)
        crossed = n % 2 == 0 ? operands[n] >= 0 : pieces[n] == "x" && operands[n] < 0;
      const auto cross_sign = [&](std::size_t n) { return crossed && n % 2 == 1; };
      if (!pieces.empty() &&
          (crossed || std::all_of(operands.begin(), operands.end(), [](int k) { return k >= 0; }))) {
        const bool hyphens = t.text.find('-') != std::string::npos;
        for (std::size_t n = 0; n < pieces.size(); ++n) {
          if ((n > 0 && hyphens) || cross_sign(n)) {
            FormulaAtom sign;
            sign.kind = AtomKind::kOperator;
            sign.notation = cross_sign(n) ? "x" : "-";
            sign.product_sign = cross_sign(n);
            sign.first = sign.last = i;
            atoms.push_back(std::move(sign));
            if (cross_sign(n)) continue;
          }
          push_operand(operands[n], i, pieces[n]);
        }
        continue;
      }
    }
    FormulaAtom a = notation_detail::plain_atom(tokens, i);
    if (a.kind == AtomKind::kOpen && i + 2 < to && tokens[i + 1].kind == TokenKind::Word && tokens[i + 1].word == "x" &&
        tokens[i + 2].text == ")" && operand_of(tokens[i + 1], std::string_view(tokens[i + 1].text)) < 0) {
      // The Kronecker sign written "(x)" is one operator.
      a.kind = AtomKind::kOperator;
      a.notation = "(x)";
      a.last = i + 2;
      i += 2;
    } else if (a.notation == "-" && !atoms.empty() && atoms.back().notation == "^" && i + 1 < to &&
               tokens[i + 1].kind == TokenKind::Number) {
      // A negative exponent is one number ("-1" of "A^-1").
      const int k = operand_of(tokens[i + 1], std::string_view(tokens[i + 1].text));
      a.kind = k >= 0 ? AtomKind::kOperand : AtomKind::kTerm;
      a.operand = k;
      a.notation = "-" + tokens[i + 1].text;
      a.written = a.notation;
      a.value = -tokens[i + 1].value;
      a.last = i + 1;
      i += 1;
    }
    atoms.push_back(std::move(a));
  }
  return atoms;
}

}  // namespace ov::reader_detail
