// Method calls of the procedure code: receiver, method name (an exact byte string) and
// positional arguments. There are no attributes and no keyword arguments.
// Implemented in src/methods/.
#pragma once

#include <span>
#include <string_view>

#include "ov/value.hpp"

namespace ov {

ScriptResult call_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args);

// The methods of Expr and Poly receivers; call_method hands them over here.
ScriptResult call_sym_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args);

}  // namespace ov
