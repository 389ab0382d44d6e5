// Formulas as the reader reads them. A formula is a run of atoms: operands (the names or
// values the caller reads as such), the terms a formula writes itself ("T" of "A^T"), the
// operators, and parentheses. The question's formulas are read in its request sentence,
// a result's in the whole meaning of the output; the two are compared atom by atom, so
// that every notation the question may use for the same formula ("u*(v x w)", "u · w × v",
// "B*A", "(B - A)") reads as the model's. Each operator is named once, in the list below.
#include "notation.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "names_never_given.hpp"
#include "naming.hpp"
#include "reader_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {

// A token is compared with a word or a mark as a view, which tells most apart by their lengths.
using namespace std::string_view_literals;
namespace {

// Whether an atom may stand right beside a formula that is a whole: a word of the sentence
// or punctuation that ends a clause, never a term, an operator, a bar ("|u x v|" is
// another quantity) nor, after it, the "=" of an equation ("x + y = 3").
bool bounds_formula(const FormulaAtom& a, bool after) {
  if (a.kind != AtomKind::kOther) return false;
  if (a.notation == "|" || a.notation == "\u2016") return false;
  return !(after && a.notation == "=");
}

// A formula wrapped in parentheses is bounded by what stands outside them.
bool apart_before(std::span<const FormulaAtom> asked, std::size_t at) {
  while (at > 0 && asked[at - 1].kind == AtomKind::kOpen) --at;
  return at == 0 || bounds_formula(asked[at - 1], false);
}

bool apart_after(std::span<const FormulaAtom> asked, std::size_t end) {
  while (end < asked.size() && asked[end].kind == AtomKind::kClose) ++end;
  return end >= asked.size() || bounds_formula(asked[end], true);
}

bool same_notation(const FormulaAtom& formula, const FormulaAtom& asked) {
  if (asked.kind == AtomKind::kOpen || asked.kind == AtomKind::kClose) return formula.kind == asked.kind;
  // "u * (v x w)": a product sign typed for the dot.
  return formula.notation == asked.notation || (formula.notation == "." && asked.notation == "*");
}

// The atom at `q`, or the one a pair of parentheses holds alone there ("(-1)" of
// "A^(-1)"); the atom and the position after it.
std::optional<std::pair<std::size_t, std::size_t>> single_atom_at(std::span<const FormulaAtom> asked, std::size_t q) {
  if (q >= asked.size()) return std::nullopt;
  if (asked[q].kind == AtomKind::kOpen && q + 2 < asked.size() && asked[q + 2].kind == AtomKind::kClose &&
      (asked[q + 1].kind == AtomKind::kOperand || asked[q + 1].kind == AtomKind::kTerm))
    return std::pair{q + 1, q + 3};
  return std::pair{q, q + 1};
}

std::optional<FormulaMatch> match_at(std::span<const FormulaAtom> formula, std::size_t operands,
                                     std::span<const FormulaAtom> asked, std::size_t at) {
  FormulaMatch m;
  m.operands.assign(operands, FormulaMatch::kNone);
  std::vector<bool> left_out;  // for each open parenthesis of the formula: not written
  std::size_t q = at;
  for (std::size_t p = 0; p < formula.size(); ++p) {
    const FormulaAtom& f = formula[p];
    if (f.kind == AtomKind::kOpen) {
      const bool written = q < asked.size() && asked[q].kind == AtomKind::kOpen;
      left_out.push_back(!written);
      if (written) ++q;
      continue;
    }
    if (f.kind == AtomKind::kClose) {
      const bool skipped = !left_out.empty() && left_out.back();
      if (!left_out.empty()) left_out.pop_back();
      if (skipped) continue;
      if (q >= asked.size() || asked[q].kind != AtomKind::kClose) return std::nullopt;
      ++q;
      continue;
    }
    if (f.kind == AtomKind::kOperand) {
      // Juxtaposed factors ("AB") may be written with a product sign between ("B * A").
      if (p > 0 && formula[p - 1].kind == AtomKind::kOperand && q + 1 < asked.size() && asked[q].product_sign &&
          asked[q + 1].kind != AtomKind::kOperator)
        ++q;
      const auto at_q = single_atom_at(asked, q);
      if (!at_q || asked[at_q->first].kind != AtomKind::kOperand) return std::nullopt;
      m.operands[static_cast<std::size_t>(f.operand)] = at_q->first;
      q = at_q->second;
      continue;
    }
    const auto at_q = single_atom_at(asked, q);
    if (!at_q || !same_notation(f, asked[at_q->first])) return std::nullopt;
    if (f.kind == AtomKind::kTerm) {
      ++m.literal_operands;
      for (std::size_t t = asked[at_q->first].first; t <= asked[at_q->first].last; ++t) m.literal_tokens.push_back(t);
    }
    q = at_q->second;
  }
  if (q == at) return std::nullopt;
  m.first_atom = at;
  m.end_atom = q;
  return m;
}

// The atoms of a result's meaning, each input an operand numbered by its place in `inputs`.
std::vector<FormulaAtom> meaning_atoms(const std::vector<Token>& meaning, std::span<const InputSpec* const> inputs) {
  return formula_atoms(meaning, 0, meaning.size(), [&](const Token& t, std::string_view piece) {
    if (t.kind != TokenKind::Word) return -1;
    for (std::size_t k = 0; k < inputs.size(); ++k)
      if (inputs[k]->symbol == piece) return static_cast<int>(k);
    return -1;
  });
}

// The formula with its two sides of a dot or a sum, the one operator outside every
// parenthesis, exchanged; nothing when it has no such operator or several.
std::optional<std::vector<FormulaAtom>> mirrored(const std::vector<FormulaAtom>& formula) {
  int depth = 0;
  std::optional<std::size_t> split;
  for (std::size_t k = 0; k < formula.size(); ++k) {
    const FormulaAtom& a = formula[k];
    depth += (a.kind == AtomKind::kOpen) - (a.kind == AtomKind::kClose);
    if (depth != 0 || a.kind != AtomKind::kOperator) continue;
    if (split || (a.notation != "." && a.notation != "+")) return std::nullopt;
    split = k;
  }
  if (!split || *split == 0 || *split + 1 == formula.size()) return std::nullopt;
  std::vector<FormulaAtom> out(formula.begin() + static_cast<std::ptrdiff_t>(*split) + 1, formula.end());
  out.push_back(formula[*split]);
  out.insert(out.end(), formula.begin(), formula.begin() + static_cast<std::ptrdiff_t>(*split));
  return out;
}

// Whether atoms [begin, end) of a meaning are a formula of their own, not inside bars nor
// joined to more ("|p - r|" is a distance, not the difference p - r).
bool stands_apart_in_meaning(std::span<const FormulaAtom> atoms, std::size_t begin, std::size_t end) {
  const auto part_of_more = [](const FormulaAtom& a) {
    return a.kind == AtomKind::kOperand || a.kind == AtomKind::kTerm || a.kind == AtomKind::kOperator ||
           a.notation == "|" || a.notation == "\u2016";
  };
  return !(begin > 0 && part_of_more(atoms[begin - 1])) && !(end < atoms.size() && part_of_more(atoms[end]));
}

// A meaning's formula written in symbols of its own and no input ("the determinant
// ad - bc"): the first run of symbols joined by operators, as a formula of no operands.
std::vector<std::vector<FormulaAtom>> formula_of_symbols(const std::vector<FormulaAtom>& atoms) {
  const auto symbol = [&](std::size_t k) { return k < atoms.size() && atoms[k].kind == AtomKind::kTerm; };
  const auto joined = [&](std::size_t k) { return atoms[k].kind == AtomKind::kOperator && symbol(k + 1); };
  for (std::size_t k = 1; k + 1 < atoms.size(); ++k) {
    if (!symbol(k - 1) || !joined(k)) continue;
    std::size_t begin = k - 1, end = k + 2;
    while (end + 1 < atoms.size() && joined(end)) end += 2;
    if (!stands_apart_in_meaning(atoms, begin, end)) return {};
    return {std::vector<FormulaAtom>(atoms.begin() + static_cast<std::ptrdiff_t>(begin),
                                     atoms.begin() + static_cast<std::ptrdiff_t>(end))};
  }
  return {};
}

// The product of a vector and a transposed one ("u v^T") written with the tensor sign
// ("u ⊗ v"), as the outer product of two vectors is; nothing for any other formula.
std::optional<std::vector<FormulaAtom>> tensor_form(const std::vector<FormulaAtom>& formula) {
  if (formula.size() != 4 || formula[0].kind != AtomKind::kOperand || formula[1].kind != AtomKind::kOperand ||
      formula[2].notation != "^" || formula[3].notation != "t")
    return std::nullopt;
  FormulaAtom sign = formula[2];
  sign.notation = "(x)";
  return std::vector<FormulaAtom>{formula[0], sign, formula[1]};
}

// The dot product of two vectors ("u . v") written as the product of a transposed vector
// and a vector ("u^T v"), as the inner product is; nothing for any other formula.
std::optional<std::vector<FormulaAtom>> transposed_product_form(const std::vector<FormulaAtom>& formula) {
  if (formula.size() != 3 || formula[0].kind != AtomKind::kOperand || formula[2].kind != AtomKind::kOperand ||
      formula[1].notation != ".")
    return std::nullopt;
  FormulaAtom power = formula[1];
  power.notation = "^";
  power.product_sign = false;
  FormulaAtom transpose = power;
  transpose.kind = AtomKind::kTerm;
  transpose.notation = "t";
  return std::vector<FormulaAtom>{formula[0], power, transpose, formula[2]};
}

// ---- The question's formulas -------------------------------------------------------------

// The atoms of the request sentence, its operands every number, every value written in
// place and every name the question gives a value or speaks of as one ("AC" with only A
// named is a product, of a value given and one not).
// A naming in the request ("vectors a^T = (3, 1, 1)", "the points A(1, -2) and B(4, 2)")
// writes no formula: its atoms are the sentence's.
std::vector<FormulaAtom> read_request_atoms(std::span<const Token> tokens, std::span<const std::string> never_given) {
  std::vector<std::string_view> named(never_given.begin(), never_given.end());
  for (const Token* name : assigned_names(tokens)) named.push_back(name->text);
  const auto [start, end] = find_request_span(tokens);
  std::vector<FormulaAtom> atoms = formula_atoms(tokens, start, end, [&](const Token& t, std::string_view piece) {
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) return 0;
    if (t.kind != TokenKind::Word) return -1;
    if (piece.size() == t.text.size() && !is_name_token(t)) return -1;
    return std::find(named.begin(), named.end(), piece) != named.end() ? 0 : -1;
  });
  std::size_t naming_last = 0;
  bool in_naming = false;
  for (FormulaAtom& a : atoms) {
    if (!in_naming || a.first > naming_last)
      if (const auto naming = naming_at(tokens, a.first, NamingRule{.let = true})) {
        in_naming = true;
        naming_last = naming->last;
      }
    if (in_naming && a.last <= naming_last) a.kind = AtomKind::kOther;
  }
  return atoms;
}

}  // namespace

