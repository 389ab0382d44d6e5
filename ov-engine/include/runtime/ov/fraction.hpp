// Fractions: the constructor behind Fraction(...) in procedure code.
// Implemented in src/value/fraction.cpp.
#pragma once

#include <span>

#include "ov/value.hpp"

namespace ov {

// Fraction(x) or Fraction(numerator, denominator). One argument may be an integer kind,
// a Fraction, a Float (its exact value) or a Str ("3/4", "-1.25e2", " 0.1 "); two
// arguments must be integer kinds or Fractions.
ScriptResult fraction_new(std::span<const ScriptValue> args);

}  // namespace ov
