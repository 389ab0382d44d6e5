// How deep the runtime follows containers inside containers when it prints, compares
// or converts them. A list that contains itself, or a nest built deeper than this,
// stops here instead of exhausting the stack.
#pragma once

namespace ov {

constexpr int kMaxValueNesting = 256;

}  // namespace ov
