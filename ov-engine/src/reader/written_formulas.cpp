// Quantities a question writes as formulas of its values. The formulas of the model's
// results are read by notation.cpp; here a formula of the question is held against all of
// them at once: where none reads it whole, or the words ask another result of it, no
// capability computes what is written, and a reading of one part of it (the trace of A
// for "tr(AB)", the norm of v for "the norm of w" where w = u x v) would answer another
// question.
#include "written_formulas.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "linear_equations.hpp"
#include "naming.hpp"
#include "notation.hpp"
#include "polynomial_formula.hpp"
#include "reader_text.hpp"
#include "ov/json.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

bool ends_clause(std::span<const Token> t, std::size_t k) {
  return in_punctuation_set(t[k], CLAUSE_PUNCTUATION) && !is_formula_dot(t, k);
}

// An operand that is one of the question's values, written in place or by a name it
// gives one, rather than a bare number.
bool is_value_operand(std::span<const Token> t, const FormulaAtom& a) {
  return a.kind == AtomKind::kOperand && t[a.last].kind != TokenKind::Number;
}

// Where atoms join values into a formula: an operator between two terms, one of them a
// value ("u x v", "2u - v", "A^T"), or values written side by side ("AB"). The atom that
// joins, and the last atom joined.
struct Join {
  std::size_t at = 0;
  std::size_t last = 0;
};

std::vector<Join> joins_of_values(std::span<const Token> t, std::span<const FormulaAtom> atoms) {
  std::vector<Join> out;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    if (const auto terms = joined_terms(atoms, k)) {
      if (is_value_operand(t, atoms[terms->first]) || is_value_operand(t, atoms[terms->second]))
        out.push_back({terms->first, terms->second});
      continue;
    }
    // Values on lines of their own ("A = (2, 1)" above "B = (4, -1)") are no product.
    if (k + 1 < atoms.size() && atoms[k].kind == AtomKind::kOperand && atoms[k + 1].kind == AtomKind::kOperand &&
        (is_value_operand(t, atoms[k]) || is_value_operand(t, atoms[k + 1])) && !t[atoms[k + 1].first].opens_line)
      out.push_back({k, k + 1});
  }
  return out;
}

bool is_formula_atom(const FormulaAtom& a) { return a.kind != AtomKind::kOther; }
bool is_bar_atom(const FormulaAtom& a) { return a.notation == "|" || a.notation == "\u2016"; }

// The whole formula a join stands in: the run of atoms around it that are formula atoms or
// bars, less parentheses and bars left open at its ends.
std::pair<std::size_t, std::size_t> formula_run(std::span<const FormulaAtom> atoms, const Join& join) {
  const auto in_run = [&](std::size_t a) { return is_formula_atom(atoms[a]) || is_bar_atom(atoms[a]); };
  std::size_t first = join.at, last = join.last;
  while (first > 0 && in_run(first - 1)) --first;
  while (last + 1 < atoms.size() && in_run(last + 1)) ++last;
  for (bool trimmed = true; trimmed && first < last;) {
    trimmed = false;
    int depth = 0;
    for (std::size_t a = first; a <= last; ++a)
      depth += (atoms[a].kind == AtomKind::kOpen) - (atoms[a].kind == AtomKind::kClose);
    if (depth > 0 && atoms[first].kind == AtomKind::kOpen && first < join.at) {
      ++first;
      trimmed = true;
    } else if (depth < 0 && atoms[last].kind == AtomKind::kClose && last > join.last) {
      --last;
      trimmed = true;
    }
  }
  return {first, last};
}

// The words a capability's results go by: the head of its name, and of every output the
// symbol, its "_" parts and the head of its meaning, all normalised. Made once a thread
// for the model last asked about.
const std::unordered_set<std::string>& result_words(const Model& model) {
  struct Kept {
    const Model* model = nullptr;
    std::unordered_set<std::string> words;
  };
  thread_local Kept kept;
  if (kept.model == &model) return kept.words;
  kept.words.clear();
  const auto add_head = [&](std::string_view text) {
    const std::vector<Token> tokens = tokenize_question(text);
    const TargetPhrase p = read_target_phrase(tokens, 0, tokens.size());
    if (!p.phrase.empty()) kept.words.insert(normalise_word(p.phrase.back()));
  };
  for (const Procedure& p : model.procedures) {
    add_head(p.name);
    for (const OutputSpec& out : p.outputs) {
      const std::string symbol = detail::lower_full(out.symbol);
      kept.words.insert(normalise_word(symbol));
      for_each_piece(symbol, '_', [&](std::string_view piece) {
        if (!piece.empty()) kept.words.insert(normalise_word(piece));
      });
      add_head(out.meaning);
    }
  }
  kept.model = &model;
  return kept.words;
}