RequestAtoms read_request(std::span<const Token> tokens, std::vector<std::string> never_given) {
  RequestAtoms request;
  request.never_given = std::move(never_given);
  request.atoms = read_request_atoms(tokens, request.never_given);
  return request;
}

namespace {

// The atoms of the request sentence of the last question read on this thread, for the
// readers that are handed no question's facts: every capability is read against the same
// question.
const RequestAtoms& request_atoms(std::span<const Token> tokens) {
  struct Kept {
    std::vector<Token> tokens;
    RequestAtoms request;
  };
  thread_local Kept kept;
  const auto same = [](const Token& a, const Token& b) {
    return a.kind == b.kind && a.spaced == b.spaced && a.text == b.text && a.written == b.written;
  };
  if (!std::equal(tokens.begin(), tokens.end(), kept.tokens.begin(), kept.tokens.end(), same)) {
    kept.request = read_request(tokens, names_never_given(tokens));
    kept.tokens.assign(tokens.begin(), tokens.end());
  }
  return kept.request;
}

bool numeric_input(const InputSpec& in) { return in.type.empty() || in.type == "number" || in.type == "integer"; }

// Whether a list's text is a matrix (rows), a vector (a flat list), or nothing the reader
// can tell ("[1 2; 3 4]" is a matrix in the loose syntax the engine reads).
enum class ListShape { kUnknown, kVector, kMatrix };

ListShape list_shape(const Token& value) {
  if (value.kind != TokenKind::Group) return ListShape::kUnknown;
  if (value.text.find(';') != std::string::npos) return ListShape::kMatrix;
  const auto list = parse_bracket_list(value.text);
  if (!list || !list->is_array()) return ListShape::kUnknown;
  const JsonArray& items = list->as_array();
  return !items.empty() && items.front().is_array() ? ListShape::kMatrix : ListShape::kVector;
}

// Whether what the question writes as an operand can be the input's value: a number, or a
// name the question gives a number, for a number input; for a list input a value written
// in place, or a name the question gives one, of the input's depth. A name it gives no
// value stands for the value the user has still to give, of the kind its letter tells: a
// capital a matrix ("AC"), a small letter a vector or a number ("u x w", "Ax = c").
bool operand_fits(std::span<const Token> tokens, const FormulaAtom& q, const InputSpec& in,
                  std::span<const std::string> never_given) {
  const Token& first = tokens[q.first];
  const Token* value = first.kind == TokenKind::Word ? value_named(tokens, q.written) : &tokens[q.last];
  // A value given a second name ("Let B = A.") is still its first name's.
  for (std::size_t i = 0; value == nullptr && first.kind == TokenKind::Word && i + 2 < tokens.size(); ++i)
    if (const auto naming = naming_at(tokens, i, NamingRule{.let = true}); naming && tokens[i].text == q.written)
      value = &tokens[naming->value];
  if (value == nullptr) {
    if (first.kind != TokenKind::Word || std::find(never_given.begin(), never_given.end(), q.written) == never_given.end())
      return false;
    const bool capital = q.written.front() >= 'A' && q.written.front() <= 'Z';
    return capital == (in.type == "matrix");
  }
  if (numeric_input(in)) return value->kind == TokenKind::Number;
  if (value->kind != TokenKind::Group) return false;
  switch (list_shape(*value)) {
    case ListShape::kUnknown: return true;  // the engine says what is wrong with it
    case ListShape::kVector: return in.type == "vector";
    case ListShape::kMatrix: return in.type != "vector";
  }
  return false;
}

std::optional<NotationMatch> written_as(const Procedure& p, std::span<const Token> tokens, const RequestAtoms& request,
                                        const FormulaMatch& m) {
  const std::span<const FormulaAtom> asked = request.atoms;
  NotationMatch match;
  for (std::size_t k = 0; k < p.inputs.size(); ++k) {
    if (m.operands[k] == FormulaMatch::kNone) continue;
    const FormulaAtom& q = asked[m.operands[k]];
    if (!operand_fits(tokens, q, p.inputs[k], request.never_given)) return std::nullopt;
    if (tokens[q.first].kind == TokenKind::Word) {
      for (const auto& [name, symbol] : match.names)
        if ((symbol == p.inputs[k].symbol) != (name == q.written)) return std::nullopt;
      match.names.emplace_back(q.written, p.inputs[k].symbol);
    } else if (tokens[q.last].kind == TokenKind::Number) {
      match.numbers.push_back({p.inputs[k].symbol, q.first, q.last, q.value});
    }
  }
  match.literal_operands = m.literal_operands;
  match.literal_tokens = m.literal_tokens;
  match.first_token = asked[m.first_atom].first;
  match.last_token = asked[m.end_atom - 1].last;
  return match;
}

}  // namespace

