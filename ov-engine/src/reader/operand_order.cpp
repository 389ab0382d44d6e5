// The operands of an operation whose result depends on their order. The names a question
// gives its values are the user's; the input names of a capability are its own notation,
// so a name that happens to equal one says where its value goes only when nothing else
// does. What says it, strongest first: a formula the question writes, read against the
// formula of the capability's result ("v x u" against "the vector u x v", "BA" against
// "the matrix AB"); the order in which the request sentence names the values ("the
// product of B and A", "subtract u from v"); the capability's own names. A reading placed
// against what the question says would answer another question, so where these disagree
// the values keep the order they are written in and the reading is doubted.
#include "operand_order.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notation.hpp"
#include "reader_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

// One list value the question states for an operand: its token, and the token of the name
// it is given ("v = [1, 0, 0]"), if any.
struct StatedOperand {
  std::size_t value = 0;
  std::optional<std::size_t> name;
  JsonValue list;
};

// order[k] is the stated operand, by its place in the question, that goes into the k-th
// operand input.
using Order = std::vector<std::size_t>;

// A piece of a formula: an operand, or a literal as the formulas write it ("x" for "×",
// "." for "·").
struct Atom {
  std::string literal;
  int operand = -1;       // the input (in a result's formula) or stated operand (in the question)
  std::size_t token = 0;  // the token it comes from
  bool product_sign = false;  // "*", "·", "×" or "times", which may stand between juxtaposed factors
};

// The operand inputs: every input, when all are lists of one kind.
std::vector<const InputSpec*> operand_inputs(const Procedure& p) {
  std::vector<const InputSpec*> out;
  for (const InputSpec& in : p.inputs) {
    if ((in.type != "vector" && in.type != "matrix") || (!out.empty() && in.type != out.front()->type)) return {};
    out.push_back(&in);
  }
  return out;
}

bool fits_kind(const JsonValue& list, const std::string& type) {
  if (!list.is_array()) return false;
  const JsonArray& items = list.as_array();
  const bool rows = !items.empty() && items.front().is_array();
  return type == "matrix" ? rows : !rows;
}

// The list values the question states, in the order written, when there are `count` of
// them; nothing when a bracket group is no list of the operands' kind, which the later
// steps report, or when the question states another number of lists.
std::optional<std::vector<StatedOperand>> stated_operands(std::span<const Token> t, const std::string& type,
                                                          std::size_t count) {
  std::vector<StatedOperand> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::Group) continue;
    if (out.size() == count) return std::nullopt;
    auto list = parse_bracket_list(t[i].text);
    if (!list || !fits_kind(*list, type)) return std::nullopt;
    StatedOperand o{i, std::nullopt, std::move(*list)};
    if (i >= 2 && (t[i - 1].text == "=" || t[i - 1].text == ":") && t[i - 2].kind == TokenKind::Word &&
        !ends_a_term(t, i - 2))
      o.name = i - 2;
    out.push_back(std::move(o));
  }
  if (out.size() != count) return std::nullopt;
  return out;
}

// Calls add(literal, operand, product_sign) for the pieces of one token of a formula, where
// operand_of(name) gives the operand a name stands for (or -1): a word that is no name but
// whose pieces between hyphens, or whose letters, all are ("B-A", "AB"; never a word of the
// sentence such as "an") is read as those names, with the minus between or juxtaposed.
template <typename OperandOf, typename Add>
void token_atoms(const Token& t, OperandOf operand_of, Add add) {
  if (t.kind == TokenKind::Word) {
    if (const int k = operand_of(t.text); k >= 0) return add("", k, false);
    std::vector<int> parts;
    if (t.text.find('-') != std::string::npos) {
      bool all = true;
      for_each_piece(t.text, '-', [&](std::string_view piece) {
        const int k = operand_of(piece);
        all = all && k >= 0;
        parts.push_back(k);
      });
      if (all) {
        for (std::size_t n = 0; n < parts.size(); ++n) {
          if (n > 0) add("-", -1, false);
          add("", parts[n], false);
        }
        return;
      }
    } else if (detail::count_scalars(t.text) >= 2 && !in_word_list(STOP_WORDS, t.word)) {
      bool all = true;
      for (std::size_t i = 0; all && i < t.text.size();) {
        const std::size_t from = i;
        detail::next_scalar(t.text, i);
        const int k = operand_of(std::string_view(t.text).substr(from, i - from));
        all = k >= 0;
        parts.push_back(k);
      }
      if (all) {
        for (int k : parts) add("", k, false);
        return;
      }
    }
    if (t.word == "minus") return add("-", -1, false);
    if (t.word == "cross") return add("x", -1, false);
    if (t.word == "times") return add("*", -1, true);
    return add(t.word, -1, t.word == "x");
  }
  if (t.kind == TokenKind::Punct) {
    if (t.text == "*") return add(formula_operator(t), -1, true);
    if (t.text == "\u2297") {  // the Kronecker product's sign, as the formulas write "(x)"
      add("(", -1, false);
      add("x", -1, false);
      return add(")", -1, false);
    }
  }
  add(t.text, -1, false);
}

