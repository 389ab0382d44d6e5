// The operands of an operation whose result depends on their order. The names a question
// gives its values are the user's; the input names of a capability are its own notation,
// so a name that happens to equal one says where its value goes only when nothing else
// does. What says it, strongest first: a formula the question writes, read against the
// formula of the capability's result ("v x u" against "the vector u x v", "BA" against
// "the matrix AB"); the order in which the request sentence names the values ("the
// product of B and A", "subtract u from v", "the second with the first"); the
// capability's own names. A reading placed against what the question says would answer
// another question, so where these disagree, or where the question writes a formula of
// the values that is not the result's, or refers to a value it does not state, the values
// keep the order they are written in and the reading is doubted.
#include "operand_order.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming.hpp"
#include "notation.hpp"
#include "reader_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {

// A token is compared with a word or a mark as a view, which tells most apart by their lengths.
using namespace std::string_view_literals;
namespace {

// One list value the question states for an operand: its token, the token of its naming
// ("v = [1, 0, 0]"), if any, and of the name it goes by: that naming's, or the one a naming
// by that name gives it ("u = v"). An operand the question speaks of by a name it gives no
// value ("the product of C and A" with only A named) takes its place among them, its
// token the name's and its list null: its input is left for the user to fill.
struct StatedOperand {
  std::size_t value = 0;
  std::optional<std::size_t> naming;
  std::optional<std::size_t> name;
  JsonValue list;
  bool given() const { return !list.is_null(); }
};

// order[k] is the stated operand, by its place in the question, that goes into the k-th
// operand input.
using Order = std::vector<std::size_t>;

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
// them, together with the operands it speaks of by names it gives no value, of the
// operands' kind by their letters (a capital a matrix; `never_given`, the question's
// `names_never_given`); nothing when a bracket group is no list of the operands' kind,
// which the later steps report, or when the question states another number of operands.
std::optional<std::vector<StatedOperand>> stated_operands(std::span<const Token> t, const std::vector<bool>& used,
                                                          const std::string& type, std::size_t count,
                                                          std::span<const std::string> never_given) {
  std::vector<StatedOperand> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::Group || used[i]) continue;
    if (out.size() == count) return std::nullopt;
    auto list = parse_bracket_list(t[i].text);
    if (!list || !fits_kind(*list, type)) return std::nullopt;
    StatedOperand o{i, std::nullopt, std::nullopt, std::move(*list)};
    if (const auto naming = naming_of_value(t, i, NamingRule{.let = true, .colon = true})) {
      o.naming = naming->name;
      o.name = name_of_value(t, *naming);
    }
    out.push_back(std::move(o));
  }
  // Where the question speaks of an operand of this kind by a name it never gives, a named
  // value it never speaks of again is no operand: it would take that name's place ("of u, v
  // and z" with u, v and w named).
  const bool of_kind = std::any_of(never_given.begin(), never_given.end(), [&](const std::string& name) {
    return (name.front() >= 'A' && name.front() <= 'Z') == (type == "matrix");
  });
  if (of_kind && out.size() == count)
    std::erase_if(out, [&](const StatedOperand& o) {
      if (!o.naming) return false;
      for (std::size_t k = 0; k < t.size(); ++k)
        if (k != *o.naming && t[k].kind == TokenKind::Word && t[k].text == t[*o.naming].text) return false;
      return true;
    });
  if (out.size() < count && !out.empty()) {
    for (const std::string& name : never_given) {
      if ((name.front() >= 'A' && name.front() <= 'Z') != (type == "matrix")) continue;
      for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].kind == TokenKind::Word && t[i].text == name && !used[i]) {
          out.push_back(StatedOperand{i, std::nullopt, i, JsonValue()});
          break;
        }
    }
    std::sort(out.begin(), out.end(), [](const StatedOperand& a, const StatedOperand& b) { return a.value < b.value; });
  }
  if (out.size() != count) return std::nullopt;
  return out;
}

// A formula the question writes: where it stands and the stated operands in the order of
// the result's inputs, which is also the order it names them in.
struct WrittenFormula {
  std::size_t first_atom = 0;
  std::size_t end_atom = 0;
  std::size_t first_token = 0;
  std::size_t last_token = 0;
  Order order;
};

// What the request sentence writes in formulas: the formulas of the capability's results
// it writes in the stated operands, and whether it writes a formula of them, or of names
// it gives no value, that is none of those ("2u - v", "p x q").
struct RequestFormulas {
  std::vector<WrittenFormula> read;
  bool unread = false;
};

