// Validation of the vector and matrix inputs of the procedures, with the messages the
// user reads, and the exact conversion of validated numbers to fractions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// The items of a List or a Tuple; nothing for any other kind.
const ValueVec* sequence_items(const ScriptValue& v);

// x itself when it is an Int, a BigInt or a finite Float (a Bool is not);
// otherwise Value("{name} must contain finite real numbers").
ScriptResult require_finite_real(const ScriptValue& x, std::string_view name);

// A new List of the items of a flat List or Tuple of finite real numbers with at least
// min_len items, exactly exact_len when given and at most max_len when given.
ScriptResult parse_vector_input(const ScriptValue& value, std::string_view name,
                                std::optional<std::int64_t> exact_len, std::int64_t min_len,
                                std::optional<std::int64_t> max_len);

// A new List of new row Lists of a non-empty rectangular matrix of finite real numbers.
// max_size is tested for truth: None, False or 0 sets no size limit.
ScriptResult parse_matrix_input(const ScriptValue& value, std::string_view name, bool square,
                                std::optional<std::int64_t> rows, std::optional<std::int64_t> cols,
                                const ScriptValue& max_size);

// A square matrix of at most MAX_DIMENSION rows whose entries equal their mirrors exactly.
ScriptResult parse_symmetric_matrix_input(const ScriptValue& value, std::string_view name);

// The rational equal to a finite real number; a Float counts as its shortest decimal
// text, so 0.1 is 1/10. Any other value is Value("{name} must contain finite real
// numbers"). to_exact_number gives it as a Fraction.
ov::ScriptResultOf<ov::Rational> exact_rational(const ScriptValue& x, std::string_view name);
// The same for a number known to be one (validated, or a Fraction), with no check.
ov::Rational exact_value(const ScriptValue& x);
ScriptResult to_exact_number(const ScriptValue& x, std::string_view name);
ScriptResult to_exact_vector(const ScriptValue& v);
ScriptResult to_exact_matrix(const ScriptValue& A);

// The exact value of a finite double's shortest decimal text.
ov::Rational shortest_decimal_rational(double x);
// The same as its digits d and power of ten e, the value d 10^e (|d| < 10^17).
struct ShortestDecimal {
  std::int64_t digits = 0;
  int exponent = 0;
};
ShortestDecimal shortest_decimal(double x);

// The n x n identity of Floats; n <= 0 gives [].
ScriptResult make_float_identity_matrix(const ScriptValue& n);

}  // namespace la