// The formula of a result's meaning from its first operand to its last, with the exponent
// and the closing parentheses that belong to them ("u v^T", "u . (v x w)"); nothing unless
// each operand input stands in it once.
std::vector<Atom> result_formula(const OutputSpec& out, std::span<const InputSpec* const> inputs) {
  const std::vector<Token> meaning = tokenize_question(out.meaning);
  auto operand_of = [&](std::string_view name) {
    for (std::size_t k = 0; k < inputs.size(); ++k)
      if (inputs[k]->symbol == name) return static_cast<int>(k);
    return -1;
  };
  std::vector<Atom> atoms;
  for (std::size_t i = 0; i < meaning.size(); ++i)
    token_atoms(meaning[i], operand_of, [&](std::string_view literal, int operand, bool sign) {
      atoms.push_back(Atom{std::string(literal), operand, i, sign});
    });
  std::vector<int> seen(inputs.size(), 0);
  std::optional<std::size_t> first, last;
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    if (atoms[a].operand < 0) continue;
    ++seen[static_cast<std::size_t>(atoms[a].operand)];
    if (!first) first = a;
    last = a;
  }
  if (!first || std::any_of(seen.begin(), seen.end(), [](int n) { return n != 1; })) return {};
  std::size_t end = *last + 1;
  if (end + 1 < atoms.size() && atoms[end].literal == "^") end += 2;
  int open = 0;
  for (std::size_t a = *first; a < end; ++a) open += (atoms[a].literal == "(") - (atoms[a].literal == ")");
  while (open > 0 && end < atoms.size() && atoms[end].literal == ")") {
    ++end;
    --open;
  }
  const auto at = [&](std::size_t a) { return atoms.begin() + static_cast<std::ptrdiff_t>(a); };
  return std::vector<Atom>(at(*first), at(end));
}

// A formula the question writes: where it stands and the stated operands in the order of
// the result's inputs.
struct WrittenFormula {
  std::size_t first_token = 0;
  std::size_t last_token = 0;
  std::vector<std::size_t> written;  // the stated operands in the order written
  Order order;
};

// Whether the atom may stand right beside a formula that is a whole: no operand, no number
// that multiplies it ("2u - v"), and no operator but a "." that ends a sentence.
bool stands_apart(std::span<const Token> tokens, const Atom& a) {
  if (a.operand >= 0 || tokens[a.token].kind == TokenKind::Number) return false;
  if (a.literal == ".") return !is_formula_dot(tokens, a.token);
  return !is_formula_operator(a.literal);
}

std::optional<WrittenFormula> match_at(std::span<const Token> tokens, std::span<const Atom> pattern,
                                       std::span<const Atom> asked, std::size_t at, std::size_t operands) {
  if (at > 0 && !stands_apart(tokens, asked[at - 1])) return std::nullopt;
  WrittenFormula w;
  w.order.assign(operands, operands);
  std::size_t q = at;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p].operand < 0) {
      if (q >= asked.size() || asked[q].operand >= 0 || asked[q].literal != pattern[p].literal) return std::nullopt;
      ++q;
      continue;
    }
    // Juxtaposed factors ("AB") may be written with a product sign between ("B * A").
    if (p > 0 && pattern[p - 1].operand >= 0 && q + 1 < asked.size() && asked[q].product_sign &&
        asked[q + 1].operand >= 0)
      ++q;
    if (q >= asked.size() || asked[q].operand < 0) return std::nullopt;
    const auto input = static_cast<std::size_t>(pattern[p].operand);
    const auto stated = static_cast<std::size_t>(asked[q].operand);
    if (w.order[input] != operands || std::find(w.order.begin(), w.order.end(), stated) != w.order.end())
      return std::nullopt;
    w.order[input] = stated;
    w.written.push_back(stated);
    ++q;
  }
  if (q < asked.size() && !stands_apart(tokens, asked[q])) return std::nullopt;
  w.first_token = asked[at].token;
  w.last_token = asked[q - 1].token;
  return w;
}