RequestFormulas request_formulas(const ReadingState& s, std::span<const InputSpec* const> inputs,
                                 std::span<const StatedOperand> stated, std::size_t start, std::size_t end) {
  const std::vector<FormulaAtom> atoms =
      formula_atoms(s.tokens, start, end, [&](const Token& t, std::string_view piece) {
        for (std::size_t k = 0; k < stated.size(); ++k) {
          const bool value = t.kind == TokenKind::Group && &t == &s.tokens[stated[k].value];
          const bool name = t.kind == TokenKind::Word && stated[k].name && s.tokens[*stated[k].name].text == piece;
          if (value || name) return static_cast<int>(k);
        }
        return -1;
      });
  RequestFormulas out;
  for (const OutputSpec& result : s.procedure.outputs)
    for (const std::vector<FormulaAtom>& formula : *result_formulas(result, inputs))
      for (const FormulaMatch& m : match_formula(formula, inputs.size(), atoms)) {
        if (std::find(m.operands.begin(), m.operands.end(), FormulaMatch::kNone) != m.operands.end()) continue;
        WrittenFormula w;
        w.first_atom = m.first_atom;
        w.end_atom = m.end_atom;
        w.first_token = atoms[m.first_atom].first;
        w.last_token = atoms[m.end_atom - 1].last;
        for (std::size_t atom : m.operands) w.order.push_back(static_cast<std::size_t>(atoms[atom].operand));
        Order sorted = w.order;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;  // an operand twice
        out.read.push_back(std::move(w));
      }
  const auto read_at = [&](std::size_t a) {
    return std::any_of(out.read.begin(), out.read.end(),
                       [&](const WrittenFormula& w) { return w.first_atom <= a && a < w.end_atom; });
  };
  // A formula of the values, or of two names ("p x q"); not a symbol of the sentence that
  // happens to hold an operator ("3-D", "R^3").
  const auto of_values = [&](std::size_t a) {
    const auto terms = joined_terms(atoms, a);
    if (!terms) return false;
    const auto operand = [](const FormulaAtom& x) { return x.kind == AtomKind::kOperand; };
    const auto name = [](const FormulaAtom& x) { return x.kind == AtomKind::kTerm && x.value != x.value; };
    const FormulaAtom& left = atoms[terms->first];
    const FormulaAtom& right = atoms[terms->second];
    return operand(left) || operand(right) || (name(left) && name(right));
  };
  for (std::size_t a = 0; a < atoms.size() && !out.unread; ++a) {
    const bool juxtaposed =
        a + 1 < atoms.size() && atoms[a].kind == AtomKind::kOperand && atoms[a + 1].kind == AtomKind::kOperand;
    out.unread = (of_values(a) || juxtaposed) && !read_at(a);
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
    if (w.word == "the"sv || w.word == "a"sv || w.word == "an"sv || is_kind_noun(w.word, type)) continue;
    return w.word;
  }
  return {};
}

// The words that refer to the stated values by their places, and the place each names
// (the last of two for "latter"); -1 where the place depends on how many there are.
struct Ordinal {
  std::string_view word;
  int place;
};
constexpr std::array<Ordinal, 5> kOrdinals = {{{"first", 0}, {"second", 1}, {"third", 2}, {"former", 0}, {"latter", -1}}};

// The words that may follow a reference to a value by its place: those that join it to
// the operation's other operand ("the second with the first", "subtract the first from
// the second"), besides the formula operators written as words ("the first minus the
// second", "the first dot the second"), though not the letter x, which after a place may
// as well be a name ("the second x").
constexpr std::array<std::string_view, 9> kAfterReference = {"with", "and", "from", "onto", "on",
                                                             "by",   "to",  "into", "or"};

bool is_any_kind_noun(std::string_view word) { return is_kind_noun(word, "vector") || is_kind_noun(word, "matrix"); }

// Whether the colon at `colon` opens the list of the values rather than one value that a
// word before it describes: "subtract the first from the second: (5, 1) and (2, 4)",
// never "the second: (2, 4)".
bool introduces_every_value(std::span<const Token> t, std::size_t colon) {
  const auto value = [&](std::size_t k) {
    return k < t.size() && (t[k].kind == TokenKind::Group || t[k].kind == TokenKind::Number);
  };
  std::size_t k = colon + 1;
  if (!value(k)) return false;
  ++k;
  if (k < t.size() && t[k].text == ","sv) ++k;
  if (k < t.size() && t[k].kind == TokenKind::Word && t[k].word == "and"sv) ++k;
  return k > colon + 2 && value(k);
}

