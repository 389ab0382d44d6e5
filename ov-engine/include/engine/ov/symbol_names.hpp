// The names a question gives a capability's symbols, and the texts of an answer's page
// written in them: prose and plain formulas ("the matrix AB", "proj_v u", "a_ij"),
// explanation templates (their placeholders kept), typeset formula trees and the texts of
// a figure's drawing. Every symbol is renamed whole and all of them at once, so that
// A -> B with B -> A swaps the two, and a symbol inside a word ("Apply") stays.
// Implemented in src/explain/.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/json.hpp"

namespace ov {

class SymbolNames {
 public:
  SymbolNames() = default;
  // Every symbol the texts may speak of, each with its name on the page: itself where the
  // question gives it none; the first pair of a symbol counts. A name that another symbol
  // keeps as its own, or that two symbols would share, would make two values one: such a
  // symbol keeps its own name.
  explicit SymbolNames(std::vector<std::pair<std::string, std::string>> names);
  // The same from {"A": "B", "B": "A", "x": "x"}; anything else names nothing.
  static SymbolNames from_json(const JsonValue* names);
  // {symbol: name} of every symbol; the empty object when nothing is renamed.
  JsonValue to_json() const;

  // No symbol takes another name: every text stays as it is.
  bool empty() const { return !renamed_; }
  // The name of a symbol on the page; the symbol itself when it has no other.
  const std::string& name_of(const std::string& symbol) const;
  // A text of prose or a plain formula, its placeholders ("{in:A}") and quoted values
  // ('x') kept. A symbol that reads as a word ("basis", "at") is renamed only where it
  // stands as a value: indexed or assigned ("basis[2]", "at = 2"), a function's argument
  // ("R(angle)"), an entry's matrix ("entry 2 of basis"), a sweep's input ("as degree
  // runs from"); "a" and a sentence's opening "A"
  // before a noun are articles, and the "x" between two sizes ("10 x 10") is a sign.
  std::string text(std::string_view text) const;
  // The texts of an SVG drawing (what stands between its tags); tags and entities stay.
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
  bool renamed_ = false;
};

}  // namespace ov