// Every formula of the capability's results that the request sentence writes in the names
// of the stated operands.
std::vector<WrittenFormula> written_formulas(const ReadingState& s, std::span<const InputSpec* const> inputs,
                                             std::span<const StatedOperand> stated, std::size_t start,
                                             std::size_t end) {
  auto operand_of = [&](std::string_view name) {
    for (std::size_t k = 0; k < stated.size(); ++k)
      if (stated[k].name && s.tokens[*stated[k].name].text == name) return static_cast<int>(k);
    return -1;
  };
  std::vector<Atom> asked;
  for (std::size_t i = start; i < end; ++i)
    token_atoms(s.tokens[i], operand_of, [&](std::string_view literal, int operand, bool sign) {
      asked.push_back(Atom{std::string(literal), operand, i, sign});
    });
  std::vector<WrittenFormula> out;
  if (std::none_of(asked.begin(), asked.end(), [](const Atom& a) { return a.operand >= 0; })) return out;
  for (const OutputSpec& result : s.procedure.outputs) {
    const std::vector<Atom> pattern = result_formula(result, inputs);
    if (pattern.empty()) continue;
    for (std::size_t at = 0; at < asked.size(); ++at)
      if (auto w = match_at(s.tokens, pattern, asked, at, inputs.size())) out.push_back(std::move(*w));
  }
  return out;
}

bool is_kind_noun(std::string_view word, const std::string& type) {
  const std::string n = normalise_word(word);
  return n == type || (type == "matrix" && n == "matrice");
}

// The word that introduces the mention at `i`, passing over an article and the operands'
// kind ("from the vector (1, 2, 3)").
std::string_view introducing_word(std::span<const Token> t, std::size_t i, std::size_t start, const std::string& type) {
  while (i > start) {
    const Token& w = t[--i];
    if (w.kind != TokenKind::Word) return {};
    if (w.word == "the" || w.word == "a" || w.word == "an" || is_kind_noun(w.word, type)) continue;
    return w.word;
  }
  return {};
}

// The order in which the request sentence names every stated operand, first mention each:
// by its name, as the value itself, or inside a formula it writes. The operand that
// "from" introduces is the first ("subtract u from v"), the one "onto" introduces the last
// ("the projection onto u of v"). Nothing when some operand goes unnamed there.
std::optional<Order> phrase_order(const ReadingState& s, std::span<const StatedOperand> stated,
                                  std::span<const WrittenFormula> formulas, std::size_t start, std::size_t end,
                                  const std::string& type) {
  std::vector<std::size_t> mentioned;
  std::vector<std::size_t> firsts, lasts;
  auto mention = [&](std::size_t k, std::size_t token) {
    if (std::find(mentioned.begin(), mentioned.end(), k) != mentioned.end()) return;
    mentioned.push_back(k);
    const std::string_view by = introducing_word(s.tokens, token, start, type);
    if (by == "from") firsts.push_back(k);
    if (by == "onto") lasts.push_back(k);
  };
  for (std::size_t i = start; i < end; ++i) {
    const auto formula = std::find_if(formulas.begin(), formulas.end(),
                                      [&](const WrittenFormula& f) { return f.first_token <= i && i <= f.last_token; });
    if (formula != formulas.end()) {
      for (std::size_t k : formula->written) mention(k, formula->first_token);
      i = formula->last_token;
      continue;
    }
    for (std::size_t k = 0; k < stated.size(); ++k) {
      const bool by_value = !stated[k].name && stated[k].value == i;
      const bool by_name = stated[k].name && s.tokens[i].kind == TokenKind::Word &&
                           s.tokens[i].text == s.tokens[*stated[k].name].text && mentions_name(s.tokens, i);
      if (by_value || by_name) mention(k, i);
    }
  }
  if (mentioned.size() != stated.size()) return std::nullopt;
  Order order;
  for (std::size_t k : firsts) order.push_back(k);
  const auto among = [](const std::vector<std::size_t>& list, std::size_t k) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };
  for (std::size_t k : mentioned)
    if (!among(firsts, k) && !among(lasts, k)) order.push_back(k);
  for (std::size_t k : lasts)
    if (!among(firsts, k)) order.push_back(k);
  return order;
}