const Ordinal* ordinal_at(std::span<const Token> t, std::size_t i) {
  if (i >= t.size() || t[i].kind != TokenKind::Word || i == 0 || t[i - 1].word != "the"sv) return nullptr;
  const auto ordinal = std::find_if(kOrdinals.begin(), kOrdinals.end(), [&](const Ordinal& o) { return o.word == t[i].word; });
  return ordinal == kOrdinals.end() ? nullptr : &*ordinal;
}

// The stated operand the word at `i` refers to by its place, or nothing; `count` when the
// place is none of the stated operands ("the third" of two).
std::optional<std::size_t> ordinal_reference(std::span<const Token> t, std::size_t i, std::size_t count) {
  if (!refers_by_place(t, i)) return std::nullopt;
  const int place = ordinal_at(t, i)->place;
  if (place >= 0) return std::min(static_cast<std::size_t>(place), count);
  return count == 2 ? std::size_t{1} : count;
}

// One mention of a stated operand in the request sentence: the operand, the token that
// mentions it, and whether it refers to a value stated elsewhere (by its name, by its
// place, in a formula) rather than stating it there (the value, or its naming "u = (5, 1)").
struct Mention {
  std::size_t operand = 0;
  std::size_t token = 0;
  bool reference = false;
};

// The order in which the request sentence names every stated operand, first mention each:
// by its name, as the value itself, by its place, or inside a formula it writes. Where
// it refers to every operand, the references alone say it, wherever the values are
// stated ("Given (5, 1) and (2, 4), subtract the first from the second"). The operand
// that "from" introduces is the first ("subtract u from v"), the one "onto" introduces the
// last ("the projection onto u of v"). Nothing when some operand goes unnamed there;
// `unstated` is set when it refers to a place no stated value has.
std::optional<Order> phrase_order(const ReadingState& s, std::span<const StatedOperand> stated,
                                  std::span<const WrittenFormula> formulas, std::size_t start, std::size_t end,
                                  const std::string& type, bool& unstated) {
  std::vector<Mention> mentions;
  std::optional<NameCounts> value_names_read;
  const auto value_names_of_question = [&]() -> const NameCounts& {
    if (!value_names_read) value_names_read = value_names(s.tokens);
    return *value_names_read;
  };
  for (std::size_t i = start; i < end; ++i) {
    const auto formula = std::find_if(formulas.begin(), formulas.end(),
                                      [&](const WrittenFormula& f) { return f.first_token <= i && i <= f.last_token; });
    if (formula != formulas.end()) {
      for (std::size_t k : formula->order) mentions.push_back({k, formula->first_token, true});
      i = formula->last_token;
      continue;
    }
    if (const auto place = ordinal_reference(s.tokens, i, stated.size())) {
      if (*place >= stated.size()) unstated = true;
      else mentions.push_back({*place, i, true});
      continue;
    }
    // A name written as the value of a naming ("u = v") gives its value another name, and a
    // naming states its own value: neither is a mention of a value that goes by that name.
    const auto renamed_from = [&](const StatedOperand& o) {
      return o.naming && o.name != o.naming && s.tokens[*o.naming].text == s.tokens[i].text;
    };
    const bool renames = i >= 2 && std::any_of(stated.begin(), stated.end(), renamed_from) &&
                         renaming_at(s.tokens, i - 2, value_names_of_question()).has_value();
    const auto names_at = [&](const StatedOperand& o) { return o.naming == i; };
    const bool naming = std::any_of(stated.begin(), stated.end(), names_at);
    for (std::size_t k = 0; k < stated.size(); ++k) {
      const bool by_value = !stated[k].naming && stated[k].value == i;
      const bool by_name = stated[k].name && s.tokens[i].kind == TokenKind::Word && !renames && !naming &&
                           s.tokens[i].text == s.tokens[*stated[k].name].text && mentions_name(s.tokens, i);
      if (by_value || names_at(stated[k]) || by_name) mentions.push_back({k, i, by_name && i != *stated[k].name});
    }
  }
  const auto among = [](const std::vector<std::size_t>& list, std::size_t k) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };
  const auto order_of = [&](bool references_only) -> std::optional<Order> {
    std::vector<std::size_t> mentioned, firsts, lasts;
    for (const Mention& m : mentions) {
      if ((references_only && !m.reference) || among(mentioned, m.operand)) continue;
      mentioned.push_back(m.operand);
      const std::string_view by = introducing_word(s.tokens, m.token, start, type);
      if (by == "from") firsts.push_back(m.operand);
      if (by == "onto") lasts.push_back(m.operand);
    }
    if (mentioned.size() != stated.size()) return std::nullopt;
    Order order = firsts;
    for (std::size_t k : mentioned)
      if (!among(firsts, k) && !among(lasts, k)) order.push_back(k);
    for (std::size_t k : lasts)
      if (!among(firsts, k)) order.push_back(k);
    return order;
  };
  if (auto by_references = order_of(true)) return by_references;
  return order_of(false);
}

