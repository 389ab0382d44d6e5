// Private: the method tables by receiver kind, and how a method reads its arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ov/methods.hpp"

namespace ov::methods {

using Args = std::span<const ScriptValue>;

// A clone of argument i; Type "{name}() missing an argument" when there is none.
ScriptResult arg(Args args, std::size_t i, std::string_view name);
// The text of argument i: Type "missing argument" when absent, "a str is required"
// when it is not a Str.
ScriptResultOf<std::string_view> str_arg(Args args, std::size_t i);

// Unsupported "{prefix}{name}".
ScriptError lacks(std::string_view prefix, std::string_view name);

ScriptResult str_method(const ScriptValue& s, std::string_view name, Args args);
ScriptResult list_method(const ScriptValue& list, std::string_view name, Args args);
ScriptResult dict_method(const ScriptValue& dict, std::string_view name, Args args);
ScriptResult set_method(const ScriptValue& set, std::string_view name, Args args);

// The longest text a method builds; a longer result is refused before it is allocated.
inline constexpr std::size_t kMaxBuiltText = std::size_t{1} << 30;

}  // namespace ov::methods