namespace notation_detail {

FormulaAtom plain_atom(std::span<const Token> tokens, std::size_t i) {
  const Token& t = tokens[i];
  FormulaAtom a;
  a.first = a.last = i;
  a.notation = t.word;
  a.value = t.value;
  if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) {
    a.kind = AtomKind::kTerm;
    a.notation = t.text;
    return a;
  }
  // Braces group as parentheses do ("B^{-1}", "A^{T}").
  if (t.text == "("sv || t.text == ")"sv || t.text == "{"sv || t.text == "}"sv) {
    a.kind = t.text == "("sv || t.text == "{"sv ? AtomKind::kOpen : AtomKind::kClose;
    return a;
  }
  if (const OperatorNotation* op = operator_of(t); op != nullptr && (t.text != "."sv || is_formula_dot(tokens, i))) {
    a.kind = AtomKind::kOperator;
    a.notation = std::string(op->reads_as);
    a.product_sign = op->product_sign;
    return a;
  }
  // The space a value lies in ("in R^2") is no term of a formula, whatever result's symbol
  // its letters write.
  const bool space = i > 0 && i + 2 < tokens.size() && tokens[i + 1].text == "^"sv &&
                     in_word_list(SPACE_PREPOSITIONS, tokens[i - 1].word);
  a.kind = is_name_token(t) && !space ? AtomKind::kTerm : AtomKind::kOther;
  return a;
}

