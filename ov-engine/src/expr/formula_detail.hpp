// Pieces of formula evaluation shared by the evaluator and the error-bound analysis.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "ov/formula.hpp"

// Unwraps a std::variant<T, std::string> inside a function that returns another such
// variant: a message is returned upward unchanged, otherwise the expression yields the T.
#define OV_FORMULA_TRY(...)                                                         \
  ({                                                                                \
    auto ov_formula_result_ = (__VA_ARGS__);                                        \
    if (auto* ov_formula_message_ = std::get_if<std::string>(&ov_formula_result_)) \
      return std::move(*ov_formula_message_);                                       \
    std::get<0>(std::move(ov_formula_result_));                                     \
  })

namespace ov::expr_detail {

// The value of a function at its (already evaluated) first argument.
std::variant<ComplexValue, std::string> apply_function(FormulaFunction f, ComplexValue z);
// A call written with no argument has no value.
std::string missing_argument(FormulaFunction f);

}  // namespace ov::expr_detail
