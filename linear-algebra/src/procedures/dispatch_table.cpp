// The procedure keys of the model and what each one calls: one row per key, the
// inputs in the model's order. Every key of the model document has a row and no other
// key does (the tests hold the two to each other).
#include <vector>

#include "la/dispatch.hpp"

namespace la {

std::span<const DispatchRow> dispatch_table() {
  static const std::vector<DispatchRow> rows = {
      // {key, {inputs...}, body_of<key_body>, key_build_result},
  };
  return rows;
}

}  // namespace la
