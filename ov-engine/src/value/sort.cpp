// Stable sorting by value_order.
#include "stable_sort.hpp"

namespace ov {

bool value_order_is(const ScriptValue& a, const ScriptValue& b, Ordering wanted, std::optional<ScriptError>* error) {
  auto r = value_order(a, b);
  if (!r.ok()) {
    if (error) *error = std::move(r).error();
    return false;
  }
  return r.value() == wanted;
}

// A failed comparison does not stop the sort: it counts as not less, the remaining steps still
// run, and items ends as a reordering of its input.
void sort_values_stable(ValueVec& items, std::optional<ScriptError>* error) {
  stable_sort_by(items, [error](const ScriptValue& x, const ScriptValue& y) {
    return value_order_is(x, y, Ordering::Less, error);
  });
}

}  // namespace ov