// The symbols the model's result formulas write of their own ("T" of "A^T", "tr" of
// "tr(A)", "-1" of "A^-1"), as atoms write them. Made once a thread for the model last
// asked about.
const std::unordered_set<std::string>& formula_symbols(const Model& model) {
  struct Kept {
    const Model* model = nullptr;
    std::unordered_set<std::string> symbols;
  };
  thread_local Kept kept;
  if (kept.model == &model) return kept.symbols;
  kept.symbols.clear();
  for (const Procedure& p : model.procedures) {
    std::vector<const InputSpec*> inputs;
    for (const InputSpec& in : p.inputs) inputs.push_back(&in);
    for (const OutputSpec& out : p.outputs)
      for (const std::vector<FormulaAtom>& formula : *result_formulas(out, inputs))
        for (const FormulaAtom& a : formula)
          if (a.kind == AtomKind::kTerm) kept.symbols.insert(a.notation);
  }
  kept.model = &model;
  return kept.symbols;
}

// Whether atoms [first, last] write a name the question gives no value and no formula of
// the model writes ("z" of "u . (v x z)"): which value is meant is for the question to
// say, and the readers ask it back.
bool writes_unknown_name(const Model& model, std::span<const Token> t, std::span<const FormulaAtom> atoms,
                         std::size_t first, std::size_t last) {
  for (std::size_t a = first; a <= last; ++a)
    if (atoms[a].kind == AtomKind::kTerm && atoms[a].value != atoms[a].value && is_name_token(t[atoms[a].first]) &&
        !formula_symbols(model).contains(atoms[a].notation))
      return true;
  return false;
}

// The words the request asks before a formula that starts at token `formula`, as written
// and normalised: "norm" of "Find the norm of (u x v)"; the articles, the words that join
// and the names of the question's values left out.
struct AskedWords {
  std::vector<std::string> normalised;
  std::size_t from = 0;  // the request's first token after its request word
  std::size_t end = 0;   // the request's end
};

AskedWords asked_before(std::span<const Token> t, std::size_t formula) {
  AskedWords out;
  const auto [start, end] = find_request_span(t);
  std::size_t from = start;
  if (from < t.size() && t[from].kind == TokenKind::Word && in_word_list(REQUEST_WORDS, t[from].word)) ++from;
  out.from = from;
  out.end = std::min(end, t.size());
  std::unordered_set<std::string_view> names;
  for (const Token* name : assigned_names(t)) names.insert(name->text);
  for (std::size_t k = from; k < formula && k < end; ++k) {
    if (t[k].kind != TokenKind::Word || names.contains(t[k].text)) continue;
    const std::string w = without_apostrophes(t[k].word);
    const std::string n = normalise_word(w);
    if (in_word_list(STOP_WORDS, n) || in_word_list(LIST_NOUNS, n) || in_word_list(TARGET_FILLER_WORDS, w) ||
        in_word_list(CONNECTIVE_WORDS, w))
      continue;
    out.normalised.push_back(n);
  }
  return out;
}


// One naming of a formula: the name, the formula's tokens [first, end), and the tokens the
// naming takes with it when it goes, [drop_first, drop_last].
struct FormulaNaming {
  std::size_t name = 0;
  std::size_t first = 0;
  std::size_t end = 0;
  std::size_t drop_first = 0;
  std::size_t drop_last = 0;
};

