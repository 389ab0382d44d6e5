// The values a body's result is built from: the Dict from output symbol to value, and
// Floats and Lists of Floats, each number rounded once.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la::steps {

using ov::ScriptValue;

// A new Dict from output symbol to value, in the order given.
ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs);

// The notes a result Dict holds under kNotesKey (result_builder.hpp): plain lines the
// answer adds to its assumptions, on values it shows that need a word.
ScriptValue notes_value(std::initializer_list<std::string_view> lines);

// The double nearest to r, as a Float value.
ScriptValue float_value(const ov::Rational& r);
// A new List of the doubles nearest to each value, in order.
ScriptValue float_list(const std::vector<ov::Rational>& rs);
// A new List of Floats.
ScriptValue float_list(std::span<const double> xs);

}  // namespace la::steps