// The sentence that asks for the operation: the request sentence, or, in a question
// without a request word, the first sentence that speaks of a stated operand by its name
// or its place ("Let u = (5, 1) and v = (2, 4). Subtract u from v."), its namings aside.
std::pair<std::size_t, std::size_t> operation_sentence(std::span<const Token> t,
                                                       std::span<const StatedOperand> stated) {
  const auto [start, end] = find_request_span(t);
  const std::pair<std::size_t, std::size_t> request{start, std::min(end, t.size())};
  if (t.empty() || in_word_list(REQUEST_WORDS, t[start].word)) return request;
  const auto speaks_of_operand = [&](std::size_t i) {
    if (refers_by_place(t, i)) return true;
    return t[i].kind == TokenKind::Word && mentions_name(t, i) &&
           std::any_of(stated.begin(), stated.end(), [&](const StatedOperand& o) {
             return o.name && *o.name != i && t[*o.name].text == t[i].text;
           });
  };
  std::size_t first = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    const bool ends = i == t.size() || (in_punctuation_set(t[i], SENTENCE_PUNCTUATION) && !is_formula_dot(t, i));
    if (!ends) continue;
    for (std::size_t k = first; k < i; ++k)
      if (speaks_of_operand(k)) return {first, i};
    first = i + 1;
  }
  return request;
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
    if ((w == "left" || w == "right") && i >= 2 && t[i - 1].word == "the"sv &&
        (t[i - 2].word == "on"sv || t[i - 2].word == "from"sv))
      return true;
  }
  return false;
}

// The capability's own names, compared as the explicit assignments compare them:
// by_name[i] is the stated operand named as the i-th input, n for none.
Order order_by_names(const ReadingState& s, std::span<const InputSpec* const> inputs,
                     std::span<const StatedOperand> stated) {
  const std::size_t n = inputs.size();
  Order by_name(n, n);
  for (std::size_t k = 0; k < n; ++k) {
    if (!stated[k].name) continue;
    const std::string& name = s.tokens[*stated[k].name].text;
    for (std::size_t i = 0; i < n; ++i)
      if (by_name[i] == n && names_input(name, inputs[i]->symbol)) {
        by_name[i] = k;
        break;
      }
  }
  return by_name;
}

}  // namespace

bool orders_operands(const Model& model, std::string_view key) {
  bool ordered = false;
  for_each_terms_string(model, "ordered_operands", [&](const std::string& k) { ordered = ordered || k == key; });
  return ordered;
}

bool refers_by_place(std::span<const Token> t, std::size_t i) {
  if (ordinal_at(t, i) == nullptr) return false;
  std::size_t next = i + 1;
  if (next < t.size() && t[next].kind == TokenKind::Word && (is_any_kind_noun(t[next].word) || t[next].word == "one"sv))
    ++next;
  if (next >= t.size()) return true;
  const Token& after = t[next];
  // "the second = (3, 4)" names a value rather than refers to one.
  if (after.kind == TokenKind::Group || after.kind == TokenKind::Number || left_of_naming_sign(t, next - 1))
    return false;
  if (after.text == ":"sv) return introduces_every_value(t, next);
  return after.kind != TokenKind::Word || (!formula_operator(after).empty() && detail::count_scalars(after.word) > 1) ||
         std::find(kAfterReference.begin(), kAfterReference.end(), after.word) != kAfterReference.end();
}