std::optional<FormulaNaming> formula_naming_at(std::span<const Token> t, std::size_t i) {
  if (!is_name_token(t[i]) || !formula_named_at(t, i)) return std::nullopt;
  // A product of named values ("AB = BA") is a side of an equation, no name given a formula.
  if (t[i].text.size() >= 2 && is_product_word(t[i], value_names(t))) return std::nullopt;
  // "p = x^3 - 2x - 5" names a function of x, no formula of the question's values.
  if (const auto p = polynomial_formula_at(t, i); p && p->named) return std::nullopt;
  std::size_t end = i + 2;
  while (end < t.size() && !ends_clause(t, end) && !(t[end].kind == TokenKind::Word && t[end].word == "and"))
    ++end;
  const std::vector<FormulaAtom> atoms = formula_atoms(t, i + 2, end, [&](const Token& w, std::string_view piece) {
    if (w.kind == TokenKind::Number || w.kind == TokenKind::Group) return 0;
    if (w.kind != TokenKind::Word || (piece.size() == w.text.size() && !is_name_token(w))) return -1;
    return value_named(t, piece) != nullptr ? 0 : -1;
  });
  if (atoms.empty() || !std::all_of(atoms.begin(), atoms.end(), is_formula_atom) || joins_of_values(t, atoms).empty())
    return std::nullopt;
  FormulaNaming n{i, i + 2, end, i, end - 1};
  // The words that bring the naming in go with it: "and w = ...", ", where w = ...", "Let
  // w = ... ." at the start of a sentence with the punctuation that ends it.
  std::size_t first = i;
  if (first > 0 && t[first - 1].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, t[first - 1].word))
    --first;
  if (first > 0 && (t[first - 1].word == "and" || t[first - 1].text == ",")) --first;
  const bool opens = first == 0 || in_punctuation_set(t[first - 1], SENTENCE_PUNCTUATION);
  if (opens && end < t.size() && ends_clause(t, end)) n.drop_last = end;
  n.drop_first = first;
  return n;
}

Token punct(std::string_view text, bool spaced) {
  Token p;
  p.text = p.word = std::string(text);
  p.value = std::numeric_limits<double>::quiet_NaN();
  p.spaced = spaced;
  p.kind = TokenKind::Punct;
  return p;
}

}  // namespace

std::optional<std::vector<Token>> formulas_in_place(std::span<const Token> t) {
  std::vector<FormulaNaming> namings;
  for (std::size_t i = 0; i + 2 < t.size(); ++i)
    if (auto n = formula_naming_at(t, i)) {
      namings.push_back(*n);
      i = n->end - 1;
    }
  if (namings.empty()) return std::nullopt;
  // The mentions of each name outside every naming of a formula.
  std::vector<const FormulaNaming*> mention(t.size(), nullptr);
  std::vector<bool> dropped(t.size(), false);
  bool any = false;
  for (const FormulaNaming& n : namings) {
    bool mentioned = false;
    for (std::size_t m = 0; m < t.size(); ++m) {
      const bool inside = std::any_of(namings.begin(), namings.end(), [&](const FormulaNaming& o) {
        return o.drop_first <= m && m <= o.drop_last;
      });
      if (inside || t[m].kind != TokenKind::Word || t[m].text != t[n.name].text || !mentions_name(t, m)) continue;
      mention[m] = &n;
      mentioned = true;
    }
    if (!mentioned) continue;
    any = true;
    std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(n.drop_first),
              dropped.begin() + static_cast<std::ptrdiff_t>(n.drop_last) + 1, true);
  }
  if (!any) return std::nullopt;
  std::vector<Token> out;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (dropped[k]) continue;
    const FormulaNaming* n = mention[k];
    if (n == nullptr || dropped[n->name] == false) {
      out.push_back(t[k]);
      continue;
    }
    out.push_back(punct("(", t[k].spaced));
    for (std::size_t f = n->first; f < n->end; ++f) {
      out.push_back(t[f]);
      if (f == n->first) out.back().spaced = false;
    }
    out.push_back(punct(")", false));
  }
  if (out.size() >= kQuestionTokenLimit) return std::nullopt;
  return out;
}

