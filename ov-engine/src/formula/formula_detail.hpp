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

// One more factor of a product: two real factors multiply as reals, so an infinite one
// gives no NaN through a zero imaginary part. The complex order of operations is kept
// as it is: results are compared to the bit.
inline ComplexValue times_factor(ComplexValue acc, ComplexValue v) {
  if (acc.im == 0 && v.im == 0) return {acc.re * v.re, 0.0};
  return {acc.re * v.re - acc.im * v.im, v.re * acc.im + acc.re * v.im};
}

}  // namespace ov::expr_detail