// A word of the sentence typed in capitals ("AN", "AS") may as well be named values side by
// side: "Find AN." for A and N.
bool all_capitals(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::vector<std::string_view> juxtaposed_pieces(const Token& t) {
  std::vector<std::string_view> pieces;
  const std::string_view text = t.text;
  // Names are written as letters: a word of more than a few is a word of the sentence.
  constexpr std::size_t kMaxJuxtaposed = 4;
  const bool hyphens = text.find('-') != std::string_view::npos;
  if (!hyphens && detail::count_scalars(text) > kMaxJuxtaposed) return pieces;
  if (hyphens) {
    for_each_piece(text, '-', [&](std::string_view piece) { pieces.push_back(piece); });
  } else if (detail::count_scalars(text) >= 2 && (!in_word_list(STOP_WORDS, t.word) || all_capitals(text))) {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t from = i;
      detail::next_scalar(text, i);
      pieces.push_back(text.substr(from, i - from));
    }
  }
  if (pieces.size() < 2) pieces.clear();
  return pieces;
}

}  // namespace notation_detail

namespace {

std::vector<std::vector<FormulaAtom>> read_result_formulas(const OutputSpec& output,
                                                           std::span<const InputSpec* const> inputs) {
  const std::vector<Token> meaning = tokenize_question(output.meaning);
  std::vector<FormulaAtom> atoms = meaning_atoms(meaning, inputs);
  std::vector<int> seen(inputs.size(), 0);
  std::optional<std::size_t> first, last;
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    if (atoms[a].kind != AtomKind::kOperand) continue;
    ++seen[static_cast<std::size_t>(atoms[a].operand)];
    if (!first) first = a;
    last = a;
  }
  if (!first) return formula_of_symbols(atoms);
  if (std::any_of(seen.begin(), seen.end(), [](int n) { return n != 1; })) return {};
  std::size_t begin = *first;
  // A function applied to the operands ("tr(A)", "exp(A)").
  if (begin >= 2 && atoms[begin - 1].kind == AtomKind::kOpen &&
      (atoms[begin - 2].kind == AtomKind::kTerm || atoms[begin - 2].kind == AtomKind::kOther) &&
      meaning[atoms[begin - 2].first].kind == TokenKind::Word && !meaning[atoms[begin - 1].first].spaced)
    begin -= 2;
  std::size_t end = *last + 1;
  if (end + 1 < atoms.size() && atoms[end].notation == "^") end += 2;
  int open = 0;
  for (std::size_t a = begin; a < end; ++a)
    open += (atoms[a].kind == AtomKind::kOpen) - (atoms[a].kind == AtomKind::kClose);
  while (open > 0 && end < atoms.size() && atoms[end].kind == AtomKind::kClose) {
    ++end;
    --open;
  }
  if (open != 0 || end - begin < 2) return {};
  // A formula between bars ("|u x v|", "|p - r|") is a length, the bars its own: of the
  // cross product the parallelogram's area, of the difference of two points their distance.
  const auto bar = [&](std::size_t k) { return atoms[k].notation == "|"; };
  const bool between_bars = begin > 0 && end < atoms.size() && bar(begin - 1) && bar(end) &&
                            stands_apart_in_meaning(atoms, begin - 1, end + 1);
  if (!between_bars && !stands_apart_in_meaning(atoms, begin, end)) return {};
  if (between_bars) {
    --begin;
    ++end;
  }
  std::vector<std::vector<FormulaAtom>> out;
  out.emplace_back(atoms.begin() + static_cast<std::ptrdiff_t>(begin), atoms.begin() + static_cast<std::ptrdiff_t>(end));
  if (between_bars) return out;
  if (auto other = mirrored(out.front())) out.push_back(std::move(*other));
  if (auto other = tensor_form(out.front())) out.push_back(std::move(*other));
  if (auto other = transposed_product_form(out.front())) out.push_back(std::move(*other));
  return out;
}

// The formulas of the outputs read so far on this thread, by output, with what they were
// read from: an output of another model at the same address is read again.
struct CachedFormulas {
  std::string meaning;
  std::vector<std::string> symbols;
  std::shared_ptr<const ResultFormulas> formulas;
};

// Beyond this many outputs (several models read on one thread) the cache starts again.
constexpr std::size_t kMaxCachedOutputs = 4096;

}  // namespace

std::shared_ptr<const ResultFormulas> result_formulas(const OutputSpec& output,
                                                      std::span<const InputSpec* const> inputs) {
  thread_local std::unordered_map<const OutputSpec*, CachedFormulas> cache;
  const auto same_symbols = [&](const std::vector<std::string>& symbols) {
    return std::equal(symbols.begin(), symbols.end(), inputs.begin(), inputs.end(),
                      [](const std::string& s, const InputSpec* in) { return s == in->symbol; });
  };
  if (auto it = cache.find(&output); it != cache.end() && it->second.meaning == output.meaning &&
                                     same_symbols(it->second.symbols))
    return it->second.formulas;
  if (cache.size() >= kMaxCachedOutputs) cache.clear();
  CachedFormulas entry{output.meaning, {}, std::make_shared<const ResultFormulas>(read_result_formulas(output, inputs))};
  for (const InputSpec* in : inputs) entry.symbols.push_back(in->symbol);
  return cache.insert_or_assign(&output, std::move(entry)).first->second.formulas;
}