std::optional<std::vector<Token>> segments_in_place(std::span<const Token> t) {
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto capitals = [&](const Token& w) {
    return w.kind == TokenKind::Word && w.text.size() == 2 && capital(w.text[0]) && capital(w.text[1]) &&
           w.text[0] != w.text[1];
  };
  if (std::none_of(t.begin(), t.end(), capitals)) return std::nullopt;
  // A point is a value written in parentheses, (x, y) or (x, y, z).
  std::string points;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (const auto naming = naming_at(t, i, NamingRule{.let = true});
        naming && naming->one_token() && t[i].text.size() == 1 && t[naming->value].text.starts_with('('))
      points += t[i].text;
  // The vector itself, "the vector PQ", "Find PQ.", "What is PQ?", or its length: "the
  // magnitude of ZM", "the length of the segment PQ", "|PQ|", "the distance PQ".
  const auto bar = [&](std::size_t j) { return j < t.size() && (t[j].text == "|" || t[j].text == "\u2016"); };
  const auto measured = [&](std::size_t k) {
    if ((k > 0 && bar(k - 1) && bar(k + 1)) || (k > 0 && t[k - 1].word == "vector")) return true;
    if (k > 0 && t[k - 1].kind == TokenKind::Word && in_word_list(REQUEST_WORDS, t[k - 1].word)) return true;
    if (k >= 2 && t[k - 1].word == "is" && t[k - 2].word == "what") return true;
    std::size_t j = k;
    while (j > 0 && (t[j - 1].word == "vector" || t[j - 1].word == "segment" || t[j - 1].word == "the")) --j;
    return j >= 2 && t[j - 1].word == "of" &&
           (t[j - 2].word == "magnitude" || t[j - 2].word == "length" || t[j - 2].word == "norm");
  };
  const auto distance_of = [&](std::size_t k) { return k > 0 && t[k - 1].word == "distance"; };
  std::optional<std::vector<Token>> out;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    const bool segment = capitals(w) && points.find(w.text[0]) != std::string::npos &&
                         points.find(w.text[1]) != std::string::npos && (measured(k) || distance_of(k));
    if (!segment) {
      if (out) out->push_back(w);
      continue;
    }
    if (!out) out.emplace(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(k));
    const std::string from_first = std::string(1, w.text[1]) + " - " + w.text[0];
    // "the distance PQ" is the distance between its ends.
    const std::string said = distance_of(k) ? "between " + std::string(1, w.text[0]) + " and " + w.text[1]
                             : bar(k + 1)   ? from_first
                                            : "(" + from_first + ")";
    std::vector<Token> difference = tokenize_question(said);
    difference.front().spaced = w.spaced;
    out->insert(out->end(), difference.begin(), difference.end());
  }
  if (out && out->size() >= kQuestionTokenLimit) return std::nullopt;
  return out;
}

std::optional<std::vector<Token>> described_quantities_in_place(std::span<const Token> t) {
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    const std::optional<UnreadNaming> named = unread_words_naming_at(t, i);
    if (!named) continue;
    const std::size_t stop = named->last + 1;  // the naming sentence's end
    if (stop + 1 >= t.size() || !in_punctuation_set(t[stop], SENTENCE_PUNCTUATION)) continue;
    // The request of the next sentence asks for the name alone: "Find n.", "What is n?".
    std::size_t r = stop + 1;
    if (t[r].kind != TokenKind::Word || !in_word_list(REQUEST_WORDS, t[r].word)) continue;
    std::size_t name = r + 1;
    if (name < t.size() && t[name].word == "is") ++name;
    const bool alone = name < t.size() && t[name].kind == TokenKind::Word && t[name].text == t[i].text &&
                       (name + 1 == t.size() || in_punctuation_set(t[name + 1], SENTENCE_PUNCTUATION));
    if (!alone) continue;
    std::size_t opens = i;
    while (opens > 0 && !in_punctuation_set(t[opens - 1], SENTENCE_PUNCTUATION)) --opens;
    std::vector<Token> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(opens));
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(r), t.begin() + static_cast<std::ptrdiff_t>(name));
    const std::size_t described = out.size();
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(named->first),
               t.begin() + static_cast<std::ptrdiff_t>(stop));
    out[described].spaced = true;
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(name) + 1, t.end());
    return out;
  }
  return std::nullopt;
}

std::optional<std::size_t> entry_of(const ReaderIndex& index, std::string_view key) {
  for (std::size_t k = 0; k < index.capabilities.size(); ++k)
    if (index.capabilities[k].key == key) return k;
  return std::nullopt;
}

