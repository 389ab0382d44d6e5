// Coercion of one caller-supplied input value to the type its InputSpec declares.
// Implemented in src/coerce/.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace ov {

// A refusal. With a message, the message is complete and begins with the input's
// symbol; without one, the value had a shape no reading accepts and the caller words it.
struct CoerceFailure {
  std::optional<std::string> message;
};

using CoerceResult = std::variant<CoercedValue, CoerceFailure>;

// Handles the types "text", "choice", "boolean", "integer", "vector", "matrix" and
// "edges"; any other type (plain numbers included) is refused.
CoerceResult coerce_input(const InputSpec& spec, const InputValue& value);

}  // namespace ov