std::vector<FormulaMatch> match_formula(std::span<const FormulaAtom> formula, std::size_t operands,
                                        std::span<const FormulaAtom> asked) {
  std::vector<FormulaMatch> out;
  for (std::size_t at = 0; at < asked.size(); ++at) {
    if (!apart_before(asked, at)) continue;
    auto m = match_at(formula, operands, asked, at);
    if (m && apart_after(asked, m->end_atom)) out.push_back(std::move(*m));
  }
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> joined_terms(std::span<const FormulaAtom> atoms, std::size_t k) {
  if (k >= atoms.size() || atoms[k].kind != AtomKind::kOperator) return std::nullopt;
  std::size_t left = k;
  while (left > 0 && atoms[left - 1].kind == AtomKind::kClose) --left;
  std::size_t right = k + 1;
  while (right < atoms.size() && atoms[right].kind == AtomKind::kOpen) ++right;
  if (left == 0 || right >= atoms.size()) return std::nullopt;
  const FormulaAtom& a = atoms[left - 1];
  const FormulaAtom& b = atoms[right];
  const auto term = [](const FormulaAtom& x) { return x.kind == AtomKind::kOperand || x.kind == AtomKind::kTerm; };
  // A number's value is NaN for every other term.
  const auto bare_number = [](const FormulaAtom& x) { return x.value == x.value; };
  if (!term(a) || !term(b) || (bare_number(a) && bare_number(b))) return std::nullopt;
  return std::pair{left - 1, right};
}

// ---- Quantities written in symbols ---------------------------------------------------------

const std::vector<FormulaAtom>& request_formula_atoms(std::span<const Token> tokens) { return request_atoms(tokens).atoms; }

bool writes_notation(std::span<const Token> tokens) { return writes_notation(tokens, request_atoms(tokens)); }

bool writes_notation(std::span<const Token> tokens, const RequestAtoms& request) {
  const std::vector<FormulaAtom>& atoms = request.atoms;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    if (joined_terms(atoms, k)) return true;
    if (k + 1 >= atoms.size()) continue;
    const bool juxtaposed = atoms[k].kind == AtomKind::kOperand && atoms[k + 1].kind == AtomKind::kOperand;
    // A function applied to an operand ("tr(A)", "tr A").
    const bool function = atoms[k].kind != AtomKind::kOperator && tokens[atoms[k].last].kind == TokenKind::Word;
    const bool in_parentheses = k + 2 < atoms.size() && atoms[k + 1].kind == AtomKind::kOpen &&
                                !tokens[atoms[k + 1].first].spaced && atoms[k + 2].kind == AtomKind::kOperand;
    const bool before_operand = atoms[k].kind == AtomKind::kTerm && detail::count_scalars(atoms[k].notation) >= 2 &&
                                atoms[k + 1].kind == AtomKind::kOperand;
    const bool applied = function && (in_parentheses || before_operand);
    if (juxtaposed || applied) return true;
  }
  return false;
}

std::vector<NotationMatch> match_notations(const Procedure& procedure, std::span<const Token> tokens) {
  return match_notations(procedure, tokens, request_atoms(tokens));
}

std::vector<NotationMatch> match_notations(const Procedure& procedure, std::span<const Token> tokens,
                                           const RequestAtoms& request) {
  std::vector<NotationMatch> out;
  const std::vector<FormulaAtom>& asked = request.atoms;
  if (asked.empty()) return out;
  std::vector<const InputSpec*> inputs;
  for (const InputSpec& in : procedure.inputs) inputs.push_back(&in);
  for (const OutputSpec& output : procedure.outputs)
    for (const std::vector<FormulaAtom>& formula : *result_formulas(output, inputs))
      for (const FormulaMatch& m : match_formula(formula, inputs.size(), asked))
        if (auto match = written_as(procedure, tokens, request, m)) {
          match->output = &output;
          out.push_back(std::move(*match));
        }
  return out;
}

std::optional<NotationMatch> match_notation(const Procedure& procedure, std::span<const Token> tokens) {
  return match_notation(procedure, tokens, request_atoms(tokens));
}

std::optional<NotationMatch> match_notation(const Procedure& procedure, std::span<const Token> tokens,
                                            const RequestAtoms& request) {
  std::optional<NotationMatch> best;
  for (NotationMatch& match : match_notations(procedure, tokens, request))
    if (!best || match.literal_operands > best->literal_operands) best = std::move(match);
  return best;
}

// ---- Quantities in notations the model's formulas do not write ------------------------------