std::optional<std::vector<Token>> inverses_named_as_formulas(std::span<const Token> t) {
  std::optional<std::vector<Token>> out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i + 4 < t.size(); ++i) {
    if (t[i].kind != TokenKind::Word || !is_symbol_shaped(t[i].text)) continue;
    const std::optional<NamingLink> link = naming_link_at(t, i, NamingRule{.let = true});
    if (!link || link->sign) continue;
    const std::size_t j = link->value;
    if (j + 3 >= t.size() || !is_word(t[j], "the") || !is_word(t[j + 2], "of")) continue;
    const bool inverse = is_word(t[j + 1], "inverse");
    if (!inverse && !is_word(t[j + 1], "transpose")) continue;
    const Token& of = t[j + 3];
    const bool ends = j + 4 == t.size() || in_punctuation_set(t[j + 4], CLAUSE_PUNCTUATION) || is_word(t[j + 4], "and");
    // The other name given its value right there ("the inverse of C = [[...]]", "... of C
    // where C = [[...]]") keeps that naming, after the formula.
    const std::size_t named = j + 5 < t.size() && is_word(t[j + 4], "where") ? j + 5 : j + 3;
    const bool named_there = !ends && t[named].text == of.text && naming_at(t, named);
    if (of.kind != TokenKind::Word || !is_symbol_shaped(of.text) || of.text == t[i].text || !(ends || named_there))
      continue;
    if (!out) out.emplace();
    out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<Token> formula =
        tokenize_question(t[i].text + " = " + of.text + (inverse ? "^{-1}" : "^T") + (named_there ? "," : ""));
    formula.front().spaced = t[i].spaced;
    out->insert(out->end(), formula.begin(), formula.end());
    copied = named_there ? named : j + 4;
    i = copied - 1;
  }
  if (out) out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.end());
  return out;
}

std::optional<std::vector<Token>> renamed_values_in_place(std::span<const Token> t) {
  std::optional<std::vector<Token>> out;
  std::optional<NameCounts> names;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (!left_of_naming_sign(t, i) || t[i + 2].kind != TokenKind::Word) continue;
    if (!names) names = value_names(t);
    if (names->contains(t[i].text) || !renaming_at(t, i, *names)) continue;
    const auto other = names->find(t[i + 2].text);
    if (other == names->end() || other->second != 1) continue;
    for (std::size_t j = 0; j + 2 < t.size(); ++j) {
      const auto naming = naming_at(t, j, NamingRule{.let = true});
      if (!naming || t[j].text != t[i + 2].text) continue;
      const TokenKind kind = t[naming->value].kind;
      // Only where the question speaks of both names: otherwise the value has one name.
      bool spoken_of = false;
      for (std::size_t k = 0; k < t.size() && !spoken_of; ++k)
        spoken_of = k != j && k != i + 2 && t[k].text == t[j].text && mentions_name(t, k);
      if ((kind != TokenKind::Group && kind != TokenKind::Number) || !spoken_of) break;
      if (!out) out.emplace(t.begin(), t.end());
      (*out)[i + 2] = t[naming->value];
      (*out)[i + 2].spaced = t[i + 2].spaced;
      break;
    }
  }
  return out;
}

// The formula written between double bars from `i` ("||u x v||", "‖u x v‖"): its first
// token and the token of its closing bars; nothing for any other token.
std::optional<std::pair<std::size_t, std::size_t>> between_double_bars(std::span<const Token> t, std::size_t i) {
  const auto bar = [&](std::size_t k) { return k < t.size() && t[k].kind == TokenKind::Punct && t[k].text == "|"; };
  const auto double_bar = [&](std::size_t k) { return k < t.size() && t[k].text == "\u2016"; };
  const std::size_t width = double_bar(i) ? 1 : bar(i) && bar(i + 1) ? 2 : 0;
  if (width == 0) return std::nullopt;
  for (std::size_t k = i + width; k < t.size(); ++k) {
    if (ends_clause(t, k)) return std::nullopt;
    if (width == 1 ? double_bar(k) : bar(k) && bar(k + 1)) return std::pair{i + width, k};
  }
  return std::nullopt;
}

// Whether a capability's result formula reads a length between bars in the request whole.
bool length_read(const Model& model, std::span<const Token> tokens) {
  return std::any_of(model.procedures.begin(), model.procedures.end(), [&](const Procedure& p) {
    const std::vector<NotationMatch> matches = match_notations(p, tokens);
    return std::any_of(matches.begin(), matches.end(), [&](const NotationMatch& m) {
      return tokens[m.first_token].text == "|" && tokens[m.last_token].text == "|";
    });
  });
}

