// Logic formulas and truth-value assignment lists typed as text: finding the variables
// of a formula and writing constants in their place, and reading and rewriting the
// values of an assignment list. Nothing here evaluates a formula: the capability that
// receives the rewritten text does that.
// Implemented in src/figures/logic_formula.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct VariableOccurrence {
  std::uint64_t start = 0;  // byte offsets into the scanned text
  std::uint64_t end = 0;
  std::string name;  // as written
};

struct FormulaScan {
  std::vector<std::string> variables;  // distinct, byte-wise ascending, 1 to 6
  std::vector<VariableOccurrence> occurrences;  // in text order
};

struct Assignment {
  std::string name;
  std::uint64_t value_start = 0;
  std::uint64_t value_end = 0;
};

// A text made only of variables, constants (0, 1, true, false), parentheses and logic
// operators (symbols or words), with at least one operator and 1 to 6 variables.
std::optional<FormulaScan> scan_logic_formula(std::string_view text);
// The text with every variable occurrence replaced by the true or the false text.
std::string substitute_formula(std::string_view text, std::span<const VariableOccurrence> occurrences,
                               const std::function<int(std::string_view name)>& bit_of, std::string_view true_text,
                               std::string_view false_text);
// "p = 1, q: false; r=T": 1 to 6 distinct names, each with a truth-value word.
std::optional<std::vector<Assignment>> read_assignment_list(std::string_view text);
bool assignment_is_true(std::string_view text, const Assignment& assignment);
// The text with value i replaced by bit i, written in the form and case of the old value.
std::string rewrite_assignment_list(std::string_view text, std::span<const Assignment> assignments,
                                    std::span<const int> bits);

}  // namespace ov
