// The subscript syntax of the procedure code: x[i], x[k] = v and x[start:stop:step].
// Implemented in src/value/subscript.cpp.
#pragma once

#include <cstdint>
#include <optional>

#include "ov/value.hpp"

namespace ov {

// x[i]: a clone of the element (Str gives a new one-character Str, Dict the value of the
// first equal key, Match a group's text).
ScriptResult value_get_item(const ScriptValue& container, const ScriptValue& subscript);
// x[k] = v on a List (in range) or a Dict (replacing or appending). The value is taken
// over: stored on success, released on an error, which leaves the container unchanged.
ScriptStatus value_set_item(const ScriptValue& container, const ScriptValue& key, ScriptValue value);
// x[start:stop:step] of any iterable: a Str for a Str, a Tuple for a Tuple, else a List.
ScriptResult value_slice(const ScriptValue& sequence, std::optional<std::int64_t> start,
                         std::optional<std::int64_t> stop, std::optional<std::int64_t> step);

}  // namespace ov
