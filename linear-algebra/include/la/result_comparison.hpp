// The comparison that the checks use: how far a returned result lies from a
// recomputed one.
#pragma once

#include <initializer_list>
#include <string_view>

#include "la/wide_double.hpp"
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

// An error measured against the size of the data it belongs to: error / size, with no
// floor, so that a result of 0 for tiny nonzero data fails as surely as it does for
// data of ordinary size. For data of size 0 only an error of 0 passes (anything else is
// FAILURE_RESIDUAL). A NaN error or size gives NaN.
double error_relative_to(double error, double size);
// The same for an error and a size whose exponents have no bound.
double error_relative_to(WideDouble error, WideDouble size);

// |reported - reference| relative to |reference| (error_relative_to): the error of
// one recomputed number, with no floor of 1 under small ones.
double relative_error(double reported, double reference);

// The value stored under a Str key in a Dict, or a Key error naming the key.
ScriptResult dict_get(const ScriptValue& dict, std::string_view key);

}  // namespace la
