// The hook through which call_method reaches the methods of symbolic receivers. The
// symbolic module serves them here (expand, as_expr, integrate; degree, sqf_part, ...);
// until it does, every name is refused with the message of the receiver's kind.
#include "py/methods_internal.hpp"

namespace ov {

ScriptResult call_sym_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args) {
  (void)args;
  if (receiver.is(Tag::Expr)) return methods::lacks("expression method .", name);
  return methods::lacks("polynomial method .", name);
}

}  // namespace ov