namespace {

Token word_token(std::string_view text, bool spaced) {
  Token t;
  t.text = std::string(text);
  t.word = detail::lower_full(text);
  t.value = std::numeric_limits<double>::quiet_NaN();
  t.spaced = spaced;
  t.kind = TokenKind::Word;
  return t;
}

// A quantity written in a notation of its own: the words it reads as, and where its
// operand stands among them.
struct QuantityReading {
  std::size_t end = 0;      // the token after the notation
  std::size_t operand = 0;  // the operand's token
  std::string_view opening;  // the words before the operand ("the determinant of")
  std::string_view closing;  // the words after it, if any ("onto")
  std::string after_name;    // a name the notation writes, read after `closing` ("v" of "proj_v")
};

bool is_operand_token(const Token& t) { return is_name_token(t) || t.kind == TokenKind::Group; }

ListShape shape_of(std::span<const Token> tokens, const Token& operand) {
  if (operand.kind == TokenKind::Group) return list_shape(operand);
  if (const Token* value = value_named(tokens, operand.text)) return list_shape(*value);
  return ListShape::kUnknown;
}

bool is_bar(const Token& t) { return t.kind == TokenKind::Punct && t.text == "|"sv; }
bool is_double_bar(const Token& t) { return t.kind == TokenKind::Punct && t.text == "\u2016"sv; }

// Whether the notation ending before `end` goes on with a power or an index ("|v|^2",
// "||x||_1"), which makes it another quantity.
bool goes_on(std::span<const Token> t, std::size_t end) {
  return end < t.size() && (t[end].text == "^"sv || (t[end].kind == TokenKind::Word && !t[end].spaced &&
                                                   t[end].text.starts_with("_")));
}

// The operand at `i` alone or in parentheses ("det A", "det(A)"): its token and the token
// after the notation.
std::optional<std::pair<std::size_t, std::size_t>> applied_operand(std::span<const Token> t, std::size_t i) {
  if (i < t.size() && is_operand_token(t[i])) return std::pair{i, i + 1};
  if (i + 2 < t.size() && t[i].text == "("sv && is_operand_token(t[i + 1]) && t[i + 2].text == ")"sv)
    return std::pair{i + 1, i + 3};
  return std::nullopt;
}

// The transpose at `i` alone or in parentheses ("A^T", "(A^T)"): the matrix's token and the
// token after the notation.
std::optional<std::pair<std::size_t, std::size_t>> applied_transpose(std::span<const Token> t, std::size_t i) {
  const bool parenthesised = i < t.size() && t[i].text == "("sv;
  const std::size_t m = parenthesised ? i + 1 : i;
  if (m + 2 >= t.size() || !is_operand_token(t[m]) || t[m + 1].text != "^"sv || t[m + 2].text != "T"sv)
    return std::nullopt;
  if (!parenthesised) return std::pair{m, m + 3};
  if (m + 3 >= t.size() || t[m + 3].text != ")"sv) return std::nullopt;
  return std::pair{m, m + 4};
}

std::optional<QuantityReading> quantity_at(std::span<const Token> t, std::size_t i) {
  const Token& w = t[i];
  if (w.kind == TokenKind::Word && w.word == "det"sv) {
    // A matrix and its transpose have one determinant ("det(A^T)" is det A); "det of A"
    // says it in words.
    auto operand = applied_operand(t, i + 1);
    if (!operand) operand = applied_transpose(t, i + 1);
    if (!operand && i + 2 < t.size() && t[i + 1].word == "of"sv) operand = applied_operand(t, i + 2);
    if (!operand) return std::nullopt;
    return QuantityReading{operand->second, operand->first, "the determinant of", {}, {}};
  }
  // The square root of a matrix written as a function ("sqrt(A)").
  if (w.kind == TokenKind::Word && w.word == "sqrt"sv) {
    const auto operand = applied_operand(t, i + 1);
    if (!operand || shape_of(t, t[operand->first]) != ListShape::kMatrix) return std::nullopt;
    return QuantityReading{operand->second, operand->first, "the square root of", {}, {}};
  }
  // The square root of a matrix written as its power one half ("A^{1/2}", "A^(1/2)",
  // "A^0.5").
  if (is_operand_token(w) && i + 2 < t.size() && t[i + 1].text == "^"sv && !t[i + 1].spaced &&
      shape_of(t, w) == ListShape::kMatrix) {
    std::size_t end = 0;
    if (t[i + 2].kind == TokenKind::Number && t[i + 2].value == 0.5) {
      end = i + 3;
    } else if (i + 6 < t.size() && (t[i + 2].text == "{"sv || t[i + 2].text == "("sv) && t[i + 3].text == "1"sv &&
               t[i + 4].text == "/"sv && t[i + 5].text == "2"sv &&
               t[i + 6].text == (t[i + 2].text == "{"sv ? "}" : ")")) {
      end = i + 7;
    }
    if (end != 0) return QuantityReading{end, i, "the square root of", {}, {}};
  }
  // The 2-norm of a matrix is its spectral norm, of a vector its length ("the 2-norm of B").
  if (w.kind == TokenKind::Number && w.text == "2"sv && i + 3 < t.size() && t[i + 1].text == "-"sv &&
      !t[i + 1].spaced && t[i + 2].kind == TokenKind::Word && t[i + 2].word == "norm"sv && !t[i + 2].spaced &&
      t[i + 3].kind == TokenKind::Word && t[i + 3].word == "of"sv) {
    const auto operand = applied_operand(t, i + 4);
    if (!operand) return std::nullopt;
    switch (shape_of(t, t[operand->first])) {
      case ListShape::kMatrix: return QuantityReading{operand->second, operand->first, "spectral norm of", {}, {}};
      case ListShape::kVector: return QuantityReading{operand->second, operand->first, "Euclidean norm of", {}, {}};
      case ListShape::kUnknown: return std::nullopt;
    }
  }
  // The projection onto a name written as its index ("proj_v").
  if (w.kind == TokenKind::Word && w.word.starts_with("proj_") && w.text.size() > 5 &&
      detail::count_scalars(std::string_view(w.text).substr(5)) <= 2) {
    const auto operand = applied_operand(t, i + 1);
    if (!operand) return std::nullopt;
    return QuantityReading{operand->second, operand->first, "the vector projection of", "onto", w.text.substr(5)};
  }
  // The norm between double bars, typed as one character or as two: of a vector its
  // length, the Euclidean norm.
  const auto norm_of = [&](std::size_t operand) {
    return shape_of(t, t[operand]) == ListShape::kVector ? "the Euclidean norm of" : "the norm of";
  };
  // A matrix norm named by its index ("||A||_2", "||A||_F").
  const auto indexed_norm = [&](std::size_t operand, std::size_t index) -> std::optional<QuantityReading> {
    if (index >= t.size() || t[index].kind != TokenKind::Word || t[index].spaced || !t[index].word.starts_with("_") ||
        goes_on(t, index + 1) || shape_of(t, t[operand]) != ListShape::kMatrix)
      return std::nullopt;
    const std::string_view which = std::string_view(t[index].word).substr(1);
    const std::string_view words = which == "2"                    ? "the spectral norm of"
                                   : which == "f" || which == "fro" ? "the Frobenius norm of"
                                   : which == "1"                   ? "the 1-norm of"
                                   : which == "inf"                 ? "the infinity-norm of"
                                                                    : "";
    if (words.empty()) return std::nullopt;
    return QuantityReading{index + 1, operand, words, {}, {}};
  };
  if (is_double_bar(w) && i + 2 < t.size() && is_operand_token(t[i + 1]) && is_double_bar(t[i + 2]))
    if (auto norm = indexed_norm(i + 1, i + 3)) return norm;
  if (is_bar(w) && i + 4 < t.size() && is_bar(t[i + 1]) && is_operand_token(t[i + 2]) && is_bar(t[i + 3]) &&
      is_bar(t[i + 4]))
    if (auto norm = indexed_norm(i + 2, i + 5)) return norm;
  if (is_double_bar(w) && i + 2 < t.size() && is_operand_token(t[i + 1]) && is_double_bar(t[i + 2]) &&
      !goes_on(t, i + 3))
    return QuantityReading{i + 3, i + 1, norm_of(i + 1), {}, {}};
  if (is_bar(w) && i + 4 < t.size() && is_bar(t[i + 1]) && is_operand_token(t[i + 2]) && is_bar(t[i + 3]) &&
      is_bar(t[i + 4]) && !goes_on(t, i + 5))
    return QuantityReading{i + 5, i + 2, norm_of(i + 2), {}, {}};
  // Single bars: the determinant of a matrix, the length of a vector.
  if (is_bar(w) && i + 2 < t.size() && is_operand_token(t[i + 1]) && is_bar(t[i + 2]) && !goes_on(t, i + 3) &&
      (i == 0 || !is_bar(t[i - 1]))) {
    switch (shape_of(t, t[i + 1])) {
      case ListShape::kMatrix: return QuantityReading{i + 3, i + 1, "the determinant of", {}, {}};
      case ListShape::kVector: return QuantityReading{i + 3, i + 1, "the Euclidean norm of", {}, {}};
      case ListShape::kUnknown: return std::nullopt;
    }
  }
  return std::nullopt;
}

void append_words(std::vector<Token>& out, std::string_view words, bool spaced) {
  for_each_piece(words, ' ', [&](std::string_view w) {
    out.push_back(word_token(w, spaced));
    spaced = true;
  });
}

// The two vectors of a difference between bars ("||u - v||", "‖p − q‖", "|u-v|", "||(1, 2)
// - (3, 4)||"): the length of u - v is the distance between the points u and v. Of
// matrices it is the norm or determinant of a difference, which no capability takes in one
// step; nothing then.
struct Difference {
  std::size_t end = 0;  // the token after the closing bars
  Token first;
  Token second;
};

std::optional<Difference> difference_between_bars(std::span<const Token> t, std::size_t i) {
  std::size_t bars = 0;
  if (is_double_bar(t[i])) bars = 1;
  else if (is_bar(t[i]) && i + 1 < t.size() && is_bar(t[i + 1])) bars = 2;
  else if (is_bar(t[i]) && (i == 0 || !is_bar(t[i - 1]))) bars = 1;
  if (bars == 0) return std::nullopt;
  std::size_t k = i + bars;
  Difference d;
  if (k + 2 < t.size() && is_operand_token(t[k]) && t[k + 1].text == "-"sv && is_operand_token(t[k + 2])) {
    d.first = t[k];
    d.second = t[k + 2];
    k += 3;
  } else if (k < t.size() && t[k].kind == TokenKind::Word && t[k].text.find('-') != std::string::npos) {
    // "u-v" is one word of two names.
    std::vector<std::string_view> pieces;
    for_each_piece(std::string_view(t[k].text), '-', [&](std::string_view p) { pieces.push_back(p); });
    if (pieces.size() != 2) return std::nullopt;
    d.first = word_token(pieces[0], true);
    d.second = word_token(pieces[1], true);
    if (!is_name_token(d.first) || !is_name_token(d.second)) return std::nullopt;
    k += 1;
  } else {
    return std::nullopt;
  }
  const bool closed = is_double_bar(t[i]) ? k < t.size() && is_double_bar(t[k])
                      : bars == 2         ? k + 1 < t.size() && is_bar(t[k]) && is_bar(t[k + 1])
                                          : k < t.size() && is_bar(t[k]) && !(k + 1 < t.size() && is_bar(t[k + 1]));
  if (!closed) return std::nullopt;
  d.end = k + (bars == 2 ? 2 : 1);
  if (goes_on(t, d.end)) return std::nullopt;
  if (shape_of(t, d.first) != ListShape::kVector || shape_of(t, d.second) != ListShape::kVector) return std::nullopt;
  d.first.spaced = d.second.spaced = true;
  return d;
}

// The power of a matrix said in words, as the power it is: "Square A." and "A squared" read
// as "A^2" (never the square root, whose name holds the word), "Raise A to the power 4" as
// "Find A^4" (never the power method, whose name holds the word). The tokens of the power
// and the token after the words; nothing elsewhere.
std::optional<std::pair<std::vector<Token>, std::size_t>> power_in_words(std::span<const Token> t, std::size_t i) {
  const auto power_of = [&](std::size_t operand, std::string_view exponent) {
    std::vector<Token> power = tokenize_question(t[operand].text + "^" + std::string(exponent));
    if (!power.empty()) power.front().spaced = true;
    return power;
  };
  const auto a_matrix = [&](std::size_t k) {
    return k < t.size() && is_operand_token(t[k]) && shape_of(t, t[k]) == ListShape::kMatrix;
  };
  const auto requested = [&](std::size_t at, std::size_t exponent_of, std::string_view exponent, std::size_t end) {
    std::vector<Token> out = tokenize_question("Find");
    out.front().spaced = t[at].spaced;
    for (Token& token : power_of(exponent_of, exponent)) out.push_back(std::move(token));
    return std::pair{std::move(out), end};
  };
  const auto word_at = [&](std::size_t k, std::string_view w) { return k < t.size() && is_word(t[k], w); };
  if (t[i].kind == TokenKind::Word && t[i].word == "square"sv && i == past_naming_sentences(t) && a_matrix(i + 1) &&
      (i + 2 == t.size() || in_punctuation_set(t[i + 2], SENTENCE_PUNCTUATION)))
    return requested(i, i + 1, "2", i + 2);
  if (word_at(i, "raise") && word_at(i + 2, "to") && word_at(i + 3, "the") && word_at(i + 4, "power") &&
      i == past_naming_sentences(t) && a_matrix(i + 1)) {
    const std::size_t n = word_at(i + 5, "of") ? i + 6 : i + 5;
    if (n < t.size() && t[n].kind == TokenKind::Number) return requested(i, i + 1, t[n].text, n + 1);
  }
  // The shape, which looks the name's value up, is asked last: most tokens are no power.
  if (i + 1 < t.size() && t[i + 1].kind == TokenKind::Word && t[i + 1].word == "squared"sv && a_matrix(i))
    return std::pair{power_of(i, "2"), i + 2};
  return std::nullopt;
}

// How far apart two points are, asked in words ("How far apart are M and N?"): their
// distance, "What is the distance between M and N?". The words it reads as and the token
// after the words it replaces; nothing elsewhere.
std::optional<std::pair<std::vector<Token>, std::size_t>> far_apart_in_words(std::span<const Token> t, std::size_t i) {
  const auto word_at = [&](std::size_t k, std::string_view w) {
    return k < t.size() && t[k].kind == TokenKind::Word && t[k].word == w;
  };
  if (!word_at(i, "how") || !word_at(i + 1, "far") || !word_at(i + 2, "apart") ||
      !(word_at(i + 3, "are") || word_at(i + 3, "is")))
    return std::nullopt;
  std::vector<Token> out =
      tokenize_question(t[i].text == "How"sv ? "What is the distance between" : "what is the distance between");
  out.front().spaced = t[i].spaced;
  return std::pair{std::move(out), i + 4};
}

// The inverse of a matrix applied to a vector ("A^{-1} b", "A^-1 b"), which is the solution
// of A x = b: the words it reads as ("the solution of A x = b") and the token after it.
std::optional<std::pair<std::vector<Token>, std::size_t>> inverse_applied(std::span<const Token> t, std::size_t i) {
  if (!is_operand_token(t[i])) return std::nullopt;
  const std::optional<std::size_t> past = past_inverse_exponent(t, i + 1);
  if (!past) return std::nullopt;
  const std::size_t k = *past;
  // The shapes, which look the names' values up, are asked last: most operands are no inverse.
  if (k >= t.size() || !is_operand_token(t[k]) || shape_of(t, t[i]) != ListShape::kMatrix ||
      shape_of(t, t[k]) != ListShape::kVector)
    return std::nullopt;
  std::vector<Token> out;
  append_words(out, "the solution of", t[i].spaced);
  out.push_back(t[i]);
  out.back().spaced = true;
  for (Token& token : tokenize_question("x =")) {
    token.spaced = true;
    out.push_back(std::move(token));
  }
  out.push_back(t[k]);
  out.back().spaced = true;
  return std::pair{std::move(out), k + 1};
}

}  // namespace