bool writes_operands_otherwise(const Procedure& p, std::span<const Token> tokens,
                               std::span<const std::pair<std::string, std::string>> names) {
  const std::vector<const InputSpec*> inputs = operand_inputs(p);
  if (inputs.size() < 2) return false;
  std::vector<std::string_view> name_of(inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const auto named = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == inputs[k]->symbol; });
    if (named == names.end() || named->second.empty()) return false;
    name_of[k] = named->second;
    for (std::size_t j = 0; j < k; ++j)
      if (name_of[j] == name_of[k]) return false;
  }
  const auto [start, end] = find_request_span(tokens);
  const std::vector<FormulaAtom> atoms = formula_atoms(tokens, start, end, [&](const Token& t, std::string_view piece) {
    if (t.kind != TokenKind::Word || !mentions_name(tokens, static_cast<std::size_t>(&t - tokens.data()))) return -1;
    const auto k = std::find(name_of.begin(), name_of.end(), piece);
    return k == name_of.end() ? -1 : static_cast<int>(k - name_of.begin());
  });
  bool as_answered = false;
  bool otherwise = false;
  for (const OutputSpec& result : p.outputs)
    for (const std::vector<FormulaAtom>& formula : *result_formulas(result, inputs))
      for (const FormulaMatch& m : match_formula(formula, inputs.size(), atoms)) {
        if (std::find(m.operands.begin(), m.operands.end(), FormulaMatch::kNone) != m.operands.end()) continue;
        bool same = true;
        for (std::size_t j = 0; j < m.operands.size(); ++j)
          same = same && atoms[m.operands[j]].operand == static_cast<int>(j);
        (same ? as_answered : otherwise) = true;
      }
  if (!otherwise || as_answered) return false;
  // Where the question gives a name another's value ("A - B for A = B and B = A"), the names
  // its formula writes are those of the renaming, not of the values: nothing to compare.
  const NameCounts given = value_names(tokens);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
    if (renaming_at(tokens, i, given)) return false;
  return true;
}

void place_ordered_operands(ReadingState& s) {
  if (!orders_operands(s.model, s.procedure.key)) return;
  const std::vector<const InputSpec*> inputs = operand_inputs(s.procedure);
  if (inputs.size() < 2) return;
  const std::string& type = inputs.front()->type;
  auto stated = stated_operands(s.tokens, s.used_tokens, type, inputs.size(), s.never_given());
  if (!stated) return;
  const std::size_t n = inputs.size();
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if ((*stated)[a].name && (*stated)[b].name &&
          s.tokens[*(*stated)[a].name].text == s.tokens[*(*stated)[b].name].text)
        return;  // a name given twice: the assignments say so

  // 1. What the request sentence says: its formulas, the order it names the values in,
  // and the capability's own names.
  const auto [start, end] = operation_sentence(s.tokens, *stated);
  const RequestFormulas formulas = request_formulas(s, inputs, *stated, start, end);
  bool unstated = false;
  const std::optional<Order> phrase = phrase_order(s, *stated, formulas.read, start, end, type, unstated);
  const Order by_name = order_by_names(s, inputs, *stated);
  const bool all_named = std::find(by_name.begin(), by_name.end(), n) == by_name.end();
  bool names_agree_with_writing = true;
  for (std::size_t i = 0; i < n; ++i)
    if (by_name[i] != n && by_name[i] != i) names_agree_with_writing = false;

  // 2. The strongest that speaks decides; a weaker one that contradicts it, a formula of
  // the values that is not read, or a value referred to that is not stated, leaves the
  // order unclear.
  Order written(n);
  std::iota(written.begin(), written.end(), std::size_t{0});
  Order order = written;
  bool unclear = says_order_otherwise(s.tokens) || formulas.unread || unstated;
  for (const WrittenFormula& f : formulas.read)
    if (f.order != formulas.read.front().order) unclear = true;
  if (!formulas.read.empty()) {
    order = formulas.read.front().order;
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

  // 3. The values go into their inputs; their tokens, and their names', are used.
  for (std::size_t i = 0; i < n; ++i) {
    StatedOperand& o = (*stated)[order[i]];
    if (!o.given()) continue;
    s.place(inputs[i]->symbol, InputValue::json(std::move(o.list)));
    s.used_tokens[o.value] = true;
    if (o.naming)
      for (std::size_t k = *o.naming; k < o.value; ++k) s.used_tokens[k] = true;
    // The renaming is read too: "u = p" names the input, "p" the value.
    if (o.name != o.naming) std::fill_n(s.used_tokens.begin() + static_cast<std::ptrdiff_t>(*o.name), 3, true);
  }
}

}  // namespace ov::reader_detail
