// The hook through which call_method reaches the methods of symbolic receivers; the
// symbolic module holds their rules and messages.
#include "ov/methods.hpp"
#include "ov/sym_value.hpp"

namespace ov {

ScriptResult call_sym_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args) {
  return sym_call_method(receiver, name, args);
}

}  // namespace ov
