// The comparison that the checks use: how far a returned result lies from a
// recomputed one.
#pragma once

#include <initializer_list>
#include <string_view>

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// |complex(a) - complex(b)| / max(1.0, |complex(a)|, |complex(b)|) as a Float.
ScriptResult compute_relative_difference(const ScriptValue& a, const ScriptValue& b);

// The largest difference between corresponding numbers of two results of any shape
// (number, nested lists, truth value, text), FAILURE_RESIDUAL when their shapes or
// kinds cannot correspond. A NaN anywhere makes the whole discrepancy NaN, so a
// result that overflowed can never compare as equal.
ScriptResult compute_value_discrepancy(const ScriptValue& a, const ScriptValue& b);

// The re-run form of a check: the largest discrepancy between outputs[k] and
// reference[k] over the keys, in order; a key missing from either Dict is a Key error.
ScriptResult compute_rerun_discrepancy(const ScriptValue& outputs, const ScriptValue& reference,
                                       std::initializer_list<std::string_view> keys);

// The value stored under a Str key in a Dict, or a Key error naming the key.
ScriptResult dict_get(const ScriptValue& dict, std::string_view key);

}  // namespace la