std::optional<std::size_t> past_inverse_exponent(std::span<const Token> t, std::size_t k) {
  if (k >= t.size() || t[k].text != "^"sv) return std::nullopt;
  ++k;
  const bool grouped = k < t.size() && (t[k].text == "{"sv || t[k].text == "("sv);
  if (grouped) ++k;
  if (k < t.size() && t[k].text == "-"sv && k + 1 < t.size() && t[k + 1].kind == TokenKind::Number &&
      t[k + 1].value == 1.0)
    k += 2;
  else if (k < t.size() && t[k].kind == TokenKind::Number && t[k].value == -1.0)
    ++k;
  else
    return std::nullopt;
  if (grouped) {
    if (k >= t.size() || (t[k].text != "}"sv && t[k].text != ")"sv)) return std::nullopt;
    ++k;
  }
  return k;
}

std::optional<std::pair<std::size_t, std::size_t>> product_of_quantities(std::span<const Token> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto q = quantity_at(tokens, i);
    if (!q || q->end >= tokens.size()) continue;
    const std::size_t next = q->end + (formula_operator(tokens[q->end]) == "*" ? 1 : 0);
    if (next >= tokens.size()) continue;
    if (const auto other = quantity_at(tokens, next)) return std::pair{i, other->end - 1};
  }
  return std::nullopt;
}

