// The relation solver: a formula capability is one equation between named quantities, any
// one of which can be asked for once the others are known. The model lists explicit forms
// (the equation rearranged for each quantity); these are evaluated, checked against the
// relation's residual and its sign rules, polished by Newton steps and merged.
// Implemented in src/engine/ (relation_*.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/answer.hpp"
#include "ov/formula.hpp"
#include "ov/model.hpp"

namespace ov {

// What evaluating a relation for its target gave.
struct RelationOutcome {
  enum class Kind : std::uint8_t {
    Value,            // value, bound: exactly one admissible value and its absolute error bound
    InputOutOfSign,   // value, symbol: a known quantity violates its own sign
    WrongSignValues,  // symbol, values: every real value found violates the target's sign
    NoRealValue,      // symbol
    SeveralValues,    // symbol, values: more than one distinct admissible value
    OutOfRange,       // symbol, magnitude: beyond the double range
    Unreliable,       // symbol: cannot be told apart from rounding noise
    ImpossibleRange,  // symbol, sign, magnitude: beyond the range, with a forbidden sign
  };
  Kind kind = Kind::NoRealValue;
  std::string symbol;  // the input for InputOutOfSign, the target otherwise
  double value = 0.0;
  double bound = 0.0;
  std::vector<double> values;
  double magnitude = 0.0;  // estimated log10 of the modulus
  double sign = 0.0;       // +1 or -1
};

// The relative residual of the relation's residual terms and its own relative error bound.
struct RelationResidual {
  double r = 0.0;
  double rb = 0.0;
};

std::optional<RelationResidual> relation_residual(const Relation& relation, const NamedNumbers& values);
// A residual passes when it is at most 1e-9 or within four times its own bound.
bool residual_passes(const RelationResidual& residual);

RelationOutcome solve_relation_target(const Relation& relation, std::string_view target, const NamedNumbers& values);

// The user's sentence for an outcome that is not a value; empty when the outcome's symbol
// is not one of the relation's symbols.
std::string describe_relation_failure(const std::vector<RelationSymbol>& symbols, const Model& model,
                                      const RelationOutcome& outcome, const NamedTexts& texts);

// x at 4 significant digits, then a blank and the unit when there is one.
std::string format_value_with_unit(std::string_view unit, double x);
std::vector<std::string> format_values_sig6(const std::vector<double>& values);

// ---- Names and texts of relation symbols ------------------------------------------------

const RelationSymbol* find_relation_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name);
// Exact name, then "kind/role", the kind in words, a label, or a unique description.
std::optional<std::string> resolve_relation_symbol(const std::vector<RelationSymbol>& symbols, const Model& model,
                                                   std::string_view text);
// The unit text of the named kind; empty when the model has no such kind.
std::string kind_unit_by_name(const Model& model, std::string_view kind);
std::vector<std::string> describe_missing_symbols(const std::vector<std::string>& names, const Relation& relation,
                                                  const Model& model);
std::vector<std::string> collect_example_arguments(const Relation& relation, const Model& model,
                                                   const std::optional<std::string>& excluded);
std::vector<std::string> symbols_except(const std::vector<std::string>& names,
                                        const std::optional<std::string>& excluded);
SiList named_number_pairs(const std::vector<std::string>& names, const NamedNumbers& values);
std::vector<InputEcho> relation_input_echo(const std::vector<std::string>& known_order, const Relation& relation,
                                           const Model& model, const NamedNumbers& values, const NamedTexts& texts);
std::vector<std::string> texts_to_words(const std::vector<std::string>& texts);

}  // namespace ov