std::optional<std::vector<Token>> lengths_between_bars(const Model& model, std::span<const Token> t) {
  // The norm of a formula of vectors between double bars is its length between single ones.
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    const auto inside = between_double_bars(t, i);
    if (!inside || inside->second - inside->first < 2) continue;
    const std::size_t width = inside->first - i;
    std::vector<Token> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(punct("|", t[i].spaced));
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(inside->first),
               t.begin() + static_cast<std::ptrdiff_t>(inside->second));
    out.push_back(punct("|", false));
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(inside->second + width), t.end());
    if (length_read(model, out)) return out;
  }
  for (std::size_t i = 0; i + 3 < t.size(); ++i) {
    if (t[i].kind != TokenKind::Word || (t[i].word != "norm" && t[i].word != "length" && t[i].word != "magnitude") ||
        t[i + 1].word != "of")
      continue;
    // The formula after "of", to the end of its clause: "(u x v)", "u - v".
    std::size_t first = i + 2;
    std::size_t end = first;
    while (end < t.size() && !ends_clause(t, end) && !(t[end].kind == TokenKind::Word && !is_name_token(t[end])))
      ++end;
    if (end - first < 2) continue;
    const std::vector<FormulaAtom> atoms = formula_atoms(t, first, end, [&](const Token& w, std::string_view piece) {
      if (w.kind == TokenKind::Number || w.kind == TokenKind::Group) return 0;
      if (w.kind != TokenKind::Word || (piece.size() == w.text.size() && !is_name_token(w))) return -1;
      return value_named(t, piece) != nullptr ? 0 : -1;
    });
    if (!std::all_of(atoms.begin(), atoms.end(), is_formula_atom) || joins_of_values(t, atoms).empty()) continue;
    const bool in_parentheses = t[first].text == "(" && t[end - 1].text == ")";
    if (in_parentheses) {
      ++first;
      --end;
    }
    // "the norm of" goes, the formula stands between bars.
    const std::size_t from = i > 0 && t[i - 1].word == "the" ? i - 1 : i;
    std::vector<Token> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(from));
    out.push_back(punct("|", t[from].spaced));
    for (std::size_t k = first; k < end; ++k) {
      out.push_back(t[k]);
      if (k == first) out.back().spaced = false;
    }
    out.push_back(punct("|", false));
    const std::size_t after = in_parentheses ? end + 1 : end;
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(after), t.end());
    // Only where a capability's result formula reads the length whole.
    if (length_read(model, out)) return out;
  }
  return std::nullopt;
}