std::optional<std::vector<Token>> read_quantity_notations(std::span<const Token> tokens) {
  // A product of two quantities is read as written, to be refused as no one of them.
  if (product_of_quantities(tokens)) return std::nullopt;
  std::optional<std::vector<Token>> out;  // made at the first notation
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    auto square = power_in_words(tokens, i);
    if (!square) square = inverse_applied(tokens, i);
    if (!square) square = far_apart_in_words(tokens, i);
    if (square && !(out && out->size() + 8 > kQuestionTokenLimit)) {
      if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
      for (Token& token : square->first) out->push_back(std::move(token));
      i = square->second - 1;
      continue;
    }
    if (const auto d = difference_between_bars(tokens, i); d && !(out && out->size() + 8 > kQuestionTokenLimit)) {
      if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
      append_words(*out, "the distance between", tokens[i].spaced);
      out->push_back(d->first);
      append_words(*out, "and", true);
      out->push_back(d->second);
      i = d->end - 1;
      continue;
    }
    // A vector over its own length ("v/||v||", "v / |v|") is the unit vector in its direction.
    if (is_name_token(tokens[i]) && i + 2 < tokens.size() && tokens[i + 1].text == "/"sv &&
        !(out && out->size() + 8 > kQuestionTokenLimit)) {
      const auto norm = quantity_at(tokens, i + 2);
      if (norm && norm->opening.ends_with("norm of") && tokens[norm->operand].text == tokens[i].text) {
        if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
        append_words(*out, "the unit vector in the direction of", tokens[i].spaced);
        out->push_back(tokens[i]);
        out->back().spaced = true;
        i = norm->end - 1;
        continue;
      }
    }
    const auto q = quantity_at(tokens, i);
    if (!q || (out && out->size() + 8 > kQuestionTokenLimit)) {
      if (out) out->push_back(tokens[i]);
      continue;
    }
    if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i));
    append_words(*out, q->opening, tokens[i].spaced);
    out->push_back(tokens[q->operand]);
    out->back().spaced = true;
    if (!q->closing.empty()) append_words(*out, q->closing, true);
    if (!q->after_name.empty()) out->push_back(word_token(q->after_name, true));
    i = q->end - 1;
  }
  return out;
}

}  // namespace ov::reader_detail
