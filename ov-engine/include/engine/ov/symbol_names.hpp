// The names a question gives a capability's symbols, and the texts of an answer's page
// written in them: prose and plain formulas ("the matrix AB", "proj_v u", "a_ij"),
// explanation templates (their placeholders kept), typeset formula trees, formulas written
// as runs of text and the texts of a figure's drawing. Every symbol is renamed whole and
// all of them at once, so that A -> B with B -> A swaps the two, and a symbol inside a
// word ("Apply") stays. The names of a page are chosen once, so that every text it shows
// stays true (`SymbolNames::chosen`); the entries of a system's solution go by the names
// the question gives its unknowns.
// Implemented in src/explain/ (symbol_names.cpp renames, name_choice.cpp chooses).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/json.hpp"

namespace ov {

// The symbols the entries of a list output go by, one each, where a page calls its
// entries by names of their own (the unknowns of a system a question writes out): entry k
// of `symbol` is `entries[k]`, a symbol the page renames as any other.
struct EntrySymbols {
  std::string symbol;
  std::vector<std::string> entries;
};

// What the names of a page are chosen from.
struct PageNaming {
  // Every symbol of the page (its inputs, then its outputs), each with the name the
  // question gives its value; empty where the question gives it none.
  std::vector<std::pair<std::string, std::string>> symbols;
  // The names the question gives values that the page holds nowhere.
  std::vector<std::string> unused;
  // The page's texts and formula trees: a letter or word they use for something else than
  // a symbol ("I" of "[A | I]", the x of "p(x)") names no value.
  std::vector<std::string> texts;
  std::vector<const JsonValue*> trees;
  // A system of equations the question writes out: the names it gives its unknowns, in the
  // order of the matrix's columns, and the output that holds their values, with its
  // declared meaning ("the solution vector x"; both empty where the capability has none).
  std::vector<std::string> unknowns{};
  std::string solution{};
  std::string solution_meaning{};
  // The symbols whose values are single numbers (the scalar k): the entry letter of a
  // matrix the page writes ("a" of a_ij beside A) may name one, for a number is written
  // without an index.
  std::vector<std::string> numbers{};
};

class SymbolNames {
 public:
  SymbolNames() = default;
  // Every symbol the texts may speak of, each with its name on the page: itself where the
  // question gives it none; the first pair of a symbol counts. A name that another symbol
  // keeps as its own, or that two symbols would share, would make two values one: such a
  // symbol keeps its own name.
  // `entries` names the symbols of the entries of list outputs (`EntrySymbols`).
  explicit SymbolNames(std::vector<std::pair<std::string, std::string>> names, std::vector<EntrySymbols> entries = {});
  // The names of a page, chosen so that every text it shows stays true:
  //   - a symbol takes the question's name for its value, unless its texts use that name
  //     for something else ("I" of "[A | I]"; x and y beside a function of x, "p(x)"; the
  //     a of a_ij beside a matrix A, except for a number: "the matrix a A"), it
  //     is an axis of the page's data (its symbols x and y), or the question gives it to
  //     two symbols; such a symbol keeps its own name;
  //   - a symbol whose own name the question gives another value ("Let v = (3, 4). Find
  //     the projection of v onto (1, 0)." for the input v, "Let u = (9, 9, 9). ..." for a
  //     cross product of other vectors) takes a name the question does not use: one that
  //     a rename left free (u above), else the next letter of its own kind that no symbol,
  //     text or question uses (w); it keeps its own name only where there is none;
  //   - on the page of a system the question writes out, the unknowns are the question's
  //     names of the solution's entries: the letters its meaning lists ("the solution (x,
  //     y)"), or else x_1, ..., x_n of the vector x the texts write beside the matrix
  //     ("Ax = b"), which is a symbol of the page then, renamed where the question gives
  //     x to an unknown, as b is.
  static SymbolNames chosen(const PageNaming& page);
  // The same from {"A": "B", "B": "A", "x": "x"}, as `to_json` wrote it, a symbol with
  // entry symbols as {"name": ..., "entries": [...]}; anything else names nothing.
  static SymbolNames from_json(const JsonValue* names);
  // {symbol: name} of every symbol, a symbol with entry symbols as {"name": name,
  // "entries": [symbols]}; only those where nothing is renamed, the empty object when
  // there are none either.
  JsonValue to_json() const;

  // No symbol takes another name: every text stays as it is.
  bool empty() const { return !renamed_; }
  // The symbols the entries of list outputs go by (`EntrySymbols`).
  const std::vector<EntrySymbols>& entry_symbols() const { return entry_symbols_; }
  // The name of a symbol on the page; the symbol itself when it has no other.
  const std::string& name_of(const std::string& symbol) const;
  // A text of prose or a plain formula, its placeholders ("{in:A}") and quoted values
  // ('x') kept. A symbol that reads as a word ("basis", "at") is renamed only where it
  // stands as a value: indexed or assigned ("basis[2]", "at = 2"), a function's argument
  // ("R(angle)"), an entry's matrix ("entry 2 of basis"), a sweep's input ("as degree
  // runs from"); "a" and a sentence's opening "A"
  // before a noun are articles, and the "x" between two sizes ("10 x 10") is a sign.
  std::string text(std::string_view text) const;
  // A run of a formula written as runs of text; before a lowered run (a subscript), its
  // last symbol is the subscript's base and is renamed as a formula tree renames one: the
  // "a" of "a" + "ik" is the entry letter of a renamed matrix A ("b" of B), and a name with
  // a subscript of its own is set in parentheses ("(x0)" + "i").
  std::string run(std::string_view text, bool before_subscript) const;
  // The texts of an SVG drawing or document (what stands between its tags); tags, entities
  // and a style sheet stay.
  std::string svg_texts(std::string_view svg) const;
  // A typeset formula tree: the symbols of its italic and bold leaves, the entries a_ij
  // of a renamed matrix A, and the words of its text and roman leaves.
  JsonValue math(const JsonValue& tree) const;

  struct Entry {
    std::string symbol;
    std::string name;
  };

 private:
  std::vector<Entry> entries_;  // longest symbol first
  std::vector<EntrySymbols> entry_symbols_;
  bool renamed_ = false;
};

}  // namespace ov