namespace {

// Where the request asks, of a matrix's transpose ("the singular values of A^T"), a
// quantity the matrix and its transpose share, or the rank of A^T A or A A^T, which is the
// rank of A: that is the question of the matrix itself, and its answer the one asked. The
// tokens [first, last] of the formula and the matrix's own token; nothing for any other
// request. The formula ends the request, or a clause naming values follows it ("... of A^T
// for A = [[1, 2], [3, 4]]").
struct SharedWithTranspose {
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t matrix = 0;
};

std::optional<SharedWithTranspose> asked_of_transpose(std::span<const Token> t) {
  const auto [start, end] = find_request_span(t);
  for (std::size_t i = start; i + 2 < end && i + 2 < t.size(); ++i) {
    const bool operand = t[i].kind == TokenKind::Group || is_name_token(t[i]);
    if (!operand || t[i + 1].text != "^" || t[i + 2].text != "T") continue;
    const bool after = i + 3 < end && t[i + 3].text == t[i].text;
    const bool before = i > start && t[i - 1].text == t[i].text;
    const std::size_t first = before ? i - 1 : i;
    const std::size_t last = after ? i + 3 : i + 2;
    if (last + 1 < end && !in_punctuation_set(t[last + 1], CLAUSE_PUNCTUATION) &&
        !(t[last + 1].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, t[last + 1].word)))
      return std::nullopt;
    // The words that ask, as typed but for their plurals ("singular values" and "singular
    // vectors" told apart), up to the "of" before the formula.
    std::vector<std::string> asked;
    for (std::size_t k = asked_before(t, first).from; k < first; ++k)
      if (t[k].kind == TokenKind::Word && !in_word_list(STOP_WORDS, t[k].word)) asked.push_back(normalise_word(t[k].word));
    if (asked.empty()) return std::nullopt;
    const std::string& quantity = asked.back();
    const SharedWithTranspose shared{first, last, i};
    if (after || before) return quantity == "rank" ? std::optional(shared) : std::nullopt;
    const std::string_view said_before = asked.size() > 1 ? std::string_view(asked[asked.size() - 2]) : "";
    if (std::any_of(TRANSPOSE_SHARED_WORDS.begin(), TRANSPOSE_SHARED_WORDS.end(), [&](const auto& words) {
          return words[1] == quantity && (words[0].empty() || words[0] == said_before);
        }))
      return shared;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Token>> columns_as_written(std::span<const Token> t) {
  const auto flat = [](const Token& group) {
    const std::optional<JsonValue> list = parse_stated_list(group.text);
    return list && list->is_array() && !list->as_array().empty() && !list->as_array().front().is_array();
  };
  std::optional<std::vector<Token>> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const bool column = i + 3 <= t.size() && t[i].kind == TokenKind::Group && t[i + 1].text == "^" &&
                        t[i + 2].text == "T" &&
                        (i + 3 == t.size() || in_punctuation_set(t[i + 3], CLAUSE_PUNCTUATION) || t[i + 3].word == "and") &&
                        flat(t[i]);
    if (column && !out) out.emplace(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
    if (out) out->push_back(t[i]);
    if (column) i += 2;
  }
  return out;
}

std::optional<std::vector<Token>> columns_read_as_vectors(std::span<const Token> t) {
  std::optional<std::vector<Token>> out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    // "columns of", "column vectors of", perhaps "the matrix" or "matrix", then the matrix.
    std::size_t k = i;
    if (t[k].word == "column" && k + 1 < t.size() && normalise_word(t[k + 1].word) == "vector") ++k;
    else if (t[k].word != "columns") continue;
    if (k + 2 >= t.size() || t[k + 1].word != "of") continue;
    std::size_t v = k + 2;
    if (v + 1 < t.size() && is_article(t[v]) && is_value_noun(t[v + 1])) ++v;
    if (v + 1 < t.size() && t[v].word == "matrix") ++v;
    const Token* value = t[v].kind == TokenKind::Group ? &t[v]
                         : t[v].kind == TokenKind::Word ? value_named(t, t[v].text)
                                                        : nullptr;
    if (value == nullptr || value->kind != TokenKind::Group) continue;
    const std::optional<JsonValue> rows = parse_stated_list(value->text);
    if (!rows || !rows->is_array() || rows->as_array().empty() || !rows->as_array().front().is_array()) continue;
    const std::size_t width = rows->as_array().front().as_array().size();
    if (width == 0 || std::any_of(rows->as_array().begin(), rows->as_array().end(), [&](const JsonValue& row) {
          return !row.is_array() || row.as_array().size() != width;
        }))
      continue;
    JsonArray columns;
    for (std::size_t c = 0; c < width; ++c) {
      JsonArray column;
      for (const JsonValue& row : rows->as_array()) column.push_back(row.as_array()[c]);
      columns.push_back(JsonValue::array(std::move(column)));
    }
    if (!out) out.emplace();
    out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.begin() + static_cast<std::ptrdiff_t>(i));
    for (Token& token : tokenize_question("vectors " + write_json(JsonValue::array(std::move(columns))))) {
      token.spaced = true;
      out->push_back(std::move(token));
    }
    out->at(out->size() - 2).spaced = t[i].spaced;
    copied = v + 1;
    i = v;
  }
  if (out) out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.end());
  return out;
}

std::optional<std::vector<Token>> transpose_read_as_its_matrix(std::span<const Token> t) {
  const std::optional<SharedWithTranspose> shared = asked_of_transpose(t);
  if (!shared) return std::nullopt;
  std::vector<Token> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(shared->first));
  out.push_back(t[shared->matrix]);
  out.back().spaced = t[shared->first].spaced;
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(shared->last) + 1, t.end());
  return out;
}

