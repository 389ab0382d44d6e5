// The plain "{}" field of a formatted message.
#include "ov/boxes.hpp"
#include "ov/text.hpp"

namespace ov {

ScriptResultOf<std::string> format_value_plain(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::BigInt: return format_big_int(bigint_of(v));  // past the digit limit: an error, not a placeholder
    default: return value_to_str(v);
  }
}

}  // namespace ov