// Whether the question says the order in words this reader does not read: a side ("on the
// left", "from the right") or a multiplication named by it ("premultiply", "right-multiply").
bool says_order_otherwise(std::span<const Token> t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::Word) continue;
    const std::string& w = t[i].word;
    if ((w.starts_with("pre") || w.starts_with("post") || w.starts_with("left") || w.starts_with("right")) &&
        w.find("multipl") != std::string::npos)
      return true;
    if ((w == "left" || w == "right") && i >= 2 && t[i - 1].word == "the" &&
        (t[i - 2].word == "on" || t[i - 2].word == "from"))
      return true;
  }
  return false;
}

}  // namespace

bool orders_operands(const Model& model, std::string_view key) {
  bool ordered = false;
  for_each_terms_string(model, "ordered_operands", [&](const std::string& k) { ordered = ordered || k == key; });
  return ordered;
}

void place_ordered_operands(ReadingState& s) {
  if (!orders_operands(s.model, s.procedure.key)) return;
  const std::vector<const InputSpec*> inputs = operand_inputs(s.procedure);
  if (inputs.size() < 2) return;
  const std::string& type = inputs.front()->type;
  auto stated = stated_operands(s.tokens, type, inputs.size());
  if (!stated) return;
  const std::size_t n = inputs.size();
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if ((*stated)[a].name && (*stated)[b].name &&
          s.tokens[*(*stated)[a].name].text == s.tokens[*(*stated)[b].name].text)
        return;  // a name given twice: the assignments say so

  const auto [start, request_end] = find_request_span(s.tokens);
  const std::size_t end = std::min(request_end, s.tokens.size());
  const std::vector<WrittenFormula> formulas = written_formulas(s, inputs, *stated, start, end);
  const std::optional<Order> phrase = phrase_order(s, *stated, formulas, start, end, type);

  Order written(n);
  std::iota(written.begin(), written.end(), std::size_t{0});
  // The capability's own names, compared as the explicit assignments compare them:
  // by_name[i] is the stated operand named as the i-th input, n for none.
  Order by_name(n, n);
  for (std::size_t k = 0; k < n; ++k) {
    if (!(*stated)[k].name) continue;
    const std::string& name = s.tokens[*(*stated)[k].name].word;
    for (std::size_t i = 0; i < n; ++i)
      if (by_name[i] == n && detail::lower_full(inputs[i]->symbol) == name) {
        by_name[i] = k;
        break;
      }
  }
  const bool all_named = std::find(by_name.begin(), by_name.end(), n) == by_name.end();
  bool names_agree_with_writing = true;
  for (std::size_t i = 0; i < n; ++i)
    if (by_name[i] != n && by_name[i] != i) names_agree_with_writing = false;

  Order order = written;
  bool unclear = says_order_otherwise(s.tokens);
  for (const WrittenFormula& f : formulas)
    if (f.order != formulas.front().order) unclear = true;
  if (!formulas.empty()) {
    order = formulas.front().order;
    if (phrase && *phrase != order) unclear = true;
  } else if (phrase) {
    order = *phrase;
  } else if (all_named) {
    order = by_name;
  } else if (!names_agree_with_writing) {
    unclear = true;
  }
  if (unclear) {
    order = written;
    s.doubt("the order of the values is not clear from the question");
  }

  for (std::size_t i = 0; i < n; ++i) {
    StatedOperand& o = (*stated)[order[i]];
    s.place(inputs[i]->symbol, InputValue::json(std::move(o.list)));
    s.used_tokens[o.value] = true;
    if (o.name) s.used_tokens[*o.name] = s.used_tokens[*o.name + 1] = true;
  }
}

}  // namespace ov::reader_detail