std::optional<std::string> formula_of_several_steps(const Model& model, const ReaderIndex& index,
                                                    std::span<const Token> tokens, const RequestAtoms& request) {
  if (asked_of_transpose(tokens)) return std::nullopt;
  if (const auto product = product_of_quantities(tokens))
    return "the question writes '" + written_text(tokens, product->first, product->second) +
           "', which no capability of this model computes in one step";
  // A value of a function the question names, as a term of a formula ("p(3)^2"): the value
  // is one capability's, the formula of it none's.
  if (const auto value = formula_of_function_value(tokens, find_polynomial_formulas(tokens)))
    return "the question asks for '" + written_text(tokens, value->first, value->second) +
           "', which no capability of this model computes in one step";
  if (!writes_notation(tokens, request)) return std::nullopt;
  const std::vector<FormulaAtom>& atoms = request.atoms;
  std::vector<Join> joins = joins_of_values(tokens, atoms);
  // The x of a polynomial is its variable, no value: "x^2 - 2" joins nothing; nor do the
  // terms of a system of equations written out, which are its unknowns ("p + q = 1").
  if (!joins.empty()) {
    const std::vector<PolynomialFormula> polynomials = find_polynomial_formulas(tokens);
    const std::optional<EquationSystem> system = read_equation_system(tokens);
    std::erase_if(joins, [&](const Join& j) {
      const std::size_t at = atoms[j.at].first;
      return (system && system->first <= at && at <= system->last) ||
             std::any_of(polynomials.begin(), polynomials.end(),
                         [&](const PolynomialFormula& p) { return p.first <= at && at <= p.last; });
    });
  }
  if (joins.empty()) return std::nullopt;
  // A value written twice ("u . (u x v)") may be a capability's result with the same value
  // in two of its inputs, which the formulas do not read: the refusal then says only that
  // this reader reads it as no capability's question.
  const auto repeats_a_value = [&](std::size_t first_token, std::size_t last_token) {
    std::vector<std::string_view> values;
    for (const FormulaAtom& a : atoms) {
      if (!is_value_operand(tokens, a) || a.first < first_token || a.last > last_token) continue;
      if (std::find(values.begin(), values.end(), a.written) != values.end()) return true;
      values.push_back(a.written);
    }
    return false;
  };
  const auto reason = [&](std::size_t first_token, std::size_t last_token) {
    return repeats_a_value(first_token, last_token) ? std::string("which this reader reads as no capability's question")
                                                    : std::string("which no capability of this model computes in one step");
  };

  // What the capabilities' result formulas read of the request.
  struct Read {
    std::size_t first = 0;
    std::size_t last = 0;
    const Procedure* procedure = nullptr;
  };
  std::vector<Read> reads;
  for (const Procedure& p : model.procedures)
    for (const NotationMatch& m : match_notations(p, tokens, request)) reads.push_back({m.first_token, m.last_token, &p});
  const auto read_of = [&](const Join& j) -> const Read* {
    for (const Read& r : reads)
      if (r.first <= atoms[j.at].first && atoms[j.last].last <= r.last) return &r;
    return nullptr;
  };

  for (const Join& j : joins) {
    if (read_of(j) != nullptr) continue;
    const auto [first, last] = formula_run(atoms, j);
    if (writes_unknown_name(model, tokens, atoms, first, last)) return std::nullopt;
    return "the question writes '" + written_text(tokens, atoms[first].first, atoms[last].last) + "', " +
           reason(atoms[first].first, atoms[last].last);
  }
  // Every formula is some capability's: the words asked before it must name that result
  // ("the product AB"), not another capability's ("the trace of (AB)").
  const Read& read = *read_of(joins.front());
  const AskedWords asked = asked_before(tokens, read.first);
  if (asked.normalised.empty()) return std::nullopt;
  const std::optional<std::size_t> entry = entry_of(index, read.procedure->key);
  const std::unordered_set<std::string>& results = result_words(model);
  const bool another_result = std::any_of(asked.normalised.begin(), asked.normalised.end(), [&](const std::string& w) {
    return results.contains(w) && !(entry && capability_has_word(index.capabilities, *entry, w));
  });
  // The result of one value asked of that same result ("the transpose of A^T", "the inverse
  // of A^{-1}") is the operation applied twice, not the formula said again as "the product
  // of AB" says its product.
  const auto of_one_value = [&] {
    if (read.first == 0 || tokens[read.first - 1].word != "of") return false;
    std::size_t values = 0;
    for (const FormulaAtom& a : atoms)
      if (a.first >= read.first && a.last <= read.last && is_value_operand(tokens, a)) ++values;
    return values == 1;
  };
  const bool applied_again = !another_result && of_one_value() &&
                             std::any_of(asked.normalised.begin(), asked.normalised.end(),
                                         [&](const std::string& w) { return results.contains(w); });
  if (!(another_result || applied_again) || asked.end <= asked.from) return std::nullopt;
  // The request as written, up to the clause that gives its values ("... where A = ...").
  std::size_t last = read.last;
  while (last + 1 < asked.end && !ends_clause(tokens, last + 1) &&
         !(tokens[last + 1].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, tokens[last + 1].word)) &&
         !naming_at(tokens, last + 1))
    ++last;
  return "the question asks for '" + written_text(tokens, asked.from, last) + "', " + reason(asked.from, last);
}

}  // namespace ov::reader_detail
