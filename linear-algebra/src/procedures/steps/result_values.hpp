// The values a body's result is built from: the Dict from output symbol to value, with
// the lines the answer adds on them, and Floats and Lists of Floats, each number rounded
// once.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "la/scaled_integers.hpp"
#include "ov/below_range.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la::steps {

using ov::ScriptResult;
using ov::ScriptValue;

// The line on numbers shown below the double range, one rule for every capability.
using ov::below_range_line;
using ov::ShownNumbers;

// A new Dict from output symbol to value, in the order given.
ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs);

// The result Dict of `outputs` in order, with `lines` (those present) as its notes where
// there are any.
ScriptValue result_with_lines(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs,
                              std::initializer_list<std::optional<std::string>> lines);

// A new List of Floats.
ScriptValue float_list(std::span<const double> xs);

// One number an answer shows, `x` (which must outlive the ShownNumbers), for the line on
// numbers below the double range: a 0 there stands for a nonzero value where
// `rounded_to_zero` says so.
inline ShownNumbers shown_one(std::string_view phrase, const double& x, bool rounded_to_zero = false) {
  return {phrase, {&x, 1}, rounded_to_zero, true};
}

// Numbers a method in doubles formed, under `phrase`: not proved the doubles nearest their
// exact values, of which the line says less (ov::ShownNumbers::nearest).
inline ShownNumbers shown_formed(std::string_view phrase, std::span<const double> xs) {
  return {phrase, xs, false, false, false};
}
inline ShownNumbers shown_formed_one(std::string_view phrase, const double& x) {
  return {phrase, {&x, 1}, false, true, false};
}

// The numbers of one output as an exact path shows them: each exact value rounded once to
// its nearest double, noting the doubles among them below the normal range and whether a
// nonzero value rounded to 0, which its double alone cannot tell; what the line on
// numbers below the double range says of the output (ov::below_range_line) is read from
// them.
class NearestDoubles {
 public:
  // The double nearest r.
  double round(const ov::Rational& r);
  // The double nearest num / den, den not 0, brought to lowest terms or not.
  double round(const ov::ExactInt& num, const ov::ExactInt& den);
  // float(x) of an exact number (an Int or a Fraction), as the runtime's float() rounds it.
  ScriptResult round(const ScriptValue& exact);
  // Nested Lists of exact numbers as Lists of the same shape of their nearest doubles.
  ScriptResult round_nested(const ScriptValue& exact);
  // The rows of a matrix of integers over one denominator as Lists of the nearest doubles
  // of its entries (nearest_doubles, as scaled_rounded rounds them).
  ScriptValue round_scaled(const ScaledMatrix& exact);
  // The nearest double `shown` of an exact value that a kernel rounded, and whether that
  // value is nonzero.
  void note(double shown, bool nonzero);

  // The output's numbers under `phrase` ("entries of the sum"), or, for an output of one
  // number, that number ("the determinant").
  ov::ShownNumbers shown(std::string_view phrase) const { return {phrase, values_, rounded_to_zero_}; }
  ov::ShownNumbers shown_one(std::string_view phrase) const { return {phrase, values_, rounded_to_zero_, true}; }
  // Whether a nonzero value among them rounded to 0.
  bool rounded_to_zero() const { return rounded_to_zero_; }

 private:
  // Keeps `shown` where it lies below the normal range.
  void keep(double shown);

  std::vector<double> values_;
  bool rounded_to_zero_ = false;
};

}  // namespace la::steps
