// The check of a reported determinant, for every capability that reports one (the
// determinants and the small linear systems solved by Cramer's rule).
#pragma once

#include <string_view>

#include "ov/value.hpp"

namespace la::steps {

// |outputs[name] - det(inputs["A"])| / max(1.0, |det(inputs["A"])|), the determinant
// recomputed exactly by elimination: absolute for determinants up to 1 in magnitude,
// relative above.
ov::ScriptResult check_determinant(const ov::ScriptValue& inputs, const ov::ScriptValue& outputs, std::string_view name);

}  // namespace la::steps
